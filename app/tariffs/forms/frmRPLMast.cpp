/*
 * Shows the remisier sharing list on the shared list screen, filled on opening, and opens its
 * entry dialog or deletes a code from it. Add and Edit meet in openEntry, whose dialog reloads
 * through the filter, while a completed delete reloads with an empty condition.
 */
#include "frmRPLMast.h"

#include "MasterListView.h"
#include "RPLMast.h"
#include "frmRPLEntry.h"

namespace quillon::tariffs {

const TariffListDef& rplTariffDef() {
    static const TariffListDef def = [] {
        TariffListDef s;
        s.list = rplListDef();
        s.table = QStringLiteral("RPLMast");
        // Exchange and code come first, so the rows of one group stand together; RPLId comes last
        // and settles the order of rows that are otherwise equal.
        s.order = QStringLiteral(" ORDER BY ExCode, RPLCode, Type, GLCode, RPLId");
        for (const QString& f : rplFilterFields())
            s.filterFields << FilterField{f, f, {}};
        return s;
    }();
    return def;
}

namespace {
TariffListConfig rplConfig() {
    TariffListConfig c;
    c.form = QStringLiteral("frmRPLMast");
    c.caption = kRplListCaption;
    c.heading = kRplListHeading;
    c.toolbar = QStringLiteral("tlbRPL");
    c.list = QStringLiteral("lvwChgs");
    c.def = &rplTariffDef();
    return c;
}
} // namespace

frmRPLMast::frmRPLMast(WorkingContext& ctx, const Services& services, QWidget* parent)
    : TariffListScreen(ctx, services, rplConfig(), parent), lvwChgs(list) {
    // This list shows every row from the start.
    SetDataSource(SqlCondition{});
}

void frmRPLMast::openEntry(const QString& status, const QString& exchange, const QString& code) {
    frmRPLEntry entry(m_ctx, m_s, status, exchange, code, this);
    // Leaves before the dialog is run when the group did not load.
    if (!entry.loaded())
        return;
    // After a save the list keeps the user's filter.
    entry.refreshList = [this] { cmdFilter_Click(); };
    if (!runEntry(entry))
        return;
}

void frmRPLMast::Add() { openEntry(QStringLiteral("Add"), {}, {}); }

void frmRPLMast::Edit() {
    editGroup(rplGroupOf, [this](const QString& exchange, const QString& code) {
        openEntry(QStringLiteral("Edit"), exchange, code);
    });
}

void frmRPLMast::Delete() {
    // The id is 0 when the tag is not a number, and then nothing is deleted.
    const qint64 id = lvwChgs->currentTag().toLongLong();
    if (!id || !m_ctx.vDb)
        return;
    if (deleteRplCode(*m_ctx.vDb, m_s.prompter, id) == GroupDelete::Deleted)
        SetDataSource(SqlCondition{});
}

QWidget* createRPLMast(WorkingContext& ctx, const Services& services, QWidget* parent) {
    auto* form = new frmRPLMast(ctx, services, parent);
    // Closing the form deletes it, so it has to be made with new.
    form->setAttribute(Qt::WA_DeleteOnClose);
    return form;
}

} // namespace quillon::tariffs
