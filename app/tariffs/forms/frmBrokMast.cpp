/*
 * Shows the brokerage slabs on the shared list screen and handles adding, editing and deleting
 * them. Add and Edit both go through openEntry, which runs frmBrokEntry and has it reload the list
 * after a save. Delete works on a single row and asks about its use by parties before touching the
 * table.
 */
#include "frmBrokMast.h"

#include "BrokMast.h"
#include "MasterListView.h"
#include "frmBrokEntry.h"

namespace quillon::tariffs {

const QString frmBrokMast::kLegend = QStringLiteral("F9 - ADD | F5 - EDIT | ALT+D - DELETE | ALT+R - RETURN");

namespace {
// The buttons stay empty, which selects the standard toolbar. Only a pointer to the definition is
// kept, so the definition must outlive the screen.
TariffListConfig brokConfig() {
    TariffListConfig c;
    c.form = QStringLiteral("frmBrokMast");
    c.caption = QStringLiteral("Brokerage Master");
    c.heading = QStringLiteral("BROKERAGE MASTER");
    c.toolbar = QStringLiteral("tlbIsin");
    c.list = QStringLiteral("lvwBrokMast");
    c.def = &brokerageListDef();
    return c;
}
} // namespace

// lvwBrokMast is a second name for the list that the base class has already created, not another
// widget.
frmBrokMast::frmBrokMast(WorkingContext& ctx, const Services& services, QWidget* parent)
    : TariffListScreen(ctx, services, brokConfig(), parent), lvwBrokMast(list) {
}

// The position is noted first because a save reloads the list and replaces its items. Afterwards
// the row at that position is selected, which may be a different slab if the order changed; a
// position past the end is dropped.
void frmBrokMast::openEntry(const QString& status, const QString& brkId) {
    const int position = lvwBrokMast->currentItem() ? lvwBrokMast->indexOfTopLevelItem(lvwBrokMast->currentItem()) : -1;
    frmBrokEntry entry(m_ctx, m_s, status, brkId, this);
    entry.refreshList = [this] { cmdFilter_Click(); };
    entry.placeOver(window() && parentWidget() ? parentWidget() : this, 50);
    // False means this list was closed meanwhile, so not even the focus may be set.
    if (!runEntry(entry))
        return;
    if (position >= 0 && position < lvwBrokMast->topLevelItemCount())
        lvwBrokMast->selectRow(lvwBrokMast->topLevelItem(position));
    lvwBrokMast->setFocus();
}

void frmBrokMast::Add() { openEntry(QStringLiteral("Add"), {}); }

void frmBrokMast::Edit() {
    const QString id = currentId();
    if (id.isEmpty())
        return;
    openEntry(QStringLiteral("Edit"), id);
}

// Asks once for the deletion and again if a party uses the slab. The last slab of a code in use is
// refused outright.
void frmBrokMast::Delete() {
    QTreeWidgetItem* row = lvwBrokMast->currentItem();
    if (!row || !m_ctx.vDb)
        return;
    const QString id = masters::MasterListView::keyOf(row);
    if (m_s.prompter.yesNo(kDeleteQuestion, Icon::Question, kAppTitle) != Answer::Yes) {
        lvwBrokMast->setFocus();
        return;
    }
    try {
        const SlabRowUse use = slabRowUse(*m_ctx.vDb, id);
        if (use.exists && use.usedByParty) {
            if (use.lastOfCode) {
                error(lastSlabInUseMessage(use.brkCode));
                lvwBrokMast->setFocus();
                return;
            }
            if (m_s.prompter.yesNo(kSlabInUseQuestion, Icon::Question, kAppTitle) != Answer::Yes) {
                lvwBrokMast->setFocus();
                return;
            }
        }
        m_s.prompter.setBusy(true);
        // The outcome is tested for LastInUse again, since the table may have changed while the
        // questions were open.
        const SlabDelete outcome = deleteSlabRow(*m_ctx.vDb, id);
        m_s.prompter.setBusy(false);
        if (outcome == SlabDelete::LastInUse) {
            error(lastSlabInUseMessage(use.brkCode));
        } else {
            // A row already gone leaves the list as the table is.
            lvwBrokMast->removeRow(row);
            if (outcome == SlabDelete::Deleted)
                m_s.prompter.message(kSlabDeleted, Icon::Information, kAppTitle);
            else
                error(rowVanishedMessage(id));
        }
    } catch (const DbError& e) {
        // deleteSlabRow can throw while the busy state is on, so it is ended before the error is
        // shown.
        m_s.prompter.setBusy(false);
        error(e.text());
    }
    lvwBrokMast->setFocus();
}

// The form deletes itself when closed, so callers must not keep the pointer beyond that.
QWidget* createBrokMast(WorkingContext& ctx, const Services& services, QWidget* parent) {
    auto* form = new frmBrokMast(ctx, services, parent);
    form->setAttribute(Qt::WA_DeleteOnClose);
    return form;
}

} // namespace quillon::tariffs
