/*
 * Runs a list of settlements with one entry row laid over it, so that at most one row is being
 * added or edited at a time. m_state drives the screen: it is empty while browsing, and Add or
 * Edit set it, disable the list and open the row. Save writes the entry, reloads the list under
 * the filter last used, selects the written row and ends in closeEntry, which puts the screen back
 * to browsing. Toolbar buttons and keys work through the same set of actions, while the field
 * checks and database work are left to free functions that answer with a message text or a result
 * code.
 */
#include "frmSettMast.h"

#include "EntryRow.h"
#include "MasterListView.h"
#include "MasterScreen.h"
#include "Pickers.h"
#include "SettMast.h"
#include "SharedForms.h"

#include <QAction>
#include <QComboBox>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QStatusBar>
#include <QToolBar>
#include <QVBoxLayout>

namespace quillon::masters {

namespace {
const QString kBrowseLegend = QStringLiteral("F1 - HELP | F9 - ADD | F5 - EDIT | ALT+D - DELETE | ALT+R - RETURN");
const QString kEntryLegend = QStringLiteral("F3 - SAVE");
} // namespace

// The order of construction matters: the toolbar fills actions before they are connected, the
// status bar sets m_panel1 before setBrowsing writes to it, and the list exists before the entry
// row is laid over it. The first load comes last because it needs the list and may already show an
// error.
frmSettMast::frmSettMast(WorkingContext& ctx, const Services& services, QWidget* parent)
    : QDialog(parent, Qt::Dialog | Qt::WindowTitleHint | Qt::WindowCloseButtonHint | Qt::MSWindowsFixedSizeDialogHint),
      m_ctx(ctx), m_s(services) {
    setUpWindow(this, parent, QStringLiteral("frmSettMast"), QStringLiteral("Settlement Master"));

    tlbSett = makeToolbar(this, QStringLiteral("tlbSett"), browseButtons(saveButton()), actions);
    connect(actions.value(QStringLiteral("Add")), &QAction::triggered, this, &frmSettMast::Add);
    connect(actions.value(QStringLiteral("Edit")), &QAction::triggered, this, &frmSettMast::Edit);
    connect(actions.value(QStringLiteral("Delete")), &QAction::triggered, this, &frmSettMast::Delete);
    connect(actions.value(QStringLiteral("Save")), &QAction::triggered, this, &frmSettMast::Save);
    connect(actions.value(QStringLiteral("Return")), &QAction::triggered, this, &frmSettMast::Return);
    createFormHeader(this, QStringLiteral("SETTLEMENT MASTER"));

    lvwSettMast = new MasterListView(QStringLiteral("lvwSettMast"), this);
    lvwSettMast->setColumns(settListDef().columns);

    QStatusBar* status = makeStatusBar(this, QStringLiteral("stSettMast"), &m_panel1);

    QVBoxLayout* body = masterLayout(this, tlbSett, {6, 0, 6, 0}, status);
    body->addWidget(lvwSettMast);

    frSettEntry = new EntryRow(QStringLiteral("frSettEntry"), lvwSettMast, this);
    cmbExchange = frSettEntry->addCombo(QStringLiteral("cmbExchange"), 0);
    mskSettlNo = frSettEntry->addText(QStringLiteral("mskSettlNo"), 1);
    mskPayInDt = frSettEntry->addDate(QStringLiteral("mskPayInDt"), 2);
    mskPayOutDt = frSettEntry->addDate(QStringLiteral("mskPayOutDt"), 3);
    mskBillDt = frSettEntry->addDate(QStringLiteral("mskBillDt"), 4);
    frSettEntry->pickDate = datePicker(m_ctx, m_s.clock, this);
    // A save asked for from the entry row passes the same gate as the toolbar button, so it does
    // nothing while the Save action is disabled.
    frSettEntry->onSave = [this] {
        if (actions.value(QStringLiteral("Save"))->isEnabled())
            Save();
    };
    // Each check reads its box when it runs, not now, and hands the resulting message to fail. An
    // empty message means the value is accepted.
    frSettEntry->setCheck(cmbExchange, [this] { return fail(checkSettExchange(cmbExchange->currentText()), cmbExchange); });
    frSettEntry->setCheck(mskSettlNo, [this] { return fail(checkSettNumber(mskSettlNo->text()), mskSettlNo); });
    frSettEntry->setCheck(mskPayInDt, [this] { return fail(checkSettDate(mskPayInDt->text()), mskPayInDt); });
    frSettEntry->setCheck(mskPayOutDt, [this] { return fail(checkSettDate(mskPayOutDt->text()), mskPayOutDt); });
    frSettEntry->setCheck(mskBillDt, [this] { return fail(checkSettBillDate(m_ctx, mskBillDt->text()), mskBillDt); });

    FillExchangeList(m_ctx, cmbExchange);
    resize(twipsToPixels(7400), twipsToPixels(6000));
    setBrowsing(true);
    previewKeys(this, this);
    SetDataSource(QString());
}

void frmSettMast::setPickDate(std::function<void(QLineEdit*)> pick) { frSettEntry->pickDate = std::move(pick); }

QString frmSettMast::legend() const { return m_panel1->text(); }

// Turns a message into a verdict: empty gives true and touches nothing, while other text goes to
// refuse together with the box at fault. Save also calls it just to report, ignoring the result.
bool frmSettMast::fail(const QString& message, QWidget* focus) {
    if (message.isEmpty())
        return true;
    return refuse(m_s.prompter, message, focus);
}

void frmSettMast::error(const QString& text) { m_s.prompter.message(text, Icon::Critical, kAppTitle); }

// Buttons and legend change together here, so every switch between browsing and entry has to pass
// through this method to keep them in step.
void frmSettMast::setBrowsing(bool browsing) {
    setBrowseButtons(actions, browsing);
    m_panel1->setText(browsing ? kBrowseLegend : kEntryLegend);
}

// The filter is remembered even when the load fails, because Save reloads with it and the user
// stays in the same filtered view.
void frmSettMast::SetDataSource(const QString& filter) {
    m_filter = filter;
    const QString err = lvwSettMast->load(m_ctx.vDb.get(), settListDef(), settListQuery(filter));
    if (!err.isEmpty())
        error(err);
}

// The row key is the exchange and the settlement number joined by a bar. The key "NS|2024/7" gives
// "NS" here.
QString frmSettMast::rowExchange() const {
    return lvwSettMast->currentKey().section(QLatin1Char('|'), 0, 0);
}

// Takes everything after the first bar, so a number that itself holds a bar stays whole: "NS|A|7"
// gives "A|7".
QString frmSettMast::rowNumber() const {
    return lvwSettMast->currentKey().section(QLatin1Char('|'), 1);
}

// Refused with a message while an entry is open, since starting again would overwrite the values
// being typed.
void frmSettMast::Add() {
    if (!m_state.isEmpty()) {
        error(alreadyInMode(m_state));
        return;
    }
    m_state = QStringLiteral("Add");
    lvwSettMast->setEnabled(false);
    QTreeWidgetItem* last = lvwSettMast->lastRow();
    lvwSettMast->selectRow(last);
    frSettEntry->openBelow(last);
    // If the working exchange is not in the list, findText gives -1 and the box starts with
    // nothing selected.
    cmbExchange->setCurrentIndex(cmbExchange->findText(m_ctx.vExCode));
    mskSettlNo->clear();
    mskPayInDt->clear();
    mskPayOutDt->clear();
    mskBillDt->clear();
    // An earlier Edit leaves these two boxes disabled, so they must be enabled again here, and
    // before the focus call, as a disabled box cannot take focus.
    cmbExchange->setEnabled(true);
    mskSettlNo->setEnabled(true);
    setBrowsing(false);
    cmbExchange->setFocus();
}

void frmSettMast::Edit() {
    if (!m_state.isEmpty()) {
        error(alreadyInMode(m_state));
        return;
    }
    QTreeWidgetItem* row = lvwSettMast->currentItem();
    if (!row)
        return;
    m_state = QStringLiteral("Edit");
    lvwSettMast->setEnabled(false);
    frSettEntry->openOver(row);
    const int ex = cmbExchange->findText(rowExchange());
    // The row may belong to an exchange that the box does not offer. It is added for this edit, as
    // otherwise the box would show no selection for the row.
    if (ex < 0)
        cmbExchange->addItem(rowExchange());
    cmbExchange->setCurrentIndex(cmbExchange->findText(rowExchange()));
    mskSettlNo->setText(row->text(1));
    mskPayInDt->setText(row->text(2));
    mskPayOutDt->setText(row->text(3));
    mskBillDt->setText(row->text(4));
    // Exchange and number identify the settlement, so they are locked during an edit and the first
    // box open to typing is the pay-in date.
    cmbExchange->setEnabled(false);
    mskSettlNo->setEnabled(false);
    setBrowsing(false);
    mskPayInDt->setFocus();
}

void frmSettMast::Delete() {
    if (!m_state.isEmpty()) {
        error(alreadyInMode(m_state));
        return;
    }
    QTreeWidgetItem* row = lvwSettMast->currentItem();
    if (!row || !m_ctx.vDb)
        return;
    // The deletion goes by the parts of the row key, while the question shows the text of the
    // row's columns.
    const QString ex = rowExchange();
    const QString number = rowNumber();
    if (m_s.prompter.yesNo(settDeleteQuestion(row->text(0), row->text(1)), Icon::Question, kAppTitle) != Answer::Yes)
        return;
    try {
        // A settlement in use is reported and its row stays. Both this way out and the database
        // error return before removeRow, so the list loses a row only after the deletion has gone
        // through.
        if (deleteSettlement(*m_ctx.vDb, ex, number) == SettDelete::InUse) {
            error(settInUseMessage());
            lvwSettMast->setFocus();
            return;
        }
    } catch (const DbError& e) {
        error(e.text());
        lvwSettMast->setFocus();
        return;
    }
    lvwSettMast->removeRow(row);
    m_s.prompter.message(QStringLiteral("Settlement deleted sucessfully."), Icon::Information, kAppTitle);
    lvwSettMast->setFocus();
}

void frmSettMast::Save() {
    if (m_state.isEmpty())
        return;
    // The box to return to must be one that is enabled: the number when adding, the pay-in date
    // when editing, because the number is locked then.
    QWidget* cancelFocus = m_state == QLatin1String("Add") ? mskSettlNo : mskPayInDt;
    // closeEntry is passed along for confirmSave to call. A false result ends the save here,
    // before anything is read from the boxes or written.
    if (!confirmSave(m_s.prompter, QStringLiteral("Save Entry ?"), cancelFocus, [this] { closeEntry(); }))
        return;
    SettEntry entry{cmbExchange->currentText(), mskSettlNo->text(), mskPayInDt->text(), mskPayOutDt->text(),
                    mskBillDt->text()};
    QString selectKey;
    try {
        if (m_state == QLatin1String("Add")) {
            // The fields may not all have been visited: the key fields are
            // checked again before anything is written.
            if (!frSettEntry->check(cmbExchange) || !frSettEntry->check(mskSettlNo))
                return;
            // Both refusals return before the reload and before closeEntry, so the row stays open
            // with what was typed and the message points at the box concerned.
            switch (addSettlement(m_ctx, entry)) {
            case SettSave::OutOfRange:
                fail(QStringLiteral("Date is out of range."), mskBillDt);
                return;
            case SettSave::Duplicate:
                fail(QStringLiteral("Duplicate settlement found."), mskSettlNo);
                return;
            case SettSave::Saved:
                break;
            }
            // The key is rebuilt in the list's form with the number trimmed: exchange "NS" and a
            // typed " 12 " look for "NS|12" after the reload.
            selectKey = entry.exCode + QLatin1Char('|') + entry.settCode.trimmed();
        } else {
            // The key comes from the selected row and not from the boxes, so the update goes to
            // the settlement the edit was opened on. The disabled list keeps that row current
            // meanwhile.
            entry.exCode = rowExchange();
            entry.settCode = rowNumber();
            if (!m_ctx.vDb)
                throw DbError(QStringLiteral("No database is open."));
            editSettlement(*m_ctx.vDb, entry);
            selectKey = lvwSettMast->currentKey();
        }
    } catch (const DbError& e) {
        // A database error keeps the entry open for another try. The handler below it does not
        // return, so that case goes on to reload the list and close the entry.
        error(e.text());
        return;
    } catch (const std::exception& e) {
        // The row is written; only the Config.ini write failed.
        error(QString::fromStdString(e.what()));
    }
    // The reload has to come before the lookup, as a new settlement is not in the list until then.
    // If the filter hides it, rowByKey finds nothing and no row is selected.
    SetDataSource(m_filter);
    if (QTreeWidgetItem* item = lvwSettMast->rowByKey(selectKey))
        lvwSettMast->selectRow(item);
    closeEntry();
}

// Ends an entry, whether saved or given up, and brings every box back to its starting state. It
// writes nothing itself.
void frmSettMast::closeEntry() {
    m_state.clear();
    // An exchange added for the edit of a row of a disabled exchange goes.
    FillExchangeList(m_ctx, cmbExchange);
    // Selects the first exchange, or nothing when the list is empty.
    cmbExchange->setCurrentIndex(cmbExchange->count() > 0 ? 0 : -1);
    mskSettlNo->clear();
    mskPayInDt->clear();
    mskPayOutDt->clear();
    mskBillDt->clear();
    // The list must be enabled before it can take the focus at the end.
    lvwSettMast->setEnabled(true);
    frSettEntry->closeRow();
    setBrowsing(true);
    lvwSettMast->setFocus();
}

void frmSettMast::Return() { closeScreen(this); }

// Sees key events before the watched widget does. Returning true stops them there, so a shortcut
// does not also reach the box being typed in.
bool frmSettMast::eventFilter(QObject* watched, QEvent* event) {
    if (masterKeyEvent(event, actions))
        return true;
    return QDialog::eventFilter(watched, event);
}

void frmSettMast::keyPressEvent(QKeyEvent* event) {
    if (masterKey(event, actions))
        return;
    // Esc has no action on this screen, and Enter presses no default button.
    if (swallowDialogKeys(event))
        return;
    QDialog::keyPressEvent(event);
}

void frmSettMast::showEvent(QShowEvent* event) {
    QDialog::showEvent(event);
    ShowFormHeader(m_ctx, this, tlbSett);
}

// The dialog deletes itself on closing, so the caller must not use the pointer after that.
QDialog* createSettMast(WorkingContext& ctx, const Services& services, QWidget* parent) {
    return deleteOnClose(new frmSettMast(ctx, services, parent));
}

// The form lives on the stack and is destroyed when exec returns, so it must not go through
// deleteOnClose, which would delete it a second time.
void showSettMast(WorkingContext& ctx, const Services& services, QWidget* parent) {
    frmSettMast form(ctx, services, parent);
    form.exec();
}

} // namespace quillon::masters
