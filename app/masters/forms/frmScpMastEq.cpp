/*
 * Lists the equity products and runs the filter, entry, delete and print actions on them. Reloads
 * from the main window, the Filter button and the entry's refresh hook all end in the SqlCondition
 * overload of SetDataSource, which also keeps the condition in m_filter. Showing the screen leads
 * through activateOnShow to Form_Activate, which fills the filter boxes but loads no rows. The
 * entry, the print dialog and the report run through three replaceable functions, and a KeepScreen
 * object guards the screen while they run.
 */
#include "frmScpMastEq.h"

#include "KeepScreen.h"
#include "MasterListView.h"
#include "MasterScreen.h"
#include "ReportBridge.h"
#include "ScpMastEq.h"
#include "SharedForms.h"
#include "frmPrintOptions.h"
#include "frmScriptEq.h"

#include <QAction>
#include <QComboBox>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QPushButton>
#include <QToolBar>
#include <QVBoxLayout>

namespace quillon::masters {

const QString frmScpMastEq::kLegend = QStringLiteral(
    "F1 - HELP | F9 - ADD | F5 - EDIT | ALT+D - DELETE | F6 - CPE | F10 - FIND | ALT+P - PRINT | F12 - SEC. STATUS | "
    "ALT+R - RETURN");

frmScpMastEq::frmScpMastEq(WorkingContext& ctx, const Services& services, QWidget* parent)
    : QWidget(parent), m_ctx(ctx), m_s(services) {
    setUpWindow(this, parent, QStringLiteral("frmScpMastEq"), QStringLiteral("Product Master"));

    tlbIsin = makeToolbar(this, QStringLiteral("tlbIsin"),
                          browseButtons(printButton(), QStringLiteral("Exit")), actions);
    connect(actions.value(QStringLiteral("Add")), &QAction::triggered, this, &frmScpMastEq::Add);
    connect(actions.value(QStringLiteral("Edit")), &QAction::triggered, this, &frmScpMastEq::Edit);
    connect(actions.value(QStringLiteral("Delete")), &QAction::triggered, this, &frmScpMastEq::Delete);
    connect(actions.value(QStringLiteral("Print")), &QAction::triggered, this, &frmScpMastEq::Print);
    connect(actions.value(QStringLiteral("Exit")), &QAction::triggered, this, &frmScpMastEq::Exit);
    createFormHeader(this, QStringLiteral("PRODUCT MASTER"));

    Frame1 = new QFrame(this);
    Frame1->setObjectName(QStringLiteral("Frame1"));
    Frame1->setFrameShape(QFrame::StyledPanel);
    cmbExchange = new QComboBox(Frame1);
    cmbExchange->setObjectName(QStringLiteral("cmbExchange"));
    cmbFields = new QComboBox(Frame1);
    cmbFields->setObjectName(QStringLiteral("cmbFields"));
    mskFilter = new QLineEdit(Frame1);
    mskFilter->setObjectName(QStringLiteral("mskFilter"));
    mskFilter->setMaxLength(200);
    cmdFilter = new QPushButton(QStringLiteral("Filter"), Frame1);
    cmdFilter->setObjectName(QStringLiteral("cmdFilter"));
    connect(cmdFilter, &QPushButton::clicked, this, &frmScpMastEq::cmdFilter_Click);
    auto* filterRow = new QHBoxLayout(Frame1);
    filterRow->setContentsMargins(6, 4, 6, 4);
    filterRow->addWidget(new QLabel(QStringLiteral("Exchange"), Frame1));
    filterRow->addWidget(cmbExchange);
    filterRow->addSpacing(12);
    filterRow->addWidget(new QLabel(QStringLiteral("Filter"), Frame1));
    filterRow->addWidget(cmbFields);
    filterRow->addWidget(mskFilter, 1);
    filterRow->addWidget(cmdFilter);

    lvwEqScpMast = new MasterListView(QStringLiteral("lvwEqScpMast"), this);
    lvwEqScpMast->setColumns(productListDef().columns);

    QVBoxLayout* body = masterLayout(this, tlbIsin, {6, 0, 6, 6});
    body->addWidget(Frame1);
    body->addWidget(lvwEqScpMast, 1);

    // The defaults are set before any action can run, because calling an empty std::function
    // throws. The report runner captures this for the context and services, while the other two
    // need only their argument.
    m_runEntry = [](frmScriptEq& form) { form.exec(); };
    m_runDialog = [](frmPrintOptions& dialog) { dialog.exec(); };
    m_runReport = [this](const QString& key) { RunReport(key, m_ctx, m_s); };

    resize(twipsToPixels(13000), twipsToPixels(7000));
    previewKeys(this, this);
}

// These setters take over whatever they are given, so the function passed must not be empty:
// calling an empty one throws std::bad_function_call.
void frmScpMastEq::setEntryRunner(std::function<void(frmScriptEq&)> run) { m_runEntry = std::move(run); }
void frmScpMastEq::setPrintDialogRunner(std::function<void(frmPrintOptions&)> run) { m_runDialog = std::move(run); }
void frmScpMastEq::setReportRunner(std::function<void(const QString&)> run) { m_runReport = std::move(run); }

void frmScpMastEq::error(const QString& text) { m_s.prompter.message(text, Icon::Critical, kAppTitle); }

// ALL goes in last so that count() - 1 finds it, and the field box is left without a choice. Text
// typed in mskFilter survives, but the user has to pick a field again.
void frmScpMastEq::Form_Activate() {
    FillExchangeList(m_ctx, cmbExchange);
    cmbExchange->addItem(QStringLiteral("ALL"));
    cmbExchange->setCurrentIndex(cmbExchange->count() - 1);
    cmbFields->clear();
    cmbFields->addItems(productFilterFields());
    cmbFields->setCurrentIndex(-1);
    cmbExchange->setFocus();
    ShowFormHeader(m_ctx, this, tlbIsin);
}

void frmScpMastEq::SetDataSource(const QString& filter) {
    SetDataSource(filterCondition(productListDef(), filter));
}

// The condition is stored before the load, so m_filter holds the one last asked for even when that
// load fails.
void frmScpMastEq::SetDataSource(const SqlCondition& filter) {
    m_filter = filter;
    m_s.prompter.setBusy(true);
    // The error text is held back until the busy state has ended, so the message does not appear
    // under it.
    const QString err = lvwEqScpMast->load(m_ctx.vDb.get(), productListDef(), productListQuery(filter));
    // The product's name shows in blue.
    for (int i = 0; i < lvwEqScpMast->topLevelItemCount(); ++i)
        lvwEqScpMast->topLevelItem(i)->setForeground(2, QBrush(Qt::blue));
    m_s.prompter.setBusy(false);
    // After a failed load the focus stays where it was; otherwise it goes to the list if the list
    // can take it.
    if (!err.isEmpty())
        error(err);
    else if (lvwEqScpMast->isEnabled() && isVisible())
        lvwEqScpMast->setFocus();
}

// The box texts go on as they stand, including ALL and the empty text of an unselected field;
// productFilter has to give them their meaning.
void frmScpMastEq::cmdFilter_Click() {
    SetDataSource(productFilter(cmbExchange->currentText(), cmbFields->currentText(), mskFilter->text()));
}

// Shared by Add and Edit, which differ only in the status and in recFilter, empty for Add and the
// row's key for Edit.
void frmScpMastEq::openEntry(const QString& status, const QString& recFilter) {
    // The entry is a child of this screen: a close while it waits must not
    // delete the screen (and the entry with it) under this call.
    KeepScreen keep(this);
    frmScriptEq form(m_ctx, m_s, status, QStringLiteral("frmScpMastEq"), recFilter, this);
    // Capturing keep by reference works because form is declared after it and so is destroyed
    // first. If the screen was closed while the entry was open, the reload is skipped.
    form.refreshParentList = [this, &keep] {
        if (!keep.closed())
            cmdFilter_Click();
    };
    m_runEntry(form);
}

void frmScpMastEq::Add() { openEntry(QStringLiteral("Add"), {}); }

void frmScpMastEq::Edit() {
    const QString key = lvwEqScpMast->currentKey();
    // A row with an empty key is refused as well, since an empty record filter would not name a
    // product to edit.
    if (!lvwEqScpMast->currentItem() || key.isEmpty())
        return;
    openEntry(QStringLiteral("Edit"), key);
}

void frmScpMastEq::Delete() {
    QTreeWidgetItem* row = lvwEqScpMast->currentItem();
    if (!row || !m_ctx.vDb)
        return;
    const QString key = MasterListView::keyOf(row);
    const QString ex = key.section(QLatin1Char('|'), 0, 0);
    // Only the first bar separates, so a code that contains one stays whole: BSE|AB|C gives BSE
    // and AB|C.
    const QString code = key.section(QLatin1Char('|'), 1);
    if (m_s.prompter.yesNo(productDeleteQuestion(row->text(0), row->text(1)), Icon::Question, kAppTitle) !=
        Answer::Yes) {
        lvwEqScpMast->setFocus();
        return;
    }
    m_s.prompter.setBusy(true);
    // Declared outside the try so that it can be read after the busy state ends. The starting
    // value does not decide anything: either deleteProduct replaces it or the catch returns.
    ProductDelete outcome = ProductDelete::InUse;
    try {
        outcome = deleteProduct(*m_ctx.vDb, ex, code);
    } catch (const DbError& e) {
        m_s.prompter.setBusy(false);
        error(productDeleteFailed(e.text()));
        lvwEqScpMast->setFocus();
        return;
    }
    m_s.prompter.setBusy(false);
    if (outcome == ProductDelete::InUse) {
        error(productInUseMessage());
    } else {
        // The row leaves the list only after the database has deleted the product, so a refusal or
        // an error keeps it visible.
        lvwEqScpMast->removeRow(row);
        m_s.prompter.message(kProductDeleted, Icon::Information, kAppTitle);
    }
    lvwEqScpMast->setFocus();
}

void frmScpMastEq::Print() {
    KeepScreen keep(this);
    frmPrintOptions d(m_ctx, m_s.prompter, m_s.clock, this);
    d.setWindowTitle(QStringLiteral("Print Option -> Product Master"));
    // MatchFixedString ignores case, so nse in the context finds NSE. An exchange that is not in
    // the box gives -1, which clears the selection.
    d.cmbExchange->setCurrentIndex(d.cmbExchange->findText(m_ctx.vExCode, Qt::MatchFixedString));
    // The validation is called by hand because the index was set in code. The enabling calls
    // follow it so that they have the last word on which boxes the user can reach.
    bool cancel = false;
    d.cmbExchange_Validate(cancel);
    d.cmbExchange->setEnabled(true);
    d.cmbSettCode->setEnabled(false);
    d.mskDtFrom->setEnabled(false);
    d.mskDtTo->setEnabled(false);
    d.mskPtyFilt->setEnabled(false);
    d.mskISINFilt->setEnabled(false);
    m_runDialog(d);
    // The runner returns nothing, so a cancelled dialog is recognised by the request in the
    // context. A screen closed in the meantime starts no report either.
    if (keep.closed() || m_ctx.request.cancelled())
        return;
    m_runReport(QStringLiteral("ScpList"));
}

void frmScpMastEq::Exit() { closeScreen(this); }

// F3 is turned away before masterKey can see it. After that the toolbar keys come first, then the
// movement between the boxes.
bool frmScpMastEq::handleKey(QObject* watched, QKeyEvent* key) {
    if (key->key() == Qt::Key_F3)
        return false;  // no Save on this screen
    if (masterKey(key, actions, QStringLiteral("Exit")) || printKey(key, actions) ||
        enterMovesOn(watched, key, {cmbExchange, cmbFields, mskFilter, cmdFilter}))
        return true;
    // Reached only when enterMovesOn has declined the key, so moving on takes precedence over
    // clicking.
    if ((key->key() == Qt::Key_Return || key->key() == Qt::Key_Enter) && watched == cmdFilter) {
        cmdFilter->click();
        return true;
    }
    return false;
}

bool frmScpMastEq::eventFilter(QObject* watched, QEvent* event) {
    if (event->type() == QEvent::KeyPress && handleKey(watched, static_cast<QKeyEvent*>(event)))
        return true;
    return QWidget::eventFilter(watched, event);
}

void frmScpMastEq::keyPressEvent(QKeyEvent* event) {
    // Passing the screen itself as the watched object means the Enter branch for cmdFilter cannot
    // match here.
    if (handleKey(this, event))
        return;
    QWidget::keyPressEvent(event);
}

void frmScpMastEq::showEvent(QShowEvent* event) {
    QWidget::showEvent(event);
    // Form_Activate is handed over as a callback, so activateOnShow decides when it runs. The two
    // flags are members because they have to last from one show to the next.
    activateOnShow(this, m_watchingArea, m_activated, [this] { Form_Activate(); });
}

QWidget* createScpMastEq(WorkingContext& ctx, const Services& services, QWidget* parent) {
    return deleteOnClose(new frmScpMastEq(ctx, services, parent));
}

} // namespace quillon::masters
