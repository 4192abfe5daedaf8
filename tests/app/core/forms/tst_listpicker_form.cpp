// The list picker's screen: activation, search box, keys and close box.

#include "../PickerFixture.h"
#include "frmList.h"

#include <QElapsedTimer>
#include <QHeaderView>
#include <QLineEdit>
#include <QTableView>
#include <QTemporaryDir>
#include <QtTest>

using namespace quillon;

// The tests share one filled database and one context. The database is made once, while init()
// resets the answers before each test, so a test may rely on the rows but not on answers left by
// another.
class TestListPickerForm : public QObject {
    Q_OBJECT
private slots:
    void initTestCase();
    void init();
    void layoutOfPartyList();
    void typingMovesToFirstMatch();
    void escClearsThenCloses();
    void enterTakesCurrentRow();
    void downArrowMovesIntoGrid();
    void enterOnEmptyList();
    void oneColumnModeHasNoName();
    void extrasKeptAfterEsc();
    void closeBoxClearsFilterAndResult();
    void reshowRebuildsAndUnknownCaptionKeepsList();
    void searchStaysFastOnThousandsOfRows();

private:
    // Shows a picker in a mode and waits until it has the focus.
    void open(frmList& f, const QString& caption, const SqlCondition& filter = {});
    QLineEdit* search(frmList& f) { return f.findChild<QLineEdit*>(QStringLiteral("txtSearch")); }
    QTableView* grid(frmList& f) { return f.findChild<QTableView*>(QStringLiteral("grdList")); }
    // Reads column 0 of the current row, whichever column the cursor is in. With no current row
    // the index is invalid and the result is an empty string.
    QString currentCode(frmList& f) {
        QTableView* g = grid(f);
        return g->model()->index(g->currentIndex().row(), 0).data().toString();
    }

    // Declared before the context so that it is destroyed after it: the database is closed before
    // its folder is deleted.
    QTemporaryDir m_dir;
    WorkingContext m_ctx;
};

void TestListPickerForm::initTestCase() {
    QVERIFY(m_dir.isValid());
    m_ctx.vDb = std::make_unique<Database>();
    m_ctx.vDb->open(m_dir.filePath(QStringLiteral("F0010809.db")), Database::Mode::Create);
    pickerfixture::fill(*m_ctx.vDb);
}

void TestListPickerForm::init() {
    // Recognisable old values, so a test can tell an answer that was emptied from one that was
    // never touched. The numbered extras show which positions a mode fills.
    m_ctx.vListCode = QStringLiteral("stale code");
    m_ctx.vListName = QStringLiteral("stale name");
    m_ctx.vListExtra = {"e0", "e1", "e2", "e3"};
}

void TestListPickerForm::open(frmList& f, const QString& caption, const SqlCondition& filter) {
    // Filter and caption must be set before show(), because showing builds the list and the
    // caption picks its mode.
    f.vListFilter = filter;
    f.setWindowTitle(caption);
    f.show();
    f.activateWindow();
    // Key events are sent only once the window is active and the search box has the focus, so each
    // test starts from the state a user would find.
    QVERIFY(QTest::qWaitForWindowActive(&f));
    QTRY_VERIFY(search(f)->hasFocus());
}

void TestListPickerForm::layoutOfPartyList() {
    frmList f(m_ctx);
    open(f, QStringLiteral("Party List"));
    QCOMPARE(f.objectName(), QStringLiteral("frmList"));
    QCOMPARE(f.width(), 310);
    QCOMPARE(search(f)->width(), 305);
    QCOMPARE(grid(f)->width(), 305);
    QCOMPARE(search(f)->palette().color(QPalette::Base), QColor(255, 255, 192));
    QAbstractItemModel* m = grid(f)->model();
    QCOMPARE(m->columnCount(), 2);
    QCOMPARE(m->headerData(0, Qt::Horizontal).toString(), QStringLiteral("Party Code"));
    QCOMPARE(m->headerData(1, Qt::Horizontal).toString(), QStringLiteral("Party Name"));
    QCOMPARE(grid(f)->columnWidth(0), 76);
    QCOMPARE(grid(f)->columnWidth(1), 192);
    // No filter was given, so all 8 parties are listed. The first is C004 and not the lowest code,
    // because the rows are ordered by name.
    QCOMPARE(m->rowCount(), 8);
    QCOMPARE(currentCode(f), QStringLiteral("C004"));
    // Showing the picker empties the answers.
    QCOMPARE(m_ctx.vListCode, QString());
    QCOMPARE(m_ctx.vListName, QString());
}

void TestListPickerForm::typingMovesToFirstMatch() {
    frmList f(m_ctx);
    open(f, QStringLiteral("Party List"));
    // Case does not matter, and each key searches again with the whole text: "aB" stops at C002,
    // and one more b makes "aBb", which only fits further down at C001.
    QTest::keyClicks(search(f), QStringLiteral("aB"));
    QCOMPARE(currentCode(f), QStringLiteral("C002"));
    QTest::keyClick(search(f), Qt::Key_B);
    QCOMPARE(currentCode(f), QStringLiteral("C001"));
    QTest::keyClick(search(f), Qt::Key_X);  // no match: back to the first row
    QCOMPARE(currentCode(f), QStringLiteral("C004"));
    search(f)->clear();
    // An apostrophe is plain search text here and must find a name that contains one.
    QTest::keyClicks(search(f), QStringLiteral("O'"));
    QCOMPARE(currentCode(f), QStringLiteral("C003"));
}

void TestListPickerForm::escClearsThenCloses() {
    frmList f(m_ctx);
    open(f, QStringLiteral("Party List"));
    QTest::keyClicks(search(f), QStringLiteral("cash"));
    QCOMPARE(currentCode(f), QStringLiteral("B001"));
    // With text in the box Esc only empties it, and the current row returns to the top. The second
    // Esc finds the box empty and closes the picker as rejected.
    QTest::keyClick(search(f), Qt::Key_Escape);
    QVERIFY(f.isVisible());
    QCOMPARE(search(f)->text(), QString());
    QCOMPARE(currentCode(f), QStringLiteral("C004"));
    QTest::keyClick(search(f), Qt::Key_Escape);
    QVERIFY(!f.isVisible());
    QCOMPARE(f.result(), int(QDialog::Rejected));
    QCOMPARE(m_ctx.vListCode, QString());
    QCOMPARE(m_ctx.vListName, QString());
}

void TestListPickerForm::enterTakesCurrentRow() {
    frmList f(m_ctx);
    open(f, QStringLiteral("Party List"), {QStringLiteral("Type = ?"), {"CUSTOMER"}});
    QTest::keyClicks(search(f), QStringLiteral("o'b"));
    QTest::keyClick(search(f), Qt::Key_Return);
    QVERIFY(!f.isVisible());
    QCOMPARE(f.result(), int(QDialog::Accepted));
    QCOMPARE(m_ctx.vListCode, QStringLiteral("C003"));
    QCOMPARE(m_ctx.vListName, QStringLiteral("O'Brien & Sons"));
    // Party List fills only the first extra. The second still holds the value from init(), so
    // positions that a mode does not use are left alone.
    QCOMPARE(m_ctx.vListExtra[0], QStringLiteral("RETAIL"));
    QCOMPARE(m_ctx.vListExtra[1], QStringLiteral("e1"));
}

void TestListPickerForm::downArrowMovesIntoGrid() {
    frmList f(m_ctx);
    open(f, QStringLiteral("Book List"));
    QTest::keyClicks(search(f), QStringLiteral("ab"));
    // The first Down only hands the focus to the grid. The second is handled by the grid and moves
    // from C002 to C001.
    QTest::keyClick(search(f), Qt::Key_Down);
    QTRY_VERIFY(grid(f)->hasFocus());
    QCOMPARE(currentCode(f), QStringLiteral("C002"));  // the focus moved, the row did not
    QTest::keyClick(grid(f), Qt::Key_Down);
    QCOMPARE(currentCode(f), QStringLiteral("C001"));
    // Enter in the grid (keypad Enter too) takes the grid's row.
    QTest::keyClick(grid(f), Qt::Key_Enter);
    QVERIFY(!f.isVisible());
    QCOMPARE(m_ctx.vListCode, QStringLiteral("C001"));
    QCOMPARE(m_ctx.vListName, QStringLiteral("Abbott Ltd"));
}

void TestListPickerForm::enterOnEmptyList() {
    frmList f(m_ctx);
    open(f, QStringLiteral("Product List"), {QStringLiteral("ExCode = ?"), {"MCX"}});
    QCOMPARE(grid(f)->model()->rowCount(), 0);
    // Enter closes the picker even with nothing to take. The code and name stay empty from the
    // showing, and the extras keep their old values because no row supplied new ones.
    QTest::keyClick(search(f), Qt::Key_Return);
    QVERIFY(!f.isVisible());
    QCOMPARE(m_ctx.vListCode, QString());
    QCOMPARE(m_ctx.vListName, QString());
    QCOMPARE(m_ctx.vListExtra[0], QStringLiteral("e0"));
}

void TestListPickerForm::oneColumnModeHasNoName() {
    // Both captions give a list of codes alone. The name must come back empty and not as a copy of
    // the code or the old value.
    for (const QString& caption : {QStringLiteral("Brokerage Slab List"), QStringLiteral("Group")}) {
        frmList f(m_ctx);
        open(f, caption);
        QCOMPARE(grid(f)->model()->columnCount(), 1);
        QCOMPARE(grid(f)->columnWidth(0), 76);
        QTest::keyClick(search(f), Qt::Key_Return);
        QVERIFY(!m_ctx.vListCode.isEmpty());
        QCOMPARE(m_ctx.vListName, QString());
    }
}

// Esc leaves vListExtra as the last Enter set it.
void TestListPickerForm::extrasKeptAfterEsc() {
    frmList f(m_ctx);
    open(f, QStringLiteral("Scrip List"), {QStringLiteral("ExCode = ?"), {"BSE-FO"}});
    QTest::keyClick(search(f), Qt::Key_Return);
    QCOMPARE(m_ctx.vListCode, QStringLiteral("SENSEX"));
    // A copy taken after the first Enter. The second showing uses another exchange, so a
    // difference afterwards would mean that showing the list or pressing Esc had touched the
    // extras.
    const auto extras = m_ctx.vListExtra;
    QCOMPARE(extras[2], QStringLiteral("1.5"));

    open(f, QStringLiteral("Scrip List"), {QStringLiteral("ExCode = ?"), {"NSE-FO"}});
    QTest::keyClick(search(f), Qt::Key_Escape);
    QVERIFY(!f.isVisible());
    QCOMPARE(m_ctx.vListCode, QString());
    QCOMPARE(m_ctx.vListExtra, extras);
}

void TestListPickerForm::closeBoxClearsFilterAndResult() {
    frmList f(m_ctx);
    open(f, QStringLiteral("Party List"), {QStringLiteral("Type = ?"), {"BOOK"}});
    QCOMPARE(grid(f)->model()->rowCount(), 1);
    // Closing the window counts as rejection and also drops the filter, both its condition and its
    // values, so a caller that shows the same picker again has to set the filter anew.
    QVERIFY(f.close());
    QVERIFY(!f.isVisible());
    QCOMPARE(f.result(), int(QDialog::Rejected));
    QVERIFY(f.vListFilter.isEmpty());
    QVERIFY(f.vListFilter.values.isEmpty());
    QCOMPARE(m_ctx.vListCode, QString());
    QCOMPARE(m_ctx.vListName, QString());
}

// Each showing rebuilds the list and empties the search box; a caption of
// no mode leaves the list as it was.
void TestListPickerForm::reshowRebuildsAndUnknownCaptionKeepsList() {
    frmList f(m_ctx);
    open(f, QStringLiteral("Party List"), {QStringLiteral("Type = ?"), {"BOOK"}});
    QTest::keyClicks(search(f), QStringLiteral("ca"));
    QTest::keyClick(search(f), Qt::Key_Return);
    QCOMPARE(m_ctx.vListCode, QStringLiteral("B001"));
    // Text is put in the box while the picker is hidden. The next showing must remove it, or the
    // new list would open with an old search.
    search(f)->setText(QStringLiteral("left over"));
    open(f, QStringLiteral("Party List"), {QStringLiteral("Type = ?"), {"CUSTOMER"}});
    QCOMPARE(search(f)->text(), QString());
    QCOMPARE(grid(f)->model()->rowCount(), 5);
    QCOMPARE(currentCode(f), QStringLiteral("C004"));
    QCOMPARE(m_ctx.vListCode, QString());
    QTest::keyClick(search(f), Qt::Key_Escape);
    QVERIFY(!f.isVisible());
    m_ctx.vListCode = QStringLiteral("stale");
    // Captions are matched with their case, so this one belongs to no mode. The filter is now
    // empty too, and a rebuilt list would have 8 rows; the 5 customers still there show that it
    // was kept. The code is emptied all the same, and Enter still takes the first row.
    open(f, QStringLiteral("party list"));
    QCOMPARE(grid(f)->model()->rowCount(), 5);
    QCOMPARE(m_ctx.vListCode, QString());
    QTest::keyClick(search(f), Qt::Key_Return);
    QCOMPARE(m_ctx.vListCode, QStringLiteral("C004"));
}

// Typing into a list of some thousands of parties answers at once.
void TestListPickerForm::searchStaysFastOnThousandsOfRows() {
    // A folder and context of its own keep the 5000 rows out of the database that the other tests
    // count on.
    QTemporaryDir dir;
    WorkingContext ctx;
    ctx.vDb = std::make_unique<Database>();
    ctx.vDb->open(dir.filePath(QStringLiteral("big.db")), Database::Mode::Create);
    createBaseTables(*ctx.vDb);
    {
        // One transaction covers all the inserts, so they are not committed one by one. The block
        // ends before the picker opens and reads the table.
        Transaction t(*ctx.vDb);
        QSqlQuery q = ctx.vDb->prepare(QStringLiteral("INSERT INTO Party (PtyCode, PtyName, Type) VALUES (?, ?, ?)"));
        // Names run against the codes: P00000 is Party 4999 and P04999 is Party 0000. A list
        // ordered by code instead of name would therefore give the wrong rows below.
        for (int i = 0; i < 5000; ++i)
            Database::execPrepared(q, {QStringLiteral("P%1").arg(i, 5, 10, QLatin1Char('0')),
                                       QStringLiteral("Party %1").arg(4999 - i, 4, 10, QLatin1Char('0')),
                                       QStringLiteral("CUSTOMER")});
        t.commit();
    }
    frmList f(ctx);
    QElapsedTimer timer;
    // Started after the filling, so the limit covers showing the list and all the typing, but not
    // the inserts.
    timer.start();
    open(f, QStringLiteral("Party List"), {QStringLiteral("Type = ?"), {"CUSTOMER"}});
    // The first match in name order is Party 4000, and 4999 - 999 = 4000 gives code P00999.
    QTest::keyClicks(search(f), QStringLiteral("party 4"));
    QCOMPARE(currentCode(f), QStringLiteral("P00999"));
    QTest::keyClicks(search(f), QStringLiteral("99"));
    QCOMPARE(currentCode(f), QStringLiteral("P00009"));  // Party 4990
    // "party 499" has nine characters, so nine backspaces empty the box, with a new search after
    // each.
    for (int i = 0; i < 9; ++i)
        QTest::keyClick(search(f), Qt::Key_Backspace);
    // Text that matches nothing makes each search go through the whole list, and then falls back
    // to the first row, Party 0000 with code P04999.
    QTest::keyClicks(search(f), QStringLiteral("zzzzzzzzzz"));
    QCOMPARE(currentCode(f), QStringLiteral("P04999"));
    QVERIFY2(timer.elapsed() < 3000, qPrintable(QString::number(timer.elapsed())));
}

QTEST_MAIN(TestListPickerForm)
#include "tst_listpicker_form.moc"
