// The column filter popup on list views: the right click hook, the popup's
// contents, placement and keys, and the filter on a QTreeWidget and on views
// over models (rows removed, hidden, fetched, or left after a failure).

#include "frmPopupMenu.h"

#include <QAbstractTableModel>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>
#include <QScreen>
#include <QSqlDatabase>
#include <QSqlQuery>
#include <QSqlTableModel>
#include <QStandardItemModel>
#include <QTableView>
#include <QTreeView>
#include <QTreeWidget>
#include <QVBoxLayout>
#include <QtTest>

#include <stdexcept>

using namespace quillon;

namespace {

// Columns and rows that many of the tests share. The Name column holds AB twice, B, ab and a
// single blank, so one column covers repeated values, values that differ in case and a blank one.
const QStringList kHeaders{"Code", "Name", "City"};
const QList<QStringList> kRows{
    {"C1", "AB", "Pune"}, {"C2", "B", "Pune"}, {"C3", "ab", "Mumbai"}, {"C4", "AB", "Mumbai"}, {"C5", " ", "Pune"},
};

// A read-only table of texts. It removes rows only when told it may, can hand
// out its rows in batches as a view scrolls, and can fail to remove rows.
class TextRowsModel : public QAbstractTableModel {
public:
    // m_loaded counts the rows the views may see, while m_rows holds the full set. With a batch
    // size the model starts out empty; without one all rows show at once. The size is taken from
    // m_rows because rows has been moved from, which works as m_rows is declared, and so
    // initialised, before m_loaded.
    TextRowsModel(QList<QStringList> rows, bool removable, int batch = 0, QObject* parent = nullptr)
        : QAbstractTableModel(parent), m_rows(std::move(rows)), m_removable(removable), m_batch(batch),
          m_loaded(batch > 0 ? 0 : int(m_rows.size())) {}

    int rowCount(const QModelIndex& parent = {}) const override { return parent.isValid() ? 0 : m_loaded; }
    int columnCount(const QModelIndex& parent = {}) const override {
        return parent.isValid() ? 0 : int(kHeaders.size());
    }
    QVariant data(const QModelIndex& index, int role) const override {
        if (!index.isValid() || role != Qt::DisplayRole) return {};
        return m_rows.at(index.row()).value(index.column());
    }
    QVariant headerData(int section, Qt::Orientation orientation, int role) const override {
        if (orientation == Qt::Horizontal && role == Qt::DisplayRole) return kHeaders.value(section);
        return QAbstractTableModel::headerData(section, orientation, role);
    }
    bool removeRows(int row, int count, const QModelIndex& parent = {}) override {
        if (!m_removable || parent.isValid() || row < 0 || count < 1 || row + count > m_loaded) return false;
        // Throws before beginRemoveRows(), so a failed removal leaves the rows and the views
        // untouched. The count is raised before it is compared, so failRemoveAt at 0 never
        // matches.
        if (++removeCalls == failRemoveAt) throw std::runtime_error("rows could not be removed");
        beginRemoveRows(parent, row, row + count - 1);
        m_rows.remove(row, count);
        m_loaded -= count;
        endRemoveRows();
        return true;
    }
    bool canFetchMore(const QModelIndex& parent) const override {
        return !parent.isValid() && m_loaded < m_rows.size();
    }
    void fetchMore(const QModelIndex& parent) override {
        if (parent.isValid()) return;
        // The last batch may be short: of 10 rows in batches of 4, the calls add 4, 4 and 2.
        // Without a batch size m_loaded already equals the size, so more is 0 and nothing is
        // inserted.
        const int more = std::min(m_batch > 0 ? m_batch : int(m_rows.size()), int(m_rows.size()) - m_loaded);
        if (more <= 0) return;
        beginInsertRows({}, m_loaded, m_loaded + more - 1);
        m_loaded += more;
        endInsertRows();
    }

    int removeCalls = 0;
    int failRemoveAt = 0;  // the removal (counted from 1) that fails

private:
    QList<QStringList> m_rows;
    bool m_removable;
    int m_batch;
    int m_loaded;
};

// Counts how often a widget was hidden.
class HideCounter : public QObject {
public:
    // The widget becomes the parent, so the counter is deleted with it and needs no other owner.
    // eventFilter() returns false, which lets the widget handle its events as usual.
    explicit HideCounter(QWidget* w) : QObject(w) { w->installEventFilter(this); }
    bool eventFilter(QObject*, QEvent* event) override {
        if (event->type() == QEvent::Hide) ++hides;
        return false;
    }
    int hides = 0;
};

// A list screen: a text box and the list, the list hooked to the filter the
// way a screen and the main window's "Apply Filter" are: the right click
// stores the position and the menu's choice opens the popup there.
struct Screen {
    QWidget window;
    QLineEdit* other = nullptr;
    QAbstractItemView* list = nullptr;
    double filterX = -1;
    double filterY = -1;
    int rightClicks = 0;

    void build(QAbstractItemView* view, QSize size = {360, 220}, QPoint at = {20, 20}) {
        auto* layout = new QVBoxLayout(&window);
        other = new QLineEdit(&window);
        list = view;
        layout->addWidget(other);
        layout->addWidget(view);
        // The callback keeps this, so a Screen has to stay in place while its list can be clicked.
        // The popup opens inside the click itself, which is why openOn() can ask for it right
        // afterwards.
        attachColumnFilterMenu(view, [this](double x, double y) {
            filterX = x;
            filterY = y;
            ++rightClicks;
            ShowColumnFilterPopup(filterX, filterY, list);  // "Apply Filter"
        });
        window.resize(size);
        window.move(at);
        window.show();
        window.activateWindow();
    }

    // In viewport coordinates, as rightClick() expects them; for a position relative to the list
    // the point has to be mapped first. The result is meaningful once the window has been laid
    // out.
    QPoint cellCentre(int row, int column) const {
        return list->visualRect(list->model()->index(row, column, list->rootIndex())).center();
    }
    void rightClick(QPoint inViewport) { QTest::mouseClick(list->viewport(), Qt::RightButton, {}, inViewport); }
    void rightClickCell(int row, int column) { rightClick(cellCentre(row, column)); }

    // The texts of a column as the user sees them. Rows hidden by a tree or table view are
    // skipped, so a test reads the result in the same way whether the filter removed rows or hid
    // them; the model's rowCount() tells the two apart.
    QStringList column(int c) const {
        QStringList texts;
        const QAbstractItemModel* m = list->model();
        for (int r = 0; r < m->rowCount(list->rootIndex()); ++r) {
            if (auto* tree = qobject_cast<QTreeView*>(list); tree && tree->isRowHidden(r, list->rootIndex())) continue;
            if (auto* table = qobject_cast<QTableView*>(list); table && table->isRowHidden(r)) continue;
            texts << m->index(r, c, list->rootIndex()).data().toString();
        }
        return texts;
    }
};

QTreeWidget* treeOf(const QList<QStringList>& rows) {
    auto* tree = new QTreeWidget;
    tree->setObjectName(QStringLiteral("lvwPtyMast"));
    tree->setColumnCount(int(kHeaders.size()));
    tree->setHeaderLabels(kHeaders);
    tree->setRootIsDecorated(false);
    for (const QStringList& r : rows) tree->addTopLevelItem(new QTreeWidgetItem(r));
    return tree;
}

QStandardItemModel* standardModelOf(const QList<QStringList>& rows, QObject* parent) {
    auto* model = new QStandardItemModel(0, int(kHeaders.size()), parent);
    model->setHorizontalHeaderLabels(kHeaders);
    for (const QStringList& r : rows) {
        QList<QStandardItem*> items;
        for (const QString& text : r) items << new QStandardItem(text);
        model->appendRow(items);
    }
    return model;
}

QLineEdit* T(frmPopupMenu* p) { return p->findChild<QLineEdit*>(QStringLiteral("T")); }
QListWidget* lstMenu(frmPopupMenu* p) { return p->findChild<QListWidget*>(QStringLiteral("lstMenu")); }
QLabel* L(frmPopupMenu* p) { return p->findChild<QLabel*>(QStringLiteral("L")); }
QPushButton* button(frmPopupMenu* p, const char* name) { return p->findChild<QPushButton*>(QLatin1String(name)); }

QStringList entries(frmPopupMenu* p) {
    QStringList texts;
    for (int i = 0; i < lstMenu(p)->count(); ++i) texts << lstMenu(p)->item(i)->text();
    return texts;
}
// Empty when nothing is selected, which is how a test recognises a text that no entry begins with.
QString selectedEntry(frmPopupMenu* p) {
    const QList<QListWidgetItem*> selected = lstMenu(p)->selectedItems();
    return selected.isEmpty() ? QString() : selected.first()->text();
}

} // namespace

// Typically a test shows a Screen, opens the popup through openOn(), works it with keys or clicks,
// waits until the popup has gone and then compares the rows still showing. frmPopupMenu::shown()
// gives the open popup or null, a state the tests share, so init() insists that none is left over
// and cleanup() closes one that a test left open. The waits run the event loop, which gives a
// closing popup time to go away.
class TestPopupMenu : public QObject {
    Q_OBJECT
private slots:
    void init();
    void cleanup();
    void rightClickOpensPopupOnCell();
    void typingAndClickingEntries();
    void waysToClose_data();
    void waysToClose();
    void textsThatFilterNothing_data();
    void textsThatFilterNothing();
    void noCellNoPopup();
    void attachingAgainReplacesTheHook();
    void opensUpAndLeftNearBottomRight();
    void filtersStackOnTwoColumns();
    void modelViewRemovesThroughModel();
    void modelThatKeepsRowsGetsThemHidden();
    void tableModelRowsHiddenNotDeleted_data();
    void tableModelRowsHiddenNotDeleted();
    void rowsFetchedBeforeFiltering();
    void failureMidRunKeepsRemovedRows();

private:
    // Opens the popup on a cell through the right click and waits until T has
    // the focus.
    frmPopupMenu* openOn(Screen& s, int row, int column);
};

void TestPopupMenu::init() { QVERIFY(!frmPopupMenu::shown()); }

void TestPopupMenu::cleanup() {
    if (frmPopupMenu* p = frmPopupMenu::shown()) p->close();
    QTRY_VERIFY(!frmPopupMenu::shown());
}

// Returns null if a step fails, and callers check for that with QVERIFY; the macro cannot be used
// in here, as it returns without a value. The window has to be exposed before the cell's position
// is taken, or the click could miss the cell.
frmPopupMenu* TestPopupMenu::openOn(Screen& s, int row, int column) {
    if (!QTest::qWaitForWindowExposed(&s.window)) return nullptr;
    s.rightClickCell(row, column);
    frmPopupMenu* p = frmPopupMenu::shown();
    if (!p || !p->isVisible()) return nullptr;
    if (!QTest::qWaitFor([p] { return T(p)->hasFocus(); })) return nullptr;
    return p;
}

void TestPopupMenu::rightClickOpensPopupOnCell() {
    Screen s;
    s.build(treeOf(kRows));
    frmPopupMenu* p = openOn(s, 2, 1);
    QVERIFY(p);

    // The position went out in twips relative to the list view.
    const QPoint inList = s.list->viewport()->mapTo(s.list, s.cellCentre(2, 1));
    QCOMPARE(s.rightClicks, 1);
    // The viewport lies inside the list's frame and below its header, so the point is first mapped
    // to the list. At 15 twips to a pixel, 100 pixels go out as 1500.
    QCOMPARE(s.filterX, inList.x() * 15.0);
    QCOMPARE(s.filterY, inList.y() * 15.0);
    // With this policy Qt sends right clicks to the view as mouse events rather than as context
    // menu requests.
    QCOMPARE(s.list->contextMenuPolicy(), Qt::PreventContextMenu);

    QCOMPARE(p->objectName(), QStringLiteral("frmPopupMenu"));
    QVERIFY(p->windowFlags() & Qt::Popup);
    QCOMPARE(p->LV.data(), s.list);
    QCOMPARE(p->intColIndex, 1);
    QCOMPARE(L(p)->text(), QStringLiteral("Name"));
    QVERIFY(L(p)->font().bold());
    QCOMPARE(L(p)->alignment(), Qt::AlignCenter);
    // AB, B and ab are three values; the blank one is not listed.
    QCOMPARE(entries(p), (QStringList{"AB", "B", "ab"}));
    QCOMPARE(T(p)->text(), QStringLiteral("ab"));
    // The clicked text is fully selected, so the first key typed replaces it.
    QCOMPARE(T(p)->selectedText(), QStringLiteral("ab"));
    QCOMPARE(selectedEntry(p), QStringLiteral("AB"));  // the first one beginning with "ab", case ignored

    // Top-left corner at the pointer, 150 by 215 pixels.
    const QPoint global = s.list->viewport()->mapToGlobal(s.cellCentre(2, 1));
    QCOMPARE(p->geometry(), QRect(global, QSize(150, 215)));

    QCOMPARE(p->palette().color(QPalette::Window), QColor(0xEC, 0xE9, 0xD8));
    QCOMPARE(lstMenu(p)->palette().color(QPalette::Text), QColor(Qt::red));
    QCOMPARE(button(p, "cmdOk")->text(), QStringLiteral("Apply"));
    QCOMPARE(button(p, "cmdCancel")->text(), QStringLiteral("Cancel"));
    // Laid out from the list: L as wide as it, T at its left edge, the
    // buttons inside its edges, top to bottom L, T, list, buttons.
    const QRect list = lstMenu(p)->geometry();
    QCOMPARE(L(p)->width(), list.width());
    QCOMPARE(T(p)->x(), list.x());
    QCOMPARE(list.width(), 147);
    QCOMPARE(T(p)->width(), 145);
    QVERIFY(L(p)->geometry().bottom() < T(p)->y());
    QVERIFY(T(p)->geometry().bottom() < list.y());
    QVERIFY(list.bottom() < button(p, "cmdOk")->y());
    const QRect ok = button(p, "cmdOk")->geometry();
    const QRect cancel = button(p, "cmdCancel")->geometry();
    QVERIFY(ok.left() > list.left() && ok.right() < cancel.left() && cancel.right() < list.right());
    QCOMPARE(ok.top(), cancel.top());
    QVERIFY(cancel.bottom() < p->height());

    // The first column lists a blank text (only an empty one is left out).
    p->close();
    QTRY_VERIFY(!frmPopupMenu::shown());
    auto* tree = static_cast<QTreeWidget*>(s.list);
    // C2's code becomes a blank and C4's an empty text. The list shows the blank here, whereas in
    // the Name column the blank of C5 was left out.
    tree->topLevelItem(1)->setText(0, QStringLiteral(" "));
    tree->topLevelItem(3)->setText(0, QString());
    p = openOn(s, 0, 0);
    QVERIFY(p);
    QCOMPARE(L(p)->text(), QStringLiteral("Code"));
    QCOMPARE(entries(p), (QStringList{"C1", " ", "C3", "C5"}));
}

void TestPopupMenu::typingAndClickingEntries() {
    Screen s;
    s.build(treeOf({{"1", "Beta"}, {"2", "alpha"}, {"3", "ALPS"}, {"4", "Gamma"}}));
    frmPopupMenu* p = openOn(s, 0, 1);
    QVERIFY(p);
    QCOMPARE(selectedEntry(p), QStringLiteral("Beta"));

    // The typed text is matched against the beginning of the entries, ignoring case, and the first
    // match is selected: AL finds alpha, ALps moves on to ALPS, and ALpsx fits none and clears the
    // selection.
    T(p)->clear();
    QTest::keyClicks(T(p), QStringLiteral("AL"));
    QCOMPARE(selectedEntry(p), QStringLiteral("alpha"));
    QTest::keyClicks(T(p), QStringLiteral("ps"));
    QCOMPARE(selectedEntry(p), QStringLiteral("ALPS"));
    QTest::keyClick(T(p), Qt::Key_X);
    QCOMPARE(selectedEntry(p), QString());

    // A click on an entry copies it into T.
    QListWidget* list = lstMenu(p);
    QTest::mouseClick(list->viewport(), Qt::LeftButton, {}, list->visualItemRect(list->item(3)).center());
    QCOMPARE(T(p)->text(), QStringLiteral("Gamma"));
    QCOMPARE(selectedEntry(p), QStringLiteral("Gamma"));
    QVERIFY(p->isVisible());
    QCOMPARE(s.column(1).size(), 4);
}

void TestPopupMenu::waysToClose_data() {
    QTest::addColumn<QString>("way");
    QTest::addColumn<QStringList>("names");

    // The Name column unfiltered. The popup opens on ab, so applying it keeps the names equal to
    // ab when case is ignored, those of C1, C3 and C4. B goes because the whole text has to match,
    // not just a part of it.
    const QStringList all{"AB", "B", "ab", "AB", " "};
    QTest::newRow("Enter applies") << "enter" << QStringList{"AB", "ab", "AB"};
    QTest::newRow("Apply applies") << "apply" << QStringList{"AB", "ab", "AB"};
    QTest::newRow("double-click applies the entry") << "double-click" << QStringList{"B"};
    QTest::newRow("Esc cancels") << "esc" << all;
    QTest::newRow("Cancel cancels") << "cancel" << all;
    QTest::newRow("a click elsewhere cancels") << "click outside" << all;
}

void TestPopupMenu::waysToClose() {
    QFETCH(QString, way);
    QFETCH(QStringList, names);

    Screen s;
    s.build(treeOf(kRows));
    auto* hidden = new HideCounter(s.list);
    frmPopupMenu* p = openOn(s, 2, 1);
    QVERIFY(p);
    // Becomes null when the popup is deleted; p itself must not be used once the closing action
    // has been sent.
    QPointer<frmPopupMenu> watch(p);

    if (way == QLatin1String("enter")) {
        QTest::keyClick(T(p), Qt::Key_Return);
    } else if (way == QLatin1String("apply")) {
        QTest::mouseClick(button(p, "cmdOk"), Qt::LeftButton);
    } else if (way == QLatin1String("double-click")) {
        QListWidget* list = lstMenu(p);
        const QPoint entry = list->visualItemRect(list->item(1)).center();
        // A real double-click starts with a single click, so both are sent. The entry at index 1
        // is B, which replaces ab as the text to filter by.
        QTest::mouseClick(list->viewport(), Qt::LeftButton, {}, entry);
        QTest::mouseDClick(list->viewport(), Qt::LeftButton, {}, entry);
    } else if (way == QLatin1String("esc")) {
        QTest::keyClick(T(p), Qt::Key_Escape);
    } else if (way == QLatin1String("cancel")) {
        QTest::mouseClick(button(p, "cmdCancel"), Qt::LeftButton);
    } else {
        // Through the window system, as a real click reaches an open popup.
        QTest::mouseClick(s.window.windowHandle(), Qt::LeftButton, {}, QPoint(3, 3));
    }

    QTRY_VERIFY(!watch);
    QCOMPARE(s.column(1), names);
    QVERIFY(s.list->isVisible());
    QVERIFY(s.list->isEnabled());
    // One or three names out of five rows mean that a filter ran. It has to hide the list once for
    // the whole run, not once for each row.
    const bool filtered = names.size() < kRows.size();
    QCOMPARE(hidden->hides, filtered ? 1 : 0);  // hidden while rows were removed
    if (filtered) QCOMPARE(s.window.focusWidget(), s.list);  // the focus goes back to the list
}

void TestPopupMenu::textsThatFilterNothing_data() {
    QTest::addColumn<QString>("text");
    QTest::newRow("one star") << "*";
    QTest::newRow("blanks") << "   ";
    QTest::newRow("empty") << "";
    // A star counts at the beginning or the end of the text. Taken literally, A*D would match no
    // row and empty the list; instead the popup closes and the rows stay.
    QTest::newRow("stars only inside") << "A*D";
}

void TestPopupMenu::textsThatFilterNothing() {
    QFETCH(QString, text);
    Screen s;
    s.build(treeOf(kRows));
    auto* hidden = new HideCounter(s.list);
    frmPopupMenu* p = openOn(s, 0, 1);
    QVERIFY(p);
    QPointer<frmPopupMenu> watch(p);
    T(p)->setText(text);
    QTest::keyClick(T(p), Qt::Key_Return);
    QTRY_VERIFY(!watch);
    QCOMPARE(s.column(1), (QStringList{"AB", "B", "ab", "AB", " "}));
    QCOMPARE(hidden->hides, 0);  // the popup just closed
}

void TestPopupMenu::noCellNoPopup() {
    Screen s;
    s.build(treeOf(kRows), {360, 300});
    QVERIFY(QTest::qWaitForWindowExposed(&s.window));

    // Below the last row: the menu pops up, "Apply Filter" does nothing.
    const QRect last = s.list->visualRect(s.list->model()->index(kRows.size() - 1, 0));
    const QPoint below(last.center().x(), last.bottom() + 20);
    QVERIFY(s.list->viewport()->rect().contains(below));
    s.rightClick(below);
    QCOMPARE(s.rightClicks, 1);
    QVERIFY(!frmPopupMenu::shown());

    // Right of the last column.
    auto* tree = static_cast<QTreeWidget*>(s.list);
    // A stretched last column would reach the right edge. Now the three columns end at 3 times 40,
    // or 120 pixels, and x = 200 lies beyond them.
    tree->header()->setStretchLastSection(false);
    for (int c = 0; c < 3; ++c) tree->setColumnWidth(c, 40);
    s.rightClick(QPoint(200, s.cellCentre(0, 0).y()));
    QCOMPARE(s.rightClicks, 2);
    QVERIFY(!frmPopupMenu::shown());

    // The header is no cell; a point outside the list neither.
    ShowColumnFilterPopup(5 * 15, 3 * 15, s.list);
    // At 15 twips to a pixel the call before this one means (5, 3), in the header, and this one
    // (-20, 5), left of the list.
    ShowColumnFilterPopup(-300, 75, s.list);
    QVERIFY(!frmPopupMenu::shown());

    // The active control is no list view; no control at all.
    ShowColumnFilterPopup(s.filterX, s.filterY, s.other);
    ShowColumnFilterPopup(s.filterX, s.filterY, nullptr);
    QVERIFY(!frmPopupMenu::shown());

    // The viewport stands for its list.
    const QPoint cell = s.list->viewport()->mapTo(s.list, s.cellCentre(1, 1));
    ShowColumnFilterPopup(cell.x() * 15.0, cell.y() * 15.0, s.list->viewport());
    QVERIFY(frmPopupMenu::shown());
    QCOMPARE(T(frmPopupMenu::shown())->text(), QStringLiteral("B"));
    QCOMPARE(s.column(1).size(), kRows.size());
}

void TestPopupMenu::attachingAgainReplacesTheHook() {
    Screen s;
    s.build(treeOf(kRows));
    QVERIFY(QTest::qWaitForWindowExposed(&s.window));
    int second = 0;
    // This callback counts and opens nothing. A total of 1 after a right and a left click shows
    // that the left one is ignored, and rightClicks at 0 that the hook from build() is gone.
    attachColumnFilterMenu(s.list, [&second](double, double) { ++second; });
    s.rightClickCell(0, 0);
    QTest::mouseClick(s.list->viewport(), Qt::LeftButton, {}, s.cellCentre(1, 0));
    QCOMPARE(second, 1);
    QCOMPARE(s.rightClicks, 0);
    QVERIFY(!frmPopupMenu::shown());
}

void TestPopupMenu::opensUpAndLeftNearBottomRight() {
    Screen s;
    QScreen* screen = QGuiApplication::primaryScreen();
    QVERIFY(screen);
    const QRect area = screen->availableGeometry();
    // Puts the 260 by 240 window about 10 pixels from the corner of the usable screen area, so
    // that the popup has no room to the right of the pointer or below it.
    s.build(treeOf(kRows), {260, 240}, area.bottomRight() - QPoint(270, 250));
    frmPopupMenu* p = openOn(s, 4, 1);
    QVERIFY(p);
    const QPoint global = s.list->viewport()->mapToGlobal(s.cellCentre(4, 1));
    // Checks the setup before the result. QRect::right() is the last pixel inside, hence the + 1:
    // on an area from 0 to 1919 a pointer at 1820 has 100 pixels left, fewer than the 150 needed.
    QVERIFY(area.right() + 1 - global.x() < 150);
    QVERIFY(area.bottom() + 1 - global.y() < 215);
    // Right edge and bottom at the pointer.
    QCOMPARE(p->geometry(), QRect(global - QPoint(150, 215), QSize(150, 215)));
}

void TestPopupMenu::filtersStackOnTwoColumns() {
    Screen s;
    s.build(treeOf(kRows));
    frmPopupMenu* p = openOn(s, 2, 1);
    QVERIFY(p);
    QTest::keyClick(T(p), Qt::Key_Return);
    QTRY_VERIFY(!frmPopupMenu::shown());
    QCOMPARE(s.column(0), (QStringList{"C1", "C3", "C4"}));

    // The second filter lists and narrows only the rows the first one left.
    p = openOn(s, 1, 2);
    // Row 1 is now C3, since C2 has gone.
    QVERIFY(p);
    QCOMPARE(L(p)->text(), QStringLiteral("City"));
    QCOMPARE(entries(p), (QStringList{"Pune", "Mumbai"}));
    QCOMPARE(T(p)->text(), QStringLiteral("Mumbai"));
    // The star in front asks for texts that end in bai, so Mumbai stays and the Pune of C1 goes.
    // The item count of 2 shows that a QTreeWidget loses its rows for good rather than having them
    // hidden.
    T(p)->setText(QStringLiteral("*bai"));
    QTest::keyClick(T(p), Qt::Key_Return);
    QTRY_VERIFY(!frmPopupMenu::shown());
    QCOMPARE(s.column(0), (QStringList{"C3", "C4"}));
    QCOMPARE(static_cast<QTreeWidget*>(s.list)->topLevelItemCount(), 2);
}

void TestPopupMenu::modelViewRemovesThroughModel() {
    Screen s;
    auto* view = new QTableView;
    view->setModel(standardModelOf(kRows, view));
    s.build(view);
    frmPopupMenu* p = openOn(s, 3, 2);
    QVERIFY(p);
    QCOMPARE(L(p)->text(), QStringLiteral("City"));
    QCOMPARE(entries(p), (QStringList{"Pune", "Mumbai"}));
    // A star at the end matches beginnings: Pune stays in C1, C2 and C5. This time the key is the
    // keypad's Enter, which has to work like Return.
    T(p)->setText(QStringLiteral("pu*"));
    QTest::keyClick(T(p), Qt::Key_Enter);
    QTRY_VERIFY(!frmPopupMenu::shown());
    QCOMPARE(view->model()->rowCount(), 3);
    QCOMPARE(s.column(0), (QStringList{"C1", "C2", "C5"}));

    p = openOn(s, 0, 1);
    QVERIFY(p);
    QCOMPARE(entries(p), (QStringList{"AB", "B"}));
    // Stars at both ends match anywhere in the text, so AB and B stay and the blank name of C5
    // goes.
    T(p)->setText(QStringLiteral("*b*"));
    QTest::keyClick(T(p), Qt::Key_Return);
    QTRY_VERIFY(!frmPopupMenu::shown());
    QCOMPARE(s.column(0), (QStringList{"C1", "C2"}));
    QVERIFY(view->isVisible() && view->isEnabled());
}

void TestPopupMenu::modelThatKeepsRowsGetsThemHidden() {
    Screen s;
    auto* view = new QTreeView;
    view->setRootIsDecorated(false);
    // removeRows() refuses in this model, so the filter has to fall back on hiding rows in the
    // view: C5 disappears from sight while the row count stays at 5.
    auto* model = new TextRowsModel(kRows, false, 0, view);
    view->setModel(model);
    s.build(view);
    frmPopupMenu* p = openOn(s, 0, 1);
    QVERIFY(p);
    T(p)->setText(QStringLiteral("*B"));
    QTest::keyClick(T(p), Qt::Key_Return);
    QTRY_VERIFY(!frmPopupMenu::shown());
    QCOMPARE(model->rowCount(), kRows.size());
    QCOMPARE(s.column(0), (QStringList{"C1", "C2", "C3", "C4"}));

    // Hidden rows are gone for the next filter too.
    p = openOn(s, 3, 2);
    QVERIFY(p);
    QCOMPARE(entries(p), (QStringList{"Pune", "Mumbai"}));
    QTest::keyClick(T(p), Qt::Key_Return);
    QTRY_VERIFY(!frmPopupMenu::shown());
    QCOMPARE(s.column(0), (QStringList{"C3", "C4"}));
    QVERIFY(view->isVisible() && view->isEnabled());
}

void TestPopupMenu::tableModelRowsHiddenNotDeleted_data() {
    QTest::addColumn<int>("strategy");
    // The two strategies would lose records at different moments: a removal is written at once
    // with OnFieldChange, and at submitAll() with OnManualSubmit.
    QTest::newRow("saved at once") << int(QSqlTableModel::OnFieldChange);
    QTest::newRow("saved on submit") << int(QSqlTableModel::OnManualSubmit);
}

void TestPopupMenu::tableModelRowsHiddenNotDeleted() {
    QFETCH(int, strategy);
    const QString connection = QStringLiteral("tst_popupmenu");
    {
        // The inner block makes the query, the model and this handle go out of scope before
        // removeDatabase(), which must not be called while the connection is in use.
        QSqlDatabase db = QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), connection);
        db.setDatabaseName(QStringLiteral(":memory:"));
        QVERIFY(db.open());
        QSqlQuery q(db);
        QVERIFY(q.exec(QStringLiteral("CREATE TABLE Party (PtyCode TEXT PRIMARY KEY, PtyName TEXT, City TEXT)")));
        for (const QStringList& r : kRows) {
            q.prepare(QStringLiteral("INSERT INTO Party VALUES (?, ?, ?)"));
            for (const QString& v : r) q.addBindValue(v);
            QVERIFY(q.exec());
        }

        Screen s;
        auto* view = new QTableView;
        auto* model = new QSqlTableModel(view, db);
        model->setTable(QStringLiteral("Party"));
        model->setEditStrategy(QSqlTableModel::EditStrategy(strategy));
        QVERIFY(model->select());
        view->setModel(model);
        s.build(view);
        // "B" leaves C2 alone: the first row goes on its own, as a table
        // model saving at once would delete it.
        frmPopupMenu* p = openOn(s, 1, 1);
        QVERIFY(p);
        QCOMPARE(L(p)->text(), QStringLiteral("PtyName"));
        QCOMPARE(T(p)->text(), QStringLiteral("B"));
        QTest::keyClick(T(p), Qt::Key_Return);
        QTRY_VERIFY(!frmPopupMenu::shown());
        QCOMPARE(s.column(0), QStringList{"C2"});
        // Would write out any deletions still pending, so the count after it covers the manual
        // strategy too.
        QVERIFY(model->submitAll());

        // Every record is still in the table.
        QVERIFY(q.exec(QStringLiteral("SELECT count(*) FROM Party")));
        QVERIFY(q.next());
        QCOMPARE(q.value(0).toInt(), kRows.size());
    }
    QSqlDatabase::removeDatabase(connection);
}

void TestPopupMenu::rowsFetchedBeforeFiltering() {
    QList<QStringList> rows;
    // LAST occurs just in row 59, in the final batch of 4, and the low window shows a few rows at
    // a time. It can be among the entries only if the rest is fetched before the values are
    // collected. The other names repeat N0, N1 and N2.
    for (int i = 0; i < 60; ++i)
        rows << QStringList{QStringLiteral("C%1").arg(i), i == 59 ? QStringLiteral("LAST") : QStringLiteral("N%1").arg(i % 3),
                            QStringLiteral("Pune")};
    Screen s;
    auto* view = new QTableView;
    auto* model = new TextRowsModel(rows, true, 4, view);
    view->setModel(model);
    s.build(view, {300, 140});
    frmPopupMenu* p = openOn(s, 0, 1);
    QVERIFY(p);
    QCOMPARE(entries(p), (QStringList{"N0", "N1", "N2", "LAST"}));
    QCOMPARE(model->rowCount(), 60);
    T(p)->setText(QStringLiteral("last"));
    QTest::keyClick(T(p), Qt::Key_Return);
    QTRY_VERIFY(!frmPopupMenu::shown());
    QCOMPARE(s.column(0), QStringList{"C59"});
    QCOMPARE(model->removeCalls, 1);  // one run of rows, removed at once
}

void TestPopupMenu::failureMidRunKeepsRemovedRows() {
    // With K kept, the rows to remove form three runs: C1 and C2, C4 and C5, and C7. They are
    // taken from the top; the second removal throws, so C4 and C5 stay and C7 is never tried.
    const QList<QStringList> rows{{"C1", "X"}, {"C2", "X"}, {"C3", "K"}, {"C4", "X"},
                                  {"C5", "X"}, {"C6", "K"}, {"C7", "X"}};
    Screen s;
    auto* view = new QTableView;
    auto* model = new TextRowsModel(rows, true, 0, view);
    view->setModel(model);
    s.build(view);
    frmPopupMenu* p = openOn(s, 2, 1);
    QVERIFY(p);
    QCOMPARE(T(p)->text(), QStringLiteral("K"));
    model->failRemoveAt = 2;  // the second removal fails
    QTest::keyClick(T(p), Qt::Key_Return);
    QTRY_VERIFY(!frmPopupMenu::shown());
    // The rows removed before the failure stay removed; the run ended there.
    QCOMPARE(s.column(0), (QStringList{"C3", "C4", "C5", "C6", "C7"}));
    // The exception must not leave the list hidden or disabled, although it interrupts the run
    // halfway.
    QVERIFY(view->isVisible());
    QVERIFY(view->isEnabled());
}

QTEST_MAIN(TestPopupMenu)
#include "tst_popupmenu.moc"
