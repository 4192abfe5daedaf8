// The shared procedures on widgets: sorting by header clicks, searching a
// list view, the form header, exchange and brokerage boxes, text selection,
// the redraw lock and the copy of a list view to a spreadsheet.

#include "Installation.h"
#include "SharedForms.h"
#include "TestDoubles.h"

#include <QComboBox>
#include <QDir>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QTemporaryDir>
#include <QToolBar>
#include <QTreeView>
#include <QTreeWidget>
#include <QtTest>

using namespace quillon;

namespace {

// Reads one column of the top-level rows from top to bottom. The order of the result is the order
// in the list, so comparing the whole result checks a sort.
QStringList columnTexts(const QTreeWidget& list, int column) {
    QStringList texts;
    for (int i = 0; i < list.topLevelItemCount(); ++i) texts << list.topLevelItem(i)->text(column);
    return texts;
}

// Sends a real click to the header's viewport, which is where a header view receives its mouse
// events. The point is the middle of the section, away from the edges where a press would start a
// resize. The list must be shown first, otherwise the sections have no final position.
void clickHeader(QTreeWidget& list, int column) {
    QHeaderView* header = list.header();
    const QPoint at(header->sectionViewportPosition(column) + header->sectionSize(column) / 2, header->height() / 2);
    QTest::mouseClick(header->viewport(), Qt::LeftButton, {}, at);
}

WorkingContext yearContext() {
    WorkingContext ctx;
    ctx.vYearStart = QStringLiteral("01/04/2008");
    ctx.vYearEnd = QStringLiteral("31/03/2009");
    return ctx;
}

} // namespace

class TestSharedForms : public QObject {
    Q_OBJECT
private slots:
    void sortByClickingTwice();
    void findSelectsAndScrolls();
    void formHeader();
    void exchangeBoxes();
    void brokerageTypeBox();
    void selectAllText();
    void freeze();
    void exportListView();
};

void TestSharedForms::sortByClickingTwice() {
    QTreeWidget list;
    list.setColumnCount(3);
    list.setHeaderLabels({"Code", "Qty", "Date"});
    // Column 0 stays without a tag and sorts as text. The tags are what makes columns 1 and 2
    // compare by value.
    setColumnTag(&list, 1, QStringLiteral("Number"));
    setColumnTag(&list, 2, QStringLiteral("Date"));
    QCOMPARE(columnTag(&list, 1), QStringLiteral("Number"));
    // The rows are picked so that text order and value order differ. As text "10" comes before "9"
    // and "02/01/2009" before "15/12/2008"; by value 9 is less than 10 and December 2008 is the
    // earlier date.
    const QList<QStringList> rows = {{"b", "1", "02/01/2009"}, {"A", "10", "15/12/2008"}, {"c", "9", "01/02/2009"},
                                     {"d", "-20", "31/03/2009"}};
    for (const QStringList& r : rows) new QTreeWidgetItem(&list, r);
    enableColumnSort(&list);
    list.setSortingEnabled(true);  // the view's own text sort must not undo ours
    list.resize(400, 300);
    list.show();
    QVERIFY(QTest::qWaitForWindowExposed(&list));
    // "c" starts in the third row and moves to the second with the first click. Current item and
    // selection must go with the item, not stay on the row number.
    list.setCurrentItem(list.findItems(QStringLiteral("c"), Qt::MatchExactly).value(0));

    clickHeader(list, 1);
    QCOMPARE(columnTexts(list, 1), QStringList({"10", "9", "1", "-20"}));
    QCOMPARE(list.header()->sortIndicatorOrder(), Qt::DescendingOrder);
    QCOMPARE(list.currentItem()->text(0), QStringLiteral("c"));
    QCOMPARE(list.selectedItems().size(), 1);
    QCOMPARE(list.selectedItems().first()->text(0), QStringLiteral("c"));
    clickHeader(list, 1);
    QCOMPARE(columnTexts(list, 1), QStringList({"-20", "1", "9", "10"}));
    QCOMPARE(columnTexts(list, 0), QStringList({"d", "b", "c", "A"}));
    QVERIFY(!list.isSortingEnabled());

    // The list was ascending: the next column starts descending.
    clickHeader(list, 2);
    QCOMPARE(columnTexts(list, 2), QStringList({"31/03/2009", "01/02/2009", "02/01/2009", "15/12/2008"}));
    // A text column ignores case.
    clickHeader(list, 0);
    QCOMPARE(columnTexts(list, 0), QStringList({"A", "b", "c", "d"}));
}

void TestSharedForms::findSelectsAndScrolls() {
    QTreeWidget list;
    list.setColumnCount(2);
    // Each row holds "S" and its own index, so position and text can be checked against each
    // other. Two hundred rows in a window 150 pixels high put row 150 well out of sight, which
    // gives the visibility check below something to prove.
    for (int i = 0; i < 200; ++i)
        new QTreeWidgetItem(&list, {QStringLiteral("S%1").arg(i), QStringLiteral("SCRIPT NAME %1").arg(i)});
    list.resize(300, 150);
    list.show();
    QVERIFY(QTest::qWaitForWindowExposed(&list));

    // The result is the row counted from 1, so index 150 gives 151 and 0 is free to mean no match.
    // With false as the third argument a lower-case piece from the middle of the second column is
    // enough; with true the same piece finds nothing, while the complete "S7" is found at index 7
    // and gives 8.
    QCOMPARE(FindInListView(&list, QStringLiteral("name 150"), false, true), 151);
    QTreeWidgetItem* found = list.topLevelItem(150);
    QCOMPARE(list.currentItem(), found);
    QCOMPARE(list.selectedItems(), QList<QTreeWidgetItem*>{found});
    QVERIFY(list.viewport()->rect().contains(list.visualItemRect(found)));

    // No match: the first row stays selected.
    QCOMPARE(FindInListView(&list, QStringLiteral("name 150"), true, true), 0);
    QCOMPARE(list.selectedItems(), QList<QTreeWidgetItem*>{list.topLevelItem(0)});
    QCOMPARE(FindInListView(&list, QStringLiteral("S7"), true, false), 8);

    QTreeWidget empty;
    QCOMPARE(FindInListView(&empty, QStringLiteral("S1"), false, true), 0);
    QCOMPARE(FindInListView(nullptr, QStringLiteral("S1"), false, true), 0);
}

void TestSharedForms::formHeader() {
    QWidget form;
    form.resize(600, 400);
    auto* toolbar = new QToolBar(&form);
    toolbar->setGeometry(0, 0, 600, 40);
    QWidget* picHead = createFormHeader(&form, QStringLiteral("Client List"));
    form.show();
    QVERIFY(QTest::qWaitForWindowExposed(&form));

    ShowFormHeader(yearContext(), &form, toolbar);
    auto* lblHead = form.findChild<QLabel*>(QStringLiteral("lblHead"));
    auto* lblCurrYear = form.findChild<QLabel*>(QStringLiteral("lblCurrYear"));
    QVERIFY(lblHead && lblCurrYear);
    QCOMPARE(lblCurrYear->text(), QStringLiteral("01-04-2008  TO  31-03-2009"));
    QVERIFY(picHead->isVisible());
    QCOMPARE(picHead->width(), std::max(lblHead->width(), lblCurrYear->width()));
    // QRect::right() is one less than the true edge, hence the + 1. The header ends 7 pixels
    // before the toolbar does: at 593 for a toolbar of 600.
    QCOMPARE(picHead->geometry().right() + 1, 600 - 7);
    for (QLabel* label : {lblHead, lblCurrYear}) QCOMPARE(label->geometry().right() + 1, picHead->width());

    // It follows the toolbar's right end.
    toolbar->resize(800, 40);
    // The form is still 600 wide, so 793 shows that the toolbar and not the form sets the place. A
    // visible widget gets its resize event inside resize(), so no event loop has to run before the
    // check.
    QCOMPARE(picHead->geometry().right() + 1, 800 - 7);

    // A form without a header is left alone.
    QWidget bare;
    ShowFormHeader(yearContext(), &bare, nullptr);
}

void TestSharedForms::exchangeBoxes() {
    WorkingContext ctx;
    // One letter per exchange: T stands at indexes 0, 5 and 8. Index 8 then loses its number,
    // which leaves two exchanges for the boxes.
    ctx.vExchangeFlags = exchangeFlagsFromText(QStringLiteral("TFFFFTFFTFF"));
    ctx.vExchangeFlags[8].number = QStringLiteral("0");  // "T" but not its own number
    QComboBox combo;
    combo.addItem(QStringLiteral("old"));
    FillExchangeList(ctx, &combo);
    QStringList items;
    for (int i = 0; i < combo.count(); ++i) items << combo.itemText(i);
    QCOMPARE(items, QStringList({"NSE-FO", "NSE-EQ"}));

    QListWidget listBox;
    FillExchangeList(ctx, &listBox);
    QCOMPARE(listBox.count(), 2);
    QCOMPARE(listBox.item(1)->text(), QStringLiteral("NSE-EQ"));
}

void TestSharedForms::brokerageTypeBox() {
    QComboBox box;
    BrokerageTypeList(QStringLiteral("Fill"), &box, 0);
    QCOMPARE(box.count(), 5);
    QCOMPARE(box.itemText(4), QStringLiteral("5 - Repeat Brokerage"));
    // "Set" takes the number that leads the entry, not the index, so 3 picks index 2. A number
    // without an entry, such as 7, keeps the earlier choice.
    BrokerageTypeList(QStringLiteral("Set"), &box, 3);
    QCOMPARE(box.currentText(), QStringLiteral("3 - Settl. Sqr. Up"));
    BrokerageTypeList(QStringLiteral("Set"), &box, 7);
    QCOMPARE(box.currentText(), QStringLiteral("3 - Settl. Sqr. Up"));
    BrokerageTypeList(QStringLiteral("fill"), &box, 0);
    QCOMPARE(box.count(), 5);

    QComboBox editable;
    editable.setEditable(true);
    // This box was never filled, so there is no entry to pick and the text has to go into the edit
    // line itself.
    BrokerageTypeList(QStringLiteral("Set"), &editable, 4);
    QCOMPARE(editable.currentText(), QStringLiteral("4 - Delivery"));
}

void TestSharedForms::selectAllText() {
    QLineEdit plain(QStringLiteral("RELIANCE"));
    plain.setCursorPosition(3);
    SelectAllText(&plain);
    QCOMPARE(plain.selectedText(), QStringLiteral("RELIANCE"));
    QCOMPARE(plain.selectionStart(), 0);

    // A masked box: the literal characters count, and so do unfilled places.
    QLineEdit date;
    date.setInputMask(QStringLiteral("99/99/9999"));
    // Four digits fill the mask to "01/04/" plus four open places. text() would give 6 characters,
    // the display has 10, and the selection must cover the display.
    date.setText(QStringLiteral("0104"));
    SelectAllText(&date);
    QCOMPARE(date.selectionStart(), 0);
    QCOMPARE(date.selectionLength(), 10);

    QLabel label(QStringLiteral("x"));
    SelectAllText(&label);  // not an input box: nothing happens
    SelectAllText(nullptr);
}

void TestSharedForms::freeze() {
    QWidget form;
    QVERIFY(form.updatesEnabled());
    {
        Freeze outer(&form);
        QVERIFY(!form.updatesEnabled());
        {
            Freeze inner(&form);
            QVERIFY(!form.updatesEnabled());
        }
        QVERIFY(!form.updatesEnabled());  // the outer lock still holds
    }
    QVERIFY(form.updatesEnabled());

    // A child locked while its parent is locked draws again with the parent.
    auto* list = new QWidget(&form);
    {
        Freeze parent(&form);
        {
            Freeze child(list);
            QVERIFY(!list->updatesEnabled());
        }
        // The child's own guard is gone, but Qt keeps a child's updates off as long as its
        // parent's are off. Had the guard left the child switched off by itself, enabling the
        // parent would not bring it back and the last check would fail.
        QVERIFY(!list->updatesEnabled());
    }
    QVERIFY(form.updatesEnabled());
    QVERIFY(list->updatesEnabled());

    // A guard outliving its form does nothing at the end.
    auto* gone = new QWidget;
    Freeze guard;
    // The guard starts without a form and takes one through Form(). Its destructor runs at the end
    // of the function, after the delete, so it has to know that the widget is gone.
    guard.Form(gone);
    delete gone;
}

namespace {

// A list model that hands out its rows in pages of two, as the registers'
// models fetch as the list scrolls.
class PagedModel : public QAbstractTableModel {
public:
    explicit PagedModel(TextTable rows) : m_rows(std::move(rows)) {}
    // A valid parent has no rows, which keeps the model flat. At the root the count is what has
    // been fetched so far, 0 at the start, and not the size of the data.
    int rowCount(const QModelIndex& parent = {}) const override { return parent.isValid() ? 0 : m_shown; }
    int columnCount(const QModelIndex& parent = {}) const override { return parent.isValid() ? 0 : 3; }
    QVariant data(const QModelIndex& i, int role) const override {
        if (role != Qt::DisplayRole) return {};
        return m_rows.at(i.row()).at(i.column());
    }
    QVariant headerData(int section, Qt::Orientation o, int role) const override {
        if (o != Qt::Horizontal || role != Qt::DisplayRole) return {};
        return QStringList({"Code", "Id", "Amount"}).at(section);
    }
    bool canFetchMore(const QModelIndex& parent) const override { return !parent.isValid() && m_shown < m_rows.size(); }
    void fetchMore(const QModelIndex& parent) override {
        if (!canFetchMore(parent)) return;
        // Five rows come as 2, 2 and 1. The guard above makes this at least 1; beginInsertRows()
        // takes the last row inclusively, hence the - 1, and m_shown may change only between begin
        // and end so that views stay in step.
        const int more = std::min<int>(2, int(m_rows.size()) - m_shown);
        beginInsertRows({}, m_shown, m_shown + more - 1);
        m_shown += more;
        endInsertRows();
    }

private:
    TextTable m_rows;
    int m_shown = 0;
};

} // namespace

void TestSharedForms::exportListView() {
    QTemporaryDir home;
    WorkingContext ctx;
    ctx.installFolder = home.path();
    RecordingCommands commands;
    ScriptedPrompter prompter;

    // A control that is no list is told so, and nothing is written.
    QLineEdit notAList;
    prompter.expectMessage(kNoListToExport, Icon::Information).expectMessage(kNoListToExport, Icon::Information);
    ExportListViewToExcel(ctx, commands, prompter, &notAList);
    ExportListViewToExcel(ctx, commands, prompter, nullptr);
    QVERIFY(commands.opened.isEmpty());
    QVERIFY(!QDir(exportFolder(home.path())).exists());

    QTreeWidget list;
    list.setHeaderLabels({"Code", "Id", "Amount"});
    list.setColumnHidden(1, true);  // hidden on the screen, copied all the same
    new QTreeWidgetItem(&list, {"ACC", "17", "-5.00"});
    new QTreeWidgetItem(&list, {"=HYPERLINK(\"x\")", "18", "12"});
    QCOMPARE(listViewHeaders(&list), QStringList({"Code", "Id", "Amount"}));
    QCOMPARE(listViewTexts(&list), TextTable({{"ACC", "17", "-5.00"}, {"=HYPERLINK(\"x\")", "18", "12"}}));
    ExportListViewToExcel(ctx, commands, prompter, &list);
    QCOMPARE(commands.opened, QStringList{exportFolder(home.path()) + QStringLiteral("/Book1.xlsx")});
    QVERIFY(QFileInfo(commands.opened.first()).size() > 0);

    // A view over a model that fetches as it scrolls: every row, every
    // column, from the view or from its viewport (where a click leaves the
    // focus).
    const TextTable rows = {{"A", "1", "1.00"}, {"B", "2", "2.00"}, {"C", "3", "3.00"}, {"D", "4", "4.00"},
                            {"E", "5", "5.00"}};
    PagedModel model(rows);
    QTreeView view;
    view.setModel(&model);
    view.setColumnHidden(1, true);
    // Setting the model has fetched nothing, as the view was never shown. The five rows expected
    // below therefore have to be fetched while the list is being read.
    QCOMPARE(model.rowCount(), 0);
    QCOMPARE(listOfControl(view.viewport()), &view);
    QCOMPARE(listViewHeaders(&view), QStringList({"Code", "Id", "Amount"}));
    QCOMPARE(listViewTexts(&view), rows);
    // A row the column filter hid is off the list.
    view.setRowHidden(2, {}, true);
    QCOMPARE(listViewTexts(&view), TextTable({rows.at(0), rows.at(1), rows.at(3), rows.at(4)}));
    ExportListViewToExcel(ctx, commands, prompter, view.viewport());
    QCOMPARE(commands.opened.size(), 2);
    QCOMPARE(commands.opened.last(), exportFolder(home.path()) + QStringLiteral("/Book2.xlsx"));
    QVERIFY2(prompter.ok(), qPrintable(prompter.problems()));
}

QTEST_MAIN(TestSharedForms)
#include "tst_sharedforms.moc"
