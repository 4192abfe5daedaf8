/*
 * Runs the charges list: it opens the entry dialog to add or edit a charge and deletes the current
 * one after a question. The base class gets its texts and list definition from chgsConfig(), and
 * the list is reloaded after a save or a delete.
 */
#include "frmChgsMast.h"

#include "ChgsMast.h"
#include "MasterListView.h"
#include "frmChgsEntry.h"

namespace quillon::tariffs {

namespace {
TariffListConfig chgsConfig() {
    TariffListConfig c;
    c.form = QStringLiteral("frmChgsMast");
    c.caption = QStringLiteral("Charges Master");
    c.heading = QStringLiteral("CHARGES MASTER");
    c.toolbar = QStringLiteral("tlbChgs");
    c.list = QStringLiteral("lvwChgs");
    c.def = &chargesListDef();
    return c;
}
} // namespace

// lvwChgs is a second name for the base class's list, not a list of its own.
frmChgsMast::frmChgsMast(WorkingContext& ctx, const Services& services, QWidget* parent)
    : TariffListScreen(ctx, services, chgsConfig(), parent), lvwChgs(list) {
}

void frmChgsMast::openEntry(const QString& status, const QString& chrgId) {
    // The dialog lives on the stack, so its refresh callback can use this window only while
    // runEntry() is running.
    frmChgsEntry entry(m_ctx, m_s, status, chrgId, this);
    entry.refreshList = [this] { cmdFilter_Click(); };
    entry.placeOver(parentWidget() ? parentWidget() : this, 100);
    if (!runEntry(entry))
        return;
}

void frmChgsMast::Add() { openEntry(QStringLiteral("Add"), {}); }

void frmChgsMast::Edit() {
    const QString id = currentId();
    if (!id.isEmpty())
        openEntry(QStringLiteral("Edit"), id);
}

void frmChgsMast::Delete() {
    const QString id = currentId();
    if (id.isEmpty() || !m_ctx.vDb)
        return;
    if (m_s.prompter.yesNo(kChargeDeleteQuestion, Icon::Critical, kAppTitle) != Answer::Yes)
        return;
    try {
        const ChargeDelete outcome = deleteCharge(*m_ctx.vDb, id);
        // The charge was kept, so the list is not reloaded and the current row stays valid for the
        // message.
        if (outcome == ChargeDelete::LastInUse) {
            error(lastChargeInUseMessage(list->currentItem()->text(1)));
            lvwChgs->setFocus();
            return;
        }
        // A row that had already vanished is reported as such, but the list is reloaded as after a
        // real delete, so the stale row goes.
        if (outcome == ChargeDelete::Gone)
            error(rowVanishedMessage(id));
        else
            m_s.prompter.message(kEntryDeleted, Icon::Information, kAppTitle);
        SetDataSource(SqlCondition{});
    } catch (const DbError& e) {
        error(e.text());
        lvwChgs->setFocus();
    }
}

QWidget* createChgsMast(WorkingContext& ctx, const Services& services, QWidget* parent) {
    auto* form = new frmChgsMast(ctx, services, parent);
    // The window deletes itself when closed, so a caller must not delete it or use the pointer
    // after that.
    form->setAttribute(Qt::WA_DeleteOnClose);
    return form;
}

} // namespace quillon::tariffs
