// The progress window, driven as the long runs drive it: through Progress.

#include "PaintCounter.h"
#include "XP_ProgressBar.h"
#include "frmProgressMeter.h"

#include <QLabel>
#include <QtTest>

using namespace quillon;

// Drives the progress window through its Progress interface and reads the results from the label
// and bar inside it. A run goes start, then any mix of setStatus and setValue, then finish. start
// sets the range, resets bar and label and shows the window; finish fills the bar and hides the
// window, which can then be started again. The last test counts paints, since a long run reports
// far more steps than there are different pictures.
class TestProgressMeter : public QObject {
    Q_OBJECT
private slots:
    void layout();
    void runThroughProgress();
    void captionIsFirstStatus();
    void millionStepsPaintOncePerPercent();
};

void TestProgressMeter::layout() {
    frmProgressMeter form;
    QCOMPARE(form.objectName(), QStringLiteral("frmProgressMeter"));
    QVERIFY(form.windowFlags() & Qt::FramelessWindowHint);
    // Qt's window types share bits, so the type is masked out and compared whole. A plain & with
    // Qt::Tool would be non-zero for an ordinary window too.
    QCOMPARE(form.windowFlags() & Qt::WindowType_Mask, Qt::Tool);  // kept out of the task bar
    QCOMPARE(form.size(), QSize(232, 56));
    QCOMPARE(form.palette().color(QPalette::Window), QColor(Qt::white));

    auto* status = form.findChild<QLabel*>(QStringLiteral("lblStatus"));
    QVERIFY(status);
    QCOMPARE(status->text(), QStringLiteral("Status ...."));
    auto* bar = form.findChild<XP_ProgressBar*>(QStringLiteral("ProgressBar1"));
    QVERIFY(bar);
    QCOMPARE(bar->size(), QSize(217, 25));
    QCOMPARE(bar->color(), XP_ProgressBar::rgb(0, 120, 215));
    QCOMPARE(bar->font().pointSize(), 8);
    QVERIFY(status->geometry().bottom() < bar->geometry().top());
    QVERIFY(form.rect().contains(bar->geometry()));
}

void TestProgressMeter::runThroughProgress() {
    QWidget owner;
    owner.setGeometry(100, 120, 800, 600);
    owner.show();
    QVERIFY(QTest::qWaitForWindowExposed(&owner));

    // The owner deletes the form as its child, yet the form is still a window of its own.
    auto* form = new frmProgressMeter(&owner);
    Progress& progress = *form;
    XP_ProgressBar* bar = form->progressBar1();
    QVERIFY(!form->isVisible());

    progress.start(QString(), 0, 200);
    QVERIFY(form->isVisible());
    QVERIFY(form->isWindow());
    // The window system may place the window a little later, so the check is repeated until the
    // centres are within 2 pixels.
    QTRY_VERIFY((form->frameGeometry().center() - owner.frameGeometry().center()).manhattanLength() <= 2);
    QCOMPARE(bar->min(), qint64(0));
    QCOMPARE(bar->max(), qint64(200));
    QCOMPARE(bar->percentage(), 0);
    QCOMPARE(form->lblStatus()->text(), QStringLiteral("Status ...."));

    progress.setStatus(QStringLiteral("Saving Trades ..."));
    QCOMPARE(form->lblStatus()->text(), QStringLiteral("Saving Trades ..."));

    progress.setValue(100);
    QCOMPARE(bar->percentage(), 50);
    QCOMPARE(bar->value(), qint64(100));
    // What is on screen is the bar at 50 %.
    QCOMPARE(bar->grab().toImage().convertToFormat(QImage::Format_RGB32),
             XP_ProgressBar::render(QSize(217, 25), 50, XP_ProgressBar::rgb(0, 120, 215)));

    progress.setStatus(QStringLiteral("Bill Posting Completed."));
    // The last value sent was 100 of 200, so the 100 % found below comes from finish itself.
    progress.finish();
    QCOMPARE(bar->value(), qint64(200));
    QCOMPARE(bar->percentage(), 100);
    QVERIFY(!form->isVisible());

    // The next run starts afresh, with positions beyond 32 bits.
    progress.start(QString(), 0, qint64(8) << 30);
    QVERIFY(form->isVisible());
    QCOMPARE(bar->percentage(), 0);
    QCOMPARE(form->lblStatus()->text(), QStringLiteral("Status ...."));
    // The cast comes before the shift because 6 << 30 does not fit a 32-bit int. 6 of 8 units of
    // 2^30 is 75 %.
    progress.setValue(qint64(6) << 30);
    QCOMPARE(bar->percentage(), 75);
    progress.finish();
    QVERIFY(!form->isVisible());
}

// A caption given to start goes to both the label and the window title; with an empty one the
// label shows its default text.
void TestProgressMeter::captionIsFirstStatus() {
    frmProgressMeter form;
    Progress& progress = form;
    progress.start(QStringLiteral("Updating Contract Master ..."), 0, 10);
    QCOMPARE(form.lblStatus()->text(), QStringLiteral("Updating Contract Master ..."));
    QCOMPARE(form.windowTitle(), QStringLiteral("Updating Contract Master ..."));
    progress.setValue(3);
    QCOMPARE(form.progressBar1()->percentage(), 30);
    progress.finish();
    QVERIFY(!form.isVisible());
}

// One percent is 10000 steps, so nearly all of the million setValue calls leave the percentage as
// it was and must not paint. It changes 100 times on the way from 0 to 100, which gives the lower
// bound on the count.
void TestProgressMeter::millionStepsPaintOncePerPercent() {
    frmProgressMeter form;
    Progress& progress = form;
    constexpr qint64 steps = 1000000;
    progress.start(QStringLiteral("Saving Trades ..."), 0, steps);
    QVERIFY(QTest::qWaitForWindowExposed(&form));
    QCoreApplication::processEvents();
    PaintCounter counter;
    form.progressBar1()->installEventFilter(&counter);

    for (qint64 i = 1; i <= steps; ++i) progress.setValue(i);
    QCOMPARE(form.progressBar1()->percentage(), 100);
    // One paint per whole percent reached; a few more for what the window
    // system asks along the way.
    QVERIFY2(counter.paints >= 100 && counter.paints <= 110, qPrintable(QString::number(counter.paints)));
    progress.finish();
    QVERIFY(!form.isVisible());
}

QTEST_MAIN(TestProgressMeter)
#include "tst_progressmeter.moc"
