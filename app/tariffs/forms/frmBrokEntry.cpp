/*
 * Lets the user enter or change one brokerage slab group, with the header fields on top and the
 * slab rows in a list below. The constructor builds the widgets and then fills them, with defaults
 * for a new group or with the stored group for "Edit". OpenRowEditor copies a row's cells into
 * frBrok and CommitRowEditor writes them back to the list, with vRecStatus holding the mode in
 * between. The group is written only by SaveSlabGroup, which checks header and rows and passes
 * both to saveSlabGroup. m_closing keeps a second save from starting once the dialog is on its way
 * out.
 */
#include "frmBrokEntry.h"

#include "EntryRow.h"
#include "MasterListView.h"
#include "Pickers.h"
#include "SharedForms.h"

#include <QComboBox>
#include <QGridLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QScopeGuard>
#include <QStatusBar>
#include <QToolBar>
#include <QVBoxLayout>

namespace quillon::tariffs {

using masters::EntryRow;
using masters::MasterColumn;
using masters::MasterListView;

// brkId matters only when status is "Edit"; any other status starts a new group and ignores it.
frmBrokEntry::frmBrokEntry(WorkingContext& ctx, const Services& services, const QString& status,
                           const QString& brkId, QWidget* parent)
    : TariffEntryDialog(ctx, services, QStringLiteral("frmBrokEntry"), QStringLiteral("Brokerage Slab"),
                        QStringLiteral("BROKERAGE SLAB"), kEntryLegend, parent),
      vStatus(status) {
    // The handlers set in build read pickList and pickDate at the moment of a pick, so a caller
    // may replace either one after construction.
    pickList = [this](const QString& caption, const SqlCondition& c, QLineEdit* code) {
        PickFromList(m_ctx, caption, c, code, nullptr, this);
    };
    pickDate = [this](QLineEdit* box) { PickDate(m_ctx, m_s.clock, box, this); };
    build();
    // Must follow build, because load writes straight into the widgets created there.
    load(brkId);
}

// Creates the widgets, ties each field to its check, picker and Enter action, then lays them out.
// The checks are lambdas that read the boxes when they run, so they see the current values and not
// those at build time.
void frmBrokEntry::build() {
    mskCode = lineEdit(QStringLiteral("mskCode"), 50);
    cmbExchange = combo(QStringLiteral("cmbExchange"), {});
    FillExchangeList(m_ctx, cmbExchange);
    cmbTrnType = combo(QStringLiteral("cmbTrnType"),
                       {QStringLiteral("T"), QStringLiteral("E"), QStringLiteral("B"), QStringLiteral("C")});
    cmbScpType = combo(QStringLiteral("cmbScpType"), {QString(), QStringLiteral("FUT"), QStringLiteral("OPT")});
    cmbRPFlag = combo(QStringLiteral("cmbRPFlag"), {QStringLiteral("Yes"), QStringLiteral("No")});
    mskScpCode = lineEdit(QStringLiteral("mskScpCode"), 50);
    lblScpName = new QLabel(this);
    lblScpName->setObjectName(QStringLiteral("lblScpName"));
    mskRateFrom = lineEdit(QStringLiteral("mskRateFrom"), 20);
    mskRateTo = lineEdit(QStringLiteral("mskRateTo"), 20);
    mskStartDt = dateEdit(QStringLiteral("mskStartDt"));
    mskEndDt = dateEdit(QStringLiteral("mskEndDt"));

    addField(mskCode, [this] { return report(checkBrkCode(mskCode->text()), mskCode); });
    addField(cmbExchange, [this] { return report(checkExchange(cmbExchange->currentText()), cmbExchange); });
    addField(cmbTrnType, [this] { return report(checkTrnType(cmbTrnType->currentText()), cmbTrnType); });
    addField(cmbScpType);
    addField(cmbRPFlag);
    // The product is checked against the exchange chosen at that moment, so a code accepted under
    // one exchange can fail after the exchange is changed.
    addField(mskScpCode, [this] {
        QString name;
        FieldCheck c;
        try {
            c = checkSlabProduct(*m_ctx.vDb, cmbExchange->currentText(), mskScpCode->text(), &name);
        } catch (const DbError& e) {
            // Qt does not support exceptions passing through its event handlers, so a database
            // error becomes a critical FieldCheck and takes the same way through report as a
            // failed check.
            c = FieldCheck{e.text(), std::nullopt, Icon::Critical, false};
        }
        // Set whether or not the check passed, so the name of an earlier product does not stay
        // beside a new code.
        lblScpName->setText(name);
        return report(c, mskScpCode);
    });
    setPick(mskScpCode, [this] {
        // Only products of the chosen exchange are offered; the exchange goes in as a bound value
        // for the question mark and not as part of the SQL text.
        pickList(QStringLiteral("Product List"),
                 SqlCondition{QStringLiteral("ExCode = ?"), {cmbExchange->currentText()}}, mskScpCode);
        // The picker hands back the code through the box but the name through the shared context,
        // so the name is read right after the pick.
        lblScpName->setText(m_ctx.vListName);
    });
    addField(mskRateFrom, [this] { return report(checkRateFrom(mskRateFrom->text()), mskRateFrom); });
    addField(mskRateTo, [this] { return report(checkRateTo(mskRateTo->text()), mskRateTo); });
    addField(mskStartDt, [this] { return report(checkStartDate(m_ctx, mskStartDt->text()), mskStartDt); });
    // This check needs both dates. Changing the start date later does not test the pair by itself;
    // the repeated checks before a save do.
    addField(mskEndDt,
             [this] { return report(checkEndDate(m_ctx, mskStartDt->text(), mskEndDt->text()), mskEndDt); });
    setPick(mskStartDt, [this] { pickDate(mskStartDt); });
    setPick(mskEndDt, [this] { pickDate(mskEndDt); });

    // The rows list and its row editor.
    lvBrokEntry = new MasterListView(QStringLiteral("lvBrokEntry"), this);
    // Column positions are shared with frBrok below: its editors are placed by number, 0 for the
    // ID label and 1 to 8 for Type to RndTo. Moving a column here means changing those numbers and
    // the cell order in CommitRowEditor too.
    lvBrokEntry->setColumns({
        {QStringLiteral("BrkgID"), QStringLiteral("ID"), 500, Qt::AlignLeft, {}, {}},
        {QStringLiteral("Type"), QStringLiteral("Type"), 2000, Qt::AlignLeft, {}, {}},
        {QStringLiteral("Days"), QStringLiteral("Days"), 700, Qt::AlignHCenter, {}, {}},
        {QStringLiteral("SlabType"), QStringLiteral("SlabType"), 900, Qt::AlignLeft, {}, {}},
        {QStringLiteral("FixRate"), QStringLiteral("FixRate"), 1000, Qt::AlignHCenter, {}, {}},
        {QStringLiteral("MinRate"), QStringLiteral("MinRate"), 1000, Qt::AlignHCenter, {}, {}},
        {QStringLiteral("Percnt"), QStringLiteral("Prcnt (%)"), 1000, Qt::AlignHCenter, {}, {}},
        {QStringLiteral("RndAmt"), QStringLiteral("RndAmt"), 800, Qt::AlignHCenter, {}, {}},
        {QStringLiteral("RndTo"), QStringLiteral("RndTo"), 1000, Qt::AlignLeft, {}, {}},
    });
    // Enter on the last header field leads into the rows. The first row is selected when none is
    // current, so that the next Enter has a row to edit.
    setEnterAction(mskEndDt, [this] {
        lvBrokEntry->setFocus();
        if (!lvBrokEntry->currentItem() && lvBrokEntry->topLevelItemCount() > 0)
            lvBrokEntry->selectRow(lvBrokEntry->topLevelItem(0));
    });

    frBrok = new EntryRow(QStringLiteral("frBrok"), lvBrokEntry, this);
    E_BrkgID = frBrok->addLabel(QStringLiteral("E_BrkgID"), 0);
    cmbType = frBrok->addCombo(QStringLiteral("cmbType"), 1);
    cmbType->addItems(brokerageTypeCaptions());
    mskDays = frBrok->addText(QStringLiteral("mskDays"), 2, 6);
    cmbSlabType = frBrok->addCombo(QStringLiteral("cmbSlabType"), 3);
    cmbSlabType->addItem(QStringLiteral("Prcnt"));
    mskFixRate = frBrok->addText(QStringLiteral("mskFixRate"), 4, 20);
    mskMinRate = frBrok->addText(QStringLiteral("mskMinRate"), 5, 20);
    mskPercnt = frBrok->addText(QStringLiteral("mskPercnt"), 6, 20);
    mskRndAmt = frBrok->addText(QStringLiteral("mskRndAmt"), 7, 1);
    cmbRndTo = frBrok->addCombo(QStringLiteral("cmbRndTo"), 8);
    cmbRndTo->addItems({QStringLiteral("Actual"), QStringLiteral("Next")});
    // The casts give the braced list a single element type, which the loop needs. Each lambda
    // copies f, so it keeps its own field after the loop has moved on.
    for (QWidget* f : {static_cast<QWidget*>(cmbType), static_cast<QWidget*>(mskDays),
                       static_cast<QWidget*>(cmbSlabType), static_cast<QWidget*>(mskFixRate),
                       static_cast<QWidget*>(mskMinRate), static_cast<QWidget*>(mskPercnt),
                       static_cast<QWidget*>(mskRndAmt), static_cast<QWidget*>(cmbRndTo)})
        frBrok->setCheck(f, [this, f] { return editorCheck(f); });
    // Days can be entered only for a type whose caption starts with "5". For the others the box is
    // set to 0 and disabled, and the focus skips to the slab type.
    frBrok->setEnterAction(cmbType, [this] {
        const bool five = cmbType->currentText().startsWith(QLatin1Char('5'));
        mskDays->setEnabled(five);
        if (five) {
            mskDays->setFocus();
        } else {
            mskDays->setText(QStringLiteral("0"));
            cmbSlabType->setFocus();
        }
    });
    // A fixed rate and the minimum/percent pair exclude each other. With 0.25 here, both others
    // become 0 and are disabled, and the focus goes to the rounding amount. With 0, a blank or
    // text that is no number, the fixed rate itself is disabled and the focus goes to the minimum
    // rate. The disabled boxes stay so until OpenRowEditor enables them again.
    frBrok->setEnterAction(mskFixRate, [this] {
        const bool fixed = numberOf(mskFixRate->text()).value_or(0) != 0;
        mskMinRate->setEnabled(!fixed);
        mskPercnt->setEnabled(!fixed);
        if (fixed) {
            mskMinRate->setText(QStringLiteral("0"));
            mskPercnt->setText(QStringLiteral("0"));
            mskRndAmt->setFocus();
        } else {
            mskFixRate->setEnabled(false);
            mskMinRate->setFocus();
        }
    });
    // Enter on the last editor writes the row back, so a row is finished without leaving the
    // keyboard.
    frBrok->setEnterAction(cmbRndTo, [this] { CommitRowEditor(); });
    frBrok->pickDate = {};

    auto* grid = new QGridLayout;
    grid->setContentsMargins(10, 6, 10, 6);
    // Each field takes two grid columns, the caption at col * 2 and the box next to it. Product at
    // (1, 2) has its caption in column 4 and its box in column 5, which is why lblScpName goes to
    // row 2, column 5, right under the box.
    auto put = [&](int row, int col, const QString& caption, QWidget* w, int span = 1) {
        auto* l = new QLabel(caption, this);
        l->setBuddy(w);
        grid->addWidget(l, row, col * 2);
        grid->addWidget(w, row, col * 2 + 1, 1, span);
    };
    put(0, 0, QStringLiteral("Code"), mskCode);
    put(0, 1, QStringLiteral("Exchange"), cmbExchange);
    put(0, 2, QStringLiteral("Trn. Type"), cmbTrnType);
    put(1, 0, QStringLiteral("Scp. Type"), cmbScpType);
    put(1, 1, QStringLiteral("RP Flag"), cmbRPFlag);
    put(1, 2, QStringLiteral("Product"), mskScpCode);
    grid->addWidget(lblScpName, 2, 5);
    put(3, 0, QStringLiteral("Rate From"), mskRateFrom);
    put(3, 1, QStringLiteral("Rate To"), mskRateTo);
    put(4, 0, QStringLiteral("Start Date"), mskStartDt);
    put(4, 1, QStringLiteral("End Date"), mskEndDt);

    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(2);
    layout->addWidget(toolbar);
    layout->addLayout(grid);
    layout->addWidget(lvBrokEntry, 1);
    layout->addWidget(statusBar);
    // Sizes are in twips, 1440 to the inch. At 96 pixels per inch 15 twips make one pixel, so this
    // would be 700 by 440 pixels.
    setFixedSize(masters::twipsToPixels(10500), masters::twipsToPixels(6600));
    QPalette pal = palette();
    pal.setColor(QPalette::Window, QColor(0xE0, 0xF5, 0xE0));
    setPalette(pal);
    setAutoFillBackground(true);
    watchKeys();
}

// Fills the header and the rows. When the group cannot be read or has no rows, a message is shown
// and the method returns early with the dialog still open.
void frmBrokEntry::load(const QString& brkId) {
    if (vStatus != QLatin1String("Edit")) {
        const SlabHeader h = newSlabHeader(m_ctx);
        setComboText(cmbExchange, h.exCode);
        setComboText(cmbTrnType, h.trnType);
        setComboText(cmbScpType, h.scpType);
        setComboText(cmbRPFlag, h.rpFlag);
        mskRateFrom->setText(h.rateFrom);
        mskRateTo->setText(h.rateTo);
        mskStartDt->setText(h.startDt);
        mskEndDt->setText(h.endDt);
        setGroupRows(lvBrokEntry, newSlabRows(m_ctx));
        return;
    }
    // The code cannot be changed in an existing group. Being disabled, the box is also passed over
    // by the checks before a save.
    mskCode->setEnabled(false);
    QList<GroupRow> rows;
    try {
        // Thrown as a DbError so that a missing database is reported by the same handler as a
        // failing query.
        if (!m_ctx.vDb)
            throw DbError(QStringLiteral("No database is open."));
        vRecKey = slabGroupOf(*m_ctx.vDb, brkId);
        if (vRecKey)
            rows = loadSlabGroup(*m_ctx.vDb, *vRecKey);
    } catch (const DbError& e) {
        message(e.text(), Icon::Critical);
        return;
    }
    // Covers both a brkId that leads to no group, where vRecKey stays empty, and a group without
    // rows.
    if (rows.isEmpty()) {
        message(kNoRecords, Icon::None);
        cmbExchange->setCurrentIndex(-1);
        return;
    }
    // Rows are loaded only when vRecKey is set, so past the test above it holds a value.
    const SlabHeader& h = *vRecKey;
    mskCode->setText(h.brkCode);
    // The stored exchange may not be among those the box was filled with; it is added so that the
    // group still shows its own exchange.
    if (cmbExchange->findText(h.exCode) < 0)
        cmbExchange->addItem(h.exCode);
    setComboText(cmbExchange, h.exCode);
    setComboText(cmbTrnType, h.trnType);
    setComboText(cmbScpType, h.scpType);
    setComboText(cmbRPFlag, h.rpFlag);
    mskScpCode->setText(h.scpCode);
    lblScpName->setText(h.scpName);
    mskRateFrom->setText(h.rateFrom);
    mskRateTo->setText(h.rateTo);
    mskStartDt->setText(h.startDt);
    mskEndDt->setText(h.endDt);
    setGroupRows(lvBrokEntry, rows);
}

// Collects the header as it stands on the screen, for saving. Typed code, product and rates are
// trimmed, and the dates go through storedDate, so the values can differ from the raw text of the
// boxes.
SlabHeader frmBrokEntry::header() const {
    SlabHeader h;
    h.brkCode = mskCode->text().trimmed();
    h.exCode = cmbExchange->currentText();
    h.trnType = cmbTrnType->currentText();
    h.scpType = cmbScpType->currentText();
    h.rpFlag = cmbRPFlag->currentText();
    h.scpCode = mskScpCode->text().trimmed();
    h.scpName = lblScpName->text();
    h.rateFrom = mskRateFrom->text().trimmed();
    h.rateTo = mskRateTo->text().trimmed();
    h.startDt = storedDate(mskStartDt->text());
    h.endDt = storedDate(mskEndDt->text());
    return h;
}

// Finds the check that belongs to one editor of the row. Days is judged together with the type,
// since the type decides whether days may be entered. A widget not listed here passes.
bool frmBrokEntry::editorCheck(QWidget* f) {
    if (f == cmbType)
        return report(checkSlabType(cmbType->currentText()), cmbType);
    if (f == mskDays)
        return report(checkDays(cmbType->currentText(), mskDays->text()), mskDays);
    if (f == cmbSlabType)
        return report(checkSlabKind(cmbSlabType->currentText()), cmbSlabType);
    if (f == mskFixRate)
        return report(checkFixRate(mskFixRate->text()), mskFixRate);
    if (f == mskMinRate)
        return report(checkMinRate(mskMinRate->text()), mskMinRate);
    if (f == mskPercnt)
        return report(checkPercent(mskPercnt->text()), mskPercnt);
    if (f == mskRndAmt)
        return report(checkRndAmt(mskRndAmt->text()), mskRndAmt);
    if (f == cmbRndTo)
        return report(checkRndTo(cmbRndTo->currentText()), cmbRndTo);
    return true;
}

// Opens frBrok for a new row ("Add") or over the current one ("Edit"); an edit without a current
// row does nothing. The mode stays in vRecStatus for CommitRowEditor.
void frmBrokEntry::OpenRowEditor(const QString& mode) {
    QTreeWidgetItem* row = lvBrokEntry->currentItem();
    if (mode == QLatin1String("Edit") && !row)
        return;
    vRecStatus = mode;
    // The Enter action of the fixed rate may have disabled some of these for the previous row, so
    // each opening starts with all three enabled.
    mskFixRate->setEnabled(true);
    mskMinRate->setEnabled(true);
    mskPercnt->setEnabled(true);
    const QStringList cells = mode == QLatin1String("Add") ? newEditorRow() : rowCells(row);
    E_BrkgID->setText(mode == QLatin1String("Add") ? kAddedId : row->text(0));
    setComboText(cmbType, cells.value(Type));
    mskDays->setText(cells.value(Days));
    // The same rule as the Enter action of cmbType, applied to the loaded type, so the box is
    // right before the user has passed the type.
    mskDays->setEnabled(cells.value(Type).startsWith(QLatin1Char('5')));
    setComboText(cmbSlabType, cells.value(SlabType));
    mskFixRate->setText(cells.value(FixRate));
    mskMinRate->setText(cells.value(MinRate));
    mskPercnt->setText(cells.value(Percnt));
    mskRndAmt->setText(cells.value(RndAmt));
    setComboText(cmbRndTo, cells.value(RndTo));
    frBrok->setPalette(lvBrokEntry->palette());
    if (mode == QLatin1String("Add"))
        frBrok->openBelow(row ? row : lvBrokEntry->lastRow());
    else
        frBrok->openOver(row);
    // While the editor is open the list takes no keys or clicks. The user can therefore not move
    // to another row, which matters because CommitRowEditor writes an edit into the current item.
    lvBrokEntry->setEnabled(false);
    cmbType->setFocus();
}

// Writes the editor's values into the list only, not into the database. An empty vRecStatus means
// that no row is being edited, and the call does nothing.
void frmBrokEntry::CommitRowEditor() {
    if (vRecStatus.isEmpty())
        return;
    // Cells run in the order of the list's columns from Type to RndTo; the ID in column 0 is not
    // among them.
    const QStringList cells = {cmbType->currentText(), mskDays->text(),    cmbSlabType->currentText(),
                               mskFixRate->text(),     mskMinRate->text(), mskPercnt->text(),
                               mskRndAmt->text(),      cmbRndTo->currentText()};
    if (vRecStatus == QLatin1String("Add"))
        appendAddedRow(lvBrokEntry, cells);
    else if (QTreeWidgetItem* row = lvBrokEntry->currentItem())
        setRowCells(row, cells);
    vRecStatus.clear();
    frBrok->closeRow();
    // Enabled before the focus is set, because a disabled widget cannot take it.
    lvBrokEntry->setEnabled(true);
    lvBrokEntry->setFocus();
}

// The row is marked and not removed: groupRowsOf still returns it, flagged as deleted, so the save
// learns of it.
void frmBrokEntry::markSelectedRow() { markRowDeleted(lvBrokEntry->currentItem()); }

// Stops at the first failure, so the user gets one message at a time. Header fields come first,
// then the rows that are not marked deleted.
bool frmBrokEntry::checkHeaderForSave() {
    // F3 saves from any field: every header check runs again first.
    for (QWidget* f : m_chain)
        if (f->isEnabled() && !check(f))
            return false;
    const QList<GroupRow> rows = groupRowsOf(lvBrokEntry);
    for (int i = 0; i < rows.size(); ++i) {
        if (rows.at(i).deleted)
            continue;
        const RowCheck rc = checkSlabRow(rows.at(i).cells);
        if (!rc.check.passed()) {
            // Row numbers count from 1 and include deleted rows: with the first row deleted, a
            // fault in the next one is reported as "Row 2". The same index finds the item to
            // select.
            message(QStringLiteral("Row %1: %2").arg(i + 1).arg(rc.check.message), Icon::Critical);
            lvBrokEntry->selectRow(lvBrokEntry->topLevelItem(i));
            lvBrokEntry->setFocus();
            return false;
        }
    }
    return true;
}

// Asks, checks, saves and closes. Any answer but Yes discards the entry and closes the dialog,
// while a failed check leaves it open for correction.
void frmBrokEntry::SaveSlabGroup() {
    if (m_closing)
        return;
    if (m_s.prompter.yesNo(QStringLiteral("Are You Sure ?"), Icon::Question, kAppTitle) != Answer::Yes) {
        m_closing = true;
        reject();
        return;
    }
    if (!checkHeaderForSave())
        return;
    // Set only after the checks have passed; set earlier, it would block the next attempt after a
    // correction.
    m_closing = true;
    m_s.prompter.setBusy(true);
    // The guard ends the busy state if something other than a DbError leaves the block. The normal
    // paths dismiss it and end the state themselves, so that it is over before a message box waits
    // for the user.
    auto busy = qScopeGuard([this] { m_s.prompter.setBusy(false); });
    try {
        if (!m_ctx.vDb)
            throw DbError(QStringLiteral("No database is open."));
        const SlabSave outcome =
            saveSlabGroup(*m_ctx.vDb, vStatus != QLatin1String("Edit"), header(), groupRowsOf(lvBrokEntry));
        busy.dismiss();
        m_s.prompter.setBusy(false);
        if (outcome == SlabSave::Duplicate) {
            message(kDuplicateSlab, Icon::Critical);
        } else {
            message(kSlabSaved, Icon::Information);
            // Runs only when the group was stored, and while the dialog is still open. Calling an
            // empty std::function would throw, hence the test.
            if (refreshList)
                refreshList();
        }
    } catch (const DbError& e) {
        busy.dismiss();
        m_s.prompter.setBusy(false);
        message(e.text(), Icon::Critical);
    }
    // The dialog closes whatever the outcome.
    accept();
}

// Keys pressed in the rows list are handled here before the list sees them. Returning true uses
// the key up, even when Enter finds no row to edit; other keys go on to the base class.
bool frmBrokEntry::eventFilter(QObject* watched, QEvent* event) {
    if (watched == lvBrokEntry && event->type() == QEvent::KeyPress) {
        auto* key = static_cast<QKeyEvent*>(event);
        switch (key->key()) {
        case Qt::Key_F9:
            OpenRowEditor(QStringLiteral("Add"));
            return true;
        case Qt::Key_Return:
        case Qt::Key_Enter:
            OpenRowEditor(QStringLiteral("Edit"));
            return true;
        case Qt::Key_Delete:
            markSelectedRow();
            return true;
        default:
            break;
        }
    }
    return TariffEntryDialog::eventFilter(watched, event);
}

// The code box is disabled for an existing group and could not take the focus, so the exchange box
// gets it instead.
void frmBrokEntry::showEvent(QShowEvent* event) {
    TariffEntryDialog::showEvent(event);
    if (mskCode->isEnabled())
        mskCode->setFocus();
    else
        cmbExchange->setFocus();
}

} // namespace quillon::tariffs
