/*
 * Shows the commission list on the shared list screen, opens its entry dialog and deletes groups
 * from it. A static def and a config describe the screen to the base class. Add and Edit both end
 * in openEntry, which gives the dialog a callback that reloads the list with an empty condition; a
 * completed delete reloads it the same way.
 */
#include "frmCmsnMast.h"

#include "CmsnMast.h"
#include "MasterListView.h"
#include "frmCmsnEntry.h"

#include <QAction>

namespace quillon::tariffs {

const TariffListDef& cmsnTariffDef() {
    // Built on the first call and kept until the program ends, so cmsnConfig can hand out its
    // address.
    static const TariffListDef def = [] {
        TariffListDef s;
        s.list = cmsnListDef();
        s.table = QStringLiteral("CmsnMast");
        s.order = QStringLiteral(" ORDER BY CmsnID");
        for (const QString& f : cmsnFilterFields())
            s.filterFields << FilterField{f, f, {}};
        return s;
    }();
    return def;
}

namespace {
TariffListConfig cmsnConfig() {
    TariffListConfig c;
    c.form = QStringLiteral("frmCmsnMast");
    c.caption = kCmsnListCaption;
    c.heading = kCmsnListHeading;
    c.toolbar = QStringLiteral("tlbCmsn");
    c.list = QStringLiteral("lvwCmsnMast");
    c.def = &cmsnTariffDef();
    c.buttons = standardListButtons();
    // Add, Edit, Del, -, Save (always disabled here), -, Rtrn: no Print.
    for (int i = 0; i < c.buttons.size(); ++i)
        if (c.buttons.at(i).key == QLatin1String("Print"))
            c.buttons[i] = masters::ToolButton{QStringLiteral("Save"), QStringLiteral("Save"),
                                               QStringLiteral("Save (F3)")};
    return c;
}
} // namespace

frmCmsnMast::frmCmsnMast(WorkingContext& ctx, const Services& services, QWidget* parent)
    : TariffListScreen(ctx, services, cmsnConfig(), parent), lvwCmsnMast(list) {
    // value() gives null for a missing key, so a toolbar without Save is left alone.
    if (QAction* save = actions.value(QStringLiteral("Save")))
        save->setEnabled(false);
}

void frmCmsnMast::openEntry(const QString& status, const QString& exchange, const QString& code) {
    frmCmsnEntry entry(m_ctx, m_s, status, exchange, code, this);
    // A group that did not load ends here, before the dialog is run.
    if (!entry.loaded())
        return;
    entry.refreshList = [this] { SetDataSource(SqlCondition{}); };
    if (!runEntry(entry))
        return;
}

void frmCmsnMast::Add() { openEntry(QStringLiteral("Add"), {}, {}); }

void frmCmsnMast::Edit() {
    editGroup(cmsnGroupOf, [this](const QString& exchange, const QString& code) {
        openEntry(QStringLiteral("Edit"), exchange, code);
    });
}

void frmCmsnMast::Delete() {
    // toLongLong gives 0 for text that is not a number, so a row without a numeric tag deletes
    // nothing.
    const qint64 id = lvwCmsnMast->currentTag().toLongLong();
    if (!id || !m_ctx.vDb)
        return;
    if (deleteCmsnGroup(*m_ctx.vDb, m_s.prompter, id) == GroupDelete::Deleted) {
        lvwCmsnMast->removeRow(lvwCmsnMast->currentItem());
        SetDataSource(SqlCondition{});
        lvwCmsnMast->setFocus();
    }
}

QWidget* createCmsnMast(WorkingContext& ctx, const Services& services, QWidget* parent) {
    auto* form = new frmCmsnMast(ctx, services, parent);
    // The form deletes itself when closed; callers must not use the pointer after that.
    form->setAttribute(Qt::WA_DeleteOnClose);
    return form;
}

} // namespace quillon::tariffs
