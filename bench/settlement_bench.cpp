// The brokerage runs on a large generated settlement, timed.
// Usage: settlement_bench [trades] [fo|eq|both] [--brokerage-only]
//        (default 1,000,000 trades, both; --brokerage-only runs without the
//        charges, commission and margin registers)
//
// Each settlement (a derivative one on NSE-FO, a cash one on NSE-EQ) has
// 5,000 clients and 20 brokers over five days (the trades of each day one
// after the other, as the imports save them), 2,000 series (400 products,
// a future and four options each) or 2,000 cash products, and slab codes
// with every slab type (daily sides, square-up, delivery, repeat brokerage
// with and without a day count, fixed rates, per-lot minimums, product and
// product-type groups, "Next" and "Actual" rounding). The figure is the
// whole run (brokerage with the daily registers it is given, one
// transaction) beside one SQL pass over the same trades, measured in the
// same run through the SQLite C API: SELECT sum(...) grouped by party and
// series. The goal for brokerage, charges, commission and margin together is
// within 10 times that pass.
//
// The run is given the real daily registers (settlementRegisters()), each
// wrapped to time it; the generator gives them work: charge codes with rows
// on many bases (ChrgMast, the parties' ChrgCode), commission codes of every
// type with remisier sharing on (CmsnMast, the clients' CmsnCode), a margin
// rate for every series and day (ScpMrgn) with Config.ini's MrgnMethod
// ("M2MValue" on NSE-FO, "NetOS" on NSE-EQ), and a closing price
// (ScriptRate) for every series and day.
//
// With QUILLON_BENCH_DUMP=<file> in the environment, every table of the year
// file is written to <file> after each run (its rows as text, sorted, without
// the integer keys), so a change to the run can be checked against the
// figures it wrote before: the files of two builds must be the same.

#include "BrokerageEQ.h"
#include "BrokerageFO.h"
#include "Context.h"
#include "Database.h"
#include "IniFile.h"
#include "Schema.h"
#include "SqliteStatement.h"
#include "RegisterCalc.h"
#include "Upgrade.h"
#include "VB.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QRandomGenerator>
#include <QSqlDriver>
#include <QTemporaryDir>
#include <QFile>
#include <QTextStream>

#include <sqlite3.h>

#include <algorithm>
#include <memory>

using namespace quillon;
using namespace quillon::settlement;

namespace {

// Five series for each of the 400 products give the 2,000 series. The smaller counts are used as
// remainders, so slab, charge and commission codes repeat evenly over the parties.
constexpr int kClients = 5000;
constexpr int kBrokers = 20;
constexpr int kProducts = 400;
constexpr int kCodes = 50;
constexpr int kDays = 5;
constexpr int kChargeCodes = 4;
constexpr int kCommissionCodes = 4;
// The days run from here to 7 March 2008. They must stay within 01/04/2007 to 31/03/2008, the
// dates on the slab, charge and commission rows and of the year in main().
const QDate kFirst(2008, 3, 3);

// These functions are the one source of the codes. The master rows and the trades both call them,
// so a changed format stays consistent between the two. clientCode(7) is "C00007" and slabCode(5)
// is "S05".
QString clientCode(int i) { return QStringLiteral("C%1").arg(i, 5, 10, QLatin1Char('0')); }
QString brokerCode(int i) { return QStringLiteral("BRK%1").arg(i, 2, 10, QLatin1Char('0')); }
QString slabCode(int i) { return QStringLiteral("S%1").arg(i, 2, 10, QLatin1Char('0')); }
QString productCode(int i) { return QStringLiteral("PRD%1").arg(i, 3, 10, QLatin1Char('0')); }
QString chargeCode(int i) { return QStringLiteral("CHG%1").arg(i); }
// Every fifth client has no commission code.
QString commissionCode(int i) { return i % 5 == 4 ? QString() : QStringLiteral("CM%1").arg(i % kCommissionCodes); }

class NullProgress : public Progress {
public:
    void start(const QString&, qint64, qint64) override {}
    void setStatus(const QString&) override {}
    void setValue(qint64) override {}
    void finish() override {}
};

// Answers Yes to each question so that a run is not held up, and keeps the latest message, which
// runOnce() prints if the run fails.
class QuietPrompter : public Prompter {
public:
    void message(const QString& text, Icon, const QString&) override { last = text; }
    Answer yesNo(const QString&, Icon, const QString&) override { return Answer::Yes; }
    Answer yesNoCancel(const QString&, Icon, const QString&) override { return Answer::Yes; }
    std::optional<QString> input(const QString&, const QString&, bool, const QString&) override { return {}; }
    QString openFileName(const QString&, const QString&, const QString&) override { return {}; }
    QString saveFileName(const QString&, const QString&, const QString&) override { return {}; }
    QString last;
};

// Gives each of the 50 slab codes one set of rows: five for cash, eight for derivatives.
void slabRows(Database& db, const QString& exchange, bool cash) {
    SqliteStatement q(db, QStringLiteral(
                              "INSERT INTO Brokerage (BrkCode, ExCode, TrnType, ScpType, RPFlag, ScpCode, ScpName, "
                              "RateFrom, RateTo, StartDt, EndDt, BrkType, DCount, SlabType, FixRate, MinRate, Prcnt, "
                              "RndAmt, RndTo) VALUES (?, ?, ?, ?, ?, ?, '', ?, ?, '01/04/2007', '31/03/2008', ?, ?, "
                              "'Prcnt', ?, ?, ?, ?, ?)"));
    // Binds all 15 parameters on each call, so no value of the row before can remain. The order of
    // the arguments follows the columns of the INSERT, apart from the fixed name, dates and slab
    // type.
    const auto add = [&](const QString& code, const char* flag, const char* scpType, const char* rp,
                         const QString& product, double from, double to, int type, double days, double fix,
                         double minRate, double prcnt, double rnd, const char* rndTo) {
        q.bindText(1, code);
        q.bindText(2, exchange);
        q.bindText(3, QLatin1String(flag));
        q.bindText(4, QLatin1String(scpType));
        q.bindText(5, QLatin1String(rp));
        q.bindText(6, product);
        q.bindDouble(7, from);
        q.bindDouble(8, to);
        q.bindDouble(9, type);
        q.bindDouble(10, days);
        q.bindDouble(11, fix);
        q.bindDouble(12, minRate);
        q.bindDouble(13, prcnt);
        q.bindDouble(14, rnd);
        q.bindText(15, QLatin1String(rndTo));
        q.exec();
    };
    for (int c = 0; c < kCodes; ++c) {
        const QString code = slabCode(c);
        // Rates rise with the code from 0.01 to 0.059, so parties with different codes get
        // different figures. For c = 5, p is 0.015.
        const double p = 0.01 + 0.001 * c;
        add(code, "T", "", "No", {}, 0, 999999, 1, 0, 0, 0.01, p, 2, "Next");
        add(code, "T", "", "No", {}, 0, 999999, 2, 0, 0, 0, p / 2, 2, "Actual");
        if (cash) {
            add(code, "T", "", "No", {}, 0, 999999, 4, 0, 0, 0.02, p * 10, 2, "Actual");
            // Names one product per code: S05 gets PRD005, the common start of the cash codes
            // PRD0050 to PRD0054 that generate() makes.
            add(code, "T", "", "No", productCode(c % kProducts), 0, 999999, 1, 0, 0, 0, p * 2, 4, "Next");
            add(code, "T", "", "No", productCode(c % kProducts), 0, 999999, 4, 0, 0, 0, p * 20, 4, "Actual");
            // The rows below are for option and future types and for the "B" and "E" trades, which
            // generate() makes for derivatives only.
            continue;
        }
        add(code, "T", "", "No", {}, 0, 999999, 3, 0, 0, 0, p * 3, 4, "Actual");
        // A minimum rate of 50 beside the percentage. The next row has a fixed rate of 100 and no
        // percentage at all.
        add(code, "T", "OPT", "No", {}, 0, 999999, 1, 0, 0, 50, p, 2, "Actual");
        add(code, "T", "OPT", "No", {}, 0, 999999, 2, 0, 100, 0, 0, 2, "Next");
        // The only row with a narrower rate range, 100 to 5000, and it is tied to the futures of a
        // single product.
        add(code, "T", "FUT", "Yes", productCode(c % kProducts), 100, 5000, 1, 0, 0, 0, p * 2, 2, "Next");
        // Every fifth code has a day count of 0 and the others 2. The "B" trades carry a DCount of
        // 1 or 3, so they fall on both sides of 2.
        add(code, "B", "", "No", {}, 0, 999999, 5, c % 5 == 0 ? 0 : 2, 0, 0, p, 2, "Next");
        add(code, "E", "", "Yes", {}, 0, 999999, 1, 0, 0, 0, p, 2, "Actual");
    }
}

// Charge rows of each charge code on many bases; the codes differ in rates
// and in which bases they carry.
void chargeRows(Database& db, const QString& exchange, bool cash) {
    SqliteStatement q(db, QStringLiteral(
                              "INSERT INTO ChrgMast (ChrgCd, ExCode, TradeType, GLCode, GLName, ChargeOn, ScpCode, "
                              "ScpName, MinRate, ChrgAmt, AmtPer, StartDt, EndDt, RndAmt, RndTo, ScpType, RPFlag, "
                              "ExmpFlag) VALUES (?, ?, ?, ?, ?, ?, ?, '', ?, ?, ?, '01/04/2007', '31/03/2008', ?, ?, "
                              "?, ?, ?)"));
    // One line of the tables below. The exchange, charge code, account and names are added when
    // the row is inserted.
    struct Row {
        const char* flag;
        const char* on;
        const char* scpCode;
        double minRate, amount, per;
        int rnd;
        const char* rndTo;
        const char* scpType;
        const char* rp;
        const char* exempt;
    };
    // Both tables have 11 rows. Their order matters, since the row number forms the account code
    // and decides what the last charge code leaves out.
    const std::vector<Row> fo = {
        {"T", "TTN", "", 0, 0.017, 100, 2, "Actual", "", "No", "Yes"},
        {"T", "BTN", "", 1, 0.002, 100, 2, "Next", "", "No", "No"},
        {"T", "STN", "", 0, 0.125, 100, 2, "Actual", "OPT", "Yes", "No"},
        {"T", "TTQ", "", 0, 1, 10, 2, "Actual", "FUT", "No", "No"},
        {"T", "TOC", "", 0, 0.5, 1, 2, "Actual", "", "No", "No"},
        {"T", "BR", "", 0, 12.36, 100, 2, "Next", "", "No", "No"},
        {"T", "TTA", "PRD0", 5, 0.01, 100, 2, "Actual", "", "No", "No"},
        {"T", "TSQ", "", 0, 0.005, 100, 2, "Actual", "", "No", "No"},
        {"T", "FOP", "", 0, 0.01, 100, 2, "Actual", "", "No", "No"},
        {"B", "TTN", "", 0, 0.001, 100, 2, "Actual", "", "No", "No"},
        {"E", "STN", "", 0, 0.125, 100, 2, "Actual", "", "Yes", "No"},
    };
    // The "G:BE,EQ" row names the two NseShort values that generate() gives the cash products.
    const std::vector<Row> eq = {
        {"T", "TTN", "", 0, 0.017, 100, 2, "Actual", "", "No", "Yes"},
        {"T", "BTN", "", 1, 0.002, 100, 2, "Next", "", "No", "No"},
        {"T", "STN", "", 0, 0.025, 100, 2, "Actual", "", "No", "No"},
        {"T", "TDN", "", 0, 0.1, 100, 2, "Actual", "", "No", "No"},
        {"T", "TDA", "", 0, 0.1, 100, 2, "Actual", "", "No", "No"},
        {"T", "TSA", "", 0, 0.025, 100, 2, "Actual", "", "No", "No"},
        {"T", "TSQ", "G:BE,EQ", 0, 0.005, 100, 2, "Actual", "", "No", "No"},
        {"T", "BR", "", 0, 12.36, 100, 2, "Next", "", "No", "No"},
        {"T", "TOC", "", 0, 0.5, 1, 2, "Actual", "", "No", "No"},
        {"T", "DSC", "", 0, 10, 1, 0, "Actual", "", "No", "No"},
        {"T", "TTA", "PRD00", 5, 0.01, 100, 2, "Actual", "", "No", "No"},
    };
    const std::vector<Row>& rows = cash ? eq : fo;
    for (int c = 0; c < kChargeCodes; ++c)
        for (size_t k = 0; k < rows.size(); ++k) {
            // With 11 rows this drops numbers 2, 5 and 8, so CHG3 has eight rows where the others
            // have 11.
            if (c == kChargeCodes - 1 && k % 3 == 2) continue;  // the last code carries fewer bases
            const Row& r = rows[k];
            q.bindText(1, chargeCode(c));
            q.bindText(2, exchange);
            q.bindText(3, QLatin1String(r.flag));
            // The account depends on the row alone, so the four charge codes share the same 11
            // accounts.
            q.bindText(4, QStringLiteral("GL%1").arg(k));
            q.bindText(5, QStringLiteral("Charge %1").arg(QLatin1String(r.on)));
            q.bindText(6, QLatin1String(r.on));
            q.bindText(7, QLatin1String(r.scpCode));
            q.bindDouble(8, r.minRate);
            // Each code charges a tenth of the base amount more than the one before: 0.017 becomes
            // 0.0187 for CHG1 and 0.0221 for CHG3.
            q.bindDouble(9, r.amount * (1 + 0.1 * c));
            q.bindDouble(10, r.per);
            q.bindDouble(11, r.rnd);
            q.bindText(12, QLatin1String(r.rndTo));
            q.bindText(13, QLatin1String(r.scpType));
            q.bindText(14, QLatin1String(r.rp));
            q.bindText(15, QLatin1String(r.exempt));
            q.exec();
        }
}

// Commission codes of every type; the remisier types on three of them.
void commissionRows(Database& db, const QString& exchange) {
    SqliteStatement q(db, QStringLiteral("INSERT INTO CmsnMast (ExCode, CmsnCode, CmsnType, AcCode, AcName, "
                                         "CmsnPrcnt, StartDt, EndDt) VALUES (?, ?, ?, ?, ?, ?, '01/04/2007', "
                                         "'31/03/2008')"));
    // Each entry is a code number, then the type and its value. The numbers 0 to 3 must match what
    // commissionCode() hands to the clients.
    const std::vector<std::pair<int, std::pair<const char*, const char*>>> rows = {
        {0, {"Net", "10"}},   {1, {"Gross", "5"}}, {1, {"NetR", "2.5"}}, {2, {"Slab", "S05"}},
        {2, {"SlabR", "S07"}}, {3, {"Gross", "3"}}, {3, {"GrossR", "1"}},
    };
    int n = 0;
    for (const auto& [code, row] : rows) {
        q.bindText(1, exchange);
        q.bindText(2, QStringLiteral("CM%1").arg(code));
        q.bindText(3, QLatin1String(row.first));
        q.bindText(4, QStringLiteral("SUB%1").arg(n));
        // The number is raised only in the next bind, so code and name agree, and each row has an
        // account of its own from SUB0 to SUB6.
        q.bindText(5, QStringLiteral("Sub-broker %1").arg(n++));
        // Brace order is not involved here: these are separate statements, so n still has the old
        // value in the line above.
        q.bindText(6, QLatin1String(row.second));
        // The value was bound as text because the slab types hold a slab code there, such as
        // "S05", and the others a percentage.
        q.exec();
    }
}

// A margin rate (derivatives) and a closing price for every series and day.
void dailyRates(Database& db, const QString& exchange, const QString& settlement, bool cash,
                const std::vector<QString>& series, const std::vector<double>& basePrice) {
    SqliteStatement rate(db, QStringLiteral("INSERT INTO ScriptRate (ExCode, ScpCode, ScpName, ScpRate, ScpDate) "
                                            "VALUES (?, ?, ?, ?, ?)"));
    SqliteStatement margin(db, QStringLiteral("INSERT INTO ScpMrgn (ExCode, SettCode, TrdDate, ScpCode, ScpName, "
                                              "ScpMrgn) VALUES (?, ?, ?, ?, ?, ?)"));
    // series and basePrice run in parallel: entry s of one belongs to entry s of the other, so
    // they must have the same length.
    for (int day = 0; day < kDays; ++day) {
        const QString date = vb::dateText(kFirst.addDays(day));
        for (size_t s = 0; s < series.size(); ++s) {
            rate.bindText(1, exchange);
            rate.bindText(2, series[s]);
            rate.bindText(3, series[s]);
            // The price climbs by 1% of the base each day and meets the base on the third. A base
            // of 500 gives 490, 495, 500, 505 and 510.
            rate.bindDouble(4, vb::Round(basePrice[s] * (1 + 0.01 * (day - 2)), 2));
            rate.bindText(5, date);
            rate.exec();
            // Series 3, 10, 17 and so on are left out. As 7 and 5 have no common factor, these
            // include futures as well as options.
            if (cash || s % 7 == 3) continue;  // a few series take the fallback percent
            margin.bindText(1, exchange);
            margin.bindText(2, settlement);
            margin.bindText(3, date);
            margin.bindText(4, series[s]);
            margin.bindText(5, series[s]);
            // Derivative series come in fives with the future first, so futures get 10 and the
            // four options 11 to 14.
            margin.bindDouble(6, 10 + double(s % 5));
            margin.exec();
        }
    }
}

// Fills the file for one exchange and settlement, and writes that exchange's settings to the
// config file. The series must be made before the rates and the trades, which both pick from the
// lists built here. The database rows are one transaction.
void generate(Database& db, const QString& config, const QString& exchange, const QString& settlement, int trades) {
    const bool cash = exchange.endsWith(QLatin1String("-EQ"));
    Transaction tx(db);
    {
        // When both exchanges are run they share one year file, so the second call offers the same
        // parties again. OR IGNORE skips a row that would break a unique key instead of failing.
        SqliteStatement party(db, QStringLiteral("INSERT OR IGNORE INTO Party (PtyCode, PtyName, Type, \"Group\", "
                                                 "BrkCode, ChrgCode, CmsnCode) VALUES (?, ?, 'CUSTOMER', ?, ?, ?, ?)"));
        for (int i = 0; i < kClients + kBrokers; ++i) {
            // Numbers 0 to 4999 are clients and 5000 to 5019 brokers. Brokers get slab and charge
            // codes as well, but no commission code.
            const bool broker = i >= kClients;
            party.bindText(1, broker ? brokerCode(i - kClients) : clientCode(i));
            party.bindText(2, QStringLiteral("Party %1").arg(i));
            party.bindText(3, broker ? QStringLiteral("BROKER") : QStringLiteral("CLIENT"));
            party.bindText(4, slabCode(i % kCodes));
            party.bindText(5, chargeCode(i % kChargeCodes));
            const QString cmsn = broker ? QString() : commissionCode(i);
            // A party without a commission code is stored with NULL, not with an empty text.
            if (cmsn.isEmpty())
                party.bindNull(6);
            else
                party.bindText(6, cmsn);
            party.exec();
        }
    }
    slabRows(db, exchange, cash);
    // A fixed seed for each exchange makes the trades the same in every process run with the same
    // count, which comparing dumps depends on. An extra draw anywhere below shifts all later ones.
    QRandomGenerator rng(cash ? 2008 : 3008);
    // The position in these two lists is the series number s used for the trades and rates.
    std::vector<QString> series;
    std::vector<double> basePrice;
    if (cash) {
        SqliteStatement p(db, QStringLiteral("INSERT INTO ScriptEquity (ExCode, ScpCode, ScpName, MktLot, Multiplier, "
                                             "QuotMultiplier, NseSymbol, NseShort) VALUES (?, ?, ?, 1, 1, 1, ?, ?)"));
        for (int i = 0; i < kProducts * 5; ++i) {
            // The products are gone through five times with a digit added: i = 0 gives PRD0000 and
            // i = 400 gives PRD0001.
            const QString code = productCode(i % kProducts) + QString::number(i / kProducts);
            p.bindText(1, exchange);
            p.bindText(2, code);
            p.bindText(3, code + QStringLiteral(" Ltd"));
            p.bindText(4, code);
            // Every tenth product is "BE", the group also written to T2TGrp in the config file
            // below.
            p.bindText(5, i % 10 == 0 ? QStringLiteral("BE") : QStringLiteral("EQ"));
            p.exec();
            series.push_back(code);
            basePrice.push_back(10 + rng.bounded(2000));
        }
    } else {
        SqliteStatement s(db, QStringLiteral("INSERT INTO Script (ExCode, ScpCode, ScpName, StrikePrice, ExpiryDate, "
                                             "MktLot, Multiplier, QuotMultiplier, ScpType, OpType, NseSymbol, "
                                             "ProductCode) VALUES (?, ?, ?, ?, '27/03/2008', ?, 1, 1, ?, ?, ?, ?)"));
        for (int i = 0; i < kProducts; ++i) {
            const double price = 100 + rng.bounded(4000);
            const double lot = 50 + 50 * rng.bounded(10);
            // The order is relied on later: the future is entered first, so s % 5 == 0 means a
            // future both in the trade loop and in dailyRates().
            for (int k = 0; k < 5; ++k) {
                const QString code = productCode(i) + (k == 0 ? QStringLiteral("FUT") : QStringLiteral("OPT%1").arg(k));
                const bool option = k > 0;
                s.bindText(1, exchange);
                s.bindText(2, code);
                s.bindText(3, code);
                // The strikes are 100 below the future's price, at it, and 100 and 200 above it.
                // The first and third are calls, the other two puts.
                s.bindDouble(4, option ? price + 100 * (k - 2) : 0);
                s.bindDouble(5, lot);
                s.bindText(6, option ? QStringLiteral("OPTSTK") : QStringLiteral("FUTSTK"));
                s.bindText(7, option ? (k % 2 ? QStringLiteral("CE") : QStringLiteral("PE")) : QString(""));
                s.bindText(8, productCode(i));
                s.bindText(9, productCode(i));
                s.exec();
                series.push_back(code);
                // Options start from a price of 1 to 100 of their own, and the future from the
                // product's price of 100 to 4099.
                basePrice.push_back(option ? 1 + rng.bounded(100) : price);
            }
        }
    }
    if (cash) WriteINI(exchange, QStringLiteral("T2TGrp"), QStringLiteral("BE,"), config);
    chargeRows(db, exchange, cash);
    commissionRows(db, exchange);
    dailyRates(db, exchange, settlement, cash, series, basePrice);
    WriteINI(exchange, QStringLiteral("ExmpScp"), productCode(1) + QStringLiteral(",") + productCode(2), config);
    // The two exchanges get different margin methods, so running both covers two ways of working
    // out the margin.
    WriteINI(exchange, QStringLiteral("MrgnMethod"), cash ? QStringLiteral("NetOS") : QStringLiteral("M2MValue"),
             config);
    WriteINI(exchange, QStringLiteral("MrgnUcc"), QStringLiteral("No"), config);
    WriteINI(exchange, QStringLiteral("MrgnPrcnt"), QStringLiteral("15"), config);
    SqliteStatement t(db, QStringLiteral(
                              "INSERT INTO Trade (ExCode, SettCode, TrdDate, TrdFlag, TrdType, InsType, ScpCode, "
                              "ScpName, Qty, Price, Multiplier, Buyer, Seller, BuyerPrice, SellerPrice, TrdNo, "
                              "TrdTime, OrdNo, Ucc, BillFlag, DCount) "
                              "VALUES (?, ?, ?, ?, ?, '', ?, ?, ?, ?, 1, ?, ?, ?, ?, ?, '10:00:00', ?, '', 0, ?)"));
    for (int i = 0; i < trades; ++i) {
        // Trades come in day by day, as the imports write them.
        const int day = int(qint64(i) * kDays / trades);
        const int s = int(rng.bounded(int(series.size())));
        const int client = int(rng.bounded(kClients));
        const int broker = int(rng.bounded(kBrokers));
        const bool clientBuys = rng.bounded(2) == 0;
        QString flag = QStringLiteral("T");
        if (!cash && day == 0 && i % 10 == 0) flag = QStringLiteral("B");
        if (!cash && day == kDays - 1 && i % 50 == 0) flag = QStringLiteral("E");
        // Trades lie between 95% and 104.9% of the base price, so buying and selling the same
        // series leaves a profit or loss.
        const double price = vb::Round(basePrice[size_t(s)] * (0.95 + rng.bounded(100) / 1000.0), 2);
        const bool option = !cash && s % 5 != 0;
        t.bindText(1, exchange);
        t.bindText(2, settlement);
        t.bindText(3, vb::dateText(kFirst.addDays(day)));
        t.bindText(4, flag);
        t.bindText(5, cash ? QStringLiteral("EQ") : option ? QStringLiteral("OPTSTK") : QStringLiteral("FUTSTK"));
        t.bindText(6, series[size_t(s)]);
        t.bindText(7, series[size_t(s)]);
        // Quantities are 1 to 20 for derivatives and 10 to 200 in tens for cash.
        t.bindDouble(8, double(1 + rng.bounded(20)) * (cash ? 10 : 1));
        t.bindDouble(9, price);
        // A trade has a client on one side and a broker on the other, never two clients.
        t.bindText(10, clientBuys ? clientCode(client) : brokerCode(broker));
        t.bindText(11, clientBuys ? brokerCode(broker) : clientCode(client));
        // Both sides start at the bare trade price, with no brokerage in it.
        t.bindDouble(12, price);
        t.bindDouble(13, price);
        t.bindText(14, QString::number(100000 + i));
        t.bindText(15, QString::number(900000 + i));
        // "B" trades have an i that divides by 10, so i % 4 is 0 or 2 and the count is 1 or 3.
        t.bindDouble(16, flag == QLatin1String("B") ? double(1 + i % 4) : 0.0);
        t.exec();
    }
    tx.commit();
}

// The QVariant holds the sqlite3 pointer itself, and constData() gives its address. The handle
// still belongs to the Qt connection and must not be closed here.
sqlite3* handleOf(Database& db) {
    const QVariant v = db.handle().driver()->handle();
    return *static_cast<sqlite3* const*>(v.constData());
}

// The baseline: one pass over the settlement's trades, summed by party and series.
double sqlPass(Database& db, const QString& exchange, const QString& settlement) {
    sqlite3* h = handleOf(db);
    QElapsedTimer timer;
    timer.start();
    sqlite3_stmt* st = nullptr;
    const char* sql = "SELECT Buyer, ScpCode, sum(Qty * Price * Multiplier), sum(Qty) FROM Trade "
                      "WHERE ExCode = ? AND SettCode = ? GROUP BY Buyer, ScpCode";
    // A failed prepare ends the process, since no ratio could be worked out without a baseline.
    if (sqlite3_prepare_v2(h, sql, -1, &st, nullptr) != SQLITE_OK) qFatal("%s", sqlite3_errmsg(h));
    const QByteArray ex = exchange.toUtf8(), se = settlement.toUtf8();
    sqlite3_bind_text(st, 1, ex.constData(), int(ex.size()), SQLITE_TRANSIENT);
    sqlite3_bind_text(st, 2, se.constData(), int(se.size()), SQLITE_TRANSIENT);
    double sink = 0;
    long rows = 0;
    while (sqlite3_step(st) == SQLITE_ROW) {
        // Adding up a column makes the loop use its results, and the sum is printed below.
        sink += sqlite3_column_double(st, 2);
        ++rows;
    }
    sqlite3_finalize(st);
    // Read before the line is printed, so the output is not part of the time.
    const double ms = double(timer.nsecsElapsed()) / 1e6;
    QTextStream(stderr) << "  SQL pass: " << rows << " groups (" << QString::number(sink, 'g', 6) << ")\n";
    return ms;
}

// The time spent in each daily register, summed over a run.
struct RegisterTimes {
    // Milliseconds, added up over the days of one run.
    double charges = 0, commission = 0, margin = 0;
    double total() const { return charges + commission + margin; }
};

// The registers given, each wrapped to add its time to `times`.
DailyRegisters timed(const DailyRegisters& real, RegisterTimes& times) {
    // An empty function is passed on empty, so a run without registers looks the same to the
    // brokerage code as if nothing had been wrapped.
    const auto wrap = [](const std::function<void(RunContext&, const QDate&)>& f, double& sum) {
        std::function<void(RunContext&, const QDate&)> out;
        if (f)
            out = [f, &sum](RunContext& ctx, const QDate& day) {
                QElapsedTimer t;
                t.start();
                f(ctx, day);
                sum += double(t.nsecsElapsed()) / 1e6;
            };
        return out;
    };
    DailyRegisters r;
    r.charges = wrap(real.charges, times.charges);
    r.commission = wrap(real.commission, times.commission);
    r.margin = wrap(real.margin, times.margin);
    return r;
}

struct RunTimes {
    double whole = 0;
    RegisterTimes registers;
    // What is left after the registers, including reading and writing the trades. It is not timed
    // by itself.
    double brokerage() const { return whole - registers.total(); }
};

// One brokerage run with the daily registers it is given.
RunTimes runOnce(RunContext& run, const DailyRegisters& registers, bool cash) {
    // Declared before the wrapped registers, which refer to its sums.
    RunTimes times;
    const DailyRegisters wrapped = timed(registers, times.registers);
    QElapsedTimer timer;
    timer.start();
    const StepOutcome outcome = cash ? CalcBrokerage_EQ(run, wrapped) : CalcBrokerage_FO(run, wrapped);
    times.whole = double(timer.nsecsElapsed()) / 1e6;
    // The cast holds only while run.prompter is a QuietPrompter, as bench() sets it. Another
    // prompter would need another way to get at the message.
    if (outcome != StepOutcome::Done)
        qFatal("the run failed: %s", qPrintable(static_cast<QuietPrompter*>(run.prompter)->last));
    return times;
}

// The process's peak resident memory so far (VmHWM), as /proc/self/status gives it.
QString peakMemory() {
    // On a system without this file the answer is "unknown". The peak covers the whole process, so
    // the figure of a second exchange includes what the first one used.
    QFile status(QStringLiteral("/proc/self/status"));
    if (!status.open(QIODevice::ReadOnly)) return QStringLiteral("unknown");
    for (const QByteArray& line : status.readAll().split('\n'))
        if (line.startsWith("VmHWM:")) return QString::fromLatin1(line.mid(6).simplified());
    return QStringLiteral("unknown");
}

QString ms(double v) { return QString::number(v, 'f', 0) + QStringLiteral(" ms"); }

// The ratio is against the SQL pass: a whole of 2000 ms with 500 ms of registers and a baseline of
// 250 ms gives 8.0, and 6.0 for the brokerage alone.
void report(QTextStream& out, const char* label, const RunTimes& t, double baseline, bool withRegisters) {
    out << "  " << label << ": whole " << ms(t.whole) << " = brokerage " << ms(t.brokerage());
    if (withRegisters)
        out << " + charges " << ms(t.registers.charges) << " + commission " << ms(t.registers.commission)
            << " + margin " << ms(t.registers.margin);
    out << "; ratio " << QString::number(t.whole / baseline, 'f', 1) << " (brokerage alone "
        << QString::number(t.brokerage() / baseline, 'f', 1) << ")\n";
}

// Every table's rows as sorted text lines, without integer key columns, so
// that the file does not depend on the order rows were inserted in.
void dump(Database& db, const QString& label) {
    const QString path = qEnvironmentVariable("QUILLON_BENCH_DUMP");
    if (path.isEmpty()) return;
    QFile file(path);
    // Appends, because one process dumps up to four times into the same file. A file left from an
    // earlier process is added to as well, so start with a new name to compare builds.
    if (!file.open(QIODevice::Append | QIODevice::Text)) qFatal("cannot write %s", qPrintable(path));
    QTextStream out(&file);
    sqlite3* h = handleOf(db);
    QStringList tables;
    {
        // The name test leaves out SQLite's own tables, among them the statistics that ANALYZE
        // writes.
        SqliteStatement t(db, QStringLiteral("SELECT name FROM sqlite_master WHERE type = 'table' AND name NOT LIKE "
                                             "'sqlite%' ORDER BY name"));
        while (t.next()) tables << t.text(0);
    }
    for (const QString& table : tables) {
        QStringList columns;
        {
            SqliteStatement c(db, QStringLiteral("SELECT name, pk, type FROM pragma_table_info(?)"));
            c.bindText(1, table);
            // Drops a column only if it is part of the key and its type contains INT. Keys of
            // other types stay, as they carry data.
            while (c.next())
                if (!(c.number(1) > 0 && c.text(2).contains(QLatin1String("INT"), Qt::CaseInsensitive)))
                    columns << QStringLiteral("quote(\"%1\")").arg(c.text(0));
        }
        if (columns.isEmpty()) continue;
        // Joining with || gives NULL as soon as one part is NULL. quote() turns NULL into the word
        // NULL and keeps texts and numbers apart, so each row gives a usable line.
        const QByteArray sql =
            QStringLiteral("SELECT %1 FROM \"%2\"").arg(columns.join(QStringLiteral(" || '|' || ")), table).toUtf8();
        sqlite3_stmt* st = nullptr;
        if (sqlite3_prepare_v2(h, sql.constData(), -1, &st, nullptr) != SQLITE_OK) qFatal("%s", sqlite3_errmsg(h));
        std::vector<QByteArray> lines;
        // SQLite's text is valid only until the next step, so each line is copied into a
        // QByteArray.
        while (sqlite3_step(st) == SQLITE_ROW)
            lines.emplace_back(reinterpret_cast<const char*>(sqlite3_column_text(st, 0)));
        sqlite3_finalize(st);
        std::sort(lines.begin(), lines.end());
        out << "== " << label << " " << table << " (" << lines.size() << " rows)\n";
        for (const QByteArray& line : lines) out << line << "\n";
    }
}

// A table name can't be a bound parameter, so it is put into the SQL text. Pass only fixed names,
// as bench() does.
long count(Database& db, const char* table, const QString& exchange) {
    return db.scalar(QStringLiteral("SELECT count(*) FROM %1 WHERE ExCode = ?").arg(QLatin1String(table)),
                     {exchange})
        .toLongLong();
}

// Generates the data, then takes the SQL pass, two runs and the SQL pass again. The second run
// works on the file as the first one left it, so the order of the steps matters for what each
// figure means.
void bench(WorkingContext& ctx, const QString& exchange, int trades, const DailyRegisters& registers) {
    Database& db = *ctx.vDb;
    const bool cash = exchange.endsWith(QLatin1String("-EQ"));
    const QString settlement = cash ? QStringLiteral("E001") : QStringLiteral("F001");
    QElapsedTimer g;
    g.start();
    generate(db, ctx.configPath(), exchange, settlement, trades);
    // Gives SQLite's query planner statistics on the finished tables. It must come after the rows
    // are in.
    db.exec(QStringLiteral("ANALYZE"));
    QTextStream out(stdout);
    out << exchange << ": " << trades << " trades generated in " << g.elapsed() << " ms\n";

    QuietPrompter prompter;
    NullProgress progress;
    // Holds plain pointers to the database, the prompter and the progress object, which all
    // outlive the runs below.
    RunContext run;
    run.db = &db;
    run.exchange = exchange;
    run.settlement = settlement;
    run.dateFrom = kFirst;
    // Five days including the first, so four are added.
    run.dateTo = kFirst.addDays(kDays - 1);
    run.settlementFirstDay = kFirst;
    run.settlementLastDay = run.dateTo;
    run.configPath = ctx.configPath();
    // Brings in the commission rows whose type ends in R.
    run.remisierSharing = true;
    run.prompter = &prompter;
    run.progress = &progress;

    const double base = sqlPass(db, exchange, settlement);
    const RunTimes first = runOnce(run, registers, cash);
    // Dumped between the two timed runs, so writing the file is in neither figure.
    dump(db, exchange + QStringLiteral(" first run"));
    const RunTimes second = runOnce(run, registers, cash);
    dump(db, exchange + QStringLiteral(" run again"));
    const double again = sqlPass(db, exchange, settlement);
    // The faster of the passes before and after the runs is the baseline, which makes the ratio
    // the stricter one.
    const double baseline = std::min(base, again);
    // One register stands for all three, because main() gives either the full set or none.
    const bool withRegisters = bool(registers.charges);
    out << "  SQL pass " << ms(baseline) << "\n";
    report(out, "first run (every trade written)", first, baseline, withRegisters);
    report(out, "run again (nothing changes)     ", second, baseline, withRegisters);
    if (withRegisters)
        out << "  rows: ChrgReg " << count(db, "ChrgReg", exchange) << ", CmsnReg " << count(db, "CmsnReg", exchange)
            << ", MrgnReg " << count(db, "MrgnReg", exchange) << "\n";
    out << "  peak memory (VmHWM) " << peakMemory() << "\n";
    out << "  goal: brokerage, charges, commission and margin together within 10 times the SQL pass\n";
    out.flush();
}

} // namespace

int main(int argc, char* argv[]) {
    QCoreApplication app(argc, argv);
    QStringList args = app.arguments().mid(1);
    // Removing the switch first lets it stand anywhere: "--brokerage-only 5000 fo" leaves 5000 and
    // fo in their places.
    const bool brokerageOnly = args.removeAll(QStringLiteral("--brokerage-only")) > 0;
    const int trades = args.size() > 0 ? args[0].toInt() : 1000000;
    const QString which = args.size() > 1 ? args[1] : QStringLiteral("both");
    // Text that is not a number has become 0 and ends here too.
    if (trades <= 0) qFatal("usage: settlement_bench [trades] [fo|eq|both] [--brokerage-only]");
    QTemporaryDir dir;
    // Declared after the temporary directory and so destroyed before it, which closes the database
    // before its folder is removed.
    WorkingContext ctx;
    ctx.installFolder = dir.path();
    ctx.vDatabaseName = dir.filePath(QStringLiteral("F0108-09.db"));
    ctx.vDb = std::make_unique<Database>();
    ctx.vDb->open(ctx.vDatabaseName, Database::Mode::Create);
    createBaseTables(*ctx.vDb);
    ctx.vYearStart = QStringLiteral("01/04/2007");
    ctx.vYearEnd = QStringLiteral("31/03/2008");
    // The base tables and the year's dates are in place before the upgrade, and the upgrade is
    // done before any data is generated.
    const UpgradeResult up = UpgradeYearDatabase(ctx, false);
    if (!up.ok) qFatal("upgrade: %s", qPrintable(up.error));
    const DailyRegisters registers = brokerageOnly ? DailyRegisters() : settlementRegisters();
    // Both exchanges work in the same year file and are told apart by ExCode. Any word other than
    // "fo" or "eq" runs both.
    if (which != QLatin1String("eq")) bench(ctx, QStringLiteral("NSE-FO"), trades, registers);
    if (which != QLatin1String("fo")) bench(ctx, QStringLiteral("NSE-EQ"), trades, registers);
    return 0;
}
