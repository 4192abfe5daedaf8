// The preview window: opening a report, paging with the keys, finding text,
// saving a copy, printing, and what it shows when it cannot show the report.

#include "PreviewWindow.h"
#include "Printing.h"
#include "Settings.h"
#include "Setup.h"
#include "TestDoubles.h"

#include <QAction>
#include <QApplication>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QPushButton>
#include <QScrollBar>
#include <QTextBlock>
#include <QTextEdit>
#include <QToolButton>
#include <QPointer>
#include <QtTest>

using namespace quillon;
using namespace quillon::preview;

namespace {

// Works the preview window as a user would, with key presses, clicks and triggered actions, and
// reads the results from its child widgets, found by object name. open() creates a window through
// a Setup object. Prompts, print commands and the page printer are replaced by doubles that a test
// scripts beforehand and examines afterwards. init() makes new doubles and clears the shared
// settings before each run, and cleanup() removes the windows before the doubles they use. The
// report used by most tests fills three pages of 24 lines.
const QString kFixture = QStringLiteral(QUILLON_FIXTURES "/preview/Bill-tester.txt");

// The marker keeps a file that could not be opened apart from one that is empty.
QByteArray fileBytes(const QString& path) {
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray("<unreadable>");
}

// Stands in for the printer dialog as well as the printer. choosePrinter either gives the number
// of copies or throws as a cancelled dialog does, so a test can take both paths without a dialog
// on the screen.
class RecordingPrinter : public BlockPrinter {
public:
    int choosePrinter(QWidget*) override {
        if (cancel) throw PreviewError{32755, QStringLiteral("Cancel was selected.")};
        return copies;
    }
    void printDocument(const RenderedText& block, const QFont&) override { documents.append(block.text); }
    int copies = 1;
    bool cancel = false;
    QStringList documents;
};

} // namespace

class TestPreviewWindow : public QObject {
    Q_OBJECT
private slots:
    void init();
    void cleanup();
    void opensTheFirstPage();
    void rendersCodesOnThePage();
    void pagesWithTheKeys();
    void keysActOnceWithTheirOwnModifiers();
    void findsOnThePage();
    void failedFindNamesTheText();
    void escapeClosesPanelThenWindow();
    void savesACopy();
    void saveCancelledOrWithoutExtension();
    void missingFile();
    void unusablePageLength();
    void scrollBarFollowsLongPages_data();
    void scrollBarFollowsLongPages();
    void windowsKeepTheirOwnReport();
    void printsRaw();
    void rawPrintWaitsForTheSpooler();
    void rawPrintFailureIsReported_data();
    void rawPrintFailureIsReported();
    void printsOnThePagePrinter();
    void withoutHostSeams();
    void remembersTheFont();

private:
    // The default page length of 24 is what gives the fixture its three pages. A null page length
    // has a meaning of its own: the property is then not set at all.
    PreviewWindow* open(const QString& source, const QString& pageLength = QStringLiteral("24"),
                        const QString& title = QStringLiteral("Bill Register"));
    QString lineOf(PreviewWindow* w, int line) const;
    QString writeReport(const QString& name, const QList<QByteArray>& lines);

    ScriptedPrompter* m_prompter = nullptr;
    RecordingCommands* m_commands = nullptr;
    FakeHost* m_host = nullptr;
    QTemporaryDir* m_dir = nullptr;
};

// Everything is made anew for each slot and data row, so expected prompts, recorded calls and
// files do not carry over from one to the next.
void TestPreviewWindow::init() {
    settings() = PreviewSettings{};
    m_prompter = new ScriptedPrompter;
    m_commands = new RecordingCommands;
    m_host = new FakeHost;
    m_dir = new QTemporaryDir;
}

void TestPreviewWindow::cleanup() {
    // The windows go first, since they were given pointers to the doubles deleted below. QPointer
    // turns null if deleting one window takes another with it, and deleting null does nothing.
    QList<QPointer<QWidget>> windows;
    for (QWidget* w : QApplication::topLevelWidgets())
        if (w->objectName() == QLatin1String("frmMain")) windows.append(w);
    qDeleteAll(windows);
    // Checked after the windows are gone, so that a prompt raised while one closes counts as well.
    QVERIFY2(m_prompter->ok(), qPrintable(m_prompter->problems()));
    delete m_prompter;
    delete m_commands;
    delete m_host;
    delete m_dir;
}

// Opens a window the way the engine does: a Setup object, its four
// settings, Preview.
PreviewWindow* TestPreviewWindow::open(const QString& source, const QString& pageLength, const QString& title) {
    // Preview() does not return its window, so it is found by comparison: the top-level widget
    // named frmMain that was not there before. The name keeps out menus and other top-level
    // widgets. If no window appears, the result is null.
    const QList<QWidget*> before = QApplication::topLevelWidgets();
    {
        // The Setup is gone at the end of this block, before the window is used, so the window has
        // to live on without it.
        Setup setup;
        setup.setHost(ComponentHost{m_prompter, m_commands, nullptr, m_host});
        setup.PrinterDevice(QStringLiteral("PRN1"));
        setup.Source(source);
        setup.ReportTitle(title);
        if (!pageLength.isNull()) setup.PageLength(pageLength);
        setup.Preview();
    }
    for (QWidget* w : QApplication::topLevelWidgets())
        if (!before.contains(w) && w->objectName() == QLatin1String("frmMain")) {
            // Tests send keys and check the focus, which a widget has only while its window is
            // active.
            w->activateWindow();
            return qobject_cast<PreviewWindow*>(w);
        }
    return nullptr;
}

QString TestPreviewWindow::lineOf(PreviewWindow* w, int line) const {
    // value() gives an empty string for a line past the end, so a page that is too short fails a
    // comparison and does not crash.
    return w->findChild<QTextEdit*>(QStringLiteral("richDisp"))->toPlainText().split(u'\n').value(line);
}

QString TestPreviewWindow::writeReport(const QString& name, const QList<QByteArray>& lines) {
    const QString path = m_dir->filePath(name);
    writeLines(path, lines);
    return path;
}

void TestPreviewWindow::opensTheFirstPage() {
    PreviewWindow* w = open(kFixture);
    QVERIFY(w);
    QVERIFY(w->isVisible());
    QVERIFY(w->isMaximized());
    QCOMPARE(w->windowTitle(), QStringLiteral("Bill Register"));
    QCOMPARE(w->findChild<QLabel*>(QStringLiteral("lblHedar"))->text(), QStringLiteral("BILL REGISTER"));
    QCOMPARE(w->findChild<QLabel*>(QStringLiteral("lblPage"))->text(), QStringLiteral("( PAGE 1 OF 3 )"));
    auto* page = w->findChild<QTextEdit*>(QStringLiteral("richDisp"));
    QVERIFY(page->isVisible());
    // 24 lines have 23 breaks between them; a break after the last line would show up as a 24th.
    QCOMPARE(page->toPlainText().count(u'\n'), 23);    // one page of 24 lines
    QCOMPARE(lineOf(w, 8).left(17), QStringLiteral("A001   CLIENT 001"));
    QCOMPARE(lineOf(w, 13).left(25), QStringLiteral(u"A006   CHARGES \u20ac AND \u00a3 CO"));
    QCOMPARE(page->textCursor().position(), 0);
    QVERIFY(!w->findChild<QFrame*>(QStringLiteral("picFind"))->isVisible());

    // The page file holds the page's lines as read.
    QFile pageFile(w->pageFilePath());
    QVERIFY(pageFile.open(QIODevice::ReadOnly));
    const QList<QByteArray> fixtureLines = fileBytes(kFixture).split('\n');
    // The file keeps the printer codes that the page box does not show, and unlike the text in the
    // box it ends with a line break.
    QCOMPARE(pageFile.readAll(), fixtureLines.mid(0, 24).join('\n') + '\n');
    // The page file must not lie beside the program.
    QVERIFY(!QFileInfo(w->pageFilePath()).absolutePath().startsWith(QCoreApplication::applicationDirPath()));

    // The toolbar's buttons and their tips, left to right.
    const QStringList keys{"First", "Prw", "Next", "Last", "Print", "Save", "Find", "Close"};
    const QStringList tips{"First Page (Ctrl+Home)", "Previous Page (Ctrl+PageUP)", "Next Page(Ctrl+PageDown)",
                           "Last Page (Ctrl+End)", "Print", "Save (F3)", "Find (F10)", "Close (Esc)"};
    // The action and its button carry the same object name, so the type given to findChild tells
    // which of the two is meant.
    for (int i = 0; i < keys.size(); ++i) {
        auto* action = w->findChild<QAction*>(keys[i]);
        QVERIFY2(action, qPrintable(keys[i]));
        QCOMPARE(action->toolTip(), tips[i]);
        QVERIFY(w->findChild<QToolButton*>(keys[i]));
    }
}

void TestPreviewWindow::rendersCodesOnThePage() {
    PreviewWindow* w = open(kFixture);
    auto* page = w->findChild<QTextEdit*>(QStringLiteral("richDisp"));
    QVERIFY(!page->toPlainText().contains(QChar(27)));
    QVERIFY(!page->toPlainText().contains(QChar(15)));
    // The title: 34 blanks, less two for the bold codes.
    QCOMPARE(lineOf(w, 3), QString(32, u' ') + QStringLiteral("BILL REGISTER"));
    QCOMPARE(lineOf(w, 0), QString(22, u' ') + QStringLiteral("MORVALE SECURITIES"));

    // charFormat() describes the character before the cursor, so the cursor is set one past the
    // wanted column. For column 32 it stands at 33 and reports on the "B" of "BILL REGISTER".
    auto formatAt = [&](int line, int column) {
        QTextCursor cursor(page->document()->findBlockByNumber(line));
        cursor.setPosition(cursor.position() + column + 1);
        return cursor.charFormat();
    };
    const QTextCharFormat title = formatAt(3, 32);
    QCOMPARE(title.fontWeight(), int(QFont::Bold));
    QCOMPARE(title.foreground().color(), QColor(Qt::black));
    // The owner line is double width and the address line condensed. Both show the default
    // colours, blue and red, since no test sets any.
    const QTextCharFormat owner = formatAt(0, 22);
    QCOMPARE(owner.fontPointSize(), 10.0);
    QCOMPARE(owner.foreground().color(), QColor(0, 0, 255));
    const QTextCharFormat address = formatAt(1, 30);
    QCOMPARE(address.fontPointSize(), 7.0);
    QCOMPARE(address.foreground().color(), QColor(255, 0, 0));
    QVERIFY(address.fontWeight() != int(QFont::Bold));
    const QTextCharFormat body = formatAt(8, 0);
    QVERIFY(body.fontWeight() != int(QFont::Bold));
    QCOMPARE(QFontInfo(page->document()->defaultFont()).pointSize(), 10);
}

void TestPreviewWindow::pagesWithTheKeys() {
    PreviewWindow* w = open(kFixture);
    auto* page = w->findChild<QTextEdit*>(QStringLiteral("richDisp"));
    auto* label = w->findChild<QLabel*>(QStringLiteral("lblPage"));
    struct Step {
        Qt::Key key;
        int page;
        const char* firstRow;
    };
    const Step steps[] = {
        {Qt::Key_PageDown, 2, "A013"}, {Qt::Key_PageDown, 3, "A025"}, {Qt::Key_PageDown, 3, "A025"},
        {Qt::Key_Home, 1, "A001"},     {Qt::Key_End, 3, "A025"},      {Qt::Key_PageUp, 2, "A013"},
        {Qt::Key_P, 1, "A001"},        {Qt::Key_PageUp, 1, "A001"},   {Qt::Key_N, 2, "A013"},
    };
    for (const Step& step : steps) {
        // The keys go to the text box, which has its own use for Ctrl+Home and Ctrl+End. The
        // window has to act on them first, or only the caret would move.
        QTest::keyClick(page, step.key, Qt::ControlModifier);
        QCOMPARE(w->currentPage(), step.page);
        QCOMPARE(label->text(), QStringLiteral("( PAGE %1 OF 3 )").arg(step.page));
        QCOMPARE(lineOf(w, 8).left(4), QLatin1String(step.firstRow));
        // Each turn puts the caret back at the top, also where the page stays the same.
        QCOMPARE(page->textCursor().position(), 0);
    }
    // The toolbar buttons page the same way.
    w->findChild<QAction*>(QStringLiteral("Last"))->trigger();
    QCOMPARE(w->currentPage(), 3);
    w->findChild<QAction*>(QStringLiteral("First"))->trigger();
    QCOMPARE(lineOf(w, 8).left(4), QStringLiteral("A001"));
    w->findChild<QAction*>(QStringLiteral("Next"))->trigger();
    w->findChild<QAction*>(QStringLiteral("Prw"))->trigger();
    QCOMPARE(w->currentPage(), 1);
}

// Ctrl combinations act only with exactly Ctrl; a key acts once, also from
// the find box.
void TestPreviewWindow::keysActOnceWithTheirOwnModifiers() {
    PreviewWindow* w = open(kFixture);
    auto* page = w->findChild<QTextEdit*>(QStringLiteral("richDisp"));
    // One modifier too many, none, and the wrong one: the page must stay at 1 after all three.
    QTest::keyClick(page, Qt::Key_PageDown, Qt::ControlModifier | Qt::ShiftModifier);
    QTest::keyClick(page, Qt::Key_PageDown);
    QTest::keyClick(page, Qt::Key_N, Qt::AltModifier);
    QCOMPARE(w->currentPage(), 1);

    w->showFind();
    auto* find = w->findChild<QLineEdit*>(QStringLiteral("txtFind"));
    // From page 1, a key handled by both the box and the window would lead to page 3 at once.
    // Reaching exactly 2 shows that it acted a single time.
    QTest::keyClick(find, Qt::Key_PageDown, Qt::ControlModifier);
    QCOMPARE(w->currentPage(), 2);
    QTest::keyClick(find, Qt::Key_N, Qt::ControlModifier);
    QCOMPARE(w->currentPage(), 3);
    QCOMPARE(find->text(), QString());    // the keys did not reach the box
}

void TestPreviewWindow::findsOnThePage() {
    PreviewWindow* w = open(kFixture);
    auto* page = w->findChild<QTextEdit*>(QStringLiteral("richDisp"));
    auto* panel = w->findChild<QFrame*>(QStringLiteral("picFind"));
    auto* find = w->findChild<QLineEdit*>(QStringLiteral("txtFind"));
    auto* findLink = w->findChild<QPushButton*>(QStringLiteral("lblFind"));
    QCOMPARE(findLink->text(), QStringLiteral("&Find"));
    QCOMPARE(w->findChild<QLabel*>(QStringLiteral("lblfindhedar"))->text(), QStringLiteral("Find Option"));

    // F11 with nothing remembered opens the panel.
    QTest::keyClick(page, Qt::Key_F11);
    QVERIFY(panel->isVisible());
    w->findChild<QPushButton*>(QStringLiteral("lblCancel"))->click();
    QVERIFY(!panel->isVisible());

    QTest::keyClick(page, Qt::Key_F10);
    QVERIFY(panel->isVisible());
    // Focus is given only in an active window, and activation comes from the window system with a
    // delay, so both are waited for before any typing.
    QVERIFY(QTest::qWaitForWindowActive(w));
    QTRY_VERIFY(find->hasFocus());
    QTest::keyClicks(find, QStringLiteral("settlement"));
    // Typing is enough to remember the text, before any search, and it is stored in capitals.
    QCOMPARE(settings().rememberedFind, QStringLiteral("SETTLEMENT"));
    // The word is searched for on page 2, which holds it at least twice; the two places tell "go
    // on" from "start again".
    QTest::keyClick(find, Qt::Key_N, Qt::ControlModifier);
    QCOMPARE(w->currentPage(), 2);

    const QString text = page->toPlainText();
    // Offsets in the plain text equal cursor positions in the document, because a paragraph break
    // counts as one character in both.
    const int first = int(text.indexOf(QStringLiteral("SETTLEMENT")));
    const int second = int(text.indexOf(QStringLiteral("SETTLEMENT"), first + 1));
    QVERIFY(first > 0 && second > first);
    auto selection = [&] { return qMakePair(page->textCursor().selectionStart(), page->textCursor().selectedText()); };
    const auto hit1 = qMakePair(first, QStringLiteral("SETTLEMENT"));
    const auto hit2 = qMakePair(second, QStringLiteral("SETTLEMENT"));

    // "&Find" goes on after the previous hit.
    findLink->click();
    QCOMPARE(selection(), hit1);
    findLink->click();
    QCOMPARE(selection(), hit2);
    QVERIFY(panel->isVisible());    // a search leaves the panel open

    // Enter searches from the top of the page each time.
    QTest::keyClick(find, Qt::Key_Return);
    QCOMPARE(selection(), hit1);
    QTest::keyClick(find, Qt::Key_Return);
    QCOMPARE(selection(), hit1);

    // F11 searches at once with the remembered text, and its selection stays.
    QTest::keyClick(page, Qt::Key_F11);
    // Goes on from the hit that Enter left: the last Enter selected the first hit, so F11 reaches
    // the second.
    QCOMPARE(selection(), hit2);

    // Paging starts the search afresh.
    QTest::keyClick(page, Qt::Key_Home, Qt::ControlModifier);
    QTest::keyClick(page, Qt::Key_N, Qt::ControlModifier);
    w->vMasterFind(QStringLiteral("SETTLEMENT"));
    QCOMPARE(selection(), hit1);

    // A hit on the page's first character is found too.
    QTest::keyClick(page, Qt::Key_Home, Qt::ControlModifier);
    find->setText(QString(22, u' '));
    // Set after the box, because a change in the box is what normally writes the remembered text.
    // The first line of page 1 has 22 blanks before MORVALE, so this text matches from position 0,
    // where a search starting one character later would miss it.
    settings().rememberedFind = QString(22, u' ') + QStringLiteral("MORVALE");
    QTest::keyClick(page, Qt::Key_F11);
    QCOMPARE(page->textCursor().selectionStart(), 0);
}

void TestPreviewWindow::failedFindNamesTheText() {
    PreviewWindow* w = open(kFixture);
    auto* page = w->findChild<QTextEdit*>(QStringLiteral("richDisp"));
    auto* find = w->findChild<QLineEdit*>(QStringLiteral("txtFind"));
    w->showFind();
    QTest::keyClicks(find, QStringLiteral("abc"));
    QCOMPARE(settings().rememberedFind, QStringLiteral("ABC"));
    // The expectation has to stand before the click, since the message is raised while the click
    // is handled. It names "ABC", the remembered form, and not "abc" as typed.
    m_prompter->expectMessage(QStringLiteral("String Not Found 'ABC'"), Icon::Critical);
    w->findChild<QPushButton*>(QStringLiteral("lblFind"))->click();
    QVERIFY2(m_prompter->ok(), qPrintable(m_prompter->problems()));
    QCOMPARE(m_prompter->shown().last().title, QString());    // the application title

    // A blank search text searches nothing.
    find->setText(QStringLiteral("   "));
    w->findChild<QPushButton*>(QStringLiteral("lblFind"))->click();
    QTest::keyClick(find, Qt::Key_Return);
    QCOMPARE(page->textCursor().selectedText(), QString());
}

void TestPreviewWindow::escapeClosesPanelThenWindow() {
    // The window deletes itself when closed. A plain pointer would dangle after the second Esc,
    // while QPointer turns null and can be tested.
    QPointer<PreviewWindow> w = open(kFixture);
    auto* page = w->findChild<QTextEdit*>(QStringLiteral("richDisp"));
    auto* panel = w->findChild<QFrame*>(QStringLiteral("picFind"));
    QTest::keyClick(page, Qt::Key_F10);
    QVERIFY(panel->isVisible());
    // Esc is sent from inside the find box, where it must close the panel and leave the window
    // open.
    QTest::keyClick(w->findChild<QLineEdit*>(QStringLiteral("txtFind")), Qt::Key_Escape);
    QVERIFY(!panel->isVisible());
    QVERIFY(w->isVisible());
    QTest::keyClick(page, Qt::Key_Escape);
    QTRY_VERIFY(w.isNull());    // closed and gone
}

void TestPreviewWindow::savesACopy() {
    PreviewWindow* w = open(kFixture);
    const QString target = m_dir->filePath(QStringLiteral("copy.txt"));
    QFile old(target);
    QVERIFY(old.open(QIODevice::WriteOnly));
    // The target already exists, so the later comparison also shows that its content is replaced
    // and not added to.
    old.write("an older file, longer than nothing");
    old.close();

    auto* page = w->findChild<QTextEdit*>(QStringLiteral("richDisp"));
    // Saves from page 2, to show that the copy is the whole report and not the page on display,
    // and that saving leaves the page where it was.
    QTest::keyClick(page, Qt::Key_PageDown, Qt::ControlModifier);
    m_prompter->expectSaveFile(QStringLiteral("Save As"), target);
    QTest::keyClick(page, Qt::Key_F3);
    QCOMPARE(fileBytes(target), fileBytes(kFixture));    // all pages, codes and all
    QCOMPARE(w->currentPage(), 2);
    QCOMPARE(w->findChild<QLabel*>(QStringLiteral("lblPage"))->text(), QStringLiteral("( PAGE 2 OF 3 )"));

    // The toolbar button saves too; F3 acts with any modifier.
    const QString again = m_dir->filePath(QStringLiteral("again.txt"));
    m_prompter->expectSaveFile(QStringLiteral("Save As"), again);
    w->findChild<QAction*>(QStringLiteral("Save"))->trigger();
    QCOMPARE(fileBytes(again), fileBytes(kFixture));
    const QString third = m_dir->filePath(QStringLiteral("third.txt"));
    m_prompter->expectSaveFile(QStringLiteral("Save As"), third);
    QTest::keyClick(page, Qt::Key_F3, Qt::ShiftModifier);
    QCOMPARE(fileBytes(third), fileBytes(kFixture));
}

void TestPreviewWindow::saveCancelledOrWithoutExtension() {
    PreviewWindow* w = open(kFixture);
    // The answers are used up in this order. An empty name is a cancelled dialog and a blank one
    // counts the same; a name without an extension gets ".TXT".
    m_prompter->expectSaveFile(QStringLiteral("Save As"), QString());
    m_prompter->expectSaveFile(QStringLiteral("Save As"), QStringLiteral("   "));
    const QString bare = m_dir->filePath(QStringLiteral("bills"));
    m_prompter->expectSaveFile(QStringLiteral("Save As"), bare);
    w->saveCopy();
    w->saveCopy();
    // Looked at before the third save, while the folder must still be empty. That also shows that
    // the window keeps its own files elsewhere.
    QCOMPARE(QDir(m_dir->path()).entryList(QDir::Files), QStringList{});
    w->saveCopy();
    QCOMPARE(fileBytes(bare + QStringLiteral(".TXT")), fileBytes(kFixture));
}

void TestPreviewWindow::missingFile() {
    const QString missing = m_dir->filePath(QStringLiteral("Bill-nobody.txt"));
    PreviewWindow* w = open(missing);
    auto* page = w->findChild<QTextEdit*>(QStringLiteral("richDisp"));
    QCOMPARE(page->toPlainText(), QStringLiteral("File Not Found !\n") + missing);
    QTextCursor cursor(page->document());
    cursor.setPosition(3);
    QCOMPARE(cursor.charFormat().fontWeight(), int(QFont::Bold));
    QCOMPARE(cursor.charFormat().foreground().color(), QColor(255, 0, 0));
    QCOMPARE(w->findChild<QLabel*>(QStringLiteral("lblPage"))->text(), QStringLiteral("1 OF 1"));

    // Paging and saving have nothing to work on.
    QTest::keyClick(page, Qt::Key_PageDown, Qt::ControlModifier);
    QCOMPARE(w->currentPage(), 1);
    // The dialog still appears although there is nothing to save, so it has to be expected; after
    // it no file is written.
    m_prompter->expectSaveFile(QStringLiteral("Save As"), m_dir->filePath(QStringLiteral("x.txt")));
    w->saveCopy();
    QVERIFY(!QFileInfo::exists(m_dir->filePath(QStringLiteral("x.txt"))));

    // The next showing tries again.
    QFile::copy(kFixture, missing);
    w->hide();
    w->show();
    QCOMPARE(w->findChild<QLabel*>(QStringLiteral("lblPage"))->text(), QStringLiteral("( PAGE 1 OF 3 )"));
    QCOMPARE(lineOf(w, 8).left(4), QStringLiteral("A001"));
}

void TestPreviewWindow::unusablePageLength() {
    // The page length was never set.
    PreviewWindow* w = open(kFixture, QString());
    auto* page = w->findChild<QTextEdit*>(QStringLiteral("richDisp"));
    QCOMPARE(page->toPlainText(), QStringLiteral("Error Noumber : 13\nType mismatch"));
    QTextCursor cursor(page->document());
    cursor.setPosition(1);
    QCOMPARE(cursor.charFormat().fontWeight(), int(QFont::Bold));
    QCOMPARE(cursor.charFormat().foreground().color(), QColor(255, 0, 0));
    // Paging has no pages to work on and must leave the error text as it is.
    QTest::keyClick(page, Qt::Key_End, Qt::ControlModifier);
    QCOMPARE(page->toPlainText(), QStringLiteral("Error Noumber : 13\nType mismatch"));

    // The value -4 is a number, so the property accepts it and open() does not fail. It is refused
    // when the window divides the report into pages, with error 5 and not 13.
    PreviewWindow* negative = open(kFixture, QStringLiteral("-4"));
    QCOMPARE(negative->findChild<QTextEdit*>(QStringLiteral("richDisp"))->toPlainText(),
             QStringLiteral("Error Noumber : 5\nInvalid procedure call or argument"));
}

void TestPreviewWindow::scrollBarFollowsLongPages_data() {
    QTest::addColumn<int>("lines");
    QTest::addColumn<bool>("configured");
    QTest::newRow("36 lines of 80") << 36 << true;
    QTest::newRow("20 lines of 80") << 20 << false;
}

void TestPreviewWindow::scrollBarFollowsLongPages() {
    QFETCH(int, lines);
    QFETCH(bool, configured);
    QList<QByteArray> report;
    // 76 letters and a number from 1000 up, which keeps four digits, make every line exactly 80
    // characters long.
    for (int i = 0; i < lines; ++i) report.append(QByteArray(76, 'x') + QByteArray::number(1000 + i));
    // The page length equals the number of lines, so the whole report stands on one page.
    PreviewWindow* w = open(writeReport(QStringLiteral("long.txt"), report), QString::number(lines));
    auto* bar = w->findChild<QScrollBar*>(QStringLiteral("vScrollBar"));
    auto* page = w->findChild<QTextEdit*>(QStringLiteral("richDisp"));
    QVERIFY(bar->isVisible());
    // Counts the breaks between lines: 36 lines give 36 * 80 + 35 = 2915 and 20 lines give 1619.
    // The bar takes its range from the longer page, while the shorter one leaves it at fixed
    // values.
    const int length = int(page->toPlainText().size());
    if (configured) {
        QCOMPARE(bar->maximum(), length);
        QCOMPARE(bar->singleStep(), 87);
        QCOMPARE(bar->pageStep(), 87);
    } else {
        QCOMPARE(bar->maximum(), 32767);
        QCOMPARE(bar->singleStep(), 184);
        QCOMPARE(bar->pageStep(), 2);
    }
    QCOMPARE(bar->minimum(), 0);

    // The bar moves the caret, and the caret moves the bar.
    bar->setValue(1000);
    // Both pages are longer than 1000 characters, so the caret lands on 1000 in either row.
    QCOMPARE(page->textCursor().position(), std::min(1000, length));
    QTextCursor cursor = page->textCursor();
    cursor.setPosition(500);
    // The other direction. The two follow each other, so a change on one side must settle and not
    // be pushed back by the other.
    page->setTextCursor(cursor);
    QCOMPARE(bar->value(), 500);
}

// A later preview changes the shared settings and may write the same report
// file again; an open window goes on showing, saving and printing its own.
void TestPreviewWindow::windowsKeepTheirOwnReport() {
    // Used here for its path alone. The empty file is removed again because QFile::copy does not
    // overwrite an existing one.
    const QString source = writeReport(QStringLiteral("Bill-u.txt"), {});
    QFile::remove(source);
    QFile::copy(kFixture, source);
    PreviewWindow* first = open(source, QStringLiteral("24"), QStringLiteral("Bill"));

    QList<QByteArray> other;
    for (int i = 0; i < 30; ++i) other.append(QByteArray("OTHER ") + QByteArray::number(i));
    QFile::remove(source);
    writeLines(source, other);
    // 30 lines at 10 a page give three pages as well, so the page label alone cannot tell the two
    // reports apart; the text of the lines does.
    PreviewWindow* second = open(source, QStringLiteral("10"), QStringLiteral("Other"));
    QVERIFY(second && second != first);
    QCOMPARE(second->findChild<QLabel*>(QStringLiteral("lblPage"))->text(), QStringLiteral("( PAGE 1 OF 3 )"));
    QCOMPARE(lineOf(second, 0), QStringLiteral("OTHER 0"));

    auto* page = first->findChild<QTextEdit*>(QStringLiteral("richDisp"));
    // The first window still divides by 24. Its last page starts with A025 although the shared
    // page length is now 10 and the file at the source path has other content.
    QTest::keyClick(page, Qt::Key_End, Qt::ControlModifier);
    QCOMPARE(first->findChild<QLabel*>(QStringLiteral("lblPage"))->text(), QStringLiteral("( PAGE 3 OF 3 )"));
    QCOMPARE(lineOf(first, 8).left(4), QStringLiteral("A025"));
    QCOMPARE(first->windowTitle(), QStringLiteral("Bill"));
    const QString copy = m_dir->filePath(QStringLiteral("copy.txt"));
    m_prompter->expectSaveFile(QStringLiteral("Save As"), copy);
    first->saveCopy();
    QCOMPARE(fileBytes(copy), fileBytes(kFixture));
}

void TestPreviewWindow::printsRaw() {
    PreviewWindow* w = open(kFixture);
    auto* page = w->findChild<QTextEdit*>(QStringLiteral("richDisp"));
    // Moves off the first page, so that the checks at the end can show that printing does not turn
    // the page.
    QTest::keyClick(page, Qt::Key_PageDown, Qt::ControlModifier);

    // Alt+P opens the print menu beside the button.
    auto* menu = w->findChild<QMenu*>(QStringLiteral("mnuPrint"));
    QTest::keyClick(page, Qt::Key_P, Qt::AltModifier);
    QTRY_VERIFY(menu->isVisible());
    QCOMPARE(w->findChild<QAction*>(QStringLiteral("mnuPrint_Dos"))->text(), QStringLiteral("DOS based"));
    QCOMPARE(w->findChild<QAction*>(QStringLiteral("mnuPrint_GUI"))->text(), QStringLiteral("GUI based"));
    // The menu keeps its own keys: Esc closes the menu, not the window.
    QPointer<PreviewWindow> alive(w);
    QTest::keyClick(menu, Qt::Key_Escape);
    QTRY_VERIFY(!menu->isVisible());
    QVERIFY(alive && alive->isVisible());
    // Enter picks the highlighted entry.
    QTest::keyClick(page, Qt::Key_P, Qt::AltModifier);
    QTRY_VERIFY(menu->isVisible());
    // Enter triggers the active entry, so it is set here. The prompt that follows proves that the
    // entry was picked, and the answer No keeps this part free of print jobs.
    menu->setActiveAction(w->findChild<QAction*>(QStringLiteral("mnuPrint_Dos")));
    m_prompter->expectYesNo(QStringLiteral("Print Document ?"), Answer::No);
    QTest::keyClick(menu, Qt::Key_Return);
    QVERIFY2(m_prompter->ok(), qPrintable(m_prompter->problems()));
    menu->hide();

    // Answered No: nothing printed.
    m_prompter->expectYesNo(QStringLiteral("Print Document ?"), Answer::No);
    w->findChild<QAction*>(QStringLiteral("mnuPrint_Dos"))->trigger();
    QVERIFY(m_commands->calls.isEmpty());

    m_prompter->expectYesNo(QStringLiteral("Print Document ?"), Answer::Yes);
    w->findChild<QAction*>(QStringLiteral("mnuPrint_Dos"))->trigger();
    QCOMPARE(m_commands->calls.size(), 1);
    QCOMPARE(m_commands->calls[0].program, QStringLiteral("lp"));
    // The window prints its own copy of the report, in its own folder.
    const QString printed = m_commands->calls[0].arguments.last();
    // PRN1 is not LPT1, so the printer is named with -d. The path comes last and is taken out
    // separately, because the folder differs from run to run.
    QCOMPARE(m_commands->calls[0].arguments.mid(0, 4), (QStringList{"-d", "PRN1", "-o", "raw"}));
    QCOMPARE(QFileInfo(printed).absolutePath(), QFileInfo(w->pageFilePath()).absolutePath());
    QCOMPARE(fileBytes(printed), fileBytes(kFixture));
    QVERIFY(!m_commands->calls[0].detached);

    // Every platform value prints through the spooler.
    m_host->platformValue = 1;
    m_prompter->expectYesNo(QStringLiteral("Print Document ?"), Answer::Yes);
    w->printRaw();
    QCOMPARE(m_commands->calls.size(), 2);
    QCOMPARE(m_commands->calls[1].program, QStringLiteral("lp"));
    QCOMPARE(m_commands->calls[1].arguments, (QStringList{"-d", "PRN1", "-o", "raw", printed}));

    QCOMPARE(w->currentPage(), 2);
    QCOMPARE(w->findChild<QLabel*>(QStringLiteral("lblPage"))->text(), QStringLiteral("( PAGE 2 OF 3 )"));
    QCOMPARE(lineOf(w, 8).left(4), QStringLiteral("A013"));
}

// The copy that goes to the spooler lies in the window's own folder, which
// goes with the window: the window waits until lp has taken the job, so that
// closing it at once cannot take the file away before lp has read it.
void TestPreviewWindow::rawPrintWaitsForTheSpooler() {
    QPointer<PreviewWindow> w = open(kFixture);
    QByteArray seenByLp;
    // Reads the file while the command is running. By the time the test could look for itself, the
    // window and its folder may be gone.
    m_commands->onRun = [&](const RecordingCommands::Call& call) {
        seenByLp = fileBytes(call.arguments.last());
    };
    m_prompter->expectYesNo(QStringLiteral("Print Document ?"), Answer::Yes);
    w->printRaw();
    QCOMPARE(m_commands->calls.size(), 1);
    QVERIFY(!m_commands->calls[0].detached);
    QCOMPARE(seenByLp, fileBytes(kFixture));
    // Kept as text before the window closes, to ask afterwards whether the file still exists.
    const QString printed = m_commands->calls[0].arguments.last();
    w->close();
    QTRY_VERIFY(w.isNull());
    QVERIFY(!QFileInfo::exists(printed));  // the folder went with the window
    // The function refers to a local variable of this test, so it must not stay behind in the
    // double once the test ends.
    m_commands->onRun = nullptr;
}

// An lp that fails, or cannot be run, is reported.
void TestPreviewWindow::rawPrintFailureIsReported_data() {
    QTest::addColumn<int>("status");
    QTest::addColumn<QString>("message");
    QTest::newRow("lp fails") << 1 << "The print command \"lp\" failed (exit status 1): the report was not printed.";
    QTest::newRow("no lp") << -1 << "The print command \"lp\" could not be run.";
}

void TestPreviewWindow::rawPrintFailureIsReported() {
    QFETCH(int, status);
    QFETCH(QString, message);
    PreviewWindow* w = open(kFixture);
    m_commands->exitCode = status;
    // Two prompts in order: the question comes first, and the error follows after the command has
    // returned its status.
    m_prompter->expectYesNo(QStringLiteral("Print Document ?"), Answer::Yes);
    m_prompter->expectMessage(message, Icon::Critical);
    w->printRaw();
    QVERIFY2(m_prompter->ok(), qPrintable(m_prompter->problems()));
    // A failed command is not tried again.
    QCOMPARE(m_commands->calls.size(), 1);
}

void TestPreviewWindow::printsOnThePagePrinter() {
    PreviewWindow* w = open(kFixture);
    auto* page = w->findChild<QTextEdit*>(QStringLiteral("richDisp"));
    QTest::keyClick(page, Qt::Key_PageDown, Qt::ControlModifier);
    auto printer = std::make_unique<RecordingPrinter>();
    // The window takes over the printer; this plain pointer is for looking at the records and is
    // valid as long as the window keeps that printer.
    RecordingPrinter* recording = printer.get();
    recording->copies = 2;
    w->setBlockPrinter(std::move(printer));
    w->findChild<QAction*>(QStringLiteral("mnuPrint_GUI"))->trigger();

    // Three blocks of 24 lines, each twice, rendered.
    QCOMPARE(recording->documents.size(), 6);
    QCOMPARE(recording->documents[0], recording->documents[1]);
    QCOMPARE(recording->documents[0].split(u'\n').value(8).left(4), QStringLiteral("A001"));
    QCOMPARE(recording->documents[2].split(u'\n').value(8).left(4), QStringLiteral("A013"));
    QCOMPARE(recording->documents[5].split(u'\n').value(8).left(4), QStringLiteral("A025"));
    QVERIFY(!recording->documents[0].contains(QChar(27)));
    QCOMPARE(QFileInfo(w->blockFilePath()).size(), qint64(0));
    QCOMPARE(w->currentPage(), 2);
    QCOMPARE(lineOf(w, 8).left(4), QStringLiteral("A013"));

    // Cancelling the printer dialog prints nothing and says so.
    recording->cancel = true;
    // The text is the description carried by the thrown error. The count staying at 6 shows that
    // the cancel came before any document was sent.
    m_prompter->expectMessage(QStringLiteral("Cancel was selected."));
    w->printBlocks();
    QCOMPARE(recording->documents.size(), 6);
}

// Without the host's seams the window shows and pages, but asks, tells and
// prints nothing.
void TestPreviewWindow::withoutHostSeams() {
    Setup setup;
    // All the host's services are null, which open() cannot arrange, so the Setup is used directly
    // here.
    setup.setHost(ComponentHost{});
    setup.Source(kFixture);
    setup.PageLength(QStringLiteral("24"));
    setup.Preview();
    setup.Preview(QStringLiteral("Print"));
    PreviewWindow* w = nullptr;
    for (QWidget* top : QApplication::topLevelWidgets())
        if (top->objectName() == QLatin1String("frmMain")) w = qobject_cast<PreviewWindow*>(top);
    QVERIFY(w);
    // No title was set, and the window then shows "Preview".
    QCOMPARE(w->windowTitle(), QStringLiteral("Preview"));
    auto* page = w->findChild<QTextEdit*>(QStringLiteral("richDisp"));
    QTest::keyClick(page, Qt::Key_PageDown, Qt::ControlModifier);
    QCOMPARE(w->currentPage(), 2);
    // Each of the following calls would normally ask or tell something: text not found, the save
    // dialog, the print question and the cancelled printer. None may fail for want of a prompter.
    w->vMasterFind(QStringLiteral("NOWHERE"));
    w->saveCopy();
    w->printRaw();
    auto printer = std::make_unique<RecordingPrinter>();
    printer->cancel = true;
    w->setBlockPrinter(std::move(printer));
    w->printBlocks();
    QVERIFY(m_commands->calls.isEmpty());
}

// The page box's font is remembered when a window closes and used by the
// next one.
void TestPreviewWindow::remembersTheFont() {
    QPointer<PreviewWindow> w = open(kFixture);
    QCOMPARE(w->findChild<QTextEdit*>(QStringLiteral("richDisp"))->font().family(), QStringLiteral("Lucida Console"));
    w->close();
    // The font is stored while the window closes, so the test waits for its end before it reads
    // the setting.
    QTRY_VERIFY(w.isNull());
    QCOMPARE(settings().rememberedFont, QStringLiteral("Lucida Console"));
    settings().rememberedFont = QStringLiteral("DejaVu Sans Mono");
    PreviewWindow* next = open(kFixture);
    // family() returns the name that was asked for and not the font found for it, so the test does
    // not need either font installed.
    QCOMPARE(next->findChild<QTextEdit*>(QStringLiteral("richDisp"))->font().family(),
             QStringLiteral("DejaVu Sans Mono"));
}

QTEST_MAIN(TestPreviewWindow)
#include "tst_previewwindow.moc"
