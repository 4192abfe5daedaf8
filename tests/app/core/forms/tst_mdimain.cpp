// The main window frame.

#include "MDIMain.h"

#include <QMdiArea>
#include <QMdiSubWindow>
#include <QSignalSpy>
#include <QtTest>

using namespace quillon;

class TestMDIMain : public QObject {
    Q_OBJECT
private slots:
    void loadShowAndClose();
};

void TestMDIMain::loadShowAndClose() {
    MDIMain frame;
    frame.load();
    QCOMPARE(frame.windowTitle(), QStringLiteral("Quillon"));
    QVERIFY(!frame.isVisible());
    QVERIFY(frame.mdiArea());
    frame.setEntryVisible(QStringLiteral("RPL Master"), false);
    QCOMPARE(frame.entryVisible(QStringLiteral("RPL Master")), std::optional<bool>(false));
    QCOMPARE(frame.entryVisible(QStringLiteral("Balance Sheet")), std::nullopt);

    frame.showMain();
    QVERIFY(frame.isVisible());
    QVERIFY(frame.windowState() & Qt::WindowMaximized);

    auto* child = frame.mdiArea()->addSubWindow(new QWidget);
    child->show();
    QCOMPARE(frame.mdiArea()->subWindowList().size(), 1);
    frame.unloadForms();
    QTRY_COMPARE(frame.mdiArea()->subWindowList().size(), 0);

    QSignalSpy closing(&frame, &MDIMain::closing);
    frame.close();
    QCOMPARE(closing.count(), 1);
}

QTEST_MAIN(TestMDIMain)
#include "tst_mdimain.moc"
