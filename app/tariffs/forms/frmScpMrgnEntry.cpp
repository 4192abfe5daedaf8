/*
 * Runs the margin screen, where one row at a time is added or edited in a row editor placed over
 * the list. The rules object, entry, decides whether the screen is browsing or editing; showMode
 * makes the buttons, the list and the status text follow it, so it has to run after each change of
 * mode. Values travel in a fixed circle: the boxes are copied into entry, a rule is called, and
 * the result is copied back and names the next field for go. A DbError from a rule is caught here
 * and shown as a message.
 */
#include "frmScpMrgnEntry.h"

#include "EntryRow.h"
#include "MasterListView.h"
#include "MasterScreen.h"
#include "Pickers.h"
#include "SharedForms.h"

#include <QAction>
#include <QComboBox>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QStatusBar>
#include <QToolBar>
#include <QVBoxLayout>

namespace quillon::tariffs {

using masters::EntryRow;
using masters::MasterListView;

namespace {
// Replaces the items and then shows the text, whether or not it is among them. With items A and B,
// the text "B" selects index 1, while "C" stays in an editable box as typed text. The index does
// not follow typed text, so the value must be read with currentText.
void setBox(QComboBox* box, const QStringList& items, const QString& text) {
    box->clear();
    box->addItems(items);
    const int i = box->findText(text);
    if (i >= 0)
        box->setCurrentIndex(i);
    else
        box->setCurrentText(text);
}
// The same choice as in setBox, but the items stay. It suits the exchange boxes, whose items are
// filled once in the constructor.
void setText(QComboBox* box, const QString& text) {
    const int i = box->findText(text);
    if (i >= 0)
        box->setCurrentIndex(i);
    else
        box->setCurrentText(text);
}
} // namespace

// entry is declared before m_ctx and m_s and so is built before them; it must be given the
// constructor's parameters, not those members.
frmScpMrgnEntry::frmScpMrgnEntry(WorkingContext& ctx, const Services& services, QWidget* parent)
    : QDialog(parent, Qt::Dialog | Qt::WindowTitleHint | Qt::WindowCloseButtonHint | Qt::MSWindowsFixedSizeDialogHint),
      entry(ctx, services.prompter, services.clock), m_ctx(ctx), m_s(services) {
    setObjectName(QStringLiteral("frmScpMrgnEntry"));
    setWindowTitle(kScpMrgnCaption);
    setModal(false);
    // Defaults for two public hooks that a caller may replace after construction.
    pickList = [this](const QString& caption, const SqlCondition& c, QLineEdit* code) {
        PickFromList(m_ctx, caption, c, code, nullptr, this);
    };
    pickDate = [this](QLineEdit* box) { PickDate(m_ctx, m_s.clock, box, this); };

    toolbar = masters::makeToolbar(
        this, QStringLiteral("tlbScpMrgn"),
        {{QStringLiteral("Add"), QStringLiteral("Add"), QStringLiteral("Add (F9)")},
         {QStringLiteral("Edit"), QStringLiteral("Edit"), QStringLiteral("Edit (F5)")},
         {QStringLiteral("Delete"), QStringLiteral("Del"), QStringLiteral("Delete (Alt+D)")},
         {QStringLiteral("Save"), QStringLiteral("Save"), QStringLiteral("Save (F3)")},
         {},
         {QStringLiteral("Import"), QStringLiteral("Impr"), QStringLiteral("Import (Alt+U)")},
         {},
         {QStringLiteral("Return"), QStringLiteral("Rtrn"), QStringLiteral("Return (Alt+R)")},
         {},
         {QStringLiteral("Help"), QStringLiteral("Help"), QStringLiteral("Help (F1)")}},
        actions);
    // The keys repeat the first text of each button above. showMode uses the looked-up actions
    // without a null check, so a key must be renamed in all these places together.
    connect(actions.value(QStringLiteral("Add")), &QAction::triggered, this, [this] { Add(); });
    connect(actions.value(QStringLiteral("Edit")), &QAction::triggered, this, [this] { Edit(); });
    connect(actions.value(QStringLiteral("Delete")), &QAction::triggered, this, [this] { Delete(); });
    connect(actions.value(QStringLiteral("Save")), &QAction::triggered, this, [this] { Save(); });
    connect(actions.value(QStringLiteral("Import")), &QAction::triggered, this, [this] { Import(); });
    connect(actions.value(QStringLiteral("Return")), &QAction::triggered, this, [this] { Exit(); });
    QWidget* header = createFormHeader(this, kScpMrgnHeading);

    // The search bar.
    const QStringList exchanges = entry.exchanges();
    cmbS_Exchange = new QComboBox(this);
    cmbS_Exchange->setObjectName(QStringLiteral("cmbS_Exchange"));
    cmbS_Exchange->setEditable(true);
    cmbS_SettNo = new QComboBox(this);
    cmbS_SettNo->setObjectName(QStringLiteral("cmbS_SettNo"));
    cmbS_SettNo->setEditable(true);
    mskS_ScpCode = new QLineEdit(this);
    mskS_ScpCode->setObjectName(QStringLiteral("mskS_ScpCode"));
    mskS_ScpCode->setMaxLength(50);
    lblS_ScpName = new QLabel(this);
    lblS_ScpName->setObjectName(QStringLiteral("lblS_ScpName"));
    cmdDisplay = new QPushButton(QStringLiteral("Display"), this);
    cmdDisplay->setObjectName(QStringLiteral("cmdDisplay"));
    // Push buttons in a QDialog are auto-default from the start, and Enter in another box could
    // then press Display.
    cmdDisplay->setAutoDefault(false);
    connect(cmdDisplay, &QPushButton::clicked, this, [this] { LoadScripMargins(); });
    auto* bar = new QHBoxLayout;
    bar->setContentsMargins(8, 4, 8, 4);
    bar->addWidget(new QLabel(QStringLiteral("Exchange"), this));
    bar->addWidget(cmbS_Exchange);
    bar->addWidget(new QLabel(QStringLiteral("Sett No"), this));
    bar->addWidget(cmbS_SettNo);
    bar->addWidget(new QLabel(QStringLiteral("Series"), this));
    bar->addWidget(mskS_ScpCode);
    bar->addWidget(lblS_ScpName, 1);
    bar->addWidget(cmdDisplay);

    // The list and its row editor.
    lvwScpMrgn = new MasterListView(QStringLiteral("lvwScpMrgn"), this);
    lvwScpMrgn->setColumns(scpMrgnListDef().columns);
    frScpMrgn = new EntryRow(QStringLiteral("frScpMrgn"), lvwScpMrgn, this);
    cmbE_Exchange = frScpMrgn->addCombo(QStringLiteral("cmbE_Exchange"), 0, true);
    cmbE_Exchange->addItems(exchanges);
    cmbE_SettNo = frScpMrgn->addCombo(QStringLiteral("cmbE_SettNo"), 1, true);
    mskE_TrdDate = frScpMrgn->addDate(QStringLiteral("mskE_TrdDate"), 2);
    mskE_ScpCode = frScpMrgn->addCode(
        QStringLiteral("mskE_ScpCode"), 3,
        [this](QLineEdit* box) {
            // seriesPickFilter takes no arguments, so what is typed in the editor has to be in
            // entry before it is called.
            editorToRules();
            pickList(QStringLiteral("Scrip List"), entry.seriesPickFilter(), box);
            // The picker fills the code box itself and leaves the name in the context, from where
            // the label takes it.
            lblE_ScpName->setText(m_ctx.vListName);
        },
        50);
    lblE_ScpName = frScpMrgn->addLabel(QStringLiteral("lblE_ScpName"), 4);
    mskE_ScpMrgn = frScpMrgn->addText(QStringLiteral("mskE_ScpMrgn"), 5, 20);
    // Looks up the pickDate member when it is called, so a hook replaced after construction is
    // used here too.
    frScpMrgn->pickDate = [this](QLineEdit* box) { pickDate(box); };
    frScpMrgn->setCheck(cmbE_Exchange,
                        [this] { return editorCheck(MarginField::Exchange, [this] { return entry.checkExchange(); }); });
    frScpMrgn->setCheck(cmbE_SettNo, [this] {
        return editorCheck(MarginField::Settlement, [this] { return entry.checkSettlement(); });
    });
    frScpMrgn->setCheck(mskE_TrdDate,
                        [this] { return editorCheck(MarginField::TrdDate, [this] { return entry.checkTrdDate(); }); });
    frScpMrgn->setCheck(mskE_ScpCode,
                        [this] { return editorCheck(MarginField::Series, [this] { return entry.checkSeries(); }); });
    frScpMrgn->setCheck(mskE_ScpMrgn,
                        [this] { return editorCheck(MarginField::Margin, [this] { return entry.checkMargin(); }); });
    // An accepted margin starts the save.
    frScpMrgn->setEnterAction(mskE_ScpMrgn, [this] { Save(); });

    // Sets m_panel1, which showMode writes to at the end of this constructor.
    stbScpMrgn = masters::makeStatusBar(this, QStringLiteral("stbScpMrgn"), &m_panel1);

    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(2);
    layout->addWidget(toolbar);
    layout->addWidget(header);
    layout->addLayout(bar);
    layout->addWidget(lvwScpMrgn, 1);
    layout->addWidget(stbScpMrgn);
    // The sizes are in twips, 1440 to the inch: 8900 by 6900 is about 6.2 by 4.8 inches.
    setFixedSize(masters::twipsToPixels(8900), masters::twipsToPixels(6900));

    // Opening: both exchange lists, the search exchange the current one,
    // no settlements until it is confirmed, the list empty until Display.
    cmbS_Exchange->addItems(exchanges);
    // Sets the text first, so that an exchange missing from the list is still shown; a match then
    // moves the index as well.
    cmbS_Exchange->setCurrentText(entry.search.exchange);
    const int i = cmbS_Exchange->findText(entry.search.exchange);
    if (i >= 0)
        cmbS_Exchange->setCurrentIndex(i);
    // Comes after all the boxes are made, because eventFilter compares the watched object with
    // their pointers, which have no value before that.
    masters::previewKeys(this, this);
    showMode();
}

QString frmScpMrgnEntry::legend() const { return m_panel1->text(); }

void frmScpMrgnEntry::error(const QString& text) { m_s.prompter.message(text, Icon::Critical, kAppTitle); }

// Has to run before any rule that reads the search, since entry does not see the boxes.
void frmScpMrgnEntry::searchToRules() {
    entry.search.exchange = cmbS_Exchange->currentText();
    entry.search.settlement = cmbS_SettNo->currentText();
    entry.search.series = mskS_ScpCode->text();
    entry.search.seriesName = lblS_ScpName->text();
}

// Leaves out the settlement: that box also needs new items, and eventFilter fills it through
// setBox after the exchange is confirmed.
void frmScpMrgnEntry::searchFromRules() {
    setText(cmbS_Exchange, entry.search.exchange);
    mskS_ScpCode->setText(entry.search.series);
    lblS_ScpName->setText(entry.search.seriesName);
}

void frmScpMrgnEntry::editorToRules() {
    MarginEditor& e = entry.editor;
    e.exchange = cmbE_Exchange->currentText();
    e.settlement = cmbE_SettNo->currentText();
    e.trdDate = mskE_TrdDate->text();
    e.series = mskE_ScpCode->text();
    e.seriesName = lblE_ScpName->text();
    e.margin = mskE_ScpMrgn->text();
}

// Refills the settlement items each time, because entry may have replaced editorSettlements. A
// settlement that is not in the new list remains as text where the box is editable.
void frmScpMrgnEntry::editorFromRules() {
    const MarginEditor& e = entry.editor;
    setText(cmbE_Exchange, e.exchange);
    setBox(cmbE_SettNo, entry.editorSettlements, e.settlement);
    mskE_TrdDate->setText(e.trdDate);
    mskE_ScpCode->setText(e.series);
    lblE_ScpName->setText(e.seriesName);
    mskE_ScpMrgn->setText(e.margin);
}

// Returns whether the focus may leave the box. The check names the next field, and naming the box
// itself means stay: for Exchange, an answer of Settlement gives true and Exchange gives false. A
// database error also counts as stay. The boxes are rewritten in both cases, so changes made by
// the rules show at once.
bool frmScpMrgnEntry::editorCheck(MarginField self, const std::function<MarginField()>& check) {
    // With no row open there is nothing to check, and the focus may leave.
    if (entry.browsing())
        return true;
    editorToRules();
    MarginField next;
    try {
        next = check();
    } catch (const DbError& e) {
        error(e.text());
        next = self;
    }
    editorFromRules();
    return next != self;
}

void frmScpMrgnEntry::go(MarginField field) {
    QWidget* w = nullptr;
    switch (field) {
    case MarginField::SearchExchange: w = cmbS_Exchange; break;
    case MarginField::SearchSettlement: w = cmbS_SettNo; break;
    case MarginField::SearchSeries: w = mskS_ScpCode; break;
    case MarginField::Display: w = cmdDisplay; break;
    case MarginField::Exchange: w = cmbE_Exchange; break;
    case MarginField::Settlement: w = cmbE_SettNo; break;
    case MarginField::TrdDate: w = mskE_TrdDate; break;
    case MarginField::Series: w = mskE_ScpCode; break;
    case MarginField::Margin: w = mskE_ScpMrgn; break;
    // Save has no box, so it shares the list. The list is disabled during an edit, and the test
    // below then leaves the focus where it is.
    case MarginField::Save:
    case MarginField::List: w = lvwScpMrgn; break;
    }
    if (w && w->isEnabled())
        w->setFocus();
}

// Reads the mode from entry and keeps no copy. Save is enabled exactly when Add, Edit and Delete
// are not. Disabling the list during an edit keeps the user from moving to another row under the
// open editor.
void frmScpMrgnEntry::showMode() {
    const bool browsing = entry.browsing();
    actions.value(QStringLiteral("Add"))->setEnabled(browsing);
    actions.value(QStringLiteral("Edit"))->setEnabled(browsing);
    actions.value(QStringLiteral("Delete"))->setEnabled(browsing);
    actions.value(QStringLiteral("Save"))->setEnabled(!browsing);
    m_panel1->setText(entry.legend());
    lvwScpMrgn->setEnabled(browsing);
}

// Fills the list from the search boxes as they stand now, not from the last search shown.
void frmScpMrgnEntry::LoadScripMargins() {
    searchToRules();
    m_s.prompter.setBusy(true);
    // Holds back painting while the rows are replaced. Updates and the busy state are restored
    // before an error is shown, so the message does not appear over a frozen window.
    setUpdatesEnabled(false);
    const QString err = lvwScpMrgn->load(m_ctx.vDb.get(), scpMrgnListDef(), entry.listQuery());
    setUpdatesEnabled(true);
    m_s.prompter.setBusy(false);
    if (!err.isEmpty())
        error(err);
    // A disabled widget cannot take the focus, so this is skipped while a row is being edited.
    if (lvwScpMrgn->isEnabled())
        lvwScpMrgn->setFocus();
}

void frmScpMrgnEntry::Add() {
    if (!entry.browsing())
        return;
    searchToRules();
    MarginField f;
    try {
        f = entry.openAdd();
    } catch (const DbError& e) {
        error(e.text());
        // Ends the add in the rules too, because the editor row was never opened and the screen
        // still looks as it does when browsing.
        entry.close();
        return;
    }
    // Still browsing means that the rules did not open an add, so the screen stays as it was.
    if (entry.browsing())
        return;
    editorFromRules();
    // Null when the list is empty; there is then no row to select, and openBelow receives the
    // null.
    QTreeWidgetItem* last = lvwScpMrgn->lastRow();
    if (last) {
        lvwScpMrgn->selectRow(last);
        lvwScpMrgn->scrollToItem(last);
    }
    frScpMrgn->setPalette(lvwScpMrgn->palette());
    frScpMrgn->openBelow(last);
    // Comes before go, which passes over a disabled widget and so depends on the state set here.
    showMode();
    go(f);
}

void frmScpMrgnEntry::Edit() {
    if (!entry.browsing())
        return;
    QTreeWidgetItem* row = lvwScpMrgn->currentItem();
    if (!row)
        return;
    searchToRules();
    MarginField f;
    try {
        // The tag of the current row carries the id of the record; text that is not a number gives
        // 0.
        f = entry.openEdit(lvwScpMrgn->currentTag().toLongLong());
    } catch (const DbError& e) {
        error(e.text());
        return;
    }
    if (entry.browsing())
        return;
    // Fills the boxes before the editor is placed over the row, so that it opens with the values
    // of this record.
    editorFromRules();
    frScpMrgn->setPalette(lvwScpMrgn->palette());
    frScpMrgn->openOver(row);
    showMode();
    go(f);
}

// Expects entry to be browsing again. showMode then enables the list, which it must do before the
// list can take the focus.
void frmScpMrgnEntry::closeEditor() {
    frScpMrgn->closeRow();
    showMode();
    lvwScpMrgn->setFocus();
}

// Reached from the toolbar and from Enter in the margin box. The rules do the saving, and this
// method turns their outcome into one of three ends: reload, close, or stay in the editor.
void frmScpMrgnEntry::Save() {
    if (entry.browsing())
        return;
    editorToRules();
    // Used when save throws before it has named a field: the focus then goes to Exchange.
    MarginField focus = MarginField::Exchange;
    MarginSave outcome;
    try {
        outcome = entry.save(&focus);
    } catch (const DbError& e) {
        error(e.text());
        outcome = MarginSave::Failed;
    }
    switch (outcome) {
    case MarginSave::Saved:
        frScpMrgn->closeRow();
        // Enables the list before the reload, since LoadScripMargins gives it the focus only when
        // it is enabled.
        showMode();
        LoadScripMargins();
        lvwScpMrgn->setFocus();
        return;
    case MarginSave::Closed:
        closeEditor();
        return;
    default:
        // Covers Failed and any other outcome. The editor stays open with the values held by the
        // rules, and the focus goes to the field they named.
        editorFromRules();
        go(focus);
        return;
    }
}

void frmScpMrgnEntry::Delete() {
    if (!entry.browsing() || !lvwScpMrgn->currentItem())
        return;
    // Keeps the row itself, so that the one removed below is the one whose id was passed to the
    // rules, even if the current row changes in between.
    QTreeWidgetItem* row = lvwScpMrgn->currentItem();
    MarginDelete outcome;
    try {
        outcome = entry.deleteRow(lvwScpMrgn->currentTag().toLongLong());
    } catch (const DbError& e) {
        error(e.text());
        return;
    }
    // Gone is treated like Deleted: the row leaves the list without a reload. After any other
    // outcome it stays.
    if (outcome == MarginDelete::Deleted || outcome == MarginDelete::Gone)
        lvwScpMrgn->removeRow(row);
    lvwScpMrgn->setFocus();
}

// Does nothing until openImport has been set.
void frmScpMrgnEntry::Import() {
    if (openImport)
        openImport(this);
}

// Sees key presses before the watched box does, and returning true keeps them from it. The order
// matters: shortcuts come first, then Esc, F12 in the series box, and Enter by box.
bool frmScpMrgnEntry::eventFilter(QObject* watched, QEvent* event) {
    if (event->type() != QEvent::KeyPress)
        return QDialog::eventFilter(watched, event);
    auto* key = static_cast<QKeyEvent*>(event);
    if (masters::masterKey(key, actions))
        return true;
    if (key->key() == Qt::Key_Escape)
        return true;  // Esc has no effect on this screen
    const bool enter = key->key() == Qt::Key_Return || key->key() == Qt::Key_Enter;
    if (key->key() == Qt::Key_F12 && watched == mskS_ScpCode) {
        // The filter is built from entry.search, so the typed exchange and settlement are copied
        // first.
        searchToRules();
        pickList(QStringLiteral("Scrip List"), entry.searchSeriesPickFilter(), mskS_ScpCode);
        lblS_ScpName->setText(m_ctx.vListName);
        return true;
    }
    if (!enter)
        return QDialog::eventFilter(watched, event);
    // An editable combo box holds an inner line edit, and the key may arrive at either of them.
    if (watched == cmbS_Exchange || (cmbS_Exchange->lineEdit() && watched == cmbS_Exchange->lineEdit())) {
        searchToRules();
        MarginField next;
        try {
            next = entry.checkSearchExchange();
        } catch (const DbError& e) {
            error(e.text());
            next = MarginField::SearchExchange;
        }
        // Runs after an error as well, so the settlement box shows what entry holds in each case.
        // This is where the box gets its items.
        setBox(cmbS_SettNo, entry.searchSettlements, entry.search.settlement);
        go(next);
        return true;
    }
    // The settlement is not checked here; it is read with the other boxes by the next
    // searchToRules.
    if (watched == cmbS_SettNo || (cmbS_SettNo->lineEdit() && watched == cmbS_SettNo->lineEdit())) {
        mskS_ScpCode->setFocus();
        return true;
    }
    if (watched == mskS_ScpCode) {
        searchToRules();
        MarginField next;
        try {
            next = entry.checkSearchSeries();
        } catch (const DbError& e) {
            error(e.text());
            next = MarginField::SearchSeries;
        }
        // Shows the code and name as the rules left them before the focus moves.
        searchFromRules();
        go(next);
        return true;
    }
    // With auto-default off, Enter does not press a focused push button, so it is handled here.
    if (watched == cmdDisplay) {
        LoadScripMargins();
        return true;
    }
    // Enter in a box not named above, such as those of the row editor, goes on to its usual
    // handling.
    return QDialog::eventFilter(watched, event);
}

// Handles keys that reach the dialog itself. QDialog would close on Esc. Returning without
// ignore() leaves the event accepted, so it does not travel on to the parent.
void frmScpMrgnEntry::keyPressEvent(QKeyEvent* event) {
    // Esc has no effect; Enter presses no default button.
    if (masters::masterKey(event, actions) || event->key() == Qt::Key_Escape ||
        event->key() == Qt::Key_Return || event->key() == Qt::Key_Enter)
        return;
    QDialog::keyPressEvent(event);
}

QWidget* createScpMrgnEntry(WorkingContext& ctx, const Services& services, QWidget* parent) {
    auto* form = new frmScpMrgnEntry(ctx, services, parent);
    // The form is freed when it closes, so a caller that keeps the pointer should use a guarded
    // one, such as QPointer.
    form->setAttribute(Qt::WA_DeleteOnClose);
    return form;
}

} // namespace quillon::tariffs
