/*
 * Shows the client list in a window and starts the work done on it: the client entry, deleting,
 * printing and leaving. SetDataSource is the one way rows are loaded, from the constructor, from a
 * filter, after a save in the entry and on activation. Toolbar buttons and keys end in the same
 * methods, the keys by way of handleKey. Methods that open a dialog hold a KeepScreen meanwhile
 * and touch the list afterwards only if the screen was not closed. Inside an MDI area, showEvent
 * starts watching which child is active so that coming back to the list reloads it.
 */
#include "frmPtyMast.h"

#include "KeepScreen.h"
#include "MasterListView.h"
#include "MasterScreen.h"
#include "SharedForms.h"
#include "frmParty.h"
#include "frmPrintOptions.h"

#include <QAction>
#include <QKeyEvent>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QToolBar>
#include <QVBoxLayout>

namespace quillon::masters {

namespace {

// Translates the column definitions into what the list view takes. An alignment other than centre
// or right becomes left.
QList<MasterColumn> listColumns(bool rplEnabled) {
    QList<MasterColumn> out;
    for (const ListColumnDef& c : clientListColumns(rplEnabled)) {
        MasterColumn m;
        m.key = c.key;
        m.header = c.header;
        m.widthTwips = c.widthTwips;
        m.alignment = c.align == ColumnAlign::Centre ? Qt::AlignHCenter
                      : c.align == ColumnAlign::Right ? Qt::AlignRight
                                                       : Qt::AlignLeft;
        out << m;
    }
    return out;
}

} // namespace

frmPtyMast::frmPtyMast(WorkingContext& ctx, const Services& services, QWidget* parent)
    : QWidget(parent), m_ctx(ctx), m_s(services) {
    setUpWindow(this, parent, QStringLiteral("frmPtyMast"), kClientListCaption);
    // The default runner is set here, while m_runDialog starts empty and Print falls back to
    // exec() itself.
    m_runEntry = [](frmParty& form) { form.exec(); };

    tlbParty = makeToolbar(this, QStringLiteral("tlbParty"),
                           browseButtons(printButton(), QStringLiteral("Exit")), actions);
    connect(actions.value(QStringLiteral("Add")), &QAction::triggered, this, &frmPtyMast::Add);
    connect(actions.value(QStringLiteral("Edit")), &QAction::triggered, this, &frmPtyMast::Edit);
    connect(actions.value(QStringLiteral("Delete")), &QAction::triggered, this, &frmPtyMast::Delete);
    connect(actions.value(QStringLiteral("Print")), &QAction::triggered, this, &frmPtyMast::Print);
    connect(actions.value(QStringLiteral("Exit")), &QAction::triggered, this, &frmPtyMast::Exit);
    createFormHeader(this, kClientListHeading);

    lvwPtyMast = new MasterListView(QStringLiteral("lvwPtyMast"), this);
    lvwPtyMast->setColumns(listColumns(m_ctx.vRPLEnabled));

    QVBoxLayout* body = masterLayout(this, tlbParty, {6, 0, 6, 6});
    body->addWidget(lvwPtyMast);
    resize(twipsToPixels(12000), twipsToPixels(7000));

    previewKeys(this, this);
    // The first load needs the list view and its columns, so it follows them.
    SetDataSource(QString());
}

void frmPtyMast::setEntryRunner(std::function<void(frmParty&)> run) { m_runEntry = std::move(run); }
void frmPtyMast::setPrintDialogRunner(std::function<void(frmPrintOptions&)> run) { m_runDialog = std::move(run); }
void frmPtyMast::setEngineFactory(PrintEngineFactory factory) { m_engines = std::move(factory); }

// Without a database the rows on screen stay as they are. If loading throws, rows is still empty,
// so the list is cleared and the error is shown after that.
void frmPtyMast::SetDataSource(const QString& filter) {
    if (!m_ctx.vDb)
        return;
    QString err;
    QList<ClientRow> rows;
    try {
        rows = loadClientList(*m_ctx.vDb, m_ctx.vRPLEnabled,
                              clientListFilter(QStringLiteral("PtyCode"), filter), &err);
    } catch (const std::exception& e) {
        err = QString::fromUtf8(e.what());
    }
    QList<MasterRow> shown;
    shown.reserve(rows.size());
    for (const ClientRow& r : rows)
        shown << MasterRow{r.key, r.tag, r.cells};
    // The headers are rebuilt when the remisier column comes or goes (the
    // selected row is kept across a reload otherwise).
    const QList<MasterColumn> columns = listColumns(m_ctx.vRPLEnabled);
    if (lvwPtyMast->columns().size() != columns.size())
        lvwPtyMast->setColumns(columns);
    lvwPtyMast->setRows(shown);
    if (!err.isEmpty())
        m_s.prompter.message(err, Icon::Critical, kAppTitle);
    // The focus is taken only when this window is the active one, so a reload requested by the
    // open client entry does not pull the focus away from it.
    if (isActiveWindow() && isVisible())
        lvwPtyMast->setFocus();
}

// Rebuilds the row from the list item, with no database read: the code is the text of the first
// column and the name that of the second, so those two columns have to keep their places.
std::optional<ClientRow> frmPtyMast::selectedRow() const {
    const QTreeWidgetItem* item = lvwPtyMast->currentItem();
    if (!item)
        return std::nullopt;
    ClientRow r;
    r.key = MasterListView::keyOf(item);
    r.tag = MasterListView::tagOf(item);
    r.cells = MasterListView::textsOf(item);
    r.code = r.cells.value(0);
    r.name = r.cells.value(1);
    return r;
}

// The inner block destroys the form before keep is asked whether the screen was closed. A form
// that failed to load its client has already told the user and is not run.
void frmPtyMast::runEntry(const QString& state, const QString& code) {
    // The entry is a child of this screen: a close while it waits must not
    // delete the screen (and the entry with it) under this call.
    KeepScreen keep(this);
    {
        frmParty form(m_ctx, m_s, state, code, this);
        form.vParentForm = this;
        if (form.loaded() && m_runEntry)
            m_runEntry(form);
    }
    if (keep.closed())
        return;
    lvwPtyMast->setFocus();
}

void frmPtyMast::Add() { runEntry(QStringLiteral("Add"), QString()); }

void frmPtyMast::Edit() {
    const std::optional<ClientRow> row = selectedRow();
    // With nothing selected a null pointer is passed, and the row is dereferenced below only after
    // this call has allowed the edit.
    if (!clientEditAllowed(m_s.prompter, row ? &*row : nullptr)) {
        lvwPtyMast->setFocus();
        return;
    }
    runEntry(QStringLiteral("Edit"), row->code);
}

void frmPtyMast::Delete() {
    const std::optional<ClientRow> row = selectedRow();
    if (!row || !m_ctx.vDb)
        return;
    // On success only this row is taken out, by its key, so the other rows and a filter in force
    // stay as they are.
    const QString key = row->key;
    if (deleteClient(*m_ctx.vDb, m_s.prompter, &*row) == DeleteOutcome::Deleted)
        lvwPtyMast->removeRow(lvwPtyMast->rowByKey(key));
    lvwPtyMast->setFocus();
}

// The dialog's result is not read, so the report call follows however the dialog was closed,
// unless the screen itself was closed meanwhile.
void frmPtyMast::Print() {
    const PrintPreset& preset = clientListPrintPreset();
    KeepScreen keep(this);
    {
        // A fresh dialog, preset for the client list.
        frmPrintOptions d(m_ctx, m_s.prompter, m_s.clock, this);
        d.setWindowTitle(preset.caption);
        for (const QString& name : preset.disabledControls)
            if (auto* box = d.findChild<QWidget*>(name))
                box->setEnabled(false);
        if (m_runDialog)
            m_runDialog(d);
        else
            d.exec();
    }
    if (keep.closed())
        return;
    runClientListReport(m_ctx, m_s, m_engines);
    lvwPtyMast->setFocus();
}

void frmPtyMast::Exit() { closeScreen(this); }

// Alt+P is handled before the shared keys. If Print is missing or disabled the key is reported as
// unused and goes on to the widget.
bool frmPtyMast::handleKey(QKeyEvent* key) {
    const Qt::KeyboardModifiers mods =
        key->modifiers() & (Qt::ShiftModifier | Qt::ControlModifier | Qt::AltModifier | Qt::MetaModifier);
    if (key->key() == Qt::Key_P && mods == Qt::AltModifier) {
        QAction* print = actions.value(QStringLiteral("Print"));
        if (print && print->isEnabled()) {
            print->trigger();
            return true;
        }
        return false;
    }
    return masterKey(key, actions, QStringLiteral("Exit"));
}

bool frmPtyMast::eventFilter(QObject* watched, QEvent* event) {
    if (event->type() == QEvent::KeyPress && handleKey(static_cast<QKeyEvent*>(event)))
        return true;
    return QWidget::eventFilter(watched, event);
}

void frmPtyMast::keyPressEvent(QKeyEvent* event) {
    if (handleKey(event))
        return;
    QWidget::keyPressEvent(event);
}

// The reload uses an empty filter, so a filter set earlier is dropped when the user comes back
// from another window.
void frmPtyMast::onActivated() {
    setWindowTitle(kClientListCaption);
    ShowFormHeader(m_ctx, this, tlbParty);
    SetDataSource(QString());
    lvwPtyMast->setFocus();
}

void frmPtyMast::showEvent(QShowEvent* event) {
    QWidget::showEvent(event);
    ShowFormHeader(m_ctx, this, tlbParty);
    // The parent is an MDI subwindow only once the screen has been placed in the area, which is
    // why this waits for the show. m_watching keeps later shows from connecting twice.
    auto* sub = qobject_cast<QMdiSubWindow*>(parentWidget());
    if (!sub || m_watching)
        return;
    // In the main window: the list is reloaded each time this window becomes
    // the active child (not when the main window itself comes back).
    QMdiArea* area = sub->mdiArea();
    if (!area)
        return;
    m_watching = true;
    m_lastActive = area->activeSubWindow();
    connect(area, &QMdiArea::subWindowActivated, this, [this, sub](QMdiSubWindow* now) {
        // Qt reports null when no subwindow is active, and m_lastActive is left alone then. Going
        // from the list to null and back finds m_lastActive still equal to sub, so nothing is
        // reloaded; going from the list to another window and back finds the other one and
        // reloads.
        if (!now)
            return;
        const bool becameActive = now == sub && m_lastActive != sub;
        m_lastActive = now;
        if (becameActive)
            onActivated();
    });
}

frmPtyMast* createPtyMast(WorkingContext& ctx, const Services& services, QWidget* parent) {
    return deleteOnClose(new frmPtyMast(ctx, services, parent));
}

} // namespace quillon::masters
