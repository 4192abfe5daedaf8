// The print options dialog: its defaults, Generate and Cancel filling the
// report request, group mode, the exchange and settlement checks, keys and
// the lists F12 opens.

#include "Database.h"
#include "Schema.h"
#include "TestDoubles.h"
#include "frmPrintOptions.h"

#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTableView>
#include <QTemporaryDir>
#include <QTimer>
#include <QtTest>
#include <functional>

using namespace quillon;

namespace {

// Items come back in display order, so comparing the result with a literal list checks the sorting
// of a box as well as its content. An empty box gives an empty list.
QStringList itemsOf(const QComboBox* combo) {
    QStringList items;
    for (int i = 0; i < combo->count(); ++i) items << combo->itemText(i);
    return items;
}

// The tests build a fresh one for every dialog or group of dialogs that must share a context.
// Members are destroyed in reverse order, so the context and its database go before the temporary
// directory that holds the file. Declare the dialog after the fixture, because it works on the
// fixture's context.
struct Fixture {
    QTemporaryDir dir;
    WorkingContext ctx;
    ScriptedPrompter prompter;
    FixedClock clock;

    // The order matters: the file is created first, then the tables, then the rows and the
    // exchange flags. A dialog reads its exchange list and report style while it is constructed,
    // so a test that wants other values must set them before it builds the dialog.
    Fixture() {
        ctx.vDb = std::make_unique<Database>();
        ctx.vDb->open(dir.filePath(QStringLiteral("F0108-09.db")), Database::Mode::Create);
        createBaseTables(*ctx.vDb);
        // The NSE-FO codes are stored out of order and in mixed case, so the settlement list can
        // show that it sorts and upper-cases them. The MCX row gives the settlement check a code
        // that exists, but under another exchange.
        const QList<QVariantList> settlements = {
            {"NSE-FO", "s0801", "01/01/2008", "31/01/2008"},
            {"NSE-FO", "S0812", "01/12/2008", "31/12/2008"},
            {"NSE-FO", "s0805", "01/05/2008", "31/05/2008"},
            {"MCX", "M0805", "02/05/2008", "30/05/2008"},
        };
        // Values are bound by position, so the order inside a row must match the column list of
        // the INSERT.
        for (const QVariantList& s : settlements)
            ctx.vDb->exec(QStringLiteral("INSERT INTO Settlement (ExCode, SettCode, SettDtFrom, SettDtTo) "
                                         "VALUES (?, ?, ?, ?)"),
                          s);
        // P001 and P002 belong to one family spelt in two letter cases, which group mode must
        // join. The remaining rows cover the party types that the F12 lists tell apart: cash,
        // bank, bank overdraft, a journal book and a group.
        const QList<QVariantList> parties = {
            {"P001", "ALPHA", "CUSTOMER", "", "FAM1"},   {"P002", "BETA", "CUSTOMER", "", "fam1"},
            {"P003", "GAMMA", "CUSTOMER", "", "FAM2"},   {"CASH", "CASH IN HAND", "CASH", "", ""},
            {"HDFC", "HDFC BANK", "Bank", "", ""},       {"ODBK", "OVERDRAFT", "BANK OVERDRAFT", "", ""},
            {"JRNL", "JOURNAL BOOK", "BOOK", "Journal", ""}, {"GRP1", "SUNDRY", "GROUP", "", ""},
        };
        for (const QVariantList& p : parties)
            ctx.vDb->exec(QStringLiteral("INSERT INTO Party (PtyCode, PtyName, Type, SubType, SubGroup) "
                                         "VALUES (?, ?, ?, ?, ?)"),
                          p);
        // NSE-FO, MCX and NSE-EQ; NSEL-EQ is flagged but holds no number.
        ctx.vExchangeFlags = exchangeFlagsFromText(QStringLiteral("FFFFFFFFFFF"));
        // Exchange numbers count from one and the slots from zero, so 1, 4 and 6 land in slots 0,
        // 3 and 5.
        for (int n : {1, 4, 6}) ctx.vExchangeFlags[n - 1] = ExchangeFlag{QString::number(n), QStringLiteral("T")};
        ctx.vExchangeFlags[8] = ExchangeFlag{QStringLiteral("0"), QStringLiteral("T")};
        // The style box starts from this value, and Generate writes the chosen style back to it.
        ctx.vReportFormat = QStringLiteral("Old");
    }

    // A request as a previous report left it.
    void previousRequest() {
        // The printer, page size and new-page values differ from what Cancel writes: Printer
        // against Preview, Full against Half, 0 against 1. That lets a test tell a field that was
        // rewritten from one that was left alone.
        ReportRequest& r = ctx.request;
        r.ExCode = QStringLiteral("MCX");
        r.SettCode = QStringLiteral("M0805");
        r.DtFrom = QStringLiteral("02/05/2008");
        r.DtTo = QStringLiteral("30/05/2008");
        r.PtyFilt = QStringLiteral("P001");
        r.ScpFilt = QStringLiteral("GOLD");
        r.PrnPageCopies = QStringLiteral("4");
        r.PrnPageSize = QStringLiteral("Full");
        r.PrnTo = QStringLiteral("Printer");
        r.PrnNewPage = 0;
        r.RptFormat = QStringLiteral("Format 4");
        r.RptState = QStringLiteral("WOPL");
        r.FilePath = QStringLiteral("/x/y");
    }

    // Runs a picker's condition against the Party table, so tests compare the rows it lets through
    // and not its SQL text. The condition is appended straight after the table name, so where()
    // has to bring its own leading blank and keyword. Sorting by code keeps the result independent
    // of the insertion order.
    QStringList select(const SqlCondition& filter) {
        QStringList codes;
        QSqlQuery q = ctx.vDb->exec(QStringLiteral("SELECT PtyCode FROM Party") + filter.where() +
                                        QStringLiteral(" ORDER BY PtyCode"),
                                    filter.values);
        while (q.next()) codes << q.value(0).toString();
        return codes;
    }
};

// Holds the arguments of the latest call, while the counter runs over list and date pickers
// together. The pointers refer to boxes the dialog owns, so they are for comparing identity while
// the dialog lives; they stay null until a picker sets them.
struct PickerLog {
    QString caption;
    SqlCondition filter;
    QLineEdit* code = nullptr;
    QLineEdit* name = nullptr;
    QLineEdit* dateBox = nullptr;
    int calls = 0;
};

// Pickers that record how they were opened and answer with code and name.
void fakePickers(frmPrintOptions& dlg, WorkingContext& ctx, PickerLog& log, const QString& code,
                 const QString& name) {
    // The callbacks keep references to the context and the log, so both must outlive the dialog;
    // the answers are captured by value and may be temporaries.
    frmPrintOptions::PickerCalls calls;
    calls.list = [&ctx, &log, code, name](const QString& caption, const SqlCondition& filter, QLineEdit* codeBox,
                                          QLineEdit* nameBox) {
        ++log.calls;
        log.caption = caption;
        log.filter = filter;
        log.code = codeBox;
        log.name = nameBox;
        // The answer goes two ways: into the context's list fields and into the code box. The name
        // box is recorded but not written, so a name that later appears in the dialog has come
        // through vListName.
        ctx.vListCode = code;
        ctx.vListName = name;
        codeBox->setText(code);
    };
    // The date picker leaves the context alone and answers straight into the box it was given.
    calls.date = [&log](QLineEdit* box) {
        ++log.calls;
        log.dateBox = box;
        box->setText(QStringLiteral("05/04/2009"));
    };
    // This has to happen before F12 is pressed. A dialog that was not given these calls opens the
    // program's own pickers, as the last test does.
    dlg.setPickerCalls(calls);
}

// Runs step on the modal window of this title once it is shown, as the user
// would act on it.
void whenModal(const QString& title, std::function<void(QWidget*)> step) {
    // Call this before the key press that opens the window, because that press does not return
    // until the modal window closes. The zero timer fires inside the window's own event loop and
    // is set again until the title matches exactly. Title and step are copied, since this function
    // has long returned when they are used.
    QTimer::singleShot(0, [title, step]() {
        QWidget* w = QApplication::activeModalWidget();
        if (!w || !w->isVisible() || w->windowTitle() != title) {
            whenModal(title, step);
            return;
        }
        step(w);
    });
}

} // namespace

// Qt Test runs the private slots one by one in the order they are declared. They share no members,
// and each builds its own fixture, so a slot can be moved or run alone.
class TestPrintOptions : public QObject {
    Q_OBJECT
private slots:
    void defaultsOnLoad();
    void generateFillsTheRequest();
    void styleStaysForTheRun();
    void cancelAndCloseBox();
    void groupMode();
    void exchangeCheck();
    void settlementCheck();
    void enterGeneratesWithoutTheSettlementCheck();
    void leavingTheSettlementBoxChecksIt();
    void activationGreysDisabledBoxes();
    void newPageCaptionColour();
    void f12OpensTheRightList();
    void f12InDateBoxes();
    void f12WithTheProgramsPickers();
};

// Checks what the constructor alone sets up. The dialog is not shown here, which is fine because
// isHidden() on a child reports whether that child was hidden explicitly, whatever the state of
// its window.
void TestPrintOptions::defaultsOnLoad() {
    Fixture f;
    frmPrintOptions dlg(f.ctx, f.prompter, f.clock);
    QCOMPARE(dlg.windowTitle(), QStringLiteral("Print Options"));
    // The intersection has to be empty, so having just one of the two buttons would already fail.
    QVERIFY(!(dlg.windowFlags() & (Qt::WindowMinimizeButtonHint | Qt::WindowMaximizeButtonHint)));
    // The exchanges follow their numbers 1, 4 and 6 and not the alphabet, which would put MCX
    // first. The flagged slot with number 0 is left out.
    QCOMPARE(itemsOf(dlg.cmbExchange), (QStringList{"NSE-FO", "MCX", "NSE-EQ"}));
    QCOMPARE(itemsOf(dlg.cmbType), (QStringList{"Preview", "Printer"}));
    QCOMPARE(dlg.cmbType->currentText(), QStringLiteral("Preview"));
    QCOMPARE(itemsOf(dlg.cmbPageSize), (QStringList{"1/3 Page", "Full", "Half"}));
    // The default is picked by its text and not by position: Half is the last of the three
    // entries.
    QCOMPARE(dlg.cmbPageSize->currentText(), QStringLiteral("Half"));
    QCOMPARE(itemsOf(dlg.cmbPtyGrp), (QStringList{"Party", "Group"}));
    QCOMPARE(dlg.cmbPtyGrp->currentText(), QStringLiteral("Party"));
    QCOMPARE(itemsOf(dlg.cmbFormat), (QStringList{"Old", "New"}));
    QCOMPARE(dlg.cmbFormat->currentText(), QStringLiteral("Old"));
    QCOMPARE(dlg.mskCopies->text(), QStringLiteral("1"));
    QVERIFY(!dlg.chkNewPage->isChecked());
    QCOMPARE(dlg.chkNewPage->text(), QStringLiteral("New Page For Each"));
    // Until a caller offers report formats, the format box is disabled and empty and its label
    // hidden.
    QVERIFY(!dlg.cmbRptFormat->isEnabled());
    QCOMPARE(dlg.cmbRptFormat->count(), 0);
    QVERIFY(dlg.lblRptFormat->isHidden());
    QCOMPARE(dlg.lblSeries->text(), QStringLiteral("Series"));
    QCOMPARE(dlg.lblSettNo->text(), QStringLiteral("Settl. No."));
    QCOMPARE(dlg.cmdOk->text(), QStringLiteral("Generate"));
    QCOMPARE(dlg.cmdCancel->text(), QStringLiteral("Cancel"));
    // The F12 tests set Tag to switch the lists that open; by default it selects nothing special.
    QVERIFY(dlg.Tag.isEmpty());
    // Callers find the controls by name.
    for (const char* name : {"cmbExchange", "cmbSettCode", "mskDtFrom", "mskDtTo", "cmbPtyGrp", "mskPtyFilt",
                             "mskISINFilt", "Label10", "cmbType", "cmbFormat", "cmbPageSize", "mskCopies",
                             "cmbRptFormat", "lblRptFormat", "chkNewPage", "cmdOk", "cmdCancel"})
        QVERIFY2(dlg.findChild<QWidget*>(QString::fromLatin1(name)), name);
    QVERIFY(f.prompter.ok());
}

// Two dialogs run one after the other on the same context, so the second shows which request
// fields start again from defaults and which carry over.
void TestPrintOptions::generateFillsTheRequest() {
    Fixture f;
    f.previousRequest();
    frmPrintOptions dlg(f.ctx, f.prompter, f.clock);
    // The formats are offered out of order to show that the box sorts them and selects the first.
    // Format 1 becomes current although Format 4 was offered first and is also what the previous
    // request holds.
    dlg.offerReportFormats({QStringLiteral("Format 4"), QStringLiteral("Format 2"), QStringLiteral("Format 1"),
                            QStringLiteral("Format 3")});
    QCOMPARE(itemsOf(dlg.cmbRptFormat), (QStringList{"Format 1", "Format 2", "Format 3", "Format 4"}));
    QCOMPARE(dlg.cmbRptFormat->currentText(), QStringLiteral("Format 1"));
    QVERIFY(dlg.cmbRptFormat->isEnabled());
    QVERIFY(!dlg.lblRptFormat->isHidden());

    // The dialog is shown here so that isHidden() after the key press proves that Generate closed
    // it.
    dlg.show();
    dlg.cmbExchange->setCurrentText(QStringLiteral("NSE-FO"));
    dlg.cmbSettCode->setEditText(QStringLiteral("S0812"));
    dlg.mskDtFrom->setText(QStringLiteral("01/12/2008"));
    // Settlement S0812 ends on 31/12/2008, so the typed 15/12/2008 shows that Generate takes the
    // dates from the boxes and does not look them up again.
    dlg.mskDtTo->setText(QStringLiteral("15/12/2008"));
    dlg.mskPtyFilt->setText(QStringLiteral("p001-p009"));
    dlg.mskISINFilt->setText(QStringLiteral("nifty*"));
    dlg.cmbType->setCurrentText(QStringLiteral("Printer"));
    dlg.cmbPageSize->setCurrentText(QStringLiteral("1/3 Page"));
    dlg.mskCopies->setText(QStringLiteral("3"));
    dlg.chkNewPage->setChecked(true);
    dlg.cmbRptFormat->setCurrentText(QStringLiteral("Format 3"));
    // Return in an edit box acts as Generate, without the button having the focus.
    QTest::keyClick(dlg.mskPtyFilt, Qt::Key_Return);

    QCOMPARE(dlg.result(), int(QDialog::Accepted));
    QVERIFY(dlg.isHidden());
    const ReportRequest& r = f.ctx.request;
    QCOMPARE(r.ExCode, QStringLiteral("NSE-FO"));
    QCOMPARE(r.SettCode, QStringLiteral("S0812"));
    QCOMPARE(r.DtFrom, QStringLiteral("01/12/2008"));
    QCOMPARE(r.DtTo, QStringLiteral("15/12/2008"));
    QCOMPARE(r.PtyFilt, QStringLiteral("p001-p009"));  // as typed
    QCOMPARE(r.ScpFilt, QStringLiteral("nifty*"));
    QCOMPARE(r.PrnTo, QStringLiteral("Printer"));
    QCOMPARE(r.PrnPageSize, QStringLiteral("1/3 Page"));
    QCOMPARE(r.PrnPageCopies, QStringLiteral("3"));
    // QCOMPARE needs the same type on both sides, hence the cast to the field's qint16.
    QCOMPARE(r.PrnNewPage, qint16(1));
    QCOMPARE(r.RptFormat, QStringLiteral("Format 3"));
    QCOMPARE(r.RptState, QStringLiteral("WOPL"));  // never the dialog's
    QCOMPARE(r.FilePath, QStringLiteral("/x/y"));
    QVERIFY(!r.cancelled());

    // A caller that offers no formats leaves the last one; the button does
    // what Enter does.
    frmPrintOptions next(f.ctx, f.prompter, f.clock);
    next.show();
    QTest::mouseClick(next.cmdOk, Qt::LeftButton);
    QCOMPARE(f.ctx.request.RptFormat, QStringLiteral("Format 3"));
    // New page, page size and party filter come from the new dialog's own defaults. The 1, 1/3
    // Page and p001-p009 stored by the first run are not offered again.
    QCOMPARE(f.ctx.request.PrnNewPage, qint16(0));
    QCOMPARE(f.ctx.request.PrnPageSize, QStringLiteral("Half"));
    QCOMPARE(f.ctx.request.ExCode, QStringLiteral("NSE-FO"));
    QCOMPARE(f.ctx.request.PtyFilt, QString());
    QVERIFY2(f.prompter.ok(), qPrintable(f.prompter.problems()));
}

// The style lives in the context and not in the dialog, so it outlasts each dialog. The click
// handlers are called directly, which works without showing the window.
void TestPrintOptions::styleStaysForTheRun() {
    Fixture f;
    {
        frmPrintOptions dlg(f.ctx, f.prompter, f.clock);
        dlg.cmbFormat->setCurrentText(QStringLiteral("New"));
        dlg.cmdOk_Click();
    }
    QCOMPARE(f.ctx.vReportFormat, QStringLiteral("New"));
    {
        // The first dialog is gone by now, so New can only have come from the context.
        frmPrintOptions dlg(f.ctx, f.prompter, f.clock);
        QCOMPARE(dlg.cmbFormat->currentText(), QStringLiteral("New"));
        dlg.cmbFormat->setCurrentText(QStringLiteral("Old"));
        dlg.cmdCancel_Click();  // Cancel keeps the style
    }
    QCOMPARE(f.ctx.vReportFormat, QStringLiteral("New"));
    // A style the list does not know shows nothing and is kept by Generate.
    f.ctx.vReportFormat = QStringLiteral("Both");
    frmPrintOptions dlg(f.ctx, f.prompter, f.clock);
    // With no matching entry the box has no current text, and Generate must not overwrite the
    // stored style with that empty text.
    QCOMPARE(dlg.cmbFormat->currentText(), QString());
    dlg.cmdOk_Click();
    QCOMPARE(f.ctx.vReportFormat, QStringLiteral("Both"));
}

// Escape and the Cancel button rewrite most of the request, while the close box touches three
// fields. The last part relies on the same previous request to show that difference.
void TestPrintOptions::cancelAndCloseBox() {
    for (const bool byButton : {false, true}) {
        Fixture f;
        f.previousRequest();
        frmPrintOptions dlg(f.ctx, f.prompter, f.clock);
        // The previous request holds Format 4, which is not among the formats offered here.
        // Finding it unchanged afterwards shows that Cancel does not write the report format.
        dlg.offerReportFormats({QStringLiteral("Format 1"), QStringLiteral("Format 2")});
        dlg.show();
        dlg.cmbFormat->setCurrentText(QStringLiteral("New"));
        if (byButton) QTest::mouseClick(dlg.cmdCancel, Qt::LeftButton);
        else QTest::keyClick(dlg.mskDtFrom, Qt::Key_Escape);
        QCOMPARE(dlg.result(), int(QDialog::Rejected));
        QVERIFY(dlg.isHidden());
        const ReportRequest& r = f.ctx.request;
        // The same marker goes into party, series and settlement, and the request then reports
        // itself as cancelled. Exchange and dates are emptied, not marked.
        QCOMPARE(r.PtyFilt, QStringLiteral("zCancel"));
        QCOMPARE(r.ScpFilt, QStringLiteral("zCancel"));
        QCOMPARE(r.SettCode, QStringLiteral("zCancel"));
        QCOMPARE(r.ExCode, QString());
        QCOMPARE(r.DtFrom, QString());
        QCOMPARE(r.DtTo, QString());
        QCOMPARE(r.PrnTo, QStringLiteral("Preview"));
        QCOMPARE(r.PrnPageSize, QStringLiteral("Half"));
        // Cancel sets this to 1 although the check box is clear and the previous value was 0, so
        // it does not mirror the box as Generate does.
        QCOMPARE(r.PrnNewPage, qint16(1));
        QCOMPARE(r.PrnPageCopies, QStringLiteral("4"));
        QCOMPARE(r.RptFormat, QStringLiteral("Format 4"));
        QCOMPARE(r.RptState, QStringLiteral("WOPL"));
        QVERIFY(r.cancelled());
        // The style was switched to New on screen before cancelling, so Old here means the choice
        // was dropped.
        QCOMPARE(f.ctx.vReportFormat, QStringLiteral("Old"));
    }
    // The close box marks only the party, series and settlement.
    Fixture f;
    f.previousRequest();
    frmPrintOptions dlg(f.ctx, f.prompter, f.clock);
    dlg.show();
    QVERIFY(QTest::qWaitForWindowExposed(&dlg));
    dlg.close();
    QVERIFY(dlg.isHidden());
    const ReportRequest& r = f.ctx.request;
    QCOMPARE(r.PtyFilt, QStringLiteral("zCancel"));
    QCOMPARE(r.ScpFilt, QStringLiteral("zCancel"));
    QCOMPARE(r.SettCode, QStringLiteral("zCancel"));
    // These are the fields Cancel would empty or reset. After the close box they still hold the
    // previous report's values, so code that reads them must test for cancellation first.
    QCOMPARE(r.ExCode, QStringLiteral("MCX"));
    QCOMPARE(r.DtFrom, QStringLiteral("02/05/2008"));
    QCOMPARE(r.PrnTo, QStringLiteral("Printer"));
    QCOMPARE(r.PrnPageSize, QStringLiteral("Full"));
    QCOMPARE(r.PrnNewPage, qint16(0));
}

// In group mode the typed family code is replaced by the codes of its parties, joined with a comma
// and a blank. FAM1 finds P001, stored under FAM1, and P002, stored under fam1, and gives "P001,
// P002".
void TestPrintOptions::groupMode() {
    struct Case {
        const char* typed;
        const char* expected;
    };
    // Family codes match whatever their letter case; blanks around the code
    // do not count; an empty box means every party.
    for (const Case& c : {Case{"FAM1", "P001, P002"}, Case{"  fam1 ", "P001, P002"}, Case{"FAM2", "P003"},
                          Case{"   ", ""}}) {
        Fixture f;
        frmPrintOptions dlg(f.ctx, f.prompter, f.clock);
        dlg.cmbPtyGrp->setCurrentText(QStringLiteral("Group"));
        dlg.mskPtyFilt->setText(QString::fromLatin1(c.typed));
        dlg.cmdOk_Click();
        QCOMPARE(f.ctx.request.PtyFilt, QString::fromLatin1(c.expected));
    }
    // A family no party belongs to is refused rather than read as every
    // party; the family code is a value, never SQL text.
    for (const char* typed : {"NOFAM", "x' OR '1'='1"}) {
        Fixture f;
        // A recognisable value that must survive: a refused Generate may not write any part of the
        // party filter.
        f.ctx.request.PtyFilt = QStringLiteral("before");
        frmPrintOptions dlg(f.ctx, f.prompter, f.clock);
        dlg.cmbPtyGrp->setCurrentText(QStringLiteral("Group"));
        dlg.mskPtyFilt->setText(QString::fromLatin1(typed));
        // The expectation is scripted before the click because the message appears during the
        // call. It quotes the code exactly as typed, including its quote marks.
        f.prompter.expectMessage(QStringLiteral("No party belongs to the group '%1'.").arg(QString::fromLatin1(typed)),
                                 Icon::Critical);
        dlg.cmdOk_Click();
        QVERIFY2(f.prompter.ok(), qPrintable(f.prompter.problems()));
        QCOMPARE(f.ctx.request.PtyFilt, QStringLiteral("before"));
        // A new QDialog already has result 0, the same as Rejected, so the test can only assert
        // that nothing accepted it.
        QVERIFY(dlg.result() != QDialog::Accepted);
        // Cancel still closes the dialog afterwards.
        dlg.cmdCancel_Click();
        QCOMPARE(f.ctx.request.PtyFilt, QStringLiteral("zCancel"));
    }
}

// The check is called directly, without moving the focus. Its argument carries the verdict: the
// caller passes false, and the check turns it to true to refuse the exchange.
void TestPrintOptions::exchangeCheck() {
    Fixture f;
    {
        frmPrintOptions dlg(f.ctx, f.prompter, f.clock);
        dlg.cmbExchange->setCurrentText(QStringLiteral("NSE-FO"));
        bool cancel = false;
        dlg.cmbExchange_Validate(cancel);
        QVERIFY(!cancel);
        // Upper case, newest (highest) first.
        QCOMPARE(itemsOf(dlg.cmbSettCode), (QStringList{"S0812", "S0805", "S0801"}));
        QCOMPARE(dlg.cmbSettCode->currentText(), QStringLiteral("S0812"));
        // NSE-EQ has no settlement rows. The entries loaded for NSE-FO must go, and an empty list
        // is no error, so no message appears.
        dlg.cmbExchange->setCurrentText(QStringLiteral("NSE-EQ"));
        dlg.cmbExchange_Validate(cancel);
        QCOMPARE(dlg.cmbSettCode->count(), 0);
        QVERIFY(f.prompter.ok());
    }
    // No exchange: refused.
    f.ctx.vExchangeFlags = exchangeFlagsFromText(QStringLiteral("FFFFFFFFFFF"));
    frmPrintOptions dlg(f.ctx, f.prompter, f.clock);
    f.prompter.expectMessage(QStringLiteral("Invalid exchange."), Icon::Critical);
    bool cancel = false;
    dlg.cmbExchange_Validate(cancel);
    QVERIFY(cancel);
    QVERIFY2(f.prompter.ok(), qPrintable(f.prompter.problems()));
    QCOMPARE(f.prompter.shown().at(0).title, kAppTitle);
}

// The dates are first set to values that belong to no settlement, so a failed check can be seen to
// leave them and a successful one to replace them.
void TestPrintOptions::settlementCheck() {
    Fixture f;
    frmPrintOptions dlg(f.ctx, f.prompter, f.clock);
    dlg.cmbExchange->setCurrentText(QStringLiteral("NSE-FO"));
    dlg.mskDtFrom->setText(QStringLiteral("09/09/2009"));
    dlg.mskDtTo->setText(QStringLiteral("10/09/2009"));
    // The cases are an empty code, an unknown one, one that exists only under MCX, and one with
    // quotes that would match rows if it were pasted into the SQL.
    for (const char* bad : {"", "S9999", "M0805", "S0812' OR '1'='1"}) {
        f.prompter.expectMessage(QStringLiteral("Invalid settlement."), Icon::Critical);
        dlg.cmbSettCode->setEditText(QString::fromLatin1(bad));
        bool cancel = false;
        dlg.cmbSettCode_Validate(cancel);
        // Unlike the exchange check, a refused settlement leaves cancel false. The message is the
        // sign of refusal here, and the return of the focus is tested with real focus changes
        // below.
        QVERIFY(!cancel);
        QCOMPARE(dlg.mskDtFrom->text(), QStringLiteral("09/09/2009"));
        QCOMPARE(dlg.mskDtTo->text(), QStringLiteral("10/09/2009"));
    }
    QVERIFY2(f.prompter.ok(), qPrintable(f.prompter.problems()));
    // Settlement s0805 of NSE-FO runs from 01/05/2008 to 31/05/2008, and both dates replace the
    // September ones.
    dlg.cmbSettCode->setEditText(QStringLiteral("s0805"));
    bool cancel = false;
    dlg.cmbSettCode_Validate(cancel);
    QCOMPARE(dlg.mskDtFrom->text(), QStringLiteral("01/05/2008"));
    QCOMPARE(dlg.mskDtTo->text(), QStringLiteral("31/05/2008"));
    QVERIFY2(f.prompter.ok(), qPrintable(f.prompter.problems()));
}

// No message is scripted, so a settlement check that ran on the unknown code would show up as a
// problem in the prompter.
void TestPrintOptions::enterGeneratesWithoutTheSettlementCheck() {
    Fixture f;
    frmPrintOptions dlg(f.ctx, f.prompter, f.clock);
    dlg.show();
    // Focus takes effect only in an active window, so the test waits for activation before it
    // moves the focus.
    QVERIFY(QTest::qWaitForWindowActive(&dlg));
    dlg.cmbSettCode->setFocus();
    dlg.cmbSettCode->setEditText(QStringLiteral("NOSUCH"));
    // Key_Enter is the keypad key; the request test uses Key_Return, so between them both keys are
    // covered.
    QTest::keyClick(dlg.cmbSettCode, Qt::Key_Enter);
    // Lets queued work run before the assertions, so a check that was deferred by the focus change
    // would be noticed.
    QCoreApplication::processEvents();
    QCOMPARE(f.ctx.request.SettCode, QStringLiteral("NOSUCH"));
    QCOMPARE(dlg.result(), int(QDialog::Accepted));
    QVERIFY2(f.prompter.ok(), qPrintable(f.prompter.problems()));
}

void TestPrintOptions::leavingTheSettlementBoxChecksIt() {
    Fixture f;
    frmPrintOptions dlg(f.ctx, f.prompter, f.clock);
    dlg.cmbExchange->setCurrentText(QStringLiteral("NSE-FO"));
    dlg.show();
    QVERIFY(QTest::qWaitForWindowActive(&dlg));
    dlg.cmbSettCode->setFocus();
    dlg.cmbSettCode->setEditText(QStringLiteral("NOSUCH"));
    // The message may appear as soon as the focus moves, so it has to be expected before the next
    // line.
    f.prompter.expectMessage(QStringLiteral("Invalid settlement."), Icon::Critical);
    dlg.mskDtFrom->setFocus(Qt::TabFocusReason);
    // The check need not have finished when setFocus() returns, so the result is polled. The focus
    // must then come back to the refused box.
    QTRY_COMPARE(f.prompter.shown().size(), 1);
    QTRY_VERIFY(dlg.cmbSettCode->hasFocus());
    QVERIFY2(f.prompter.ok(), qPrintable(f.prompter.problems()));

    // A known settlement fills the dates when the focus moves on.
    dlg.cmbSettCode->setEditText(QStringLiteral("S0801"));
    dlg.mskPtyFilt->setFocus(Qt::TabFocusReason);
    QTRY_COMPARE(dlg.mskDtFrom->text(), QStringLiteral("01/01/2008"));
    QCOMPARE(dlg.mskDtTo->text(), QStringLiteral("31/01/2008"));

    // Leaving for Cancel checks nothing.
    dlg.cmbSettCode->setFocus();
    dlg.cmbSettCode->setEditText(QStringLiteral("NOSUCH"));
    dlg.cmdCancel->setFocus(Qt::TabFocusReason);
    // Something that must not happen cannot be polled for. The short wait gives a deferred check
    // time to run, and the count must still be the one message from before.
    QTest::qWait(20);
    QCOMPARE(f.prompter.shown().size(), 1);

    // Leaving the exchange reloads the settlements and moves on to them.
    dlg.cmbExchange->setFocus();
    dlg.cmbExchange->setCurrentText(QStringLiteral("MCX"));
    // The focus is sent to the end date but must finish in the settlement box, because the
    // reloaded list calls for a new choice.
    dlg.mskDtTo->setFocus(Qt::TabFocusReason);
    QTRY_COMPARE(itemsOf(dlg.cmbSettCode), QStringList{QStringLiteral("M0805")});
    QTRY_VERIFY(dlg.cmbSettCode->hasFocus());
    QVERIFY2(f.prompter.ok(), qPrintable(f.prompter.problems()));
}

void TestPrintOptions::activationGreysDisabledBoxes() {
    Fixture f;
    frmPrintOptions dlg(f.ctx, f.prompter, f.clock);
    // The boxes are disabled before the dialog is shown because the greying is done when the
    // window becomes active.
    dlg.mskISINFilt->setEnabled(false);
    dlg.cmbSettCode->setEnabled(false);
    dlg.show();
    QVERIFY(QTest::qWaitForWindowActive(&dlg));
    const QColor grey(0xC0, 0xC0, 0xC0);
    // The Disabled group of the palette is what Qt paints a disabled box with. The enabled party
    // box is compared as well, so greying everything would fail.
    QCOMPARE(dlg.mskISINFilt->palette().color(QPalette::Disabled, QPalette::Base), grey);
    QCOMPARE(dlg.cmbSettCode->palette().color(QPalette::Disabled, QPalette::Base), grey);
    QVERIFY(dlg.mskPtyFilt->palette().color(QPalette::Active, QPalette::Base) != grey);
    // Activation also moves the focus to the party box, possibly a little later, hence the
    // polling.
    QTRY_VERIFY(dlg.mskPtyFilt->hasFocus());
}

// WindowText is the palette role that colours a check box caption. Both directions are tested, as
// clearing the box has to restore black.
void TestPrintOptions::newPageCaptionColour() {
    Fixture f;
    frmPrintOptions dlg(f.ctx, f.prompter, f.clock);
    dlg.chkNewPage->setChecked(true);
    QCOMPARE(dlg.chkNewPage->palette().color(QPalette::WindowText), QColor(Qt::red));
    dlg.chkNewPage->setChecked(false);
    QCOMPARE(dlg.chkNewPage->palette().color(QPalette::WindowText), QColor(Qt::black));
}

// The list depends on the box, the party or group mode, the Tag and the series label. Conditions
// on parties are judged by the rows they select from the fixture, so they can be reworded freely
// as long as the same rows pass.
void TestPrintOptions::f12OpensTheRightList() {
    struct Case {
        const char* grp;
        const char* tag;
        const char* caption;
        QStringList rows;  // the Party rows the condition lets through
    };
    // The normal party list leaves out the journal book and the group row, even with the JOURNAL
    // tag. BankBook lets through HDFC but not the overdraft account, and CashBook only the cash
    // account.
    const QList<Case> partyCases = {
        {"Party", "", "Party List", {"CASH", "HDFC", "ODBK", "P001", "P002", "P003"}},
        {"Party", "JOURNAL", "Party List", {"CASH", "HDFC", "ODBK", "P001", "P002", "P003"}},
        {"Party", "BankBook", "Book List", {"HDFC"}},
        {"Party", "CashBook", "Book List", {"CASH"}},
    };
    for (const Case& c : partyCases) {
        Fixture f;
        PickerLog log;
        frmPrintOptions dlg(f.ctx, f.prompter, f.clock);
        fakePickers(dlg, f.ctx, log, QStringLiteral("p002"), QStringLiteral("BETA"));
        dlg.Tag = QString::fromLatin1(c.tag);
        dlg.cmbPtyGrp->setCurrentText(QString::fromLatin1(c.grp));
        QTest::keyClick(dlg.mskPtyFilt, Qt::Key_F12);
        QCOMPARE(log.calls, 1);
        QCOMPARE(log.caption, QString::fromLatin1(c.caption));
        QCOMPARE(f.select(log.filter), c.rows);
        QCOMPARE(log.code, dlg.mskPtyFilt);
        QCOMPARE(dlg.mskPtyFilt->text(), QStringLiteral("P002"));  // upper-cased
        QVERIFY(dlg.isHidden());                                    // F12 is no Generate
    }
    {
        Fixture f;
        PickerLog log;
        frmPrintOptions dlg(f.ctx, f.prompter, f.clock);
        fakePickers(dlg, f.ctx, log, QStringLiteral("fam2"), QString());
        dlg.cmbPtyGrp->setCurrentText(QStringLiteral("Group"));
        QTest::keyClick(dlg.mskPtyFilt, Qt::Key_F12);
        QCOMPARE(log.caption, QStringLiteral("Group"));
        // Group mode passes no condition at all, so the picker is not narrowed by party type or
        // Tag.
        QVERIFY(log.filter.isEmpty());
        QCOMPARE(dlg.mskPtyFilt->text(), QStringLiteral("FAM2"));
    }
    // The series box: products of the exchange, or books when relabelled.
    {
        Fixture f;
        PickerLog log;
        frmPrintOptions dlg(f.ctx, f.prompter, f.clock);
        fakePickers(dlg, f.ctx, log, QStringLiteral("nifty"), QStringLiteral("NIFTY FUT"));
        dlg.cmbExchange->setCurrentText(QStringLiteral("MCX"));
        QTest::keyClick(dlg.mskISINFilt, Qt::Key_F12);
        QCOMPARE(log.caption, QStringLiteral("Product List"));
        // The exchange travels as a bound value beside the placeholder, so SQL and values are
        // checked separately.
        QCOMPARE(log.filter.sql, QStringLiteral("ExCode = ?"));
        QCOMPARE(log.filter.values, QVariantList{QStringLiteral("MCX")});
        QCOMPARE(log.code, dlg.mskISINFilt);
        QCOMPARE(dlg.mskISINFilt->text(), QStringLiteral("nifty"));  // as picked
        QCOMPARE(dlg.Label10->text(), QStringLiteral("NIFTY FUT"));
    }
    for (const char* tag : {"JOURNAL", "CashBook", ""}) {
        Fixture f;
        PickerLog log;
        frmPrintOptions dlg(f.ctx, f.prompter, f.clock);
        fakePickers(dlg, f.ctx, log, QStringLiteral("hdfc"), QStringLiteral("HDFC BANK"));
        // The label text itself is the switch: once it reads Book, the series box lists books
        // instead of products. Tag then chooses between the journal book and the cash and bank
        // books, which here include the overdraft account.
        dlg.lblSeries->setText(QStringLiteral("Book"));
        dlg.Tag = QString::fromLatin1(tag);
        QTest::keyClick(dlg.mskISINFilt, Qt::Key_F12);
        QCOMPARE(log.caption, QStringLiteral("Book List"));
        // Wrapping the tag in a QByteArray compares the characters; comparing the bare pointers
        // would not.
        const QStringList books = QByteArray(tag) == "JOURNAL" ? QStringList{"JRNL"}
                                                               : QStringList{"CASH", "HDFC", "ODBK"};
        QCOMPARE(f.select(log.filter), books);
        QCOMPARE(dlg.Label10->text(), QStringLiteral("HDFC BANK"));
    }
}

void TestPrintOptions::f12InDateBoxes() {
    Fixture f;
    PickerLog log;
    frmPrintOptions dlg(f.ctx, f.prompter, f.clock);
    fakePickers(dlg, f.ctx, log, QString(), QString());
    QTest::keyClick(dlg.mskDtTo, Qt::Key_F12);
    QCOMPARE(log.dateBox, dlg.mskDtTo);
    QCOMPARE(dlg.mskDtTo->text(), QStringLiteral("05/04/2009"));
    QTest::keyClick(dlg.mskDtFrom, Qt::Key_F12);
    QCOMPARE(log.dateBox, dlg.mskDtFrom);
    // F12 elsewhere opens nothing.
    QTest::keyClick(dlg.mskCopies, Qt::Key_F12);
    QTest::keyClick(dlg.cmbExchange, Qt::Key_F12);
    // Two date presses were counted, and the presses in the copies and exchange boxes added
    // nothing.
    QCOMPARE(log.calls, 2);
}

// No fake pickers are installed, so F12 opens the real modal windows. Each step is therefore
// queued before the key press that it answers.
void TestPrintOptions::f12WithTheProgramsPickers() {
    Fixture f;
    // The code is stored in lower case to show that the party box upper-cases a real pick too.
    // DELTA is the one party name containing the typed "del".
    f.ctx.vDb->exec(QStringLiteral("INSERT INTO Party (PtyCode, PtyName, Type) VALUES ('p004', 'DELTA', 'CUSTOMER')"));
    // One product for each of two exchanges, so a single row in the picker proves that the
    // exchange condition was applied.
    f.ctx.vDb->exec(QStringLiteral("INSERT INTO ScriptEquity (ExCode, ScpCode, ScpName) VALUES "
                                   "('MCX', 'gold', 'GOLD MINI'), ('NSE-FO', 'NIFTY', 'NIFTY 50')"));
    frmPrintOptions dlg(f.ctx, f.prompter, f.clock);

    whenModal(QStringLiteral("Party List"), [](QWidget* w) {
        auto* search = w->findChild<QLineEdit*>(QStringLiteral("txtSearch"));
        QTest::keyClicks(search, QStringLiteral("del"));
        QTest::keyClick(search, Qt::Key_Return);
    });
    QTest::keyClick(dlg.mskPtyFilt, Qt::Key_F12);
    QCOMPARE(dlg.mskPtyFilt->text(), QStringLiteral("P004"));

    dlg.cmbExchange->setCurrentText(QStringLiteral("MCX"));
    // Starts at a count no model returns, so the comparison fails if the step never ran.
    int rows = -1;
    whenModal(QStringLiteral("Product List"), [&rows](QWidget* w) {
        rows = w->findChild<QTableView*>(QStringLiteral("grdList"))->model()->rowCount();
        QTest::keyClick(w->findChild<QLineEdit*>(QStringLiteral("txtSearch")), Qt::Key_Return);
    });
    QTest::keyClick(dlg.mskISINFilt, Qt::Key_F12);
    QCOMPARE(rows, 1);  // the exchange's products only
    QCOMPARE(dlg.mskISINFilt->text(), QStringLiteral("gold"));
    QCOMPARE(dlg.Label10->text(), QStringLiteral("GOLD MINI"));

    whenModal(QStringLiteral("Date Calender"), [](QWidget* w) {
        // This is the object name Qt gives the table inside a QCalendarWidget, so the key reaches
        // the calendar's inner view.
        QTest::keyClick(w->findChild<QTableView*>(QStringLiteral("qt_calendar_calendarview")), Qt::Key_Escape);
    });
    QTest::keyClick(dlg.mskDtFrom, Qt::Key_F12);
    QCOMPARE(dlg.mskDtFrom->text(), QStringLiteral("05/04/2009"));
    QVERIFY(dlg.isHidden());
    QVERIFY2(f.prompter.ok(), qPrintable(f.prompter.problems()));
}

// Creates the QApplication that widgets need and runs the slots. The class is declared in a source
// file, so its moc output has to be included after it.
QTEST_MAIN(TestPrintOptions)
#include "tst_printoptions.moc"
