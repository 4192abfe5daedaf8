/*
 * Drives a dialog with header fields above a list of rows that are edited in place, and the
 * commission form built on it. The rules object owns the header, the rows and the row being
 * edited; the widgets are copied into it before a check and refreshed from it afterwards. A
 * derived constructor must create its header widgets, then call buildRows(), layoutHeader() and
 * loadGroup() in that order. Checks answer with a GroupField, which go() turns into a focus move.
 * The row editor is open both on the screen and in the rules, and finishRow() and escape() bring
 * the two back together.
 */
#include "frmCmsnEntry.h"

#include "EntryRow.h"
#include "MasterListView.h"
#include "Pickers.h"
#include "SharedForms.h"

#include <QComboBox>
#include <QGridLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QStatusBar>
#include <QTimer>
#include <QToolBar>
#include <QVBoxLayout>

namespace quillon::tariffs {

using masters::EntryRow;
using masters::MasterListView;

// ---------------------------------------------------------------------------
// The group entry both dialogs share.

GroupEntryDialog::GroupEntryDialog(WorkingContext& ctx, const Services& services, const QString& objectName,
                                   const QString& caption, const QString& heading, QWidget* parent)
    : TariffEntryDialog(ctx, services, objectName, caption, heading, kGroupEntryLegend, parent) {
    // Only the pickers are set here. rules() and the header copies are pure virtual, so they
    // cannot be called until the derived constructor runs, and building and loading are left to
    // it.
    pickList = [this](const QString& caption, const SqlCondition& c, QLineEdit* code) {
        PickFromList(m_ctx, caption, c, code, nullptr, this);
    };
    pickDate = [this](QLineEdit* box) { PickDate(m_ctx, m_s.clock, box, this); };
}

void GroupEntryDialog::buildRows(const QString& idKey, const QString& codeKey, const QString& nameKey,
                                 const QString& valueKey) {
    lvRPL = new MasterListView(QStringLiteral("lvRPL"), this);
    // The id column uses its key as its caption; the keys come from the derived form, while the
    // other captions are the same for each form.
    lvRPL->setColumns({
        {idKey, idKey, 500, Qt::AlignLeft, {}, {}},
        {codeKey, QStringLiteral("A/c Code"), 1000, Qt::AlignHCenter, {}, {}},
        {nameKey, QStringLiteral("A/c Name"), 3650, Qt::AlignLeft, {}, {}},
        {valueKey, QStringLiteral("Percent (%)"), 1000, Qt::AlignRight, {}, QStringLiteral("Number")},
    });
    frExEntry = new EntryRow(QStringLiteral("frExEntry"), lvRPL, this);
    E_ID = frExEntry->addLabel(QStringLiteral("E_ID"), 0);
    // The handler uses E_GLName, which is created a few lines further down. That works because it
    // is read through this object when a pick is made, not when the handler is set.
    E_GLCode = frExEntry->addCode(
        QStringLiteral("E_GLCode"), 1,
        [this](QLineEdit* box) {
            pickList(QStringLiteral("Ledger A/c List"), customerPickFilter(), box);
            E_GLName->setText(m_ctx.vListName.trimmed().toUpper());
        },
        50);
    E_GLName = frExEntry->addLabel(QStringLiteral("E_GLName"), 2);
    E_RPLRate = frExEntry->addCode(QStringLiteral("E_RPLRate"), 3, [this](QLineEdit*) { pickValue(); }, 100);
    // The typed row goes to the rules, is checked, and is written back because the check may have
    // changed it. An answer of RowCode means the code was refused and the focus stays; any other
    // answer lets the user go on.
    frExEntry->setCheck(E_GLCode, [this] {
        editorToRules();
        const GroupField next = rules().checkRowCode();
        editorFromRules();
        if (next == GroupField::RowCode) {
            E_GLCode->setFocus();
            return false;
        }
        return true;
    });
    // A refused value is redrawn from the rules and keeps the focus. After an accepted one,
    // closing the editor is put off to the event loop, so the row is not closed while its own
    // check is still running. The timer is tied to this dialog and does not fire once it is
    // destroyed.
    frExEntry->setCheck(E_RPLRate, [this] {
        editorToRules();
        const GroupField next = checkValue();
        if (next == GroupField::RowValue) {
            editorFromRules();
            E_RPLRate->setFocus();
            return false;
        }
        // An accepted value has committed the row in the rules (also when
        // the value is left by a click or Tab): the editor closes.
        if (!rules().editor.open())
            QTimer::singleShot(0, this, [this] { finishRow(); });
        return true;
    });
    // Enter may reach finishRow() here and again through the timer. The second call finds the
    // editor closed and does nothing.
    frExEntry->setEnterAction(E_RPLRate, [this] { finishRow(); });
}

void GroupEntryDialog::finishRow() {
    // Both conditions are needed: there must be an editor on the screen to close, and the rules
    // must have finished with its row. A refused value leaves the rules' editor open, so the row
    // stays open too.
    if (!frExEntry->isOpen() || rules().editor.open())
        return;
    frExEntry->closeRow();
    redrawRows();
    // The list was disabled when the editor opened, and a disabled widget cannot take the focus,
    // so it is enabled first.
    lvRPL->setEnabled(true);
    lvRPL->setFocus();
}

// The id label is not copied back, as the user cannot change it.
void GroupEntryDialog::editorToRules() {
    RowEditor& e = rules().editor;
    e.code = E_GLCode->text();
    e.name = E_GLName->text();
    e.value = E_RPLRate->text();
}

void GroupEntryDialog::editorFromRules() {
    const RowEditor& e = rules().editor;
    E_ID->setText(e.idLabel);
    E_GLCode->setText(e.code);
    E_GLName->setText(e.name);
    E_RPLRate->setText(e.value);
}

void GroupEntryDialog::redrawRows() {
    // The position is kept as a number rather than an item pointer, so it can be tested against
    // the new row count.
    const int current = lvRPL->currentItem() ? lvRPL->indexOfTopLevelItem(lvRPL->currentItem()) : -1;
    QList<masters::MasterRow> out;
    for (const GroupLine& r : rules().rows()) {
        masters::MasterRow m;
        m.cells = {r.id, r.code, r.name, r.value};
        // A row without a stored id gets an empty tag; a stored id of 42 gives the tag "42".
        m.tag = r.storedId ? QString::number(r.storedId) : QString();
        out << m;
    }
    lvRPL->setRows(out);
    // Keeps the same position if it still exists, else takes the last row. With position 4 current
    // and 4 rows left, the valid positions are 0 to 3, so row 3 is chosen.
    const int n = lvRPL->topLevelItemCount();
    if (n > 0)
        lvRPL->selectRow(lvRPL->topLevelItem(current >= 0 && current < n ? current : n - 1));
}

// Called only after the rules have opened their editor, since its mode decides the place: below
// the last row for a new one, over the current row for a change.
void GroupEntryDialog::openEditor() {
    editorFromRules();
    QTreeWidgetItem* row = lvRPL->currentItem();
    frExEntry->setPalette(lvRPL->palette());
    if (rules().editor.mode == RowMode::Add)
        frExEntry->openBelow(lvRPL->lastRow());
    else
        frExEntry->openOver(row);
    // With the list disabled the user cannot move to another row while this one is being edited.
    // Each path that closes the editor must enable it again.
    lvRPL->setEnabled(false);
    E_GLCode->setFocus();
}

void GroupEntryDialog::addRow() {
    // The rules decide whether a row may be added; any answer but RowCode leaves the list as it
    // was.
    if (rules().openAddRow() == GroupField::RowCode)
        openEditor();
}

void GroupEntryDialog::editRow() {
    QTreeWidgetItem* row = lvRPL->currentItem();
    // With no current row the index is -1, and the rules are left to answer that. If they refuse,
    // the focus goes back to the list.
    const int index = row ? lvRPL->indexOfTopLevelItem(row) : -1;
    if (rules().openEditRow(index) == GroupField::RowCode)
        openEditor();
    else
        lvRPL->setFocus();
}

void GroupEntryDialog::deleteRow() {
    QTreeWidgetItem* row = lvRPL->currentItem();
    if (!row)
        return;
    // The row is passed by its position in the list, so redrawRows() must keep showing the rows in
    // the order the rules give them.
    rules().markRow(lvRPL->indexOfTopLevelItem(row));
    redrawRows();
}

void GroupEntryDialog::escape() {
    if (!frExEntry->isOpen())
        return;
    // The rules drop their editor as well as the screen. If only the screen closed, the rules
    // would still count the row as open.
    rules().closeRow();
    frExEntry->closeRow();
    lvRPL->setEnabled(true);
    lvRPL->setFocus();
}

// Runs one header check and returns whether the user may leave the field self. The answer names
// the field to go to: self means refused, an earlier field means go back there, and a later one is
// accepted with the move left to the caller.
bool GroupEntryDialog::run(const std::function<GroupField()>& check, GroupField self) {
    toRules();
    GroupField next;
    try {
        next = check();
    } catch (const DbError& e) {
        message(e.text(), Icon::Critical);
        // A check that could not be completed counts as refused, so the focus stays on the field.
        next = self;
    }
    // Written back before the focus moves, so that a value changed by the check is already on the
    // screen.
    fromRules();
    if (next == self) {
        go(self);
        return false;
    }
    // The comparison relies on GroupField being declared in the order of the header fields. If the
    // end date check answers with the code field, that is earlier, so the focus jumps back and the
    // check fails.
    if (next != GroupField::Rows && widgetOf(next) && next < self) {
        go(next);  // a check sent the focus back (a duplicate code)
        return false;
    }
    return true;
}

void GroupEntryDialog::go(GroupField field) {
    // While a row is being edited the list is disabled, so the focus goes to the editor's code box
    // instead. Otherwise the list takes it, with the first row selected if none was, so that the
    // row keys have a row to work on.
    if (field == GroupField::Rows) {
        if (frExEntry->isOpen()) {
            E_GLCode->setFocus();
            return;
        }
        lvRPL->setEnabled(true);
        lvRPL->setFocus();
        if (!lvRPL->currentItem() && lvRPL->topLevelItemCount() > 0)
            lvRPL->selectRow(lvRPL->topLevelItem(0));
        return;
    }
    if (field == GroupField::RowCode) {
        E_GLCode->setFocus();
        return;
    }
    if (field == GroupField::RowValue) {
        E_RPLRate->setFocus();
        return;
    }
    // A field for which the form has no widget is ignored and the focus stays where it is.
    if (QWidget* w = widgetOf(field))
        w->setFocus();
}

// Saved and Closed end the dialog; any other outcome keeps it open with the focus on the field the
// rules named.
void GroupEntryDialog::afterSave(GroupSave outcome, GroupField focus) {
    fromRules();
    switch (outcome) {
    case GroupSave::Saved:
        // Set before the refresh and accept(), so that a further save request in between is
        // ignored by saveGroup().
        m_closing = true;
        if (refreshList)
            refreshList();
        accept();
        return;
    case GroupSave::Closed:
        m_closing = true;
        reject();
        return;
    default:
        go(focus);
        return;
    }
}

void GroupEntryDialog::layoutHeader(const QList<HeaderCell>& cells, int widthTwips, int heightTwips) {
    auto* grid = new QGridLayout;
    grid->setContentsMargins(10, 6, 10, 6);
    for (const HeaderCell& c : cells) {
        auto* l = new QLabel(c.caption, this);
        l->setBuddy(c.box);
        // Each header column takes two grid columns, one for the caption and one for the box. A
        // cell at row 1, column 1 has its caption in grid column 2 and its box in grid column 3.
        grid->addWidget(l, c.row, c.col * 2);
        grid->addWidget(c.box, c.row, c.col * 2 + 1);
    }
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(2);
    layout->addWidget(toolbar);
    layout->addLayout(grid);
    // The rows list gets the spare height, while the header keeps the height it needs.
    layout->addWidget(lvRPL, 1);
    layout->addWidget(statusBar);
    setFixedSize(masters::twipsToPixels(widthTwips), masters::twipsToPixels(heightTwips));
    watchKeys();
}

void GroupEntryDialog::loadGroup(QLineEdit* code, QComboBox* exchange) {
    try {
        // Without a connection the rules are not asked to load and m_loaded becomes false. If the
        // load throws, the assignment does not happen and m_loaded keeps its initial false.
        m_loaded = m_ctx.vDb && rules().load();
    } catch (const DbError& e) {
        message(e.text(), Icon::Critical);
    }
    // In Edit the code and exchange identify the group, so both are locked. The stored exchange
    // must be in the list before fromRules() runs, or there would be no item to select.
    if (!rules().adding()) {
        code->setEnabled(false);
        exchange->setEnabled(false);
        const QString stored = rules().groupExchange();
        if (exchange->findText(stored) < 0)
            exchange->addItem(stored);
    }
    fromRules();
    redrawRows();
}

GroupField GroupEntryDialog::checkValue() {
    // The row's own values are already in the rules, as the caller has copied them. This adds the
    // header, so the row is checked against what is on the screen now.
    toRules();
    return rules().checkRowValue();
}

void GroupEntryDialog::saveGroup() {
    if (m_closing)
        return;
    toRules();
    // The code field is the fallback for the focus if the save throws before it names another.
    GroupField focus = GroupField::Code;
    GroupSave outcome;
    try {
        outcome = rules().save(&focus);
    } catch (const DbError& e) {
        message(e.text(), Icon::Critical);
        outcome = GroupSave::Failed;
    }
    afterSave(outcome, focus);
}

void GroupEntryDialog::showEvent(QShowEvent* event) {
    TariffEntryDialog::showEvent(event);
    // The rules choose the first field, since the code is locked in Edit and could not take the
    // focus.
    go(rules().firstField());
}

bool GroupEntryDialog::eventFilter(QObject* watched, QEvent* event) {
    if (watched == lvRPL && event->type() == QEvent::KeyPress) {
        auto* key = static_cast<QKeyEvent*>(event);
        // Keys of the number pad carry the keypad modifier, so its Enter and Del are accepted too.
        // Combinations with Shift, Ctrl or Alt are left to the base class.
        if (key->modifiers() == Qt::NoModifier || key->modifiers() == Qt::KeypadModifier) {
            switch (key->key()) {
            case Qt::Key_F9:
                addRow();
                // Returning true ends the event here, so the list does not act on the key as well.
                return true;
            case Qt::Key_Return:
            case Qt::Key_Enter:
                editRow();
                return true;
            case Qt::Key_Delete:
                deleteRow();
                return true;
            default:
                break;
            }
        }
    }
    return TariffEntryDialog::eventFilter(watched, event);
}

// ---------------------------------------------------------------------------
// Commission.

frmCmsnEntry::frmCmsnEntry(WorkingContext& ctx, const Services& services, const QString& status,
                           const QString& vExFilter, const QString& vFilter, QWidget* parent)
    : GroupEntryDialog(ctx, services, QStringLiteral("frmCmsnEntry"), QStringLiteral("Commission Slab"),
                       kCmsnEntryHeading, parent),
      entry(ctx, services.prompter, status, vExFilter, vFilter), vStatus(status) {
    // The rules object entry exists by now, so its lists can fill the boxes, and the virtual
    // methods reach this class.
    mskCode = lineEdit(QStringLiteral("mskCode"), 50);
    cmbExchange = combo(QStringLiteral("cmbExchange"), {});
    FillExchangeList(m_ctx, cmbExchange);
    cmbTrdType = combo(QStringLiteral("cmbTrdType"), entry.typeList());
    mskStartDt = dateEdit(QStringLiteral("mskStartDt"));
    mskEndDt = dateEdit(QStringLiteral("mskEndDt"));
    cmbLdgrPosting = combo(QStringLiteral("cmbLdgrPosting"), CmsnEntry::ledgerPostingList());

    // Each check goes through run(), which gets the field's own name to tell staying from going
    // back. The type and the ledger posting have no check when left.
    addField(mskCode, [this] { return run([this] { return entry.checkCode(); }, GroupField::Code); });
    addField(cmbExchange, [this] { return run([this] { return entry.checkExchange(); }, GroupField::Exchange); });
    addField(cmbTrdType);
    addField(mskStartDt, [this] { return run([this] { return entry.checkStartDate(); }, GroupField::StartDate); });
    addField(mskEndDt, [this] { return run([this] { return entry.checkEndDate(); }, GroupField::EndDate); });
    addField(cmbLdgrPosting);
    setPick(mskStartDt, [this] { pickDate(mskStartDt); });
    setPick(mskEndDt, [this] { pickDate(mskEndDt); });

    buildRows(QStringLiteral("CmsnId"), QStringLiteral("AcCode"), QStringLiteral("AcName"),
              QStringLiteral("CmsnPrcnt"));
    // Enter on the last header field leads into the rows list.
    setEnterAction(cmbLdgrPosting, [this] { go(GroupField::Rows); });

    layoutHeader({{0, 0, QStringLiteral("Code"), mskCode},
                  {0, 1, QStringLiteral("Exchange"), cmbExchange},
                  {0, 2, QStringLiteral("Trn Type"), cmbTrdType},
                  {1, 0, QStringLiteral("Start Date"), mskStartDt},
                  {1, 1, QStringLiteral("End Date"), mskEndDt},
                  {1, 2, QStringLiteral("Ledger Posting"), cmbLdgrPosting}},
                 7800, 6000);
    // Comes last because it writes to the header widgets and the rows list, and those must exist.
    loadGroup(mskCode, cmbExchange);
}

// The texts are handed over as they stand, without trimming. A header field must appear both here
// and in fromRules(), or the refresh after a check would put back its old value.
void frmCmsnEntry::toRules() {
    CmsnHeader& h = entry.header;
    h.code = mskCode->text();
    h.exchange = cmbExchange->currentText();
    h.type = cmbTrdType->currentText();
    h.startDt = mskStartDt->text();
    h.endDt = mskEndDt->text();
    h.ldgrPosting = cmbLdgrPosting->currentText();
}

void frmCmsnEntry::fromRules() {
    const CmsnHeader& h = entry.header;
    mskCode->setText(h.code);
    setComboText(cmbExchange, h.exchange);
    setComboText(cmbTrdType, h.type);
    mskStartDt->setText(h.startDt);
    mskEndDt->setText(h.endDt);
    setComboText(cmbLdgrPosting, h.ldgrPosting);
}

QWidget* frmCmsnEntry::widgetOf(GroupField field) {
    switch (field) {
    case GroupField::Code: return mskCode;
    case GroupField::Exchange: return cmbExchange;
    case GroupField::Type: return cmbTrdType;
    case GroupField::StartDate: return mskStartDt;
    case GroupField::EndDate: return mskEndDt;
    case GroupField::LdgrPosting: return cmbLdgrPosting;
    // The rows and the row editor's fields are not header widgets; go() deals with them before it
    // asks here.
    default: return nullptr;
    }
}

void frmCmsnEntry::pickValue() {
    // slabPickFilter() takes no arguments and works from what the rules hold, so the header on the
    // screen is handed over first. The chosen code goes into the value box of the row.
    toRules();
    pickList(QStringLiteral("Brokerage Slab List"), entry.slabPickFilter(), E_RPLRate);
}

} // namespace quillon::tariffs
