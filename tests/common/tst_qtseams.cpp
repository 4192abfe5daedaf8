// The Qt prompter: titles, icons, buttons and masked entry of its dialogs,
// and the hourglass pointer.

#include "QtSeams.h"

#include <QAbstractButton>
#include <QApplication>
#include <QInputDialog>
#include <QLineEdit>
#include <QMessageBox>
#include <QPointer>
#include <QTimer>
#include <QtTest>

#include <functional>

using namespace quillon;

namespace {

// Runs check on the dialog that the next modal call opens.
template <class Dialog>
void whenShown(std::function<void(Dialog*)> check) {
    // A zero timer fires only when an event loop runs, here the one inside the modal call, so
    // whenShown has to come before that call. check is captured by value because whenShown has
    // returned by then.
    QTimer::singleShot(0, [check] {
        auto* dialog = qobject_cast<Dialog*>(QApplication::activeModalWidget());
        QVERIFY(dialog);
        check(dialog);
    });
}

} // namespace

// Apart from busyNests, the tests queue their reaction with whenShown and then make the blocking
// prompter call. What they need from the dialog is copied into locals inside the callback, while
// the dialog is certain to exist, and compared after the call returns.
class TestQtSeams : public QObject {
    Q_OBJECT

private slots:
    void messageTitleAndIcon_data();
    void messageTitleAndIcon();
    void yesNoCancelAnswers();
    void maskedInput();
    void busyNests();
    void boxBelongsToTheActiveScreen();
    void screenClosedDuringABoxOutlivesTheCall();
};

void TestQtSeams::messageTitleAndIcon_data() {
    QTest::addColumn<QString>("title");
    // Icons travel as int, so the enums need no metatype declaration for the data table.
    QTest::addColumn<int>("icon");
    QTest::addColumn<QString>("shownTitle");
    QTest::addColumn<int>("shownIcon");
    // An empty title is replaced by the application's name.
    QTest::newRow("application title") << QString() << int(Icon::Critical) << QStringLiteral("Quillon")
                                       << int(QMessageBox::Critical);
    QTest::newRow("own title") << QStringLiteral("Component Registration Process") << int(Icon::Exclamation)
                               << QStringLiteral("Component Registration Process") << int(QMessageBox::Warning);
    QTest::newRow("information") << QString() << int(Icon::Information) << QStringLiteral("Quillon")
                                 << int(QMessageBox::Information);
}

void TestQtSeams::messageTitleAndIcon() {
    QFETCH(QString, title);
    QFETCH(int, icon);
    QFETCH(QString, shownTitle);
    QFETCH(int, shownIcon);
    QString seenTitle, seenText;
    // Not a QMessageBox icon value, so a callback that never ran cannot pass the comparison.
    int seenIcon = -1;
    whenShown<QMessageBox>([&](QMessageBox* box) {
        seenTitle = box->windowTitle();
        seenText = box->text();
        seenIcon = box->icon();
        // Ends the modal call; without it message() would not return.
        box->accept();
    });
    QtPrompter prompter;
    prompter.message(QStringLiteral("Required file missing.\nlibQNPrint.so"), Icon(icon), title);
    QCOMPARE(seenTitle, shownTitle);
    QCOMPARE(seenText, QStringLiteral("Required file missing.\nlibQNPrint.so"));
    QCOMPARE(seenIcon, shownIcon);
}

void TestQtSeams::yesNoCancelAnswers() {
    QtPrompter prompter;
    for (auto [button, answer] : {std::pair{QMessageBox::Yes, Answer::Yes}, std::pair{QMessageBox::No, Answer::No},
                                  std::pair{QMessageBox::Cancel, Answer::Cancel}}) {
        // The init-capture is needed because C++17 lambdas cannot capture a structured binding by
        // name.
        whenShown<QMessageBox>([button = button](QMessageBox* box) { box->button(button)->click(); });
        QCOMPARE(prompter.yesNoCancel(QStringLiteral("Save?"), Icon::Question, QString()), answer);
    }
    whenShown<QMessageBox>([](QMessageBox* box) {
        // button() returns null for a button the box does not have, so this proves that yesNo
        // offers no Cancel.
        QVERIFY(!box->button(QMessageBox::Cancel));
        box->button(QMessageBox::No)->click();
    });
    QCOMPARE(prompter.yesNo(QStringLiteral("Delete?"), Icon::Question, QString()), Answer::No);
}

void TestQtSeams::maskedInput() {
    QtPrompter prompter;
    // Starts as the opposite of the expected Password. The second dialog then starts from Password
    // and expects Normal, so each comparison needs its callback to have run.
    QLineEdit::EchoMode mode = QLineEdit::Normal;
    QString shownDefault, title;
    whenShown<QInputDialog>([&](QInputDialog* dialog) {
        mode = dialog->textEchoMode();
        shownDefault = dialog->textValue();
        title = dialog->windowTitle();
        dialog->setTextValue(QStringLiteral("secret"));
        dialog->accept();
    });
    QCOMPARE(prompter.input(QStringLiteral("Enter Password"), QStringLiteral("x"), true, QString()),
             QStringLiteral("secret"));
    QCOMPARE(mode, QLineEdit::Password);
    QCOMPARE(shownDefault, QStringLiteral("x"));
    QCOMPARE(title, QStringLiteral("Quillon"));

    whenShown<QInputDialog>([&](QInputDialog* dialog) {
        mode = dialog->textEchoMode();
        dialog->reject();
    });
    // A cancelled dialog gives no value at all, which callers can tell from an accepted empty
    // text.
    QCOMPARE(prompter.input(QStringLiteral("Code"), QString(), false, QString()), std::nullopt);
    QCOMPARE(mode, QLineEdit::Normal);
}

void TestQtSeams::busyNests() {
    QtPrompter prompter;
    QVERIFY(!QApplication::overrideCursor());
    prompter.setBusy(true);
    prompter.setBusy(true);
    QVERIFY(QApplication::overrideCursor());
    QCOMPARE(QApplication::overrideCursor()->shape(), Qt::WaitCursor);
    // Two calls with true need two with false: after the first one the wait cursor must still be
    // there.
    prompter.setBusy(false);
    QVERIFY(QApplication::overrideCursor());
    prompter.setBusy(false);
    QVERIFY(!QApplication::overrideCursor());
    prompter.setBusy(false);    // one too many is harmless
    QVERIFY(!QApplication::overrideCursor());
}

void TestQtSeams::boxBelongsToTheActiveScreen() {
    // A box owned by the main window left the screen that asked behind it.
    QWidget frame;
    frame.show();
    // A child of frame, but a window of its own through Qt::Window, so it can be the active one.
    QWidget screen(&frame, Qt::Window);
    screen.show();
    screen.activateWindow();
    // Activation is asynchronous; the box must not be opened before the screen really is active.
    QVERIFY(QTest::qWaitForWindowActive(&screen));
    // The prompter is given frame, yet the box has to belong to the active screen.
    QtPrompter prompter(&frame);
    QWidget* owner = nullptr;
    whenShown<QMessageBox>([&](QMessageBox* box) {
        owner = box->parentWidget();
        box->accept();
    });
    prompter.message(QStringLiteral("Saved."), Icon::Information, {});
    QCOMPARE(owner, &screen);
    // Retried, because the window system hands activation back some time after the box closes.
    QTRY_COMPARE(QApplication::activeWindow(), &screen);
}

void TestQtSeams::screenClosedDuringABoxOutlivesTheCall() {
    QWidget frame;
    frame.show();
    // On the heap because WA_DeleteOnClose deletes it; the QPointer turns null when that happens.
    QPointer<QWidget> screen = new QWidget(&frame, Qt::Window);
    screen->setAttribute(Qt::WA_DeleteOnClose);
    screen->show();
    screen->activateWindow();
    QVERIFY(QTest::qWaitForWindowActive(screen));
    QtPrompter prompter(&frame);
    whenShown<QMessageBox>([&](QMessageBox* box) {
        screen->close();  // the session closes every window
        // Accepting one event loop turn later gives a deletion caused by close() the chance to
        // strike while the box is open. With box as context, the call is dropped if the box is
        // gone.
        QTimer::singleShot(0, box, &QMessageBox::accept);
    });
    // The box ends through accept() without a button being clicked, and that must not count as
    // Yes.
    QCOMPARE(prompter.yesNo(QStringLiteral("Are You Sure ?"), Icon::Question, {}), Answer::No);
    QVERIFY(!screen.isNull());  // the code that asked still has its screen
    // The deletion is only postponed: it follows once the event loop runs after the call.
    QTRY_VERIFY(screen.isNull());
}

// Creates a full QApplication, which the dialogs and the override cursor need.
QTEST_MAIN(TestQtSeams)
#include "tst_qtseams.moc"
