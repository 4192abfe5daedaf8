/*
 * Lists the closing prices of one exchange and day, and adds, edits, deletes or imports them. The
 * exchange and date boxes are the shared input: they select what is loaded, narrow the code picker
 * and go into each saved entry. An empty m_mode means browsing; Add and Edit set it and open the
 * entry row, SaveClosingPrice writes the entry, and closeEntry returns to browsing and reloads. A
 * record's id travels as the tag of its row, which is how edits and deletions find it. An import
 * runs from the menu through importItem and runImport, after which the list is loaded again.
 */
#include "frmClosingEditor.h"

#include "EntryRow.h"
#include "KeepScreen.h"
#include "MasterListView.h"
#include "MasterScreen.h"
#include "Pickers.h"
#include "SharedForms.h"
#include "VB.h"
#include "frmProgressMeter.h"

#include <QAction>
#include <QApplication>
#include <QComboBox>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QPushButton>
#include <QStatusBar>
#include <QToolBar>
#include <QVBoxLayout>

namespace quillon::masters {

const QString frmClosingEditor::kLegend =
    QStringLiteral("F9 - ADD | F5 - EDIT | ALT+D - DEL | ALT+I - IMPORT | ALT+R - RETURN");

namespace {
const QString kEntryLegend = QStringLiteral("F3 - SAVE");

// This order must match the cells built in SetDataSource, the columns given to the entry boxes and
// the texts read in OpenPriceEntryRow: code, name, price.
QList<MasterColumn> priceColumns() {
    return {{QStringLiteral("ScpCode"), QStringLiteral("Code"), 1000, Qt::AlignLeft, {}, {}},
            {QStringLiteral("ScpName"), QStringLiteral("Name"), 2500, Qt::AlignLeft, {}, {}},
            {QStringLiteral("Price"), QStringLiteral("Price"), 1000, Qt::AlignRight, {}, QStringLiteral("Number")}};
}

// Which import an item runs for an exchange, or which message it shows.
struct ItemChoice {
    // importItem sets at most one of the two. With neither set, as for the settlement price on
    // BSE-EQ, it runs no import and shows no message.
    std::optional<PriceLayout> layout;
    QString message;
};

const QString kNotNcdex = QStringLiteral("This option is not available in 'NCDEX' exchange.");
const QString kNotMcx = QStringLiteral("This option is not available in 'MCX' exchange.");
const QString kNotNseFo = QStringLiteral("This option is not available in 'NSE-FO' exchange.");
} // namespace

// Builds the editor as a window of its own with a fixed size. No prices are loaded here; the list
// stays empty until Display or another reload.
frmClosingEditor::frmClosingEditor(WorkingContext& ctx, const Services& services, QWidget* parent)
    : QWidget(parent, Qt::Window | Qt::WindowTitleHint | Qt::WindowCloseButtonHint | Qt::MSWindowsFixedSizeDialogHint),
      m_ctx(ctx), m_s(services) {
    setUpWindow(this, parent, QStringLiteral("frmClosingEditor"), QStringLiteral("Closing Price Editor"));
    // The name is taken from the context's vListName once the picker has returned. An empty code
    // box clears the label, so the name of an earlier pick cannot stand beside no code.
    m_pick = [this](const QString& caption, const SqlCondition& filter, QLineEdit* code, QLabel* name) {
        PickFromList(m_ctx, caption, filter, code, nullptr, this);
        name->setText(code->text().isEmpty() ? QString() : m_ctx.vListName);
    };
    m_pickDate = datePicker(m_ctx, m_s.clock, this);
    // The toolbar and its actions are created further down; the lambda reads them when it runs. If
    // the Import action has no button, the menu opens at the centre of the form.
    m_popup = [this](QMenu* menu) {
        QWidget* button = tlbCPEditor->widgetForAction(actions.value(QStringLiteral("Import")));
        const QPoint at = button ? button->mapToGlobal(button->rect().center()) : mapToGlobal(rect().center());
        menu->popup(at);
    };

    tlbCPEditor = makeToolbar(this, QStringLiteral("tlbCPEditor"),
                              {addButton(), editButton(), deleteButton(), {}, saveButton(), {},
                               {QStringLiteral("Import"), QStringLiteral("Impr"), QStringLiteral("Import (Alt+I)")}, {},
                               returnButton()},
                              actions);
    connect(actions.value(QStringLiteral("Add")), &QAction::triggered, this, &frmClosingEditor::Add);
    connect(actions.value(QStringLiteral("Edit")), &QAction::triggered, this, &frmClosingEditor::Edit);
    connect(actions.value(QStringLiteral("Delete")), &QAction::triggered, this, &frmClosingEditor::Delete);
    connect(actions.value(QStringLiteral("Save")), &QAction::triggered, this, &frmClosingEditor::Save);
    connect(actions.value(QStringLiteral("Import")), &QAction::triggered, this, &frmClosingEditor::Import);
    connect(actions.value(QStringLiteral("Return")), &QAction::triggered, this, &frmClosingEditor::Return);

    auto* lblExchange = new QLabel(QStringLiteral("Exchange"), this);
    cmbExchange = new QComboBox(this);
    cmbExchange->setObjectName(QStringLiteral("cmbExchange"));
    auto* lblDate = new QLabel(QStringLiteral("Date"), this);
    mskDate = new QLineEdit(this);
    mskDate->setObjectName(QStringLiteral("mskDate"));
    // With this mask an empty box still reads as "//", so code that uses the date has to test for
    // a valid date and not for an empty text.
    mskDate->setInputMask(QStringLiteral("99/99/9999"));
    cmdDisplay = new QPushButton(QStringLiteral("Display"), this);
    cmdDisplay->setObjectName(QStringLiteral("cmdDisplay"));
    connect(cmdDisplay, &QPushButton::clicked, this, &frmClosingEditor::Display);
    mskSearch = new QLineEdit(this);
    mskSearch->setObjectName(QStringLiteral("mskSearch"));
    lvwCPEditor = new MasterListView(QStringLiteral("lvwCPEditor"), this);
    lvwCPEditor->setColumns(priceColumns());
    connect(mskSearch, &QLineEdit::textChanged, this,
            [this](const QString& text) { FindInListView(lvwCPEditor, text, false, true); });
    stClosingEditor = makeStatusBar(this, QStringLiteral("stClosingEditor"), &m_panel1);

    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(2);
    layout->addWidget(tlbCPEditor);
    auto* pick = new QHBoxLayout;
    pick->setContentsMargins(6, 0, 6, 0);
    pick->addWidget(lblExchange);
    pick->addWidget(cmbExchange);
    pick->addSpacing(12);
    pick->addWidget(lblDate);
    pick->addWidget(mskDate);
    pick->addWidget(cmdDisplay);
    pick->addStretch(1);
    layout->addLayout(pick);
    auto* body = new QVBoxLayout;
    body->setContentsMargins(6, 0, 6, 0);
    body->addWidget(mskSearch);
    body->addWidget(lvwCPEditor, 1);
    layout->addLayout(body, 1);
    layout->addWidget(stClosingEditor);

    frClosingEntry = new EntryRow(QStringLiteral("frClosingEntry"), lvwCPEditor, this);
    // The caption and condition are worked out when the picker opens, so they follow the exchange
    // and date of that moment. lblScpName is created just after this and reached through this when
    // a pick is made.
    mskScpCode = frClosingEntry->addCode(QStringLiteral("mskScpCode"), 0, [this](QLineEdit* box) {
        const ClosingPricePick p = closingPricePick(cmbExchange->currentText(), mskDate->text());
        m_pick(p.caption, p.filter, box, lblScpName);
    });
    lblScpName = frClosingEntry->addLabel(QStringLiteral("lblScpName"), 1);
    mskPrice = frClosingEntry->addText(QStringLiteral("mskPrice"), 2);
    frClosingEntry->setCheck(mskScpCode, [this] { return checkCode(); });
    frClosingEntry->setCheck(mskPrice, [this] { return checkPrice(); });
    // Price is the last field, so Enter in it saves instead of moving on.
    frClosingEntry->setEnterAction(mskPrice, [this] { SaveClosingPrice(); });
    frClosingEntry->onSave = [this] { SaveClosingPrice(); };

    mnuImport = new QMenu(QStringLiteral("Import"), this);
    mnuImport->setObjectName(QStringLiteral("mnuImport"));
    // Every import item shares one handler and differs only in the Item value its connection
    // carries.
    auto item = [this](const QString& name, const QString& caption, Item which) {
        QAction* a = mnuImport->addAction(caption);
        a->setObjectName(name);
        connect(a, &QAction::triggered, this, [this, which] { importItem(which); });
        return a;
    };
    mnuImportFOBhavcopy =
        item(QStringLiteral("mnuImportFOBhavcopy"), QStringLiteral("Import Bhavcopy From Web Site"), Item::WebBhavcopy);
    mnuImportFoSettPrc =
        item(QStringLiteral("mnuImportFoSettPrc"), QStringLiteral("Import Settl. Price From Web Site"), Item::SettPrice);
    mnuImpFoBhav_Odin = item(QStringLiteral("mnuImpFoBhav_Odin"), QStringLiteral("Import Bhavcopy From Trading Software"),
                             Item::Terminal);
    mnuImport->addSeparator()->setObjectName(QStringLiteral("mnuSep01"));
    mnuImpBhav_CN01 =
        item(QStringLiteral("mnuImpBhav_CN01"), QStringLiteral("Import Bhavcopy From CN01 File"), Item::CN01);
    // Hidden at the start; Import shows it when the exchange is NCDEX.
    mnuImpBhav_CN01->setVisible(false);
    mnuImportBhav_PS03 = item(QStringLiteral("mnuImportBhav_PS03"), QStringLiteral("Import Bhavcopy From Position File"),
                              Item::PositionFile);

    FillExchangeList(m_ctx, cmbExchange);
    // If the list lacks the context's exchange, findText gives -1 and nothing is selected;
    // checkExchange deals with that when Enter is pressed in the box.
    cmbExchange->setCurrentIndex(cmbExchange->findText(m_ctx.vExCode));
    mskDate->setText(vb::dateText(m_s.clock.today()));
    // The filter gives both boxes their Enter handling, and the date box its F12 picker and the
    // selection of its text on focus.
    mskDate->installEventFilter(this);
    cmbExchange->installEventFilter(this);
    setFixedSize(twipsToPixels(6000), twipsToPixels(6600));
    setBrowsing(true);
    previewKeys(this, this);
}

frmClosingEditor::~frmClosingEditor() = default;

QString frmClosingEditor::legend() const { return m_panel1->text(); }

void frmClosingEditor::error(const QString& text) { m_s.prompter.message(text, Icon::Critical, kAppTitle); }

// Buttons and legend change together here, so the keys named in the status bar fit the state the
// toolbar is in.
void frmClosingEditor::setBrowsing(bool browsing) {
    setBrowseButtons(actions, browsing);
    m_panel1->setText(browsing ? kLegend : kEntryLegend);
}

// Loads the prices for the exchange and date now in the boxes; the filter argument has no effect.
// Without an open database the list comes out empty.
void frmClosingEditor::SetDataSource(const QString& /*filter*/) {
    Freeze freeze(this);
    QList<MasterRow> rows;
    try {
        if (m_ctx.vDb) {
            for (const ClosingPriceRow& r : closingPrices(*m_ctx.vDb, cmbExchange->currentText(), mskDate->text())) {
                // The record id serves as both the row's key and its tag. Edit and Delete turn the
                // tag back into a number to reach the record.
                const QString id = QString::number(r.rowId);
                rows.append({id, id, {r.code, r.name, r.price}});
            }
        }
    } catch (const DbError&) {
        // A failed list query leaves the list empty.
        rows.clear();
    }
    lvwCPEditor->setColumns(priceColumns());
    lvwCPEditor->setRows(rows);
    // With rows to look through, the user can type a search at once; for an empty list the focus
    // stays where it was.
    if (!rows.isEmpty())
        mskSearch->setFocus();
}

// Reloads the list and puts the exchange and day into the window title. closeEntry ends here too,
// so each finished or dropped entry refreshes both.
void frmClosingEditor::Display() {
    SetDataSource(QString());
    setWindowTitle(QStringLiteral("Closing Price Editor Of ") + cmbExchange->currentText() + QStringLiteral(" - ") +
                   mskDate->text());
}

// With checkDate this makes the Enter chain: exchange, date, Display button. An empty choice is
// refused, the first exchange is selected if there is one, and the focus stays in the box.
bool frmClosingEditor::checkExchange() {
    if (cmbExchange->currentText().isEmpty()) {
        error(kClosingInvalidExchange);
        if (cmbExchange->count() > 0)
            cmbExchange->setCurrentIndex(0);
        cmbExchange->setFocus();
        return false;
    }
    mskDate->setFocus();
    return true;
}

// A text that is no date is replaced by today's, with the focus kept here so the user can correct
// it. A valid date moves the focus to the Display button, where the list can be loaded.
bool frmClosingEditor::checkDate() {
    if (!vb::IsDate(mskDate->text())) {
        error(kClosingInvalidDate);
        mskDate->setText(vb::dateText(m_s.clock.today()));
        mskDate->setFocus();
        return false;
    }
    cmdDisplay->setFocus();
    return true;
}

// Passes while no entry is open, so the box emptied by closeEntry raises no message.
// checkClosingCode answers with the text of the refusal, and an empty text means the code is
// accepted.
bool frmClosingEditor::checkCode() {
    if (m_mode.isEmpty())
        return true;
    const QString msg = checkClosingCode(mskScpCode->text());
    if (msg.isEmpty())
        return true;
    error(msg);
    mskScpCode->clear();
    mskScpCode->setFocus();
    return false;
}

bool frmClosingEditor::checkPrice() {
    if (m_mode.isEmpty())
        return true;
    const QString msg = checkClosingPrice(mskPrice->text());
    if (msg.isEmpty())
        return true;
    error(msg);
    // A refused price goes back to 0, the value a new entry starts with.
    mskPrice->setText(QStringLiteral("0"));
    mskPrice->setFocus();
    return false;
}

void frmClosingEditor::Add() {
    if (!m_mode.isEmpty())
        return;
    // The mode has to be set before the row is opened, because OpenPriceEntryRow reads it to
    // choose between an empty row and a copy of the current one.
    m_mode = QStringLiteral("Add");
    OpenPriceEntryRow();
    mskScpCode->setFocus();
}

// Needs a current row, since OpenPriceEntryRow takes its texts and tag from that row without
// testing for null.
void frmClosingEditor::Edit() {
    if (!m_mode.isEmpty() || !lvwCPEditor->currentItem())
        return;
    m_mode = QStringLiteral("Edit");
    OpenPriceEntryRow();
    mskScpCode->setFocus();
}

// Adding opens an empty row under the last one; editing covers the current row with its own
// values. The list is disabled meanwhile, so the row under the entry cannot be changed by a click.
void frmClosingEditor::OpenPriceEntryRow() {
    lvwCPEditor->setEnabled(false);
    if (m_mode == QLatin1String("Add")) {
        QTreeWidgetItem* last = lvwCPEditor->lastRow();
        lvwCPEditor->selectRow(last);
        mskScpCode->clear();
        lblScpName->clear();
        mskPrice->setText(QStringLiteral("0"));
        frClosingEntry->openBelow(last);
    } else {
        QTreeWidgetItem* row = lvwCPEditor->currentItem();
        mskScpCode->setText(row->text(0));
        lblScpName->setText(row->text(1));
        mskPrice->setText(row->text(2));
        // The record id rides on the code box until the save. An edit therefore reaches the same
        // record even if another code is picked in the box.
        mskScpCode->setProperty("Tag", MasterListView::tagOf(row));
        frClosingEntry->openOver(row);
    }
    setBrowsing(false);
}

void frmClosingEditor::Save() { SaveClosingPrice(); }

// Asks first. Answering No closes the entry and drops what was typed, while a failed check, a
// duplicate or a database error keeps it open for correction.
void frmClosingEditor::SaveClosingPrice() {
    if (m_mode.isEmpty())
        return;
    if (m_s.prompter.yesNo(QStringLiteral("Are You Sure ?"), Icon::Question, kAppTitle) == Answer::Yes) {
        // F3 can be pressed in any field: both are checked before the write.
        if (!checkCode() || !checkPrice())
            return;
        // An add has no Tag, because closeEntry removes it, and an unset property converts to 0.
        // An edit passes the id stored by OpenPriceEntryRow.
        ClosingPriceEntry entry{cmbExchange->currentText(), mskDate->text().trimmed(), mskScpCode->text(),
                                lblScpName->text(), mskPrice->text(), mskScpCode->property("Tag").toLongLong()};
        try {
            // Thrown inside the try block so that a closed database is reported like a failed
            // write and the entry stays open.
            if (!m_ctx.vDb)
                throw DbError(QStringLiteral("No database is open."));
            const ClosingSave saved = m_mode == QLatin1String("Add") ? addClosingPrice(*m_ctx.vDb, entry)
                                                                      : editClosingPrice(*m_ctx.vDb, entry);
            // Nothing is closed on a duplicate: the focus goes to the code, which the user can
            // change before saving again.
            if (saved == ClosingSave::Duplicate) {
                error(closingDuplicateText(entry));
                mskScpCode->setFocus();
                return;
            }
            // There is no return here: the entry closes after the message, and the reload in
            // closeEntry brings the list up to date without the missing record.
            if (saved == ClosingSave::Missing)
                error(QStringLiteral("The price being edited is no longer there: it was not saved."));
        } catch (const DbError& e) {
            // The entry stays open with what was typed.
            error(e.text());
            return;
        }
        QApplication::beep();
    }
    closeEntry();
}

// Returns to browsing after a save or a No. The mode is cleared before the row is closed, so
// checkCode and checkPrice accept the emptied boxes from then on.
void frmClosingEditor::closeEntry() {
    mskScpCode->clear();
    lblScpName->clear();
    mskPrice->setText(QStringLiteral("0"));
    // Without this the next add would carry the id of the record edited before it.
    mskScpCode->setProperty("Tag", QVariant());
    m_mode.clear();
    lvwCPEditor->setEnabled(true);
    frClosingEntry->closeRow();
    setBrowsing(true);
    Display();
}

void frmClosingEditor::Delete() {
    if (!m_mode.isEmpty())
        return;
    QTreeWidgetItem* row = lvwCPEditor->currentItem();
    if (!row || !m_ctx.vDb)
        return;
    if (m_s.prompter.yesNo(QStringLiteral("Delete current record ?"), Icon::Question, kAppTitle) != Answer::Yes)
        return;
    m_s.prompter.setBusy(true);
    try {
        // Comes before the row is removed, for two reasons: the id is read from that row, and a
        // failed deletion jumps to the handler with the row still in the list.
        deleteClosingPrice(*m_ctx.vDb, MasterListView::tagOf(row).toLongLong());
        lvwCPEditor->removeRow(row);
        // The busy state ends before the message is shown, here as in the error path, so the user
        // does not answer a box under a busy pointer.
        m_s.prompter.setBusy(false);
        m_s.prompter.message(QStringLiteral("Record deleted sucessfully."), Icon::Information, kAppTitle);
    } catch (const DbError& e) {
        m_s.prompter.setBusy(false);
        error(e.text());
    }
}

void frmClosingEditor::Import() {
    if (cmbExchange->currentText() == QLatin1String("NCDEX"))
        mnuImpBhav_CN01->setVisible(true);
    // The menu opens without waiting for a choice. The item picked arrives later through its
    // triggered signal, which calls importItem.
    m_popup(mnuImport);
}

// A meter set from outside in m_progress is preferred. Otherwise the form creates its own at the
// first import and uses it again for later ones.
Progress* frmClosingEditor::progress() {
    if (m_progress)
        return m_progress;
    if (!m_ownProgress)
        m_ownProgress = new frmProgressMeter(this);
    return m_ownProgress;
}

// Every import ends here, whichever layout it has. A date that cannot be parsed, in the box or in
// the context's year limits, is passed on as an invalid QDate. The list is not reloaded here;
// importItem does that afterwards.
void frmClosingEditor::runImport(PriceLayout layout, const QString& file) {
    if (!m_ctx.vDb)
        return;
    const std::optional<QDate> date = vb::parseDate(mskDate->text().trimmed());
    PriceImportContext ic{file,        cmbExchange->currentText(), date.value_or(QDate()), m_s.prompter, progress(),
                          *m_ctx.vDb,  m_addProduct,
                          vb::parseDate(m_ctx.vYearStart).value_or(QDate()),
                          vb::parseDate(m_ctx.vYearEnd).value_or(QDate())};
    const PriceImportOutcome out = runPriceImport(layout, ic);
    // Prices stored under the file's own day are shown under that day.
    if (out.result == PriceImportResult::Imported && out.priceDate.isValid())
        mskDate->setText(vb::dateText(out.priceDate));
}

// Takes a file directly, without menu or dialog. As with the Bolt method below, a caller that
// wants the new prices on screen has to reload the list.
void frmClosingEditor::Import_BseEq_WebBhavCopy(const QString& vCPFile) {
    runImport(PriceLayout::BseEqWebBhavCopy, vCPFile);
}

void frmClosingEditor::Import_BseEq_BoltBhavCopy(const QString& vCPFile) {
    runImport(PriceLayout::BseEqBoltBhavCopy, vCPFile);
}

// Works in two steps: the item and the exchange first settle a layout or a message, then the file
// is asked for and the choice is carried out. To support another exchange for an item, add a
// branch to its case.
void frmClosingEditor::importItem(Item item) {
    // The file dialog, the series rule's question and the product entry run
    // nested loops: a close meanwhile must not delete the editor under them.
    KeepScreen keep(this);
    // Read once, so the choice made below does not shift if the box changes while a dialog is
    // open.
    const QString ex = cmbExchange->currentText();
    const bool ncdex = ex == QLatin1String("NCDEX");
    using L = PriceLayout;
    ItemChoice choice;
    QString filter;
    // Example: the web Bhavcopy item on MCX stores the *.csv filter. The trading software item
    // chosen next sets none, so its dialog opens with *.csv again.
    bool setsFilter = true;
    // An exact comparison that respects case, so the codes here must be written as they stand in
    // the exchange list.
    auto is = [&ex](const char* code) { return ex == QLatin1String(code); };
    switch (item) {
    // NCDEX alone gets the Excel filter. An exchange without a branch, such as MCX-FO, leaves the
    // choice empty, and after the file dialog nothing is imported.
    case Item::WebBhavcopy:
        filter = ncdex ? QStringLiteral("Excel Files (*.xls *.csv)") : QStringLiteral("Text Files (*.csv)");
        if (is("NSE-FO")) choice.layout = L::NseFoWebBhavCopy;
        else if (ncdex) choice.layout = L::NcdexWebBhavCopy;
        else if (is("MCX")) choice.layout = L::McxWebBhavCopy;
        else if (is("BSE-EQ")) choice.layout = L::BseEqWebBhavCopy;
        else if (is("NSE-EQ")) choice.layout = L::NseEqWebBhavCopy;
        else if (is("NSE-CD")) choice.layout = L::NseCdWebBhavCopy;
        else if (is("BSE-CD")) choice.layout = L::BseCdWebBhavCopy;
        break;
    // Two exchanges have an import here, NSE-FO and NSE-CD. NCDEX and MCX get a message, and any
    // other exchange passes without one.
    case Item::SettPrice:
        filter = ncdex ? QStringLiteral("Excel Files (*.xls)") : QStringLiteral("Text Files (*.csv)");
        if (is("NSE-FO")) choice.layout = L::NseFoWebSettPrice;
        else if (ncdex) choice.message = kNotNcdex;
        else if (is("MCX")) choice.message = kNotMcx;
        else if (is("NSE-CD")) choice.layout = L::NseCdWebSettPrice;
        break;
    case Item::Terminal:
        setsFilter = false;
        if (is("NSE-FO")) choice.layout = L::NseFoTerminalBhavCopy;
        else if (ncdex) choice.layout = L::NcdexTerminalBhavCopy;
        else if (is("MCX")) choice.layout = L::McxTerminalBhavCopy;
        else if (is("BSE-EQ")) choice.layout = L::BseEqBoltBhavCopy;
        else if (is("MCX-FO")) choice.layout = L::McxFoTerminalBhavCopy;
        break;
    // Available for the two currency exchanges, NSE-CD and BSE-CD; three others are answered with
    // a message.
    case Item::PositionFile:
        setsFilter = false;
        if (is("NSE-FO")) choice.message = kNotNseFo;
        else if (ncdex) choice.message = kNotNcdex;
        else if (is("MCX")) choice.message = kNotMcx;
        else if (is("NSE-CD")) choice.layout = L::NseCdPositionFile;
        else if (is("BSE-CD")) choice.layout = L::BseCdPositionFile;
        break;
    case Item::CN01:
        setsFilter = false;
        if (is("NSE-FO")) choice.message = kNotNseFo;
        else if (ncdex) choice.layout = L::NcdexCN01BhavCopy;
        else if (is("MCX")) choice.message = kNotMcx;
        break;
    }
    // The open-file dialog keeps the filter of its last use when an item
    // sets none.
    if (setsFilter)
        m_lastFilter = filter;
    // The file is asked for before the choice is acted on, so the dialog also appears for an item
    // that ends in a message. The busy state starts once it has closed.
    const QString file = m_s.prompter.openFileName(QStringLiteral("Open"), QString(), m_lastFilter);
    m_s.prompter.setBusy(true);
    if (!choice.message.isEmpty())
        m_s.prompter.message(choice.message, Icon::Information, kAppTitle);
    else if (choice.layout)
        runImport(*choice.layout, file);
    m_s.prompter.setBusy(false);
    // If the window was closed during one of the nested loops, the reload is skipped, since nobody
    // is left to see it.
    if (!keep.closed())
        SetDataSource(QString());
}

// The owner is brought to the front while this window still exists. For a form made by
// createClosingEditor, close() also leads to its deletion, so nothing may follow it here.
void frmClosingEditor::Return() {
    if (QWidget* owner = parentWidget())
        owner->activateWindow();
    close();
}

bool frmClosingEditor::formKey(QKeyEvent* key) {
    // Other modifier bits, such as the one for the numeric keypad, are masked out so that the
    // comparison with Alt alone holds.
    const Qt::KeyboardModifiers mods =
        key->modifiers() & (Qt::ShiftModifier | Qt::ControlModifier | Qt::AltModifier | Qt::MetaModifier);
    if (key->key() == Qt::Key_I && mods == Qt::AltModifier) {
        QAction* a = actions.value(QStringLiteral("Import"));
        // During an entry the key may find Import disabled; it is then swallowed without effect
        // and not handed on to the field.
        if (a && a->isEnabled())
            a->trigger();
        return true;
    }
    return masterKey(key, actions);
}

// Form keys come first, then the keys of the two boxes. Enter is consumed because checkExchange
// and checkDate move the focus themselves. The focus event is passed on after the text is
// selected, so the box still handles it.
bool frmClosingEditor::eventFilter(QObject* watched, QEvent* event) {
    if (event->type() == QEvent::KeyPress) {
        auto* key = static_cast<QKeyEvent*>(event);
        if (formKey(key))
            return true;
        const bool enter = key->key() == Qt::Key_Return || key->key() == Qt::Key_Enter;
        if (watched == cmbExchange && enter) {
            checkExchange();
            return true;
        }
        if (watched == mskDate && enter) {
            checkDate();
            return true;
        }
        if (watched == mskDate && key->key() == Qt::Key_F12) {
            m_pickDate(mskDate);
            return true;
        }
    } else if (event->type() == QEvent::FocusIn && watched == mskDate) {
        SelectAllText(mskDate);
    }
    return QWidget::eventFilter(watched, event);
}

// Catches the same keys when they reach the form itself and not a filtered child.
void frmClosingEditor::keyPressEvent(QKeyEvent* event) {
    if (formKey(event))
        return;
    QWidget::keyPressEvent(event);
}

// The form deletes itself when closed, so a caller must not keep the pointer beyond that. The
// addProduct hook is stored on the form and handed to each import by runImport.
QWidget* createClosingEditor(WorkingContext& ctx, const Services& services, AddProductHook addProduct,
                             QWidget* parent) {
    auto* form = new frmClosingEditor(ctx, services, parent);
    form->setAddProduct(std::move(addProduct));
    form->setAttribute(Qt::WA_DeleteOnClose);
    return form;
}

} // namespace quillon::masters
