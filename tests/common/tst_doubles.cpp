// The scripted prompter that every test of messages relies on: it must
// answer as scripted, and catch every prompt that is not.

#include "TestDoubles.h"

#include <QtTest>

using namespace quillon;

// Queues scripted steps on a ScriptedPrompter, fires prompts at it, then reads back ok(),
// problems() and shown(). Each test builds its own prompter, so no state passes from one test to
// the next. Steps are queued first through chained expect calls and then met by prompts in the
// same order. The problem report holds one failure per line, which is why the tests split it on
// line breaks to count failures.
class TestDoubles : public QObject {
    Q_OBJECT

private slots:
    void followsScript();
    void unexpectedPromptFailsAndAnswersNegatively();
    void wrongTextFailsWithBothTexts();
    void wrongKindKeepsStepForLater();
    void wrongIconFails();
    void reportsUnusedSteps();
};

// Scripts one step of each kind, with a second input step. The std::nullopt input and the empty
// file name are scripted answers here, so they must not count as failures.
void TestDoubles::followsScript() {
    ScriptedPrompter p;
    p.expectMessage(QStringLiteral("Saved."), Icon::Information)
        .expectYesNo(QStringLiteral("Delete?"), Answer::Yes)
        .expectYesNoCancel(QStringLiteral("Save changes?"), Answer::Cancel)
        .expectInput(QStringLiteral("Enter Password"), QStringLiteral("secret"))
        .expectInput(QStringLiteral("Code"), std::nullopt)
        .expectOpenFile(QStringLiteral("Open"), QStringLiteral("/tmp/a.txt"))
        .expectSaveFile(QStringLiteral("Save"), QString());

    p.message(QStringLiteral("Saved."), Icon::Information, QString());
    QCOMPARE(p.yesNo(QStringLiteral("Delete?"), Icon::Question, QStringLiteral("Trades")), Answer::Yes);
    QCOMPARE(p.yesNoCancel(QStringLiteral("Save changes?"), Icon::Question, QString()), Answer::Cancel);
    QCOMPARE(p.input(QStringLiteral("Enter Password"), QString(), true, QString()), QStringLiteral("secret"));
    QCOMPARE(p.input(QStringLiteral("Code"), QStringLiteral("C"), false, QString()), std::nullopt);
    QCOMPARE(p.openFileName(QStringLiteral("Open"), QString(), QString()), QStringLiteral("/tmp/a.txt"));
    QCOMPARE(p.saveFileName(QStringLiteral("Save"), QString(), QString()), QString());

    QVERIFY2(p.ok(), qPrintable(p.problems()));
    QCOMPARE(p.shown().size(), 7);
    // The script names neither title nor icon for this question, yet both are recorded as the
    // caller passed them.
    QCOMPARE(p.shown()[1].title, QStringLiteral("Trades"));
    QCOMPARE(p.shown()[1].icon, Icon::Question);
    // Entries 3 and 4 are the two inputs; masked follows the third argument of input(), true and
    // then false.
    QVERIFY(p.shown()[3].masked);
    QVERIFY(!p.shown()[4].masked);
}

void TestDoubles::unexpectedPromptFailsAndAnswersNegatively() {
    ScriptedPrompter p;
    p.message(QStringLiteral("Hello"), Icon::None, QString());
    QCOMPARE(p.yesNo(QStringLiteral("Go on?"), Icon::Question, QString()), Answer::No);
    QCOMPARE(p.yesNoCancel(QStringLiteral("Save?"), Icon::Question, QString()), Answer::Cancel);
    // The preset text "x" must not come back as if the user had accepted it.
    QCOMPARE(p.input(QStringLiteral("Name"), QStringLiteral("x"), false, QString()), std::nullopt);
    QCOMPARE(p.openFileName(QStringLiteral("Open"), QString(), QString()), QString());

    QVERIFY(!p.ok());
    const QString problems = p.problems();
    for (const char* text : {"Hello", "Go on?", "Save?", "Name", "Open"})
        QVERIFY2(problems.contains(QStringLiteral("\"%1\"").arg(QLatin1String(text))), qPrintable(problems));
    QCOMPARE(problems.split(u'\n').size(), 5);
    QCOMPARE(p.shown().size(), 5);
}

void TestDoubles::wrongTextFailsWithBothTexts() {
    ScriptedPrompter p;
    p.expectYesNo(QStringLiteral("Delete this party?"), Answer::Yes).expectMessage(QStringLiteral("Deleted."));
    // A misspelt prompt must not get the scripted answer.
    QCOMPARE(p.yesNo(QStringLiteral("Delete this Party?"), Icon::Question, QString()), Answer::No);
    p.message(QStringLiteral("Deleted."), Icon::None, QString());

    const QString problems = p.problems();
    QVERIFY(problems.contains(QStringLiteral("\"Delete this party?\"")));
    QVERIFY(problems.contains(QStringLiteral("\"Delete this Party?\"")));
    // The step was used up by the wrong prompt; the next one still matches.
    QCOMPARE(problems.split(u'\n').size(), 1);
}

void TestDoubles::wrongKindKeepsStepForLater() {
    ScriptedPrompter p;
    p.expectMessage(QStringLiteral("Done."));
    QCOMPARE(p.yesNo(QStringLiteral("Done."), Icon::Question, QString()), Answer::No);
    // Needed beside the count below, because splitting an empty report also gives one part.
    QVERIFY(!p.ok());
    p.message(QStringLiteral("Done."), Icon::None, QString());
    // One failure for the extra question; the message step was still there.
    QCOMPARE(p.problems().split(u'\n').size(), 1);
    // The message used up the kept step, so nothing is left over to report.
    QVERIFY(!p.problems().contains(QStringLiteral("Unused")));
}

void TestDoubles::wrongIconFails() {
    ScriptedPrompter p;
    // The second step names no icon, so the Exclamation it gets below is accepted.
    p.expectMessage(QStringLiteral("Incorrect Password."), Icon::Critical).expectMessage(QStringLiteral("Any icon"));
    p.message(QStringLiteral("Incorrect Password."), Icon::Information, QString());
    p.message(QStringLiteral("Any icon"), Icon::Exclamation, QString());
    // The report has to name the scripted icon; the one shown was Information.
    QVERIFY(p.problems().contains(QStringLiteral("critical")));
    QCOMPARE(p.problems().split(u'\n').size(), 1);
}

void TestDoubles::reportsUnusedSteps() {
    ScriptedPrompter p;
    p.expectMessage(QStringLiteral("First.")).expectInput(QStringLiteral("Second"), QStringLiteral("2"));
    p.message(QStringLiteral("First."), Icon::None, QString());
    // No prompt has gone wrong yet, but a step still waiting is enough to make ok() false.
    QVERIFY(!p.ok());
    QVERIFY(p.problems().contains(QStringLiteral("Unused")));
    QVERIFY(p.problems().contains(QStringLiteral("\"Second\"")));
    QVERIFY(!p.problems().contains(QStringLiteral("First.")));
    // Meeting the last step turns ok() true again, so a test should ask for the verdict only after
    // its last prompt.
    QCOMPARE(p.input(QStringLiteral("Second"), QString(), false, QString()), QStringLiteral("2"));
    QVERIFY(p.ok());
}

QTEST_GUILESS_MAIN(TestDoubles)
#include "tst_doubles.moc"
