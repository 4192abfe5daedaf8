// The shared master list view (columns, rows, NULLs, keys and tags, the
// selection kept across reloads, the right-click hook) and the in-place
// entry row (Enter through the fields with their checks, the save from the
// last field, Esc, F12, placing over a row or below the last one).

#include "EntryRow.h"
#include "MasterListView.h"
#include "../MastersFixture.h"
#include "SharedForms.h"
#include "TrmnlMast.h"

#include <QComboBox>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QVBoxLayout>
#include <QtTest>

using namespace quillon;
using namespace quillon::masters;

namespace {

// A list with an entry row over it: a text box that must not be blank, a
// date box, a code box with a picker, a label, a combo and a last box.
struct Screen {
    // Both the list and the row are built with host as their parent widget, so the pointers below
    // are Qt's to delete, never the test's.
    QWidget host;
    MasterListView* list;
    EntryRow* row;
    QLineEdit* code;
    QLineEdit* date;
    QLineEdit* party;
    QLabel* name;
    QComboBox* kind;
    QLineEdit* note;
    // The row's callbacks raise these counts. Nothing raises cancels until a test sets onCancel
    // itself.
    int saves = 0;
    int cancels = 0;
    // Names of the checks in the order they ran, with repeats, so a test can tell a check that ran
    // twice from one that ran once.
    QStringList checks;
    QList<QLineEdit*> datePicks;
    QList<QLineEdit*> partyPicks;

    // The callbacks capture this, so a Screen has to stay where it was built for as long as its
    // row can call them.
    Screen() {
        list = new MasterListView(QStringLiteral("lvwTest"), &host);
        auto* layout = new QVBoxLayout(&host);
        layout->addWidget(list);
        QList<MasterColumn> columns;
        // Widths are in twips, 15 to a pixel: Code at 1200 comes out 80 pixels wide. The header
        // text doubles as the field name.
        for (const auto& [header, width] : std::initializer_list<std::pair<const char*, int>>{
                 {"Code", 1200}, {"Date", 1500}, {"Party", 1200}, {"Name", 2000}, {"Kind", 1200}, {"Note", 1500}})
            columns << MasterColumn{header, header, width, Qt::AlignLeft, {}, {}};
        list->setColumns(columns);
        QList<MasterRow> rows;
        // Rows get keys K0 to K2 and text for the first column only, which is enough for selecting
        // and placing.
        for (int i = 0; i < 3; ++i)
            rows << MasterRow{QStringLiteral("K%1").arg(i), QString(), {QStringLiteral("R%1").arg(i)}};
        list->setRows(rows);
        row = new EntryRow(QStringLiteral("frTest"), list, &host);
        // The first number is the list column the field sits under, the second the most characters
        // it takes.
        code = row->addText(QStringLiteral("mskCode"), 0, 6);
        date = row->addDate(QStringLiteral("mskDate"), 1);
        party = row->addCode(QStringLiteral("mskParty"), 2, [this](QLineEdit* e) { partyPicks << e; });
        name = row->addLabel(QStringLiteral("lblName"), 3);
        kind = row->addCombo(QStringLiteral("cmbKind"), 4);
        kind->addItems({"A", "B"});
        note = row->addText(QStringLiteral("mskNote"), 5);
        // The name is logged before the text is tested, so refused attempts show up in checks as
        // well. Returning false is what holds the focus in the box.
        row->setCheck(code, [this] {
            checks << QStringLiteral("code");
            return !code->text().trimmed().isEmpty();
        });
        // This check passes whatever the box holds, so a blank date lets Enter go on to the next
        // field.
        row->setCheck(date, [this] {
            checks << QStringLiteral("date");
            return true;
        });
        // One date picker serves the whole row and is told which box asked, whereas a code box
        // brings its own picker through addCode.
        row->pickDate = [this](QLineEdit* e) { datePicks << e; };
        row->onSave = [this] { ++saves; };
        host.resize(900, 300);
    }

    // Keyboard focus exists only in an active window. False means the wait timed out, and callers
    // stop there rather than fail later on a focus test.
    bool show() {
        host.show();
        return QTest::qWaitForWindowActive(&host);
    }
};

} // namespace

class TestMasterWidgets : public QObject {
    Q_OBJECT
private slots:
    void listColumnsAndRows();
    void reloadKeepsSelection();
    void removeRowSelectsNext();
    void loadErrorKeepsEmptyListAndGivesText();
    void rightReleaseGivesTwips();
    void enterMovesThroughFieldsAndSaves();
    void failingCheckKeepsFocus();
    void leavingForAnotherFieldRunsCheck();
    void escCancelsOnlyWhenAsked();
    void f12OpensPickers();
    void closedRowIgnoresKeys();
    void placedOverRowOrBelowLast();
};

void TestMasterWidgets::listColumnsAndRows() {
    mastersfixture::Fixture f;
    f.terminals();
    MasterListView list(QStringLiteral("lvwTrmnl"));
    // load returns the error text, so an empty string means success.
    QVERIFY(list.load(f.ctx.vDb.get(), trmnlListDef(), trmnlListQuery()).isEmpty());
    QCOMPARE(list.objectName(), QStringLiteral("lvwTrmnl"));
    QCOMPARE(listViewHeaders(&list), (QStringList{"ExChng.", "Trmnl ID", "A/c Code", "A/c Name", "Broker"}));
    // 1000 / 15 is 66.67, so the width is rounded; cutting it off would give 66.
    QCOMPARE(list.columnWidth(0), 67);  // 1000 twips
    QCOMPARE(list.topLevelItemCount(), 3);
    QCOMPARE(MasterListView::textsOf(list.topLevelItem(0)),
             (QStringList{"MCX", "T100", "C002", "O'BRIEN & SONS", ""}));
    // QCOMPARE takes a null and an empty QString as equal, so this proves that NULL shows no text,
    // not which of the two it becomes.
    QCOMPARE(MasterListView::textsOf(list.topLevelItem(2)).last(), QString());  // NULL broker
    QCOMPARE(MasterListView::tagOf(list.topLevelItem(2)), QStringLiteral("1"));
    // The key is the letter T before the id held in the tag, here 1.
    QCOMPARE(MasterListView::keyOf(list.topLevelItem(2)), QStringLiteral("T1"));

    MasterListView sett(QStringLiteral("lvwSettMast"));
    sett.setColumns({{"ExCode", "Exchange", 1000, Qt::AlignLeft, {}, {}},
                     {"SettDtFrom", "Dt From", 1000, Qt::AlignHCenter, dateCell, "Date"},
                     {"Hidden", "Status", 0, Qt::AlignLeft, {}, {}}});
    // The mask drops the vertical bits, which would otherwise make the comparison depend on more
    // than the column's setting.
    QCOMPARE(sett.headerItem()->textAlignment(1) & Qt::AlignHorizontal_Mask, int(Qt::AlignHCenter));
    QCOMPARE(columnTag(&sett, 1), QStringLiteral("Date"));
    // A width of 0 hides the column instead of leaving a sliver of it.
    QVERIFY(sett.isColumnHidden(2));
}

void TestMasterWidgets::reloadKeepsSelection() {
    mastersfixture::Fixture f;
    f.terminals();
    MasterListView list(QStringLiteral("lvwTrmnl"));
    list.load(f.ctx.vDb.get(), trmnlListDef(), trmnlListQuery());
    // T2 starts at index 1. The new A1 sorts to the top and pushes it to 2; once T2 is deleted, T1
    // moves up from 3 to 2 and takes the selection.
    list.selectRow(list.rowByKey(QStringLiteral("T2")));
    // A row sorted before it moves it down; the selection follows the key.
    f.ctx.vDb->exec(QStringLiteral("INSERT INTO TrmnlMast (ExCode, TrmnlID) VALUES ('MCX', 'A1')"));
    list.load(f.ctx.vDb.get(), trmnlListDef(), trmnlListQuery());
    QCOMPARE(list.currentKey(), QStringLiteral("T2"));
    QCOMPARE(list.indexOfTopLevelItem(list.currentItem()), 2);
    // The old row must not stay selected next to the restored one.
    QCOMPARE(list.selectedItems().size(), 1);
    // The selected row gone: the row now at its place.
    f.ctx.vDb->exec(QStringLiteral("DELETE FROM TrmnlMast WHERE TrmnlMastID = 2"));
    list.load(f.ctx.vDb.get(), trmnlListDef(), trmnlListQuery());
    QCOMPARE(list.currentKey(), QStringLiteral("T1"));
    // Everything gone: nothing selected.
    f.ctx.vDb->exec(QStringLiteral("DELETE FROM TrmnlMast"));
    list.load(f.ctx.vDb.get(), trmnlListDef(), trmnlListQuery());
    QCOMPARE(list.currentItem(), nullptr);
}

void TestMasterWidgets::removeRowSelectsNext() {
    MasterListView list(QStringLiteral("lvw"));
    list.setColumns({MasterColumn{"A", "A", 1000, Qt::AlignLeft, {}, {}}});
    list.setRows({{"1", "", {"one"}}, {"2", "", {"two"}}, {"3", "", {"three"}}});
    // Removing the middle row selects the one after it.
    list.removeRow(list.rowByKey("2"));
    QCOMPARE(list.currentKey(), QStringLiteral("3"));
    // Now the last row goes and nothing follows it, so the selection falls back to the row above.
    list.removeRow(list.rowByKey("3"));
    QCOMPARE(list.currentKey(), QStringLiteral("1"));
    QCOMPARE(list.topLevelItemCount(), 1);
}

void TestMasterWidgets::loadErrorKeepsEmptyListAndGivesText() {
    mastersfixture::Fixture f;
    f.ctx.vDb->exec(QStringLiteral("DROP TABLE TrmnlMast"));
    MasterListView list(QStringLiteral("lvwTrmnl"));
    // The dropped table makes the query fail, and SQLite's own wording has to come back to the
    // caller.
    const QString err = list.load(f.ctx.vDb.get(), trmnlListDef(), trmnlListQuery());
    QVERIFY2(err.contains(QStringLiteral("no such table")), qPrintable(err));
    // The columns are set up even though no row could be read.
    QCOMPARE(list.columnCount(), 5);
}

void TestMasterWidgets::rightReleaseGivesTwips() {
    Screen s;
    QVERIFY(s.show());
    QList<QPointF> got;
    s.list->onRightRelease = [&](double x, double y) { got << QPointF(x, y); };
    // 10 and 20 pixels times 15 give 150 and 300. The left release that follows must add nothing,
    // hence a single point in the list.
    QTest::mouseRelease(s.list->viewport(), Qt::RightButton, {}, QPoint(10, 20));
    QTest::mouseRelease(s.list->viewport(), Qt::LeftButton, {}, QPoint(10, 20));
    QCOMPARE(got, (QList<QPointF>{QPointF(150, 300)}));
}

void TestMasterWidgets::enterMovesThroughFieldsAndSaves() {
    Screen s;
    QVERIFY(s.show());
    s.row->openBelow(s.list->lastRow());
    s.code->setFocus();
    QTest::keyClicks(s.code, "AB1");
    QTest::keyClick(s.code, Qt::Key_Return);
    QTRY_VERIFY(s.date->hasFocus());
    QCOMPARE(s.date->displayText(), QStringLiteral("  /  /    "));
    // Key_Enter is the keypad key and Key_Return the main one; both have to move on.
    QTest::keyClick(s.date, Qt::Key_Enter);
    QTRY_VERIFY(s.party->hasFocus());
    // A disabled field and the label are passed over.
    s.kind->setEnabled(false);
    QTest::keyClick(s.party, Qt::Key_Return);
    QTRY_VERIFY(s.note->hasFocus());
    // Passing through the fields saves nothing; only Enter in the last one does.
    QCOMPARE(s.saves, 0);
    QTest::keyClick(s.note, Qt::Key_Return);
    QCOMPARE(s.saves, 1);
    QCOMPARE(s.checks, (QStringList{"code", "date"}));
}

void TestMasterWidgets::failingCheckKeepsFocus() {
    Screen s;
    QVERIFY(s.show());
    s.row->openOver(s.list->topLevelItem(0));
    s.code->setFocus();
    QTest::keyClick(s.code, Qt::Key_Return);
    // The focus is in the box already, so a QTRY check would pass at once. The wait gives a late
    // focus move time to show itself.
    QTest::qWait(20);
    QVERIFY(s.code->hasFocus());
    QCOMPARE(s.checks, QStringList{"code"});
    // The code box takes at most six characters.
    QTest::keyClicks(s.code, "ABCDEFGH");
    QCOMPARE(s.code->text(), QStringLiteral("ABCDEF"));
}

void TestMasterWidgets::leavingForAnotherFieldRunsCheck() {
    Screen s;
    QVERIFY(s.show());
    s.row->openOver(s.list->topLevelItem(1));
    s.code->setFocus();
    QTRY_VERIFY(s.code->hasFocus());
    // The focus reason is what tells a user's click from the program's own setFocus, which uses
    // OtherFocusReason by default.
    s.note->setFocus(Qt::MouseFocusReason);  // a click
    // The box is empty, so its check fails and the focus is brought back.
    QTRY_VERIFY(s.code->hasFocus());
    QCOMPARE(s.checks, QStringList{"code"});
    // The screen moving the focus checks nothing.
    s.note->setFocus();
    QTest::qWait(20);
    QVERIFY(s.note->hasFocus());
    QCOMPARE(s.checks, QStringList{"code"});
    s.code->setText(QStringLiteral("X"));
    s.code->setFocus();
    QTest::keyClick(s.code, Qt::Key_Tab);
    QTRY_VERIFY(s.date->hasFocus());
    // The second entry comes from Tab, which runs the check like a click does; with X in the box
    // it passes.
    QCOMPARE(s.checks, (QStringList{"code", "code"}));
    s.note->setFocus(Qt::MouseFocusReason);
    QTest::qWait(20);
    QVERIFY(s.note->hasFocus());
    // Leaving the row (for the list) checks nothing.
    s.checks.clear();
    s.date->setFocus();
    // The reason is a click again, but the target lies outside the row, and that alone must keep
    // the date check from running.
    s.list->setFocus(Qt::MouseFocusReason);
    QTest::qWait(20);
    QCOMPARE(s.checks, QStringList{});
}

void TestMasterWidgets::escCancelsOnlyWhenAsked() {
    Screen s;
    QVERIFY(s.show());
    s.row->openOver(s.list->topLevelItem(0));
    s.note->setFocus();
    QTest::keyClick(s.note, Qt::Key_Escape);
    QCOMPARE(s.cancels, 0);
    // From here Esc has a handler, and it is the handler that closes the row.
    s.row->onCancel = [&] {
        ++s.cancels;
        s.row->closeRow();
    };
    QTest::keyClick(s.note, Qt::Key_Escape);
    QCOMPARE(s.cancels, 1);
    QVERIFY(!s.row->isOpen());
    QVERIFY(s.row->isHidden());
    QCOMPARE(s.saves, 0);
}

void TestMasterWidgets::f12OpensPickers() {
    Screen s;
    QVERIFY(s.show());
    s.row->openOver(s.list->topLevelItem(0));
    // keyClick sends the key straight to the given widget, so the boxes need no focus here.
    QTest::keyClick(s.date, Qt::Key_F12);
    QTest::keyClick(s.party, Qt::Key_F12);
    // A plain text box has no picker, so this press must reach neither list.
    QTest::keyClick(s.note, Qt::Key_F12);
    QCOMPARE(s.datePicks, QList<QLineEdit*>{s.date});
    QCOMPARE(s.partyPicks, QList<QLineEdit*>{s.party});
}

void TestMasterWidgets::closedRowIgnoresKeys() {
    Screen s;
    QVERIFY(s.show());
    // Enter in the last field would save if the row were open; here it was never opened.
    QTest::keyClick(s.note, Qt::Key_Return);
    QTest::keyClick(s.date, Qt::Key_F12);
    QCOMPARE(s.saves, 0);
    QVERIFY(s.datePicks.isEmpty());
    QVERIFY(s.checks.isEmpty());
}

void TestMasterWidgets::placedOverRowOrBelowLast() {
    Screen s;
    QVERIFY(s.show());
    // Item rectangles count from the viewport, below the header, while the row is placed in host.
    // Both have to be in host's coordinates to be compared.
    auto rowTop = [&](int i) {
        return s.list->viewport()->mapTo(&s.host, s.list->visualItemRect(s.list->topLevelItem(i)).topLeft()).y();
    };
    s.row->openOver(s.list->topLevelItem(1));
    QCOMPARE(s.row->y(), rowTop(1));
    QCOMPARE(s.row->width(), s.list->width());
    // Each field under its column, as wide as it.
    const int x0 = s.list->viewport()->mapTo(&s.host, QPoint(0, 0)).x() - s.row->x();
    // x0 is the viewport's left edge seen from inside the row, since section positions start at
    // the viewport and field positions at the row.
    QCOMPARE(s.party->x(), x0 + s.list->header()->sectionViewportPosition(2));
    QCOMPARE(s.party->width(), s.list->header()->sectionSize(2));
    s.row->openBelow(s.list->lastRow());
    // Row 2 is the last of the three, so its top plus its height is the first free line.
    QCOMPARE(s.row->y(), rowTop(2) + s.list->visualItemRect(s.list->lastRow()).height());
    QVERIFY(s.row->isVisible());
}

// The class with Q_OBJECT lives in this source file, so the moc output has to be included after
// it.
QTEST_MAIN(TestMasterWidgets)
#include "tst_masterwidgets.moc"
