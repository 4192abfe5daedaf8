/*
 * Runs a modal dialog that lists no-delivery periods and changes them through an entry row laid
 * over the list. The mode string `m_state` steers everything: Add, Edit and Delete refuse to start
 * unless it is empty, and Save does nothing unless it is set. Add and Edit disable the list, open
 * and fill the row, and switch the buttons and legend. Save asks for confirmation, reruns the
 * field checks, writes to the database, reloads the list and calls `closeEntry`, the one place
 * that returns the screen to browsing.
 */
#include "frmNDScrip.h"

#include "EntryRow.h"
#include "MasterListView.h"
#include "MasterScreen.h"
#include "NDScrip.h"
#include "Pickers.h"
#include "SharedForms.h"
#include "VB.h"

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

// Build order matters: the entry row is constructed on the list, so the list comes first, and
// `setBrowsing` needs both the toolbar actions and the status panel. The first load comes last,
// when a database error can be reported on a complete screen.
frmNDScrip::frmNDScrip(WorkingContext& ctx, const Services& services, QWidget* parent)
    : QDialog(parent, Qt::Dialog | Qt::WindowTitleHint | Qt::WindowCloseButtonHint | Qt::MSWindowsFixedSizeDialogHint),
      m_ctx(ctx), m_s(services) {
    setUpWindow(this, parent, QStringLiteral("frmNDScrip"), QStringLiteral("No-Delivery Marking"));
    m_pick = listPicker(m_ctx, this);

    tlbNDScp = makeToolbar(this, QStringLiteral("tlbNDScp"), browseButtons(saveButton()), actions);
    connect(actions.value(QStringLiteral("Add")), &QAction::triggered, this, &frmNDScrip::Add);
    connect(actions.value(QStringLiteral("Edit")), &QAction::triggered, this, &frmNDScrip::Edit);
    connect(actions.value(QStringLiteral("Delete")), &QAction::triggered, this, &frmNDScrip::Delete);
    connect(actions.value(QStringLiteral("Save")), &QAction::triggered, this, &frmNDScrip::Save);
    connect(actions.value(QStringLiteral("Return")), &QAction::triggered, this, &frmNDScrip::Return);
    createFormHeader(this, QStringLiteral("NO-DELIVERY MARKING"));

    lvwNDScp = new MasterListView(QStringLiteral("lvwNDScp"), this);
    lvwNDScp->setColumns(ndListDef().columns);
    QStatusBar* status = makeStatusBar(this, QStringLiteral("stbScpMrgn"), &m_panel1);

    QVBoxLayout* body = masterLayout(this, tlbNDScp, {6, 0, 6, 0}, status);
    body->addWidget(lvwNDScp);

    frEntry = new EntryRow(QStringLiteral("frEntry"), lvwNDScp, this);
    cmbE_Exchange = frEntry->addCombo(QStringLiteral("cmbE_Exchange"), 0);
    // The handler reads `m_pick` when it runs, not when it is set up, so a picker given later
    // through `setPickList` takes effect. The chosen exchange goes in as a bound value, limiting
    // the product list to that exchange.
    mskE_ScpCode = frEntry->addCode(QStringLiteral("mskE_ScpCode"), 1, [this](QLineEdit* box) {
        m_pick(QStringLiteral("Product List"), SqlCondition{QStringLiteral("ExCode = ?"), {cmbE_Exchange->currentText()}},
               box);
        lblE_ScpName->setText(box->text().trimmed().isEmpty() ? QString() : m_ctx.vListName);
    }, 50);
    lblE_ScpName = frEntry->addLabel(QStringLiteral("lblE_ScpName"), 2);
    mskE_SDate = frEntry->addDate(QStringLiteral("mskE_SDate"), 3);
    mskE_EDate = frEntry->addDate(QStringLiteral("mskE_EDate"), 4);
    frEntry->pickDate = datePicker(m_ctx, m_s.clock, this);
    frEntry->setCheck(cmbE_Exchange, [this] { return checkExchange(); });
    frEntry->setCheck(mskE_ScpCode, [this] { return checkCode(); });
    frEntry->setCheck(mskE_SDate, [this] { return checkDate(mskE_SDate); });
    frEntry->setCheck(mskE_EDate, [this] { return checkDate(mskE_EDate); });
    // The row can ask for a save by itself, so the request passes only while the Save button is
    // enabled.
    frEntry->onSave = [this] {
        if (actions.value(QStringLiteral("Save"))->isEnabled())
            Save();
    };

    fillExchanges();
    resize(twipsToPixels(7200), twipsToPixels(5400));
    setBrowsing(true);
    previewKeys(this, this);
    SetDataSource(QString());
}

void frmNDScrip::setPickList(PickList pick) { m_pick = std::move(pick); }
void frmNDScrip::setPickDate(std::function<void(QLineEdit*)> pick) { frEntry->pickDate = std::move(pick); }

QString frmNDScrip::legend() const { return m_panel1->text(); }

void frmNDScrip::fillExchanges() {
    cmbE_Exchange->clear();
    cmbE_Exchange->addItems(ndExchanges(m_ctx));
}

QString frmNDScrip::today() const { return vb::dateText(m_s.clock.today()); }

void frmNDScrip::error(const QString& text) { m_s.prompter.message(text, Icon::Critical, kAppTitle); }

void frmNDScrip::setBrowsing(bool browsing) {
    setBrowseButtons(actions, browsing);
    m_panel1->setText(browsing ? kBrowseLegend : kEntryLegend);
}

// `load` hands back its failure as text, empty on success, so callers need no try block around a
// reload.
void frmNDScrip::SetDataSource(const QString&) {
    const QString err = lvwNDScp->load(m_ctx.vDb.get(), ndListDef(), ndListQuery());
    if (!err.isEmpty())
        error(err);
}

bool frmNDScrip::checkExchange() {
    if (!cmbE_Exchange->currentText().trimmed().isEmpty())
        return true;
    error(kNDInvalidExchange);
    cmbE_Exchange->setCurrentIndex(cmbE_Exchange->count() > 0 ? 0 : -1);
    cmbE_Exchange->setFocus();
    return false;
}

// Looks the code up under the chosen exchange and refreshes the name label on success. A database
// failure keeps the typed code so the user can retry; a code that is not found is cleared along
// with its name.
bool frmNDScrip::checkCode() {
    std::optional<QString> name;
    try {
        if (!m_ctx.vDb)
            throw DbError(QStringLiteral("No database is open."));
        name = ndProductName(*m_ctx.vDb, cmbE_Exchange->currentText(), mskE_ScpCode->text());
    } catch (const DbError& e) {
        error(e.text());
        mskE_ScpCode->setFocus();
        return false;
    }
    if (!name) {
        error(kNDInvalidCode);
        mskE_ScpCode->clear();
        lblE_ScpName->clear();
        mskE_ScpCode->setFocus();
        return false;
    }
    lblE_ScpName->setText(*name);
    return true;
}

// A box that holds no date is reset to today, so after the message the field is valid again.
bool frmNDScrip::checkDate(QLineEdit* box) {
    if (vb::IsDate(box->text().trimmed()))
        return true;
    error(kNDInvalidDate);
    box->setText(today());
    box->setFocus();
    return false;
}

void frmNDScrip::Add() {
    if (!m_state.isEmpty()) {
        error(alreadyInMode(m_state));
        return;
    }
    m_state = QStringLiteral("Add");
    QTreeWidgetItem* last = lvwNDScp->lastRow();
    lvwNDScp->selectRow(last);
    // With the list disabled the user cannot move to another row while the entry is open; Save
    // relies on the current row staying put.
    lvwNDScp->setEnabled(false);
    frEntry->openBelow(last);
    // The match ignores case, so a working exchange "abc" finds "ABC". If it is not listed the
    // first exchange is taken, or index -1 when the box is empty.
    const int ex = cmbE_Exchange->findText(m_ctx.vExCode, Qt::MatchFixedString);
    cmbE_Exchange->setCurrentIndex(ex >= 0 ? ex : (cmbE_Exchange->count() > 0 ? 0 : -1));
    mskE_ScpCode->clear();
    lblE_ScpName->clear();
    mskE_SDate->setText(today());
    mskE_EDate->setText(today());
    setBrowsing(false);
    cmbE_Exchange->setFocus();
}

void frmNDScrip::Edit() {
    if (!m_state.isEmpty()) {
        error(alreadyInMode(m_state));
        return;
    }
    QTreeWidgetItem* row = lvwNDScp->currentItem();
    if (!row)
        return;
    // Set only once a row is known to exist; otherwise an Edit on an empty selection would leave
    // the screen in a mode with no entry row open.
    m_state = QStringLiteral("Edit");
    lvwNDScp->setEnabled(false);
    frEntry->openOver(row);
    // A row's exchange may be absent from the box. Without this item `findText` would give -1, the
    // box would show nothing and `checkExchange` would move the entry to the first exchange.
    if (cmbE_Exchange->findText(row->text(0), Qt::MatchFixedString) < 0)
        cmbE_Exchange->addItem(row->text(0));
    cmbE_Exchange->setCurrentIndex(cmbE_Exchange->findText(row->text(0), Qt::MatchFixedString));
    mskE_ScpCode->setText(row->text(1));
    lblE_ScpName->setText(row->text(2));
    mskE_SDate->setText(row->text(3));
    mskE_EDate->setText(row->text(4));
    setBrowsing(false);
    cmbE_Exchange->setFocus();
}

void frmNDScrip::Delete() {
    if (!m_state.isEmpty()) {
        error(alreadyInMode(m_state));
        return;
    }
    QTreeWidgetItem* row = lvwNDScp->currentItem();
    if (!row || !m_ctx.vDb)
        return;
    if (m_s.prompter.yesNo(QStringLiteral("Delete entry ?"), Icon::Question, kAppTitle) != Answer::Yes)
        return;
    try {
        // The row's tag holds the record's number, read here while the row still exists. The row
        // leaves the list only after the database delete succeeds, so a failure keeps both in
        // step.
        deleteNDPeriod(*m_ctx.vDb, MasterListView::tagOf(row).toLongLong());
    } catch (const DbError& e) {
        error(e.text());
        lvwNDScp->setFocus();
        return;
    }
    lvwNDScp->removeRow(row);
    m_s.prompter.message(QStringLiteral("Entry deleted sucessfully."), Icon::Information, kAppTitle);
    lvwNDScp->setFocus();
}

void frmNDScrip::Save() {
    if (m_state.isEmpty())
        return;
    const bool adding = m_state == QLatin1String("Add");
    QWidget* cancelFocus = adding ? static_cast<QWidget*>(cmbE_Exchange) : static_cast<QWidget*>(mskE_ScpCode);
    if (!confirmSave(m_s.prompter, QStringLiteral("Save entry ?"), cancelFocus, [this] { closeEntry(); }))
        return;
    // Fields left without Enter are checked before anything is written.
    for (QWidget* field : {static_cast<QWidget*>(cmbE_Exchange), static_cast<QWidget*>(mskE_ScpCode),
                           static_cast<QWidget*>(mskE_SDate), static_cast<QWidget*>(mskE_EDate)}) {
        if (!frEntry->check(field))
            return;
    }
    // Built after the checks, since the code check may have just refreshed the name. The tag
    // identifies the record being edited; when adding, the current row is merely the last one,
    // which Add selected.
    NDEntry entry{cmbE_Exchange->currentText(), mskE_ScpCode->text(), lblE_ScpName->text(), mskE_SDate->text(),
                  mskE_EDate->text(), MasterListView::tagOf(lvwNDScp->currentItem()).toLongLong()};
    try {
        if (!m_ctx.vDb)
            throw DbError(QStringLiteral("No database is open."));
        if (adding) {
            // A duplicate leaves the row open in Add mode with its values intact, ready to be
            // corrected.
            if (addNDPeriod(*m_ctx.vDb, entry) == NDSave::Duplicate) {
                error(kNDDuplicate);
                cmbE_Exchange->setFocus();
                return;
            }
        } else {
            editNDPeriod(*m_ctx.vDb, entry);
        }
    } catch (const DbError& e) {
        error(e.text());
        return;
    }
    SetDataSource(QString());
    closeEntry();
}

// Also handed to `confirmSave` as a callback, so it must work without a completed save. The list
// is enabled before it is given the focus, because a disabled widget cannot take it.
void frmNDScrip::closeEntry() {
    m_state.clear();
    // An exchange added for the edit of a row of an exchange not listed goes.
    fillExchanges();
    frEntry->clearFields();
    lvwNDScp->setEnabled(true);
    frEntry->closeRow();
    setBrowsing(true);
    lvwNDScp->setFocus();
}

void frmNDScrip::Return() { closeScreen(this); }

// Returning true ends the event here, so a key used as a screen shortcut never reaches the watched
// widget.
bool frmNDScrip::eventFilter(QObject* watched, QEvent* event) {
    if (masterKeyEvent(event, actions))
        return true;
    return QDialog::eventFilter(watched, event);
}

void frmNDScrip::keyPressEvent(QKeyEvent* event) {
    if (masterKey(event, actions))
        return;
    // Esc has no action on this screen, and Enter presses no default button.
    if (swallowDialogKeys(event))
        return;
    QDialog::keyPressEvent(event);
}

void frmNDScrip::showEvent(QShowEvent* event) {
    QDialog::showEvent(event);
    ShowFormHeader(m_ctx, this, tlbNDScp);
}

// The dialog deletes itself on closing, so the caller must not use the pointer after that.
QDialog* createNDScrip(WorkingContext& ctx, const Services& services, QWidget* parent) {
    return deleteOnClose(new frmNDScrip(ctx, services, parent));
}

// Lives on the stack for the length of `exec`, so it must not be passed to `deleteOnClose`, which
// would destroy it a second time.
void showNDScrip(WorkingContext& ctx, const Services& services, QWidget* parent) {
    frmNDScrip form(ctx, services, parent);
    form.exec();
}

} // namespace quillon::masters
