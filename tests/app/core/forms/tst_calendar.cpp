// The calendar picker: starts on today, and Esc, Enter, a click on a day
// and the close box.

#include "TestDoubles.h"
#include "frmDateCalender.h"

#include <QCalendarWidget>
#include <QTableView>
#include <QtTest>

using namespace quillon;

class TestCalendar : public QObject {
    Q_OBJECT
private slots:
    void init();
    void startsOnToday();
    void escGivesToday();
    void enterAtOnceGivesToday();
    void enterTakesDayMovedTo();
    void clickOnDay();
    void closeBoxLeavesDate();

private:
    QTableView* view(frmDateCalender& f) {
        return f.findChild<QTableView*>(QStringLiteral("qt_calendar_calendarview"));
    }
    void open(frmDateCalender& f) {
        f.show();
        QVERIFY(QTest::qWaitForWindowActive(&f));
        QVERIFY(view(f));
    }

    FixedClock m_clock{QDateTime(QDate(2009, 4, 5), QTime(10, 30))};
    WorkingContext m_ctx;
};

void TestCalendar::init() { m_ctx.vCalDate = QDate(2008, 12, 31); }

void TestCalendar::startsOnToday() {
    frmDateCalender f(m_ctx, m_clock);
    QCOMPARE(f.objectName(), QStringLiteral("frmDateCalender"));
    QCOMPARE(f.windowTitle(), QStringLiteral("Date Calender"));
    QCalendarWidget* cal = f.findChild<QCalendarWidget*>(QStringLiteral("MonthView1"));
    QVERIFY(cal);
    QCOMPARE(cal->selectedDate(), QDate(2009, 4, 5));
    QCOMPARE(cal->monthShown(), 4);
    QVERIFY(f.width() >= 174 && f.height() >= 166);
}

void TestCalendar::escGivesToday() {
    frmDateCalender f(m_ctx, m_clock);
    open(f);
    QTest::keyClick(view(f), Qt::Key_Right);  // a day moved to is not taken
    QTest::keyClick(view(f), Qt::Key_Escape);
    QVERIFY(!f.isVisible());
    QCOMPARE(f.result(), int(QDialog::Accepted));
    QCOMPARE(m_ctx.vCalDate, QDate(2009, 4, 5));
}

void TestCalendar::enterAtOnceGivesToday() {
    frmDateCalender f(m_ctx, m_clock);
    open(f);
    QTest::keyClick(view(f), Qt::Key_Return);
    QVERIFY(!f.isVisible());
    QCOMPARE(m_ctx.vCalDate, QDate(2009, 4, 5));
}

void TestCalendar::enterTakesDayMovedTo() {
    frmDateCalender f(m_ctx, m_clock);
    open(f);
    QTest::keyClick(view(f), Qt::Key_Down);  // a week on
    QTest::keyClick(view(f), Qt::Key_Left);
    QTest::keyClick(view(f), Qt::Key_Enter);
    QVERIFY(!f.isVisible());
    QCOMPARE(m_ctx.vCalDate, QDate(2009, 4, 11));
}

void TestCalendar::clickOnDay() {
    frmDateCalender f(m_ctx, m_clock);
    open(f);
    QTableView* v = view(f);
    // The cell of the 15th of the month shown (the 15th is never in the first
    // week row, which can hold the end of the month before).
    QModelIndex cell;
    for (int r = 2; r < v->model()->rowCount() && !cell.isValid(); ++r)
        for (int c = 0; c < v->model()->columnCount(); ++c)
            if (v->model()->index(r, c).data().toString() == QLatin1String("15"))
                cell = v->model()->index(r, c);
    QVERIFY(cell.isValid());
    QTest::mouseClick(v->viewport(), Qt::LeftButton, {}, v->visualRect(cell).center());
    QTRY_VERIFY(!f.isVisible());
    QCOMPARE(f.result(), int(QDialog::Accepted));
    QCOMPARE(m_ctx.vCalDate, QDate(2009, 4, 15));
}

void TestCalendar::closeBoxLeavesDate() {
    frmDateCalender f(m_ctx, m_clock);
    open(f);
    QTest::keyClick(view(f), Qt::Key_Right);
    QVERIFY(f.close());
    QCOMPARE(f.result(), int(QDialog::Rejected));
    QCOMPARE(m_ctx.vCalDate, QDate(2008, 12, 31));

    WorkingContext fresh;  // before the first pick of the run: no date
    frmDateCalender g(fresh, m_clock);
    open(g);
    QVERIFY(g.close());
    QVERIFY(!fresh.vCalDate.isValid());
}

QTEST_MAIN(TestCalendar)
#include "tst_calendar.moc"
