// PickFromList and PickDate: open the picker modally and fill the caller's
// boxes.

#include "../../../common/WhenModal.h"
#include "../PickerFixture.h"
#include "Pickers.h"
#include "TestDoubles.h"
#include "frmDateCalender.h"
#include "frmList.h"

#include <QApplication>
#include <QCalendarWidget>
#include <QDialog>
#include <QLineEdit>
#include <QPointer>
#include <QTableView>
#include <QTemporaryDir>
#include <QTimer>
#include <QVBoxLayout>
#include <QtTest>
#include <functional>

using namespace quillon;

// Each test first hands whenModal() the steps to take in the open dialog and then calls the
// picker, which blocks until that dialog closes; steps placed after the call would come too late.
// init() builds new boxes for each test, while m_ctx and its database last for the whole run, so
// what one test leaves in vCalDate is still there in the next.
class TestPickers : public QObject {
    Q_OBJECT
private slots:
    void initTestCase();
    void init();
    void cleanup();
    void pickFromListFillsCodeAndName();
    void pickFromListPassesFilterAndCaption();
    void pickFromListEscEmptiesBoxes();
    void pickFromListWithoutNameBox();
    void pickDateEscGivesToday();
    void pickDateEnterTakesDay();
    void pickDateCloseBoxKeepsBox();
    void ownerClosedWhileThePickerIsOpen_data();
    void ownerClosedWhileThePickerIsOpen();

private:
    QTemporaryDir m_dir;
    WorkingContext m_ctx;
    FixedClock m_clock{QDateTime(QDate(2009, 4, 5), QTime(10, 30))};
    QWidget* m_host = nullptr;
    QLineEdit* m_code = nullptr;
    QLineEdit* m_name = nullptr;
    QLineEdit* m_other = nullptr;
};

void TestPickers::initTestCase() {
    QVERIFY(m_dir.isValid());
    m_ctx.vDb = std::make_unique<Database>();
    m_ctx.vDb->open(m_dir.filePath(QStringLiteral("F0010809.db")), Database::Mode::Create);
    pickerfixture::fill(*m_ctx.vDb);
}

void TestPickers::init() {
    m_host = new QWidget;
    auto* layout = new QVBoxLayout(m_host);
    m_code = new QLineEdit(QStringLiteral("OLD"), m_host);
    m_name = new QLineEdit(QStringLiteral("Old name"), m_host);
    m_other = new QLineEdit(m_host);
    m_code->setInputMask(QString());
    layout->addWidget(m_code);
    layout->addWidget(m_name);
    layout->addWidget(m_other);
    m_host->show();
    QVERIFY(QTest::qWaitForWindowActive(m_host));
    // The focus starts in a box no picker is given, so finding it in m_code afterwards shows that
    // the picker moved it there.
    m_other->setFocus();
}

void TestPickers::cleanup() {
    delete m_host;
    m_host = nullptr;
}

void TestPickers::pickFromListFillsCodeAndName() {
    whenModal([](QWidget* w) {
        auto* search = w->findChild<QLineEdit*>(QStringLiteral("txtSearch"));
        // The apostrophe would end a text literal early if it were pasted into SQL; the search has
        // to find O'Brien & Sons with it.
        QTest::keyClicks(search, QStringLiteral("o'"));
        QTest::keyClick(search, Qt::Key_Return);
    });
    PickFromList(m_ctx, QStringLiteral("Party List"), {QStringLiteral("Type = ?"), {"CUSTOMER"}}, m_code, m_name);
    QCOMPARE(m_code->text(), QStringLiteral("C003"));
    QCOMPARE(m_name->text(), QStringLiteral("O'Brien & Sons"));
    QCOMPARE(m_host->focusWidget(), m_code);
}

void TestPickers::pickFromListPassesFilterAndCaption() {
    QString caption;
    // Stays -1 if the callback never runs. Caption and row count are copied out while the dialog
    // is open, since the test checks them after it has closed.
    int rows = -1;
    whenModal([&](QWidget* w) {
        caption = w->windowTitle();
        rows = w->findChild<QTableView*>(QStringLiteral("grdList"))->model()->rowCount();
        QTest::keyClick(w->findChild<QLineEdit*>(QStringLiteral("txtSearch")), Qt::Key_Return);
    });
    PickFromList(m_ctx, QStringLiteral("Book List"), {QStringLiteral("Type = ?"), {"BOOK"}}, m_code, m_name,
                 m_host);
    QCOMPARE(caption, QStringLiteral("Book List"));
    QCOMPARE(rows, 1);
    QCOMPARE(m_code->text(), QStringLiteral("B001"));
    QCOMPARE(m_name->text(), QStringLiteral("Cash Book"));
}

void TestPickers::pickFromListEscEmptiesBoxes() {
    whenModal([](QWidget* w) {
        auto* search = w->findChild<QLineEdit*>(QStringLiteral("txtSearch"));
        QTest::keyClicks(search, QStringLiteral("ab"));
        QTest::keyClick(search, Qt::Key_Escape);
        // The first Esc, with text in the search box, must not close the dialog; the second does,
        // and that empties both boxes. A failing QVERIFY leaves just this callback, so the second
        // Esc would not be sent.
        QVERIFY(w->isVisible());
        QTest::keyClick(search, Qt::Key_Escape);
    });
    PickFromList(m_ctx, QStringLiteral("Party List"), {}, m_code, m_name);
    QCOMPARE(m_code->text(), QString());
    QCOMPARE(m_name->text(), QString());
    QCOMPARE(m_host->focusWidget(), m_code);
}

void TestPickers::pickFromListWithoutNameBox() {
    whenModal([](QWidget* w) {
        auto* search = w->findChild<QLineEdit*>(QStringLiteral("txtSearch"));
        QTest::keyClicks(search, QStringLiteral("s2"));
        QTest::keyClick(search, Qt::Key_Return);
    });
    PickFromList(m_ctx, QStringLiteral("Brokerage Slab List"), {}, m_code, nullptr);
    QCOMPARE(m_code->text(), QStringLiteral("S2"));
    QCOMPARE(m_name->text(), QStringLiteral("Old name"));
}

void TestPickers::pickDateEscGivesToday() {
    whenModal([](QWidget* w) {
        QTest::keyClick(w->findChild<QTableView*>(QStringLiteral("qt_calendar_calendarview")), Qt::Key_Escape);
    });
    PickDate(m_ctx, m_clock, m_code);
    QCOMPARE(m_code->text(), QStringLiteral("05/04/2009"));
    QCOMPARE(m_host->focusWidget(), m_code);
}

void TestPickers::pickDateEnterTakesDay() {
    // The picked date has to fit a box that takes digits between fixed slashes. One step right
    // from 5 April gives 6 April, written to the box as 06/04/2009 and also kept in vCalDate.
    m_code->setInputMask(QStringLiteral("99/99/9999"));
    whenModal([](QWidget* w) {
        auto* view = w->findChild<QTableView*>(QStringLiteral("qt_calendar_calendarview"));
        QTest::keyClick(view, Qt::Key_Right);
        QTest::keyClick(view, Qt::Key_Return);
    });
    PickDate(m_ctx, m_clock, m_code, m_host);
    QCOMPARE(m_code->text(), QStringLiteral("06/04/2009"));
    QCOMPARE(m_ctx.vCalDate, QDate(2009, 4, 6));
}

// Closed by its close box the calendar picked nothing: the box keeps its text.
void TestPickers::pickDateCloseBoxKeepsBox() {
    // Three different dates are in play: 2 January in the context, 31 March in the box and 5 April
    // on the clock. If one of them wrongly replaced another, the comparisons would show it.
    m_ctx.vCalDate = QDate(2009, 1, 2);
    m_code->setText(QStringLiteral("31/03/2009"));
    whenModal([](QWidget* w) { w->close(); });
    PickDate(m_ctx, m_clock, m_code);
    QCOMPARE(m_code->text(), QStringLiteral("31/03/2009"));
    QCOMPARE(m_ctx.vCalDate, QDate(2009, 1, 2));
    QCOMPARE(m_host->focusWidget(), m_code);
}

void TestPickers::ownerClosedWhileThePickerIsOpen_data() {
    QTest::addColumn<bool>("list");
    QTest::newRow("list") << true;
    QTest::newRow("calendar") << false;
}

void TestPickers::ownerClosedWhileThePickerIsOpen() {
    // The screen closed (and deleted on close) while its picker was open took
    // the picker with it, under the picker's own loop.
    QFETCH(bool, list);
    QPointer<QWidget> host = m_host;
    m_host->setAttribute(Qt::WA_DeleteOnClose);
    whenModal([&](QWidget* w) {
        host->close();
        // Queued for a later turn of the loop, so the dialog ends after the close call has
        // returned. With w as the context object the call is dropped if w has been destroyed by
        // then.
        QTimer::singleShot(0, w, [w] { static_cast<QDialog*>(w)->reject(); });
    });
    if (list)
        PickFromList(m_ctx, QStringLiteral("Party List"), {}, m_code, m_name);
    else
        PickDate(m_ctx, m_clock, m_code);
    // Given nothing, and deleted once the picker has returned.
    QVERIFY(host);
    // Unlike Esc in the list, which empties the boxes, ending the picker after its owner was
    // closed leaves both texts alone.
    QCOMPARE(m_code->text(), QStringLiteral("OLD"));
    QCOMPARE(m_name->text(), QStringLiteral("Old name"));
    // The deletion is deferred, so the test has to run the event loop until it happens. m_host is
    // then cleared, or cleanup() would delete the host a second time.
    QTRY_VERIFY(host.isNull());
    m_host = nullptr;
}

QTEST_MAIN(TestPickers)
#include "tst_pickers.moc"
