// The contract master screen: its load, "&Process" importing and staying
// open, the missing file, the buttons held while a file is read, Browse and
// Exit, and the Utility item that opens it as a window of its own.

#include "Context.h"
#include "Database.h"
#include "MDIMain.h"
#include "MainMenu.h"
#include "Schema.h"
#include "Startup.h"
#include "TestDoubles.h"
#include "../TestFiles.h"
#include "TradeScreens.h"
#include "frmImportMaster.h"

#include <QAction>
#include <QApplication>
#include <QComboBox>
#include <QFile>
#include <QLabel>
#include <QLineEdit>
#include <QMouseEvent>
#include <QMdiArea>
#include <QPointer>
#include <QPushButton>
#include <QScreen>
#include <QStatusBar>
#include <QTemporaryDir>
#include <QtTest>
#include <functional>
#include <memory>

using namespace quillon;
using namespace quillon::trades;

// Each slot builds its own screen or fixture, with a new folder and database, so no test depends
// on what another one left behind.
class TestFrmImportMaster : public QObject {
    Q_OBJECT
private slots:
    void loadsWithTheCurrentExchange();
    void processImportsAndStaysOpen();
    void missingFileFocusesThePath();
    void processIsHeldWhileAFileIsRead();
    void browseAndExit();
    void menuItemOpensOneWindowOfItsOwn();
};

namespace {

// A progress that lets a test act while a run is under way.
class HookedProgress : public RecordingProgress {
public:
    // The value is recorded before the hook runs. The hook is called from inside the import, so
    // whatever it does to the form happens while the run is still on the stack.
    void setValue(qint64 v) override {
        RecordingProgress::setValue(v);
        // Calling an empty std::function throws, so a progress without a hook has to skip the
        // call.
        if (onValue)
            onValue();
    }
    std::function<void()> onValue;
};

// Lighter than the fixture of the other trade tests: base tables without an upgrade and no
// products, so what products() lists was put there by the import under test.
struct Fixture {
    QTemporaryDir dir;
    WorkingContext ctx;
    ScriptedPrompter prompter;
    FixedClock clock;
    FakeHost host;
    RecordingCommands commands;
    // Built from the four members above it. Members are initialised in the order they are
    // declared, so this one has to stay below them.
    Services services{prompter, host, clock, commands};

    Fixture() {
        ctx.installFolder = dir.path();
        ctx.vDatabaseName = dir.filePath(QStringLiteral("F0108-09.db"));
        ctx.vDb = std::make_unique<Database>();
        ctx.vDb->open(ctx.vDatabaseName, Database::Mode::Create);
        createBaseTables(*ctx.vDb);
        // No upgrade runs in this fixture, so the ISIN column is added by hand. NOCASE makes
        // comparisons on it ignore the case of ASCII letters.
        ctx.vDb->exec(QStringLiteral("ALTER TABLE ScriptEquity ADD COLUMN ISIN TEXT COLLATE NOCASE"));
        // The form is expected to start on this exchange. It is the last in its list, so a form
        // that merely took the first entry would fail the load test.
        ctx.vExCode = QStringLiteral("NSE-EQ");
        // NSE-FO, BSE-FO, BSE-EQ and NSE-EQ enabled.
        ctx.vExchangeFlags = exchangeFlagsFromText(QStringLiteral("FFFFFFFFFFF"));
        // Exchanges are numbered from 1 and the array from 0: numbers 1, 2, 5 and 6 land at
        // indexes 0, 1, 4 and 5.
        for (int n : {1, 2, 5, 6})
            ctx.vExchangeFlags[size_t(n - 1)] = ExchangeFlag{QString::number(n), QStringLiteral("T")};
    }

    QString file(const QString& name, const QByteArray& bytes) { return testfiles::writeFile(dir, name, bytes); }
    QStringList products() {
        QStringList out;
        // ORDER BY makes the result independent of the order in which products were stored, so
        // NSE-EQ rows come before NSE-FO ones whichever was imported first.
        QSqlQuery q = ctx.vDb->exec(
            QStringLiteral("SELECT ExCode, ScpCode, MktLot FROM ScriptEquity ORDER BY ExCode, ScpCode"));
        while (q.next())
            out << q.value(0).toString() + u'|' + q.value(1).toString() + u'|' + q.value(2).toString();
        return out;
    }
};

struct Screen {
    Fixture f;
    // Goes null by itself when the form is deleted, which is how the tests see that Exit has done
    // its work.
    QPointer<frmImportMaster> form;
    Screen() {
        // Without a parent nothing else deletes the form, so the destructor below does.
        form = createImportMaster(f.ctx, f.services, nullptr);
        form->show();
        form->activateWindow();
        // Shortcuts such as Alt+P reach a form only while its window is active.
        QVERIFY(QTest::qWaitForWindowActive(form));
    }
    // The form goes before the fixture whose context and services it was given. If it has closed
    // and deleted itself already, the pointer is null and delete does nothing.
    ~Screen() { delete form.data(); }
};

QStringList items(QComboBox* box) {
    QStringList out;
    for (int i = 0; i < box->count(); ++i)
        out << box->itemText(i);
    return out;
}

// A header and two data lines. The sixth field is the market lot, 1 for both, and the seventh the
// ISIN.
const QByteArray kNseEq = "SYMBOL,NAME,SERIES,DATE,PAID,LOT,ISIN,FACE\r\n"
                          "ACC,Acc Ltd,EQ,d,10,1,INE012A01025,10\r\n"
                          "INFY,Infosys,EQ,d,5,1,INE009A01021,5\r\n";

} // namespace

void TestFrmImportMaster::loadsWithTheCurrentExchange() {
    Screen s;
    frmImportMaster* form = s.form;
    QCOMPARE(form->objectName(), QStringLiteral("frmImportMaster"));
    QCOMPARE(form->windowTitle(), QStringLiteral("Import Contract Master"));
    QCOMPARE(items(form->cmbExchange), (QStringList{"NSE-FO", "BSE-FO", "BSE-EQ", "NSE-EQ"}));
    // Taken from the context's current exchange, not from the top of the list.
    QCOMPARE(form->cmbExchange->currentText(), QStringLiteral("NSE-EQ"));
    QCOMPARE(form->cmbProcess->text(), QStringLiteral("&Process"));
    QCOMPARE(form->cmbExit->text(), QStringLiteral("E&xit"));
    QCOMPARE(form->cmdPath->text(), QStringLiteral("Browse"));
    const QList<QLabel*> legend = form->stImpMast->findChildren<QLabel*>();
    QCOMPARE(legend.size(), 1);
    QCOMPARE(legend[0]->text(), QStringLiteral("F1 - HELP | ALT+P - PROCESS | ALT+E - EXIT"));
    // Equal minimum and maximum sizes mean the user cannot resize the form.
    QCOMPARE(form->minimumSize(), form->maximumSize());
}

void TestFrmImportMaster::processImportsAndStaysOpen() {
    Screen s;
    HookedProgress progress;
    s.form->setProgress(progress);
    s.form->txtPath->setText(s.f.file(QStringLiteral("eq.csv"), kNseEq));
    // Prompts are scripted ahead of the action that raises them, because the answer is needed
    // while the form is still inside its own call.
    s.f.prompter.expectMessage(QStringLiteral("Contract master imported sucessfully."), Icon::Information);
    QTest::keyClick(s.form, Qt::Key_P, Qt::AltModifier);
    // Polls for a while, so the check does not depend on the shortcut having been handled by the
    // time keyClick returns.
    QTRY_VERIFY2(s.f.prompter.ok(), qPrintable(s.f.prompter.problems()));
    QCOMPARE(s.f.products(), (QStringList{"NSE-EQ|ACC|1", "NSE-EQ|INFY|1"}));
    // The caption differs between the equity file and the lots file, so it shows which of the two
    // imports ran.
    QCOMPARE(progress.caption, QStringLiteral("Updating Scrip Master ..."));

    // The screen stays open: the next file on another exchange.
    QVERIFY(s.form && s.form->isVisible());
    s.form->cmbExchange->setCurrentText(QStringLiteral("NSE-FO"));
    // NIFTY has 50 in all three month columns, so the expected lot is the same whichever month is
    // read.
    s.form->txtPath->setText(
        s.f.file(QStringLiteral("lots.csv"), "UNDERLYING,SYMBOL,APR-09,MAY-09,JUN-09\r\nNifty,NIFTY,50,50,50\r\n"));
    s.f.prompter.expectMessage(QStringLiteral("Contract master imported sucessfully."), Icon::Information);
    QTest::mouseClick(s.form->cmbProcess, Qt::LeftButton);
    QVERIFY2(s.f.prompter.ok(), qPrintable(s.f.prompter.problems()));
    // The equity products of the first run are still there: importing NSE-FO leaves NSE-EQ alone.
    QCOMPARE(s.f.products(), (QStringList{"NSE-EQ|ACC|1", "NSE-EQ|INFY|1", "NSE-FO|NIFTY|50"}));
    QCOMPARE(progress.caption, QStringLiteral("Updating Contract Master ..."));

    // An exchange without a reader does nothing.
    s.form->cmbExchange->setCurrentText(QStringLiteral("BSE-FO"));
    QTest::mouseClick(s.form->cmbProcess, Qt::LeftButton);
    // Still the two messages of the earlier runs: nothing was expected for this click and nothing
    // was shown.
    QVERIFY(s.f.prompter.shown().size() == 2);
    QVERIFY(s.form && s.form->isVisible());
}

void TestFrmImportMaster::missingFileFocusesThePath() {
    Screen s;
    // A name in the test's own folder that was never written, so it cannot exist by chance.
    s.form->txtPath->setText(s.f.dir.filePath(QStringLiteral("none.csv")));
    // Focus starts elsewhere; otherwise the last check would pass even if the form never moved it.
    s.form->cmbExchange->setFocus();
    s.f.prompter.expectMessage(QStringLiteral("Invalid file name."), Icon::Critical);
    QTest::mouseClick(s.form->cmbProcess, Qt::LeftButton);
    QVERIFY2(s.f.prompter.ok(), qPrintable(s.f.prompter.problems()));
    QTRY_COMPARE(QApplication::focusWidget(), s.form->txtPath);
}

void TestFrmImportMaster::processIsHeldWhileAFileIsRead() {
    // The progress lets the window system in between lines; a press of
    // Process, Exit or the close box meanwhile must start nothing.
    Screen s;
    HookedProgress progress;
    s.form->setProgress(progress);
    s.form->txtPath->setText(s.f.file(QStringLiteral("eq.csv"), kNseEq));
    QStringList seen;
    // Runs at each progress step. It notes the state of the form first and then tries every way of
    // starting or leaving, so the notes are not coloured by the attempts.
    progress.onValue = [&] {
        frmImportMaster* form = s.form;
        seen << QStringLiteral("%1 %2 %3 %4")
                    .arg(form->running())
                    .arg(form->cmbProcess->isEnabled())
                    .arg(form->cmbExit->isEnabled())
                    .arg(form->cmdPath->isEnabled());
        QTest::mouseClick(form->cmbProcess, Qt::LeftButton);
        // Calling Process() directly goes round the disabled button, so it is the form's own
        // running state that has to turn it down.
        form->Process();
        // close() returns false when the form refuses to close.
        QVERIFY(!form->close());
        // A click that waits in the queue until the run is over.
        const QPoint at = form->cmbProcess->rect().center();
        // A click is a press and a release. Both are posted, not sent, so they wait for the event
        // loop; the queue takes over the events and deletes them.
        for (QEvent::Type type : {QEvent::MouseButtonPress, QEvent::MouseButtonRelease})
            QCoreApplication::postEvent(form->cmbProcess,
                                        new QMouseEvent(type, at, form->cmbProcess->mapToGlobal(at), Qt::LeftButton,
                                                        type == QEvent::MouseButtonPress ? Qt::LeftButton : Qt::NoButton,
                                                        Qt::NoModifier));
    };
    // One run: one message.
    s.f.prompter.expectMessage(QStringLiteral("Contract master imported sucessfully."), Icon::Information);
    QTest::mouseClick(s.form->cmbProcess, Qt::LeftButton);
    // Lets the event loop deliver the waiting clicks. One that started a second run would bring a
    // second message, and the prompter expects one.
    QTest::qWait(50);
    QVERIFY2(s.f.prompter.ok(), qPrintable(s.f.prompter.problems()));
    // One entry for each of the two data lines: running is 1, while Process, Exit and Browse are
    // all disabled.
    QCOMPARE(seen, (QStringList{"1 0 0 0", "1 0 0 0"}));
    QCOMPARE(progress.finished, 1);
    QVERIFY(s.form);
    QVERIFY(!s.form->running());
    QVERIFY(s.form->cmbProcess->isEnabled());
    QVERIFY(s.form->cmbExit->isEnabled());
    QVERIFY(s.form->txtPath->isEnabled());

    // A run that fails releases the screen as well.
    progress.onValue = {};
    s.form->txtPath->setText(s.f.file(QStringLiteral("bad.csv"), "H,x\r\nACC,Acc,EQ,d,1,x,I,1\r\n"));
    s.f.prompter.expectMessage(QStringLiteral("bad.csv, line 2, field 6 (market lot): \"x\" is not a number."),
                               Icon::Critical);
    QTest::mouseClick(s.form->cmbProcess, Qt::LeftButton);
    QVERIFY2(s.f.prompter.ok(), qPrintable(s.f.prompter.problems()));
    // Enabled again although the import stopped half way, so the user can mend the path or the
    // file and try once more.
    QVERIFY(s.form->cmbProcess->isEnabled());
}

void TestFrmImportMaster::browseAndExit() {
    Screen s;
    s.f.prompter.expectOpenFile(QStringLiteral("Open"), QStringLiteral("/data/scrip.txt"));
    QTest::mouseClick(s.form->cmdPath, Qt::LeftButton);
    QCOMPARE(s.form->txtPath->text(), QStringLiteral("/data/scrip.txt"));
    // An empty name is a cancelled dialog. The path chosen before must survive it.
    s.f.prompter.expectOpenFile(QStringLiteral("Open"), QString());
    QTest::mouseClick(s.form->cmdPath, Qt::LeftButton);
    QCOMPARE(s.form->txtPath->text(), QStringLiteral("/data/scrip.txt"));
    QVERIFY2(s.f.prompter.ok(), qPrintable(s.f.prompter.problems()));

    QTest::keyClick(s.form, Qt::Key_X, Qt::AltModifier);
    // The form is deleted from the event loop after it closes, not inside the key press, so the
    // test waits for the pointer to go null.
    QTRY_VERIFY(s.form.isNull());
}

void TestFrmImportMaster::menuItemOpensOneWindowOfItsOwn() {
    Fixture f;
    MDIMain frame(f.ctx, f.services);
    frame.setEntryVisible(QStringLiteral("Import Contract Master"), true);
    QAction* item = frame.action(MenuAction::ImportContractMaster);
    // The item exists from the start but stays disabled until the trade screens are registered and
    // give it something to open.
    QVERIFY(!item->isEnabled());
    registerTradeScreens(frame, f.ctx, f.services);
    QVERIFY(item->isEnabled());
    frame.show();

    item->trigger();
    QPointer<frmImportMaster> form = qobject_cast<frmImportMaster*>(frame.findScreen(QStringLiteral("frmImportMaster")));
    QVERIFY(form);
    // The form has the frame as parent yet is a top-level window, so it must not turn up among the
    // MDI area's subwindows.
    QVERIFY(form->isWindow());
    QVERIFY(frame.mdiArea()->subWindowList().isEmpty());
    QCOMPARE(form->parentWidget(), &frame);
    QCOMPARE(form->minimumSize(), form->maximumSize());
    const QPoint middle = form->screen()->availableGeometry().center();
    const QPoint centre = form->frameGeometry().center();
    // Halving odd sizes rounds, so the two centres may be a pixel or so apart in each direction.
    QVERIFY2((centre - middle).manhattanLength() <= 2,
             qPrintable(QStringLiteral("%1,%2 / %3,%4").arg(centre.x()).arg(centre.y()).arg(middle.x()).arg(middle.y())));

    // Chosen again: the same window, where the user left it.
    form->move(form->pos() + QPoint(40, 30));
    // Read back after the move, because the window system may put the window elsewhere than asked.
    const QPoint moved = form->pos();
    item->trigger();
    QCOMPARE(frame.findScreen(QStringLiteral("frmImportMaster")), form.data());
    QCOMPARE(form->pos(), moved);

    // Exit really ends the window, so the next choice of the item has to build a new one instead
    // of finding the old.
    form->cmbExit->click();
    QTRY_VERIFY(form.isNull());
    item->trigger();
    QVERIFY(frame.findScreen(QStringLiteral("frmImportMaster")));
}

// Supplies the main function and a QApplication, which widgets need before they can be created.
QTEST_MAIN(TestFrmImportMaster)
#include "tst_frmimportmaster.moc"
