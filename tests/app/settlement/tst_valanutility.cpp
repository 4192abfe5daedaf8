// The Valan utility's rules: the settlement and next-settlement lists, the
// field checks, the steps in their fixed order with the run context they
// read, the refusals before anything runs, the other year's database and
// the Config.ini keys written back.

#include "ValanFixture.h"
#include "ValanUtility.h"

#include <QtTest>

using namespace quillon;
using namespace quillon::settlement;
using valanfixture::Fixture;

class TestValanUtility : public QObject {
    Q_OBJECT
private slots:
    void opensAtTheCurrentSettlement();
    void settlementCheckRefusesUnknownCodes();
    void dateAndExchangeChecks();
    void stepsRunInTheirFixedOrder();
    void processReloadsTheSettlementsDates();
    void processRefusesIncompleteInput();
    void billedSettlementNeedsTheBillStep();
    void settlementWithoutTradesRunsNothing();
    void aFailedStepEndsTheProcess();
    void billBoxesExcludeEachOther();
    void nextSettlementInThisYear();
    void nextSettlementInAnotherYear();
    void defaultKeysWrittenBack();
    void nextByNumberDropsLeadingZeros();
};

namespace {

// The fixture is declared before the utility because the utility works on the fixture's context,
// prompter, progress and clock. Members are destroyed in reverse order, so those objects outlive
// it.
struct Utility {
    Fixture f;
    std::unique_ptr<ValanUtility> u;
    // The names in emptySteps are steps handed over as not built, which aFailedStepEndsTheProcess
    // uses. The constructor already calls init(), so a test that changes the database afterwards
    // has to call init() again.
    explicit Utility(const QStringList& emptySteps = {}) {
        u = std::make_unique<ValanUtility>(f.ctx, f.prompter, f.progress, f.clock, f.steps(emptySteps));
        u->init();
    }
    // Must come before process(), whose first act is to ask this question. A message expected from
    // the same run is queued after it, in the order it will appear.
    void sure() { f.prompter.expectYesNo(kAreYouSure, Answer::Yes); }
    // The exchange and settlement checked, then the step boxes ticked.
    void choose(const QString& exchange, const QString& settlement, bool cf, bool brok, bool bill, bool billDelete) {
        // The exchange is checked first because a settlement code is accepted only within the
        // chosen exchange: E001 passes under NSE-EQ but is refused under NSE-FO.
        u->fields.exchange = exchange;
        u->validateExchange();
        u->fields.settlement = settlement;
        u->validateSettlement();
        if (cf)
            u->toggleCf(true);
        // These three are called with false as well. With bill true and billDelete false,
        // toggleBillDelete(false) follows toggleBill(true), and the bill step must still run, so
        // unticking one box may not clear the other.
        u->toggleBrok(brok);
        u->toggleBill(bill);
        u->toggleBillDelete(billDelete);
    }
};

} // namespace

// Only init() has run here, so these values are the defaults that the other tests start from:
// NSE-FO, settlement 0012 and no step ticked.
void TestValanUtility::opensAtTheCurrentSettlement() {
    Utility t;
    const auto& f = t.u->fields;
    QCOMPARE(f.exchange, QStringLiteral("NSE-FO"));
    QCOMPARE(f.settlement, QStringLiteral("0012"));
    QCOMPARE(f.dateFrom, QStringLiteral("08/04/2008"));
    QCOMPARE(f.dateTo, QStringLiteral("14/04/2008"));
    QCOMPARE(f.billDate, QStringLiteral("15/04/2008"));
    QVERIFY(!f.cf && !f.brok && !f.bill && !f.billDelete);
    QCOMPARE(f.yearCode, QStringLiteral("2008-2009"));
    // The company's years in their stored order; another company's are not offered.
    QCOMPARE(t.u->years(), (QStringList{"2009-2010", "2008-2009", "2010-2011"}));
    QStringList codes;
    // The list is compared in order, with the highest code first, and 0012 is the opening choice
    // although 0013 stands above it.
    for (const SettlementRow& r : t.u->settlements())
        codes << r.code;
    QCOMPARE(codes, (QStringList{"0013", "0012", "0011", "0010"}));
    QCOMPARE(t.u->exchanges(), (QStringList{"NSE-FO", "NCDEX", "NSE-EQ"}));
    // The first day is set by the settlement check, not at opening.
    QVERIFY(t.u->settlementFirstDay().isNull());
    QVERIFY2(t.f.prompter.ok(), qPrintable(t.f.prompter.problems()));
}

void TestValanUtility::settlementCheckRefusesUnknownCodes() {
    Utility t;
    // A reference to the live fields: writing to it stands for typing, and reading it after a
    // check shows what the utility put there.
    auto& f = t.u->fields;
    // A known code (typed loosely) loads its own dates.
    f.settlement = QStringLiteral(" 0011 ");
    // The returned value is the field to go to next. An accepted code leads on to DateFrom, while
    // a refused one, as below, returns Settlement itself.
    QCOMPARE(t.u->validateSettlement(), ValanUtility::Field::DateFrom);
    QCOMPARE(f.settlement, QStringLiteral("0011"));
    QCOMPARE(f.dateFrom, QStringLiteral("01/04/2008"));
    QCOMPARE(f.dateTo, QStringLiteral("07/04/2008"));
    QCOMPARE(f.billDate, QStringLiteral("08/04/2008"));
    QCOMPARE(t.u->settlementFirstDay(), QDate(2008, 4, 1));

    // Empty, unknown, or another exchange's code: refused, and the dates of
    // the settlement checked before are not kept.
    for (const char* code : {"", "9999", "E001"}) {
        // E001 exists, but under NSE-EQ, while the exchange here is still NSE-FO. The first pass
        // finds the dates of 0011 loaded above and must clear them; the later passes check that
        // they stay empty.
        f.settlement = QLatin1String(code);
        t.f.prompter.expectMessage(kInvalidValanNo, Icon::Critical);
        QCOMPARE(t.u->validateSettlement(), ValanUtility::Field::Settlement);
        QCOMPARE(f.dateFrom, QString());
        QCOMPARE(f.dateTo, QString());
        QCOMPARE(f.billDate, QString());
        QVERIFY(t.u->settlementFirstDay().isNull());
    }
    QVERIFY2(t.f.prompter.ok(), qPrintable(t.f.prompter.problems()));
}

void TestValanUtility::dateAndExchangeChecks() {
    Utility t;
    auto& f = t.u->fields;
    struct Case {
        const char* text;
        bool valid;
    };
    // 31/04/2008 has the right shape but April has 30 days, so the check has to go by the
    // calendar. The text of blanks and slashes is a date mask with nothing filled in, and is
    // refused just like an empty string.
    for (const Case& c : {Case{"10/04/2008", true}, Case{" 10/04/2008 ", true}, Case{"31/04/2008", false},
                          Case{"  /  /    ", false}, Case{"", false}}) {
        f.dateFrom = QLatin1String(c.text);
        f.dateTo = QLatin1String(c.text);
        if (!c.valid) {
            t.f.prompter.expectMessage(kInvalidDate, Icon::Critical);
            // Two messages are queued because both date fields hold the same bad text and are
            // checked one after the other, each giving its own refusal.
            t.f.prompter.expectMessage(kInvalidDate, Icon::Critical);
        }
        QCOMPARE(t.u->validateDateFrom(), c.valid ? ValanUtility::Field::DateTo : ValanUtility::Field::DateFrom);
        QCOMPARE(t.u->validateDateTo(), c.valid ? ValanUtility::Field::Brokerage : ValanUtility::Field::DateTo);
    }

    f.exchange.clear();
    t.f.prompter.expectMessage(kInvalidExchange, Icon::Critical);
    QCOMPARE(t.u->validateExchange(), ValanUtility::Field::Exchange);
    // A refused exchange is not left empty: the field goes back to the one in use before it was
    // cleared.
    QCOMPARE(f.exchange, QStringLiteral("NSE-FO"));

    // Another exchange: its settlements; the typed settlement stays.
    f.exchange = QStringLiteral("NSE-EQ");
    QCOMPARE(t.u->validateExchange(), ValanUtility::Field::Settlement);
    QCOMPARE(t.u->settlements().size(), size_t(1));
    // The single settlement of NSE-EQ is E001, so changing the exchange does not correct the
    // settlement field. That is left to validateSettlement(), which is why choose() calls both.
    QCOMPARE(f.settlement, QStringLiteral("0012"));
    // An empty settlement takes the current one.
    f.settlement.clear();
    t.u->validateExchange();
    QCOMPARE(f.settlement, QStringLiteral("0012"));
    QVERIFY2(t.f.prompter.ok(), qPrintable(t.f.prompter.problems()));
}

void TestValanUtility::stepsRunInTheirFixedOrder() {
    struct Case {
        const char* exchange;
        const char* settlement;
        bool cf, brok, bill, billDelete;
        QStringList order;
    };
    // The exchange decides which brokerage step runs: NSE-EQ takes CalcBrokerage_EQ, NSE-FO and
    // NCDEX take CalcBrokerage_FO. The row for 0011 ticks deletion alone because that settlement
    // has no trades, and the other steps would be refused on it.
    const QList<Case> cases = {
        {"NSE-FO", "0012", true, true, true, false, {"CarryForward", "CalcBrokerage_FO", "GenerateSettlementBills"}},
        {"NSE-FO", "0012", true, true, false, true, {"CarryForward", "CalcBrokerage_FO", "DeleteSettlementBills"}},
        {"NSE-EQ", "E001", false, true, true, false, {"CalcBrokerage_EQ", "GenerateSettlementBills"}},
        {"NCDEX", "N001", false, true, false, false, {"CalcBrokerage_FO"}},
        {"NSE-FO", "0011", false, false, false, true, {"DeleteSettlementBills"}},
        // No step ticked: the question, then nothing at all.
        {"NSE-FO", "0012", false, false, false, false, {}},
    };
    for (const Case& c : cases) {
        // A new fixture for each case, so that the recorded order holds the steps of this case
        // alone.
        Utility t;
        t.choose(QLatin1String(c.exchange), QLatin1String(c.settlement), c.cf, c.brok, c.bill, c.billDelete);
        t.sure();
        t.u->process();
        QCOMPARE(t.f.order(), c.order);
        QVERIFY2(t.f.prompter.ok(), qPrintable(t.f.prompter.problems()));
    }

    // Every step sees the same context, filled from the dialog and the
    // company's settings.
    Utility t;
    // Set after the utility was built and initialised, so the run context must take the company's
    // settings from the live context and not from a copy made at construction.
    t.f.ctx.vRPLEnabled = true;
    t.f.ctx.vWholeBillCrossPosting = true;
    t.u->toggleCf(true);
    t.u->toggleBrok(true);
    t.u->toggleBill(true);
    t.sure();
    t.u->process();
    // The count is checked before the loop, which would otherwise pass without comparing anything
    // if no step had run.
    QCOMPARE(t.f.ran.size(), 3);
    for (const valanfixture::Ran& r : t.f.ran) {
        const RunContext& c = r.context;
        QCOMPARE(c.db, t.f.ctx.vDb.get());
        QCOMPARE(c.exchange, QStringLiteral("NSE-FO"));
        QCOMPARE(c.settlement, QStringLiteral("0012"));
        QCOMPARE(c.dateFrom, QDate(2008, 4, 8));
        QCOMPARE(c.dateTo, QDate(2008, 4, 14));
        // The first day is null after opening and this test never calls validateSettlement()
        // itself. A date here therefore shows that process() runs the settlement check before it
        // fills the context.
        QCOMPARE(c.settlementFirstDay, QDate(2008, 4, 8));
        QCOMPARE(c.settlementLastDay, QDate(2008, 4, 14));
        QCOMPARE(c.billDate, QDate(2008, 4, 15));
        QCOMPARE(c.nextSettlement, QStringLiteral("0013"));
        QCOMPARE(c.nextFirstDay, QDate(2008, 4, 15));
        QCOMPARE(c.nextLastDay, QDate(2008, 4, 21));
        QCOMPARE(c.yearCode, QStringLiteral("2008-2009"));
        // An empty path means that the next settlement lies in the same year's database;
        // nextSettlementInAnotherYear covers the filled case.
        QCOMPARE(c.targetYearDatabase, QString());
        QCOMPARE(c.configPath, t.f.ctx.configPath());
        QCOMPARE(c.iniPrefix, QStringLiteral("02"));
        QCOMPARE(c.companyCode, QStringLiteral("C01"));
        QCOMPARE(c.applicationTitle, kAppTitle);
        QVERIFY(c.remisierSharing && c.wholeBillCrossPosting);
        // Addresses are compared, not contents: the steps must talk through the very objects the
        // utility was given, or their prompts would bypass the expectations queued on the fixture.
        QVERIFY(c.prompter == &t.f.prompter && c.progress == &t.f.progress && c.clock == &t.f.clock);
    }
}

void TestValanUtility::processReloadsTheSettlementsDates() {
    Utility t;
    auto& f = t.u->fields;
    // A narrower range inside settlement 0012, typed but never checked. The process puts the
    // settlement's own 08/04 to 14/04 back in both the fields and the context, so a run covers the
    // whole settlement.
    f.dateFrom = QStringLiteral("10/04/2008");
    f.dateTo = QStringLiteral("11/04/2008");
    t.u->toggleBrok(true);
    t.sure();
    t.u->process();
    QCOMPARE(f.dateFrom, QStringLiteral("08/04/2008"));
    QCOMPARE(f.dateTo, QStringLiteral("14/04/2008"));
    QCOMPARE(t.f.ran.size(), 1);
    QCOMPARE(t.f.ran[0].context.dateFrom, QDate(2008, 4, 8));
    QCOMPARE(t.f.ran[0].context.dateTo, QDate(2008, 4, 14));
    QVERIFY2(t.f.prompter.ok(), qPrintable(t.f.prompter.problems()));
}

void TestValanUtility::processRefusesIncompleteInput() {
    // An empty settlement, or one typed that is not in the list (which used
    // to run with the dates of the settlement shown before it).
    for (const char* code : {"", "0099"}) {
        Utility t;
        t.u->toggleCf(true);
        t.u->toggleBrok(true);
        t.u->toggleBill(true);
        t.u->fields.settlement = QLatin1String(code);
        t.sure();
        // Two messages for one mistake: the settlement check refuses the code and clears its
        // dates, then the process reports the input as incomplete. The order of these two lines is
        // the order in which they appear.
        t.f.prompter.expectMessage(kInvalidValanNo, Icon::Critical);
        t.f.prompter.expectMessage(kIncomplete, Icon::Critical);
        QCOMPARE(t.u->process(), ValanUtility::Field::Settlement);
        QVERIFY(t.f.ran.isEmpty());
        QVERIFY2(t.f.prompter.ok(), qPrintable(t.f.prompter.problems()));
    }
    // A settlement row whose dates are not dates.
    {
        Utility t;
        t.f.ctx.vDb->exec(QStringLiteral("UPDATE Settlement SET SettDtTo = '' WHERE SettCode = '0012'"));
        // The constructor's init() ran before the row was changed, so it is called again to open
        // on the changed data.
        t.u->init();
        t.u->toggleBrok(true);
        t.sure();
        // Code 0012 is still in the list, so the settlement check has nothing to say. The empty
        // end date alone stops the run, with the one message.
        t.f.prompter.expectMessage(kIncomplete, Icon::Critical);
        t.u->process();
        QVERIFY(t.f.ran.isEmpty());
        QVERIFY2(t.f.prompter.ok(), qPrintable(t.f.prompter.problems()));
    }
    // No to the question: nothing is checked and nothing runs.
    {
        Utility t;
        t.u->toggleBrok(true);
        t.u->fields.settlement.clear();
        // The settlement was cleared on purpose: had any check run after the No, it would have
        // raised the message for an invalid settlement, which is not expected here.
        t.f.prompter.expectYesNo(kAreYouSure, Answer::No);
        t.u->process();
        QVERIFY(t.f.ran.isEmpty());
        QVERIFY2(t.f.prompter.ok(), qPrintable(t.f.prompter.problems()));
    }
}

void TestValanUtility::billedSettlementNeedsTheBillStep() {
    // Brokerage again on a billed settlement without the bill step: refused
    // before anything runs, carry forward included.
    for (bool billDelete : {false, true}) {
        // Both passes must be refused: ticking the deletion of bills in the same run does not
        // stand in for "Generate Bill". The returned field is Brokerage, the box that causes the
        // conflict.
        Utility t;
        t.u->fields.settlement = QStringLiteral("0010");
        t.u->validateSettlement();
        t.u->toggleCf(true);
        t.u->toggleBrok(true);
        t.u->toggleBillDelete(billDelete);
        t.sure();
        t.f.prompter.expectMessage(billedSettlementMessage(QStringLiteral("0010")), Icon::Critical);
        QCOMPARE(t.u->process(), ValanUtility::Field::Brokerage);
        QVERIFY(t.f.ran.isEmpty());
        QVERIFY2(t.f.prompter.ok(), qPrintable(t.f.prompter.problems()));
    }
    QCOMPARE(billedSettlementMessage(QStringLiteral("0010")),
             QStringLiteral("Valan 0010 is billed. Calculating its brokerage again would leave bills that no longer "
                            "match the trades: tick \"Generate Bill\" too, or delete the bills first."));

    // With "Generate Bill" ticked the run goes on; the bill step asks its own question.
    Utility t;
    t.u->fields.settlement = QStringLiteral("0010");
    t.u->toggleBrok(true);
    t.u->toggleBill(true);
    SettlementSteps steps = t.f.steps();
    int asked = 0;
    // This replacement counts its own calls and does not record itself in the fixture. That is why
    // the order checked below names the brokerage alone while asked must be 1.
    steps.generateBills = [&asked](RunContext& c) {
        ++asked;
        return c.prompter->yesNo(QStringLiteral("Regenerate Bill ?"), Icon::Question, c.applicationTitle) == Answer::Yes
                   ? StepOutcome::Done
                   : StepOutcome::Declined;
    };
    // The steps are handed over at construction, so changed ones need a second utility on the same
    // fixture. The fields are copied after init(), which would otherwise set them back to
    // settlement 0012 with no box ticked.
    ValanUtility u(t.f.ctx, t.f.prompter, t.f.progress, t.f.clock, steps);
    u.init();
    u.fields = t.u->fields;
    t.sure();
    t.f.prompter.expectYesNo(QStringLiteral("Regenerate Bill ?"), Answer::No);
    u.process();
    QCOMPARE(t.f.order(), QStringList{"CalcBrokerage_FO"});
    QCOMPARE(asked, 1);
    QVERIFY2(t.f.prompter.ok(), qPrintable(t.f.prompter.problems()));

    // Bills alone on a billed settlement, or brokerage on one not billed: no refusal.
    Utility plain;
    plain.u->toggleBrok(true);
    plain.sure();
    plain.u->process();
    QCOMPARE(plain.f.order(), QStringList{"CalcBrokerage_FO"});
    QVERIFY2(plain.f.prompter.ok(), qPrintable(plain.f.prompter.problems()));
}

void TestValanUtility::settlementWithoutTradesRunsNothing() {
    // Carry forward, brokerage or bills on a settlement without trades:
    // refused before anything runs, and the settlement stays unbilled.
    struct Case {
        bool cf, brok, bill, billDelete;
    };
    // Any one of carry forward, brokerage or bills is enough for the refusal. The last row also
    // ticks deletion, and that does not let the other steps through.
    for (const Case& c : QList<Case>{{false, true, true, false},
                                     {false, false, true, false},
                                     {true, false, false, false},
                                     {true, true, false, true}}) {
        Utility t;
        t.choose(QStringLiteral("NSE-FO"), QStringLiteral("0011"), c.cf, c.brok, c.bill, c.billDelete);
        t.sure();
        t.f.prompter.expectMessage(QStringLiteral("No trades found in settlement 0011."), Icon::Critical);
        QCOMPARE(t.u->process(), ValanUtility::Field::Settlement);
        QVERIFY(t.f.ran.isEmpty());
        QVERIFY2(t.f.prompter.ok(), qPrintable(t.f.prompter.problems()));
        // BillPrc is read back from the database to show that a refused run leaves the
        // settlement's billed mark at 0.
        QCOMPARE(t.f.ctx.vDb->scalar(QStringLiteral("SELECT BillPrc FROM Settlement WHERE SettCode = '0011'")).toInt(),
                 0);
    }
    // Bills of such a settlement can still be deleted.
    Utility t;
    // The code is typed without a call to validateSettlement(), since process() looks it up
    // itself.
    t.u->fields.settlement = QStringLiteral("0011");
    t.u->toggleBillDelete(true);
    t.sure();
    t.u->process();
    QCOMPARE(t.f.order(), QStringList{"DeleteSettlementBills"});
    QVERIFY2(t.f.prompter.ok(), qPrintable(t.f.prompter.problems()));
}

void TestValanUtility::aFailedStepEndsTheProcess() {
    // A step not built says so, and the run goes on.
    {
        // Steps are named here as the fixture records them, while the messages below use the
        // wording shown to the user: CarryForward appears as "C/f Process". Both are reported in
        // running order, and the bill step still runs.
        Utility t({QStringLiteral("CalcBrokerage_FO"), QStringLiteral("CarryForward")});
        t.u->toggleCf(true);
        t.u->toggleBrok(true);
        t.u->toggleBill(true);
        t.sure();
        t.f.prompter.expectMessage(QStringLiteral("C/f Process is not built yet."), Icon::Information);
        t.f.prompter.expectMessage(QStringLiteral("Brokerage Calculation is not built yet."), Icon::Information);
        t.u->process();
        QCOMPARE(t.f.order(), QStringList{"GenerateSettlementBills"});
        QVERIFY2(t.f.prompter.ok(), qPrintable(t.f.prompter.problems()));
    }

    // A step that fails (or throws, its text shown) ends the Process: the
    // bills are not made on the brokerage of before. A step the user
    // declined is no failure.
    enum How { Fails, Throws, Declines };
    struct Case {
        const char* step;
        How how;
        bool billDelete;
        QStringList order;
    };
    // Each row gives the step to replace, how it ends and the order expected. Failed or thrown,
    // the step is the last one listed; declined, the list goes on to the bill step, as in the last
    // two rows.
    const QList<Case> cases = {
        {"CalcBrokerage_FO", Fails, false, {"CarryForward", "CalcBrokerage_FO"}},
        {"CalcBrokerage_FO", Throws, false, {"CarryForward", "CalcBrokerage_FO"}},
        {"CarryForward", Fails, false, {"CarryForward"}},
        {"CarryForward", Throws, true, {"CarryForward"}},
        {"GenerateSettlementBills", Fails, false, {"CarryForward", "CalcBrokerage_FO", "GenerateSettlementBills"}},
        {"CarryForward", Declines, false, {"CarryForward", "CalcBrokerage_FO", "GenerateSettlementBills"}},
        {"CalcBrokerage_FO", Declines, true, {"CarryForward", "CalcBrokerage_FO", "DeleteSettlementBills"}},
    };
    for (const Case& c : cases) {
        Utility u;
        SettlementSteps steps = u.f.steps();
        const QString name = QLatin1String(c.step);
        // A reference into the local steps, so assigning to it swaps that step in place. This has
        // to happen before the utility is built from them. A name other than the first two selects
        // the bill step.
        auto& slot = name == QLatin1String("CarryForward")       ? steps.carryForward
                     : name == QLatin1String("CalcBrokerage_FO") ? steps.brokerageFO
                                                                 : steps.generateBills;
        // A copy of the original step, taken before the slot is overwritten. Calling through the
        // slot itself from the new function would call that function again without end.
        const auto recorded = slot;
        slot = [recorded, how = c.how](RunContext& r) -> StepOutcome {
            // Recorded before the outcome is decided, so a step that fails or throws still appears
            // in the order and the test can tell it was reached. The recorded step's own result is
            // ignored.
            recorded(r);
            if (how == Throws) throw DbError(QStringLiteral("disk I/O error"));
            return how == Fails ? StepOutcome::Failed : StepOutcome::Declined;
        };
        ValanUtility v(u.f.ctx, u.f.prompter, u.f.progress, u.f.clock, steps);
        v.init();
        v.toggleCf(true);
        v.toggleBrok(true);
        if (c.billDelete)
            v.toggleBillDelete(true);
        else
            v.toggleBill(true);
        u.sure();
        // Only a thrown error brings a message from the utility, with the text of the exception. A
        // step that returns Failed ends the run with nothing further shown.
        if (c.how == Throws)
            u.f.prompter.expectMessage(QStringLiteral("disk I/O error"), Icon::Critical);
        v.process();
        QCOMPARE(u.f.order(), c.order);
        QVERIFY2(u.f.prompter.ok(), qPrintable(u.f.prompter.problems()));
    }
}

void TestValanUtility::billBoxesExcludeEachOther() {
    Utility t;
    auto& f = t.u->fields;
    t.u->toggleBillDelete(true);
    // The box ticked last wins: ticking one clears the other without a prompt or a refusal.
    t.u->toggleBill(true);
    QVERIFY(f.bill && !f.billDelete);
    t.u->toggleBillDelete(true);
    QVERIFY(!f.bill && f.billDelete);
    // The other boxes go with either.
    t.u->toggleCf(true);
    t.u->toggleBrok(true);
    QVERIFY(f.cf && f.brok && f.billDelete);
    t.u->toggleBillDelete(false);
    // Unticking deletion does not bring "Generate Bill" back, so having neither box ticked is a
    // valid state.
    QVERIFY(!f.bill && !f.billDelete);
}

void TestValanUtility::nextSettlementInThisYear() {
    Utility t;
    auto& f = t.u->fields;
    // Ticking carry forward proposes the settlement that follows the chosen one, 0013 after 0012,
    // fills in its dates and moves on to the field so that it can be changed.
    QCOMPARE(t.u->toggleCf(true), ValanUtility::Field::NextSettlement);
    QCOMPARE(f.nextSettlement, QStringLiteral("0013"));
    QCOMPARE(f.nextDateFrom, QStringLiteral("15/04/2008"));
    QCOMPARE(f.nextDateTo, QStringLiteral("21/04/2008"));
    // Unticked: the dates go.
    t.u->toggleCf(false);
    QCOMPARE(f.nextDateFrom, QString());
    QCOMPARE(f.nextDateTo, QString());
    // The highest settlement has no next one.
    f.settlement = QStringLiteral("0013");
    t.u->validateSettlement();
    t.u->toggleCf(true);
    // The 0013 proposed earlier must go as well: when there is no following settlement, the field
    // is emptied and does not keep the old proposal.
    QCOMPARE(f.nextSettlement, QString());
    QCOMPARE(f.nextDateFrom, QString());
    // A typed next settlement: its dates, nothing said when it is not listed.
    f.nextSettlement = QStringLiteral("0011");
    t.u->validateNextSettlement();
    QCOMPARE(f.nextDateFrom, QStringLiteral("01/04/2008"));
    // Unlike the main settlement, an unlisted code brings no message here. The empty dates are the
    // only sign, and no prompt is queued for it.
    f.nextSettlement = QStringLiteral("0077");
    t.u->validateNextSettlement();
    QCOMPARE(f.nextDateFrom, QString());
    QVERIFY2(t.f.prompter.ok(), qPrintable(t.f.prompter.problems()));
}

void TestValanUtility::nextSettlementInAnotherYear() {
    Utility t;
    auto& f = t.u->fields;
    t.u->toggleCf(true);
    // The current year again: nothing changes.
    QCOMPARE(t.u->chooseYear(), ValanUtility::Field::Stay);
    QCOMPARE(f.nextSettlement, QStringLiteral("0013"));

    f.yearCode = QStringLiteral("2009-2010");
    QCOMPARE(t.u->chooseYear(), ValanUtility::Field::NextSettlement);
    QCOMPARE(t.u->targetYearDatabase(), t.f.nextYearPath());
    // The proposal in another year goes by number: 0012 plus one, without the padding, is 13, the
    // form nextByNumber() gives. Within the current year the proposal is the padded 0013.
    QCOMPARE(f.nextSettlement, QStringLiteral("13"));
    QCOMPARE(f.nextDateFrom, QStringLiteral("01/04/2009"));
    QCOMPARE(f.nextDateTo, QStringLiteral("07/04/2009"));
    QCOMPARE(t.u->nextSettlements().size(), size_t(2));

    t.sure();
    t.u->process();
    QCOMPARE(t.f.order(), QStringList{"CarryForward"});
    // Taking the first entry is safe because a failed comparison above would already have left the
    // function.
    const RunContext& c = t.f.ran[0].context;
    QCOMPARE(c.yearCode, QStringLiteral("2009-2010"));
    QCOMPARE(c.targetYearDatabase, t.f.nextYearPath());
    QCOMPARE(c.nextSettlement, QStringLiteral("13"));
    QCOMPARE(c.nextFirstDay, QDate(2009, 4, 1));
    // The database of the run stays this year's even when carrying into another year. The other
    // year travels only as a path in targetYearDatabase.
    QCOMPARE(c.db, t.f.ctx.vDb.get());

    // Back to the current year: the next settlement comes from this year again.
    f.yearCode = QStringLiteral("2008-2009");
    // Going back is a real change of year, so it returns NextSettlement and proposes afresh.
    // Choosing the year already in use, as at the start, returns Stay.
    QCOMPARE(t.u->chooseYear(), ValanUtility::Field::NextSettlement);
    QCOMPARE(t.u->targetYearDatabase(), QString());
    QCOMPARE(f.nextSettlement, QStringLiteral("0013"));
    QCOMPARE(f.nextDateFrom, QStringLiteral("15/04/2008"));

    // A year whose file name leaves the data folder is refused; the list stays.
    f.yearCode = QStringLiteral("2010-2011");
    t.f.prompter.expectMessage(
        QStringLiteral("The year database '../F0110-11.db' is not a file name of the data folder."), Icon::Critical);
    QCOMPARE(t.u->chooseYear(), ValanUtility::Field::Year);
    // After a refusal the target path stays empty, so the utility still points at the current
    // year.
    QCOMPARE(t.u->targetYearDatabase(), QString());
    QVERIFY2(t.f.prompter.ok(), qPrintable(t.f.prompter.problems()));

    // A year whose file is missing: the database's text.
    QFile::remove(t.f.nextYearPath());
    f.yearCode = QStringLiteral("2009-2010");
    t.f.prompter.expectMessage(QStringLiteral("Could not find file '%1'.").arg(t.f.nextYearPath()), Icon::Critical);
    QCOMPARE(t.u->chooseYear(), ValanUtility::Field::Year);
    QCOMPARE(t.u->targetYearDatabase(), QString());
    QVERIFY2(t.f.prompter.ok(), qPrintable(t.f.prompter.problems()));

    // The folder may come with or without its closing slash, and the result has exactly one in
    // both cases.
    QCOMPARE(targetYearPath(QStringLiteral("/data/"), QStringLiteral("F1.db")), QStringLiteral("/data/F1.db"));
    QCOMPARE(targetYearPath(QStringLiteral("/data"), QStringLiteral("F1.db")), QStringLiteral("/data/F1.db"));
}

void TestValanUtility::defaultKeysWrittenBack() {
    Utility t;
    const QString ini = t.f.ctx.configPath();
    // A value set beforehand, to show that the process fills in missing keys but keeps those
    // already there. The 02 in the key is the company's prefix, the same one the run context
    // carries.
    WriteINI(QStringLiteral("NSE-FO"), QStringLiteral("02MrgnMethod"), QStringLiteral("Exch"), ini);
    t.u->toggleBrok(true);
    t.u->toggleBill(true);
    t.sure();
    t.u->process();
    QCOMPARE(ReadINI(QStringLiteral("NSE-FO"), QStringLiteral("02MrgnMethod"), ini), QStringLiteral("Exch"));
    QCOMPARE(ReadINI(QStringLiteral("NSE-FO"), QStringLiteral("02MrgnUcc"), ini), QStringLiteral("No"));
    QCOMPARE(ReadINI(QStringLiteral("NSE-FO"), QStringLiteral("02BrkgAc"), ini), QStringLiteral("ZBRKG"));
    // Checked before any NCDEX run, so that the list found further down is known to come from that
    // run. This key carries no company prefix.
    QCOMPARE(ReadINI(QStringLiteral("NCDEX"), QStringLiteral("FOP_Incl"), ini), QString());

    // NCDEX brokerage: the products of the "FOP" charges base.
    t.u->fields.exchange = QStringLiteral("NCDEX");
    t.u->validateExchange();
    t.u->fields.settlement = QStringLiteral("N001");
    // Brokerage is still ticked from the first run, so the second run is brokerage alone, this
    // time for NCDEX.
    t.u->toggleBill(false);
    t.sure();
    t.u->process();
    const QStringList products = ReadINI(QStringLiteral("NCDEX"), QStringLiteral("FOP_Incl"), ini).split(',');
    QCOMPARE(products.size(), 27);
    QCOMPARE(products.first(), QStringLiteral("BARLEYJPR"));
    QCOMPARE(products.last(), QStringLiteral("WHEAT"));
    QCOMPARE(ReadINI(QStringLiteral("NCDEX"), QStringLiteral("02BrkgAc"), ini), QString());
    QVERIFY2(t.f.prompter.ok(), qPrintable(t.f.prompter.problems()));
}

void TestValanUtility::nextByNumberDropsLeadingZeros() {
    struct Case {
        const char* code;
        const char* next;
    };
    // The code is trimmed and read as a number, then one is added: " 0099 " becomes 99 and gives
    // 100. "A12" is not a number and counts as 0, which gives 1.
    for (const Case& c : {Case{"0012", "13"}, Case{"9", "10"}, Case{" 0099 ", "100"}, Case{"A12", "1"}})
        QCOMPARE(nextByNumber(QLatin1String(c.code)), QLatin1String(c.next));
}

// The generated main runs the private slots without a GUI application. The moc file is included
// below because the Q_OBJECT class is defined in this source file and not in a header.
QTEST_GUILESS_MAIN(TestValanUtility)
#include "tst_valanutility.moc"
