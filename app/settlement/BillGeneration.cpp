/*
 * Turns the trades of one exchange and settlement into numbered bills and ledger postings.
 * GenerateSettlementBills builds a BillRun, whose run() checks the input, asks before replacing
 * earlier bills and does its writing in one transaction. Listing the parties fixes their order,
 * and the index into that list then ties together the bill numbers, the amounts summed from the
 * trades, the legs and the postings. The order of the steps matters: numbering resets the open
 * quantities before they are marked, and round-offs are written before the charges are totalled.
 * The free functions hold the rounding and matching rules.
 */
#include "BillGeneration.h"

#include "IniFile.h"
#include "RemisierShare.h"
#include "SqliteStatement.h"
#include "VB.h"

#include <QHash>
#include <QSqlQuery>
#include <algorithm>
#include <cmath>
#include <string>
#include <string_view>
#include <unordered_map>

namespace quillon::settlement {

// ---------------------------------------------------------------------------
// Money and quantities

QString billNumber(const QString& settlement, int counter) {
    // The counter is padded with zeros to five digits, so bill 7 of settlement S1 is "S1/00007". A
    // counter past 99999 is written in full and only makes the number longer.
    return settlement + QLatin1Char('/') + QStringLiteral("%1").arg(counter, 5, 10, QLatin1Char('0'));
}

double billPrice(double price) {
    // Most prices already have four decimals or fewer: their value times
    // 10^4 is a whole number, and dividing it back gives the same double
    // that rounding the decimal would.
    const double scaled = price * 10000.0;
    const double whole = std::nearbyint(scaled);
    // 101.25 scales to 1012500 and is answered here; 12.34567 scales to 123456.7 and goes to
    // vb::Round. The tolerance takes in the small error of the multiplication, and the bound of
    // 9.0e15 stays below 2^53, up to which a double holds whole numbers exactly.
    if (std::fabs(scaled - whole) < 1e-6 && std::fabs(whole) < 9.0e15) return whole / 10000.0;
    return vb::Round(price, 4);
}

// Rounds a bill to whole rupees and returns the difference as a charge; nullopt means there is
// nothing to round, because the amount is zero or has no paise. The charge is signed so that
// treating it like the other charges leads from the old amount to the rounded one: subtracted for
// a client, added for a broker.
std::optional<RoundOff> billRoundOff(double billAmount, bool broker) {
    if (billAmount == 0) return std::nullopt;
    // The paise as the amount is written with two decimals.
    const QString text = vb::Format(std::fabs(billAmount), QStringLiteral("0.00"));
    const qsizetype point = text.indexOf(QLatin1Char('.'));
    if (point < 0) return std::nullopt;
    const int paise = text.mid(point + 1, 2).toInt();
    if (paise == 0) return std::nullopt;
    double rupees = text.left(point).toDouble();
    // Exactly 50 paise are dropped: 123.50 becomes 123, while 123.51 becomes 124. The sign is put
    // back afterwards, so -123.75 becomes -124, with a charge of 0.25 for a client and -0.25 for a
    // broker.
    if (paise > 50) rupees += 1;
    const double rounded = billAmount < 0 ? -rupees : rupees;
    const double charge = vb::Round(broker ? rounded - billAmount : billAmount - rounded, 2);
    return RoundOff{rounded, charge};
}

namespace {

// Walks one party's legs of one series: buys and sells each in trade date
// order (ties by identity).
template <typename Leg, typename Out>
void markOpen(const Leg* buys, size_t buyCount, const Leg* sells, size_t sellCount, Out&& out, bool& openBuys) {
    // Only the side with the larger total can stay open. Each open leg goes to out with its id and
    // open quantity, and openBuys tells which side they belong to; when the totals agree, out is
    // not called and openBuys stays false.
    double buy = 0, sale = 0;
    for (size_t i = 0; i < buyCount; ++i) buy += buys[i].qty;
    for (size_t i = 0; i < sellCount; ++i) sale += sells[i].qty;
    openBuys = false;
    // Quantities are summed as doubles, so totals that differ by a trace of rounding still count
    // as closed.
    if (std::fabs(sale - buy) < 1e-9) return;
    if (buy == 0) {
        for (size_t i = 0; i < sellCount; ++i) out(sells[i].id, sells[i].qty);
        return;
    }
    if (sale == 0) {
        openBuys = true;
        for (size_t i = 0; i < buyCount; ++i) out(buys[i].id, buys[i].qty);
        return;
    }
    openBuys = buy > sale;
    const Leg* larger = openBuys ? buys : sells;
    const size_t largerCount = openBuys ? buyCount : sellCount;
    // The smaller side's total is used up against the oldest legs of the larger side. Buys of 10
    // and 20 against sells of 15 start with 15 unmatched: the first leg takes 10 and is closed,
    // the second takes the last 5 and is reported open with 15. Legs after that are open in full.
    double unmatched = openBuys ? sale : buy;
    for (size_t i = 0; i < largerCount; ++i) {
        const double qty = larger[i].qty;
        if (qty <= unmatched) {
            unmatched -= qty;
            continue;
        }
        out(larger[i].id, qty - unmatched);
        unmatched = 0;
    }
}

// The id settles the order within one date, so the same trades give the same marks on each run.
bool legBefore(const OpenLeg& a, const OpenLeg& b) { return a.date != b.date ? a.date < b.date : a.id < b.id; }

} // namespace

// Takes both lists by value because it sorts them. They must be the legs of one party in one
// series, since nothing here tells parties or series apart. The single flag in result.buys covers
// all marks returned.
OpenMarks openQuantities(std::vector<OpenLeg> buys, std::vector<OpenLeg> sells) {
    std::sort(buys.begin(), buys.end(), legBefore);
    std::sort(sells.begin(), sells.end(), legBefore);
    OpenMarks result;
    markOpen(buys.data(), buys.size(), sells.data(), sells.size(),
             [&](qint64 id, double open) { result.marks.push_back({id, open}); }, result.buys);
    return result;
}

namespace {

// ---------------------------------------------------------------------------
// The run

const QString kBfOption = QStringLiteral("TrdType LIKE 'OPT%' AND TrdFlag = 'B'");

// Cash is told by the last three characters of the code, in any letter case. For such an exchange
// number() leaves the open quantities alone, readTrades() gathers no legs and markOpenQuantities()
// is not called.
bool isCashCode(const QString& exchange) { return exchange.trimmed().endsWith(QLatin1String("-EQ"), Qt::CaseInsensitive); }

bool sameText(const QString& a, const QString& b) { return a.compare(b, Qt::CaseInsensitive) == 0; }

// Text keys of a run: codes as SQLite's NOCASE compares them (ASCII upper case).
struct KeyHash {
    using is_transparent = void;
    // Together with std::equal_to<> this lets the maps be searched by string_view, so looking up
    // the codes of a trade row builds no new string.
    size_t operator()(std::string_view s) const { return std::hash<std::string_view>{}(s); }
};
using KeyMap = std::unordered_map<std::string, int, KeyHash, std::equal_to<>>;

// Fills a buffer owned by the caller, whose memory can then be reused from row to row. Bytes
// outside a to z, those of accented UTF-8 letters included, are copied unchanged.
void upperInto(std::string& out, QByteArrayView bytes) {
    out.assign(bytes.data(), size_t(bytes.size()));
    for (char& c : out)
        if (c >= 'a' && c <= 'z') c = char(c - 32);
}

std::string upperKey(const QString& text) {
    std::string s;
    upperInto(s, text.toUtf8());
    return s;
}

// "dd/mm/yyyy" as yyyymmdd, for ordering; other forms through the date parser.
int dateOrder(QByteArrayView b) {
    // 05/04/2023 gives 20230405, which compares correctly as a plain number. A date that cannot be
    // read gives 0, so its leg sorts ahead of the dated ones and is matched first.
    auto digit = [&](int i) { return b[i] >= '0' && b[i] <= '9'; };
    if (b.size() == 10 && b[2] == '/' && b[5] == '/' && digit(0) && digit(1) && digit(3) && digit(4) && digit(6) &&
        digit(7) && digit(8) && digit(9)) {
        auto n = [&](int i) { return b[i] - '0'; };
        return (n(6) * 1000 + n(7) * 100 + n(8) * 10 + n(9)) * 10000 + (n(3) * 10 + n(4)) * 100 + n(0) * 10 + n(1);
    }
    const std::optional<QDate> d = vb::parseDate(QString::fromUtf8(b.data(), b.size()));
    return d ? d->year() * 10000 + d->month() * 100 + d->day() : 0;
}

// What is gathered about one party until its bill is posted. Its place in m_parties serves as its
// key: m_partyIndex, Leg::party and Bill::party all hold that index, so the list must not be
// reordered once it is filled. A positive amount is in the party's favour and ends up as a credit.
struct Party {
    QString group, code, name, rplCode, chargeCode;
    QString billNo;
    bool broker = false;
    bool other = false;
    double amount = 0;  // sells less buys at client prices
    double market = 0;  // the same at market prices
    // Sum of the unsigned gaps between client and market price, over the party's buys and sells
    // alike.
    double brokerage = 0;
};

// One side of a trade as seen by one party. A row whose buyer and seller are two listed parties
// gives two legs with the same id. The series is an index into m_series and the date comes from
// dateOrder().
struct Leg {
    int party;
    int series;
    bool buy;
    int date;
    qint64 id;
    double qty;
};

// A party's result, ready to post. The amount is net of charges and, where roundOff has a value,
// already rounded; the fields after roundOff are filled only in that case.
struct Bill {
    int party;
    double amount = 0;
    std::optional<RoundOff> roundOff;
    double beforeRoundOff = 0;
    QString roundOffTradeType, roundOffGl, roundOffGlName;
};

struct RoundOffDefinition {
    QString tradeType, glCode, glName;
};

// A failure that is shown with its own text.
class StepFailure : public std::runtime_error {
public:
    explicit StepFailure(const QString& t) : std::runtime_error(t.toStdString()), text(t) {}
    QString text;
};

// Carries the state of a single run. The lists only grow, so an object serves for one call of
// run(). The constructor dereferences run.db, which must therefore be set, and say() needs the
// prompter.
class BillRun {
public:
    BillRun(RunContext& run, const OptionMarking& markOptions)
        : m_run(run), m_db(*run.db), m_exchange(run.exchange.trimmed()), m_settlement(run.settlement.trimmed()),
          m_billDate(vb::dateText(run.billDate)), m_markOptions(markOptions) {}

    StepOutcome run();

private:
    void regenerate();
    void listParties();
    void number();
    void readTrades();
    void markOpenQuantities();
    void post();
    QString incomeAccount(QString* name);
    // The progress display is optional, so status and value go through these two helpers, which do
    // nothing without one.
    void progressStatus(const QString& text) {
        if (m_run.progress) m_run.progress->setStatus(text);
    }
    void progressValue(qint64 value) {
        if (m_run.progress) m_run.progress->setValue(value);
    }
    void fail(const QString& head);
    void say(const QString& text, Icon icon) { m_run.prompter->message(text, icon, m_run.applicationTitle); }

    RunContext& m_run;
    Database& m_db;
    QString m_exchange, m_settlement, m_billDate;
    // Held by reference: the marking function must outlive this object.
    const OptionMarking& m_markOptions;

    std::vector<Party> m_parties;  // in numbering order
    KeyMap m_partyIndex;
    std::vector<Leg> m_legs;
    // Series codes in the order they are first met; the size of the list gives the index of the
    // next new one.
    std::vector<QString> m_series;

    QString m_doing;         // what the run was doing, for a failure's message
    bool m_posting = false;  // a failure from here on is the posting's
};

// The checks and the question come before the transaction opens, so a refusal there leaves the
// database as it was. Exceptions from the steps are caught here and turned into a message and
// Failed.
StepOutcome BillRun::run() {
    Prompter& prompter = *m_run.prompter;
    if (m_exchange.isEmpty() || m_settlement.isEmpty()) {
        say(QStringLiteral("Incomplete Information."), Icon::Critical);
        return StepOutcome::Failed;
    }
    // The date is written to the trades, the round-off rows and the ledger, and it also selects
    // the round-off definitions in force, so no step can do without it.
    if (!m_run.billDate.isValid()) {
        say(QStringLiteral("Settlement %1 of %2 has no bill date: no bill has been generated.")
                .arg(m_settlement, m_exchange),
            Icon::Critical);
        return StepOutcome::Failed;
    }

    bool billed = false;
    try {
        // The answer is kept for later: it decides on the question below and on whether
        // regenerate() has old numbers to save and clear.
        billed = m_db.scalar(QStringLiteral("SELECT 1 FROM Trade WHERE ExCode = ? AND SettCode = ? AND "
                                            "(BBillNo IS NOT NULL OR SBillNo IS NOT NULL) LIMIT 1"),
                             {m_exchange, m_settlement})
                     .isValid();
    } catch (const DbError& e) {
        say(e.text(), Icon::Critical);
        return StepOutcome::Failed;
    }
    if (billed && prompter.yesNo(kRegenerateBill, Icon::Question, m_run.applicationTitle) != Answer::Yes)
        return StepOutcome::Declined;

    prompter.setBusy(true);
    // Ends the busy state on each way out of the function, the returns from the handlers included.
    struct Unbusy {
        Prompter& p;
        ~Unbusy() { p.setBusy(false); }
    } unbusy{prompter};

    try {
        // Locals are destroyed in reverse order, so the transaction ends before the cache object
        // goes.
        CacheSize cache(m_db, kRunCacheKiB);
        Transaction tx(m_db);
        if (m_markOptions) {
            m_doing = QStringLiteral("marking the open option positions");
            // An empty function skips this step. It has to come first, because the resets in
            // regenerate() and number() keep the quantities found on brought-forward option rows.
            // A false result throws, so that no bills are built on unmarked positions.
            if (!m_markOptions(m_run)) throw StepFailure(kOptionMarkingFailed);
        }
        if (billed) regenerate();
        listParties();
        // The range is the number of parties, so it can be set only after they are listed.
        // markOpenQuantities() then moves the bar by party index.
        if (m_run.progress) m_run.progress->start(QString(), 0, qint64(m_parties.size()));
        progressStatus(QStringLiteral("Generating bills for sett. no. - ") + m_settlement);
        number();
        readTrades();
        if (!isCashCode(m_exchange)) markOpenQuantities();
        m_doing = QStringLiteral("marking the settlement billed");
        m_db.exec(QStringLiteral("UPDATE Settlement SET BillPrc = -1 WHERE ExCode = ? AND SettCode = ?"),
                  {m_exchange, m_settlement});
        m_posting = true;
        progressStatus(QStringLiteral("Posting Bills ..."));
        post();
        m_doing = QStringLiteral("committing the bills");
        m_db.exec(QStringLiteral("DROP TABLE IF EXISTS temp.BillRun"));
        tx.commit();
    } catch (const PostingRefused& e) {
        // A refusal explains itself, so its text is shown as it is, without the ledger heading
        // that database errors get once m_posting is set.
        fail(e.text());
        return StepOutcome::Failed;
    } catch (const StepFailure& e) {
        fail(e.text);
        return StepOutcome::Failed;
    } catch (const DbError& e) {
        fail(m_posting ? kLedgerEffectFailed + QStringLiteral("\nErr : ") + e.text() : e.text());
        return StepOutcome::Failed;
    } catch (const std::exception& e) {
        const QString text = QString::fromStdString(e.what());
        fail(m_posting ? kLedgerEffectFailed + QStringLiteral("\nErr : ") + text : text);
        return StepOutcome::Failed;
    }

    progressStatus(QStringLiteral("Bill Posting Completed."));
    progressValue(qint64(m_parties.size()));
    say(kBillGenerated, Icon::Information);
    if (m_run.progress) m_run.progress->finish();
    return StepOutcome::Done;
}

// The message takes its step from m_doing, so a step has to set that text before its first
// statement; otherwise the failure would be put down to the step before.
void BillRun::fail(const QString& head) {
    if (m_run.progress) m_run.progress->finish();
    say(QStringLiteral("%1\nWhile %2 (%3 settlement %4): nothing has been changed.")
            .arg(head, m_doing, m_exchange, m_settlement),
        Icon::Critical);
}

// The bill numbers of a billed settlement go to vBillBack, and every bill
// field of its trades is emptied. The open quantities of brought-forward
// option rows are the option marking's, not the bills', and stay.
void BillRun::regenerate() {
    m_doing = QStringLiteral("clearing the bills generated before");
    m_db.exec(QStringLiteral("DELETE FROM vBillBack"));
    // Must run before the UPDATE below empties the numbers. UNION drops repeats, so a party with
    // many trades under one bill number gets a single row. The DELETE above has no condition, so
    // after this the table holds the old numbers of this settlement alone.
    m_db.exec(QStringLiteral("INSERT INTO vBillBack (PtyCode, BillNo) "
                             "SELECT p.PtyCode, t.BBillNo FROM Trade t JOIN Party p ON p.PtyCode = t.Buyer "
                             "WHERE t.ExCode = ? AND t.SettCode = ? AND t.BBillNo IS NOT NULL "
                             "UNION SELECT p.PtyCode, t.SBillNo FROM Trade t JOIN Party p ON p.PtyCode = t.Seller "
                             "WHERE t.ExCode = ? AND t.SettCode = ? AND t.SBillNo IS NOT NULL"),
              {m_exchange, m_settlement, m_exchange, m_settlement});
    // One arg() call fills both places marked %1. A row with a null TrdType or TrdFlag does not
    // meet the condition and goes to 0.
    m_db.exec(QStringLiteral("UPDATE Trade SET BBillNo = NULL, SBillNo = NULL, BillDt = NULL, "
                             "BBillOpn = CASE WHEN %1 THEN BBillOpn ELSE 0 END, "
                             "SBillOpn = CASE WHEN %1 THEN SBillOpn ELSE 0 END "
                             "WHERE ExCode = ? AND SettCode = ?")
                  .arg(kBfOption),
              {m_exchange, m_settlement});
}

// The ORDER BY decides who gets which bill number. A code that is traded but not in the party
// master is not listed and so gets no bill. Rows whose BillFlag is neither null nor 0 are left out
// here, and in number() and readTrades() by the same test.
void BillRun::listParties() {
    m_doing = QStringLiteral("listing the parties of the settlement");
    QSqlQuery q = m_db.exec(
        QStringLiteral("SELECT \"Group\", PtyCode, PtyName, RPLCode, ChrgCode FROM Party WHERE PtyCode IN ("
                       "SELECT Buyer FROM Trade WHERE ExCode = ? AND SettCode = ? AND COALESCE(BillFlag, 0) = 0 "
                       "UNION SELECT Seller FROM Trade WHERE ExCode = ? AND SettCode = ? "
                       "AND COALESCE(BillFlag, 0) = 0) ORDER BY \"Group\", PtyCode, PtyName"),
        {m_exchange, m_settlement, m_exchange, m_settlement});
    while (q.next()) {
        Party p;
        p.group = q.value(0).toString();
        p.code = q.value(1).toString();
        p.name = q.value(2).toString();
        p.rplCode = q.value(3).toString().trimmed();
        p.chargeCode = q.value(4).toString();
        p.broker = sameText(p.group.trimmed(), QStringLiteral("BROKER"));
        p.other = sameText(p.group.trimmed(), QStringLiteral("OTHER"));
        // The size is read before push_back, so the first party has index 0 and counter 1, and the
        // index entry below points at the place the party is about to take.
        p.billNo = billNumber(m_settlement, int(m_parties.size()) + 1);
        m_partyIndex.emplace(upperKey(p.code), int(m_parties.size()));
        m_parties.push_back(std::move(p));
    }
}

// Every row of the settlement takes the bill number of its buyer and of its
// seller, and the bill date.
void BillRun::number() {
    m_doing = QStringLiteral("numbering the bills");
    // The NOCASE key matches trade codes in any ASCII letter case, in line with the upper-cased
    // keys used in memory. A temporary table lasts as long as the connection, hence IF NOT EXISTS
    // and the DELETE that follows.
    m_db.exec(QStringLiteral("CREATE TEMP TABLE IF NOT EXISTS BillRun (PtyCode TEXT COLLATE NOCASE PRIMARY KEY, "
                             "BillNo TEXT)"));
    m_db.exec(QStringLiteral("DELETE FROM temp.BillRun"));
    {
        SqliteStatement insert(m_db, QStringLiteral("INSERT INTO temp.BillRun (PtyCode, BillNo) VALUES (?, ?)"));
        for (const Party& p : m_parties) {
            insert.bindText(1, p.code);
            insert.bindText(2, p.billNo);
            insert.exec();
        }
    }
    // On derivative and commodity exchanges the open quantities at billing
    // are the bills' own: they start from 0 at every run (the first as a
    // regeneration), except on brought-forward option rows.
    const QString resetMarks =
        isCashCode(m_exchange)
            ? QString()
            : QStringLiteral(", BBillOpn = CASE WHEN %1 THEN BBillOpn ELSE 0 END, "
                             "SBillOpn = CASE WHEN %1 THEN SBillOpn ELSE 0 END")
                  .arg(kBfOption);
    // A row is updated when either side is listed; a side that is not listed gets a null number
    // from its subquery. The text put in for %1 is empty on cash exchanges, which leaves their
    // open quantities as they are.
    m_db.exec(QStringLiteral(
                  "UPDATE Trade SET BBillNo = (SELECT n.BillNo FROM temp.BillRun n WHERE n.PtyCode = Trade.Buyer), "
                  "SBillNo = (SELECT n.BillNo FROM temp.BillRun n WHERE n.PtyCode = Trade.Seller), BillDt = ?%1 "
                  "WHERE ExCode = ? AND SettCode = ? AND COALESCE(BillFlag, 0) = 0 AND "
                  "(Buyer IN (SELECT PtyCode FROM temp.BillRun) OR Seller IN (SELECT PtyCode FROM temp.BillRun))")
                  .arg(resetMarks),
              {m_billDate, m_exchange, m_settlement});
}

// One pass over the settlement's rows: each party's amounts, and its legs
// for the open quantities. Brought-forward option rows take part in neither.
// A row whose buyer is also its seller counts once, as the buyer's.
void BillRun::readTrades() {
    m_doing = QStringLiteral("reading the trades");
    const bool cash = isCashCode(m_exchange);
    // COALESCE matters under the NOT: with a null TrdType and the flag 'B' the bare condition
    // would be null, and the row would silently drop out of the bills.
    SqliteStatement q(m_db, QStringLiteral("SELECT TradeId, Buyer, Seller, Qty, Price, BuyerPrice, SellerPrice, "
                                           "Multiplier, ScpCode, TrdDate FROM Trade WHERE ExCode = ? AND SettCode = ? "
                                           "AND COALESCE(BillFlag, 0) = 0 AND NOT (COALESCE(TrdType, '') LIKE 'OPT%' "
                                           "AND COALESCE(TrdFlag, '') = 'B')"));
    q.bindText(1, m_exchange);
    q.bindText(2, m_settlement);
    KeyMap seriesIndex;
    std::string key;
    // Gives the party's index, or -1 for a code without a bill. The key buffer is overwritten by
    // each lookup, the one for the series included, so no view of it may be kept.
    auto partyOf = [&](int column) {
        upperInto(key, q.bytes(column));
        const auto it = m_partyIndex.find(std::string_view(key));
        return it == m_partyIndex.end() ? -1 : it->second;
    };
    while (q.next()) {
        const int buyer = partyOf(1);
        int seller = partyOf(2);
        if (buyer < 0 && seller < 0) continue;
        // Two unknown codes have been skipped above, so equal indexes here mean one listed party
        // on both sides.
        if (seller == buyer) seller = -1;
        const qint64 id = qint64(q.number(0));
        const double qty = q.number(3);
        const double mult = q.number(7);
        const double price = billPrice(q.number(4));
        int series = -1, date = 0;
        if (!cash) {
            upperInto(key, q.bytes(8));
            auto it = seriesIndex.find(std::string_view(key));
            if (it == seriesIndex.end()) {
                it = seriesIndex.emplace(key, int(m_series.size())).first;
                m_series.push_back(q.text(8));
            }
            series = it->second;
            date = dateOrder(q.bytes(9));
        }
        if (buyer >= 0) {
            const double client = billPrice(q.number(5));
            Party& p = m_parties[size_t(buyer)];
            // Buying 100 at a client price of 50.10 and a market price of 50.00 with multiplier 1
            // lowers the amount by 5010 and the market value by 5000, and adds 10 to the
            // brokerage. A sale raises the first two instead, while its brokerage is added in the
            // same way.
            p.amount -= qty * client * mult;
            p.market -= qty * price * mult;
            p.brokerage += std::fabs(client - price) * qty * mult;
            if (!cash) m_legs.push_back({buyer, series, true, date, id, qty});
        }
        if (seller >= 0) {
            const double client = billPrice(q.number(6));
            Party& p = m_parties[size_t(seller)];
            p.amount += qty * client * mult;
            p.market += qty * price * mult;
            p.brokerage += std::fabs(client - price) * qty * mult;
            if (!cash) m_legs.push_back({seller, series, false, date, id, qty});
        }
    }
}

// Open quantities at billing, per party and series (derivative and
// commodity exchanges).
void BillRun::markOpenQuantities() {
    m_doing = QStringLiteral("marking the open quantities");
    // Puts the legs of each party and series into one unbroken block, buys before sells and oldest
    // first, which is the order markOpen relies on. Dates and ids rank as in legBefore.
    std::sort(m_legs.begin(), m_legs.end(), [](const Leg& a, const Leg& b) {
        if (a.party != b.party) return a.party < b.party;
        if (a.series != b.series) return a.series < b.series;
        if (a.buy != b.buy) return a.buy > b.buy;  // buys first
        if (a.date != b.date) return a.date < b.date;
        return a.id < b.id;
    });
    struct Mark {
        qint64 id;
        bool buy;
        double open;
    };
    std::vector<Mark> marks;
    size_t i = 0;
    while (i < m_legs.size()) {
        size_t end = i;
        while (end < m_legs.size() && m_legs[end].party == m_legs[i].party && m_legs[end].series == m_legs[i].series)
            ++end;
        size_t mid = i;
        while (mid < end && m_legs[mid].buy) ++mid;
        bool openBuys = false;
        const size_t before = marks.size();
        markOpen(m_legs.data() + i, mid - i, m_legs.data() + mid, end - mid,
                 [&](qint64 id, double open) { marks.push_back({id, false, open}); }, openBuys);
        // A series is open on one side at most, so one flag holds for all marks just added; they
        // were stored with a provisional false.
        for (size_t k = before; k < marks.size(); ++k) marks[k].buy = openBuys;
        const int party = m_legs[i].party;
        i = end;
        // The last series of a party has been handled, so the bar moves to the count of parties
        // done.
        if (i == m_legs.size() || m_legs[i].party != party) progressValue(party + 1);
    }
    // Written in row order, one statement per row: a row open on both its
    // sides takes both marks at once.
    std::sort(marks.begin(), marks.end(), [](const Mark& a, const Mark& b) { return a.id < b.id; });
    // Only open rows are written. The others keep the 0 that number() gave them, which is why
    // numbering has to come first.
    SqliteStatement buys(m_db, QStringLiteral("UPDATE Trade SET BBillOpn = ? WHERE TradeId = ?"));
    SqliteStatement sells(m_db, QStringLiteral("UPDATE Trade SET SBillOpn = ? WHERE TradeId = ?"));
    SqliteStatement both(m_db, QStringLiteral("UPDATE Trade SET BBillOpn = ?, SBillOpn = ? WHERE TradeId = ?"));
    for (size_t k = 0; k < marks.size(); ++k) {
        const Mark& m = marks[k];
        // A trade has at most two marks, one from its buyer and one from its seller, and the sort
        // by id makes them neighbours in either order. If trade 7 is open with 50 for its buyer
        // and 30 for its seller, one statement writes BBillOpn 50 and SBillOpn 30, whichever mark
        // comes first.
        if (k + 1 < marks.size() && marks[k + 1].id == m.id && marks[k + 1].buy != m.buy) {
            const Mark& other = marks[++k];
            both.bindDouble(1, m.buy ? m.open : other.open);
            both.bindDouble(2, m.buy ? other.open : m.open);
            both.bindDouble(3, double(m.id));
            both.exec();
            continue;
        }
        SqliteStatement& one = m.buy ? buys : sells;
        one.bindDouble(1, m.open);
        one.bindDouble(2, double(m.id));
        one.exec();
    }
}

// Reads the account code from the exchange's section of the configuration, falling back to the
// default, and returns code and name as the party master has them. An account missing from the
// master throws, which ends the run before a ledger row is written.
QString BillRun::incomeAccount(QString* name) {
    const QString key = m_run.iniPrefix + QStringLiteral("BrkgAc");
    QString code = ReadINI(m_exchange, key, m_run.configPath).trimmed();
    if (code.isEmpty()) {
        code = kDefaultBrokerageAccount;
        // The default is written back so that the setting can be seen and changed in the file. The
        // file is not part of the database transaction.
        if (!m_run.configPath.isEmpty()) WriteINI(m_exchange, key, code, m_run.configPath);
    }
    QSqlQuery q = m_db.exec(QStringLiteral("SELECT PtyCode, PtyName FROM Party WHERE PtyCode = ?"), {code});
    if (!q.next())
        throw PostingRefused(QStringLiteral("The brokerage income account \"%1\" (Config.ini [%2] %3) is not in the "
                                            "party master: no bill can be posted.")
                                 .arg(code, m_exchange, key));
    *name = q.value(1).toString();
    return q.value(0).toString();
}

// Works out bills, commission and income account first and writes the ledger afterwards: bill by
// bill, then brokerage income, charges and commission. Throughout, a positive figure is posted as
// a credit and a negative one as a debit of the same size.
void BillRun::post() {
    m_doing = QStringLiteral("deleting the postings of the bills before");
    m_db.exec(QStringLiteral("DELETE FROM Ledger WHERE Type IN ('Bill', 'VJV') AND BookCode = ? AND SettCode = ?"),
              {m_exchange, m_settlement});
    // Earlier round-offs have to go before the charges are summed below, or they would be taken
    // off the new bill as ordinary charges.
    m_db.exec(QStringLiteral("DELETE FROM ChrgReg WHERE ExCode = ? AND SettCode = ? AND ChargeOn = 'RND'"),
              {m_exchange, m_settlement});

    // The bills, worked out before anything is posted.
    m_doing = QStringLiteral("reading the charges");
    QHash<QString, double> charges;
    {
        // The hash adds up once more under the upper-case code, so register rows that spell a
        // party in different letter case end in one total.
        QSqlQuery q = m_db.exec(QStringLiteral("SELECT PtyCode, sum(ChrgAmt) FROM ChrgReg WHERE ExCode = ? AND "
                                               "SettCode = ? GROUP BY PtyCode"),
                                {m_exchange, m_settlement});
        while (q.next()) charges[q.value(0).toString().toUpper()] += q.value(1).toDouble();
    }
    QHash<QString, RoundOffDefinition> roundOffs;
    {
        QSqlQuery q = m_db.exec(QStringLiteral("SELECT ChrgCd, TradeType, GLCode, GLName, StartDt, EndDt FROM ChrgMast "
                                               "WHERE ExCode = ? AND ChargeOn = 'RND' ORDER BY ChrgID"),
                                {m_exchange});
        while (q.next()) {
            const auto from = vb::parseDate(q.value(4).toString());
            const auto to = vb::parseDate(q.value(5).toString());
            // Both end dates are included, and a definition with an unreadable date is passed
            // over. Among those in force for one charge code, the lowest ChrgID wins, since later
            // ones are not inserted.
            if (!from || !to || m_run.billDate < *from || m_run.billDate > *to) continue;
            const QString code = q.value(0).toString().toUpper();
            if (!roundOffs.contains(code))
                roundOffs.insert(code, {q.value(1).toString(), q.value(2).toString(), q.value(3).toString()});
        }
    }
    std::vector<Bill> bills;
    double income = 0;
    for (size_t i = 0; i < m_parties.size(); ++i) {
        const Party& p = m_parties[i];
        // Parties of this group have a bill number on their trades but get no bill posting, and
        // their brokerage is left out of the income.
        if (p.other) continue;
        Bill b;
        b.party = int(i);
        const double charge = charges.value(p.code.toUpper());
        // Charges reduce what a client receives and increase a broker's amount. A client with
        // 1000.00 and charges of 12.40 comes to 987.60; with a round-off definition the bill
        // becomes 988 and the round-off charge -0.40.
        b.amount = vb::Round(p.broker ? p.amount + charge : p.amount - charge, 2);
        // Brokerage of clients is earned and that of brokers is given up, hence the opposite
        // signs. Rounding at each party keeps the total in whole paise.
        income = vb::Round(p.broker ? income - p.brokerage : income + p.brokerage, 2);
        const auto def = roundOffs.constFind(p.chargeCode.toUpper());
        if (def != roundOffs.cend() && !p.chargeCode.isEmpty()) {
            b.roundOff = billRoundOff(b.amount, p.broker);
            if (b.roundOff) {
                b.beforeRoundOff = b.amount;
                b.amount = b.roundOff->rounded;
                b.roundOffTradeType = def->tradeType;
                b.roundOffGl = def->glCode;
                b.roundOffGlName = def->glName;
            }
        }
        bills.push_back(std::move(b));
    }

    // Commission accounts whose master posts to the ledger. A master row is
    // looked for, not joined, so that two master rows of one account and
    // code do not post its commission twice.
    m_doing = QStringLiteral("reading the commission");
    const QString commissionRows = QStringLiteral(
        "FROM CmsnReg r WHERE r.ExCode = ? AND r.SettCode = ? AND EXISTS (SELECT 1 FROM CmsnMast m "
        "WHERE m.ExCode = r.ExCode AND m.AcCode = r.PtyCode AND m.CmsnCode = r.CmsnCode "
        "AND COALESCE(m.LdgrPosting, 0) <> 0)");
    struct Commission {
        QString account, name;
        double total;
    };
    std::vector<Commission> commission;
    {
        QSqlQuery q = m_db.exec(QStringLiteral("SELECT r.PtyCode, r.PtyName, sum(r.Amount) ") + commissionRows +
                                    QStringLiteral(" GROUP BY r.PtyCode, r.PtyName ORDER BY r.PtyCode, r.PtyName"),
                                {m_exchange, m_settlement});
        while (q.next()) commission.push_back({q.value(0).toString(), q.value(1).toString(), q.value(2).toDouble()});
    }

    // The income account, refused before anything is posted when it is needed
    // and not in the party master.
    m_doing = QStringLiteral("finding the brokerage income account");
    QString incomeName, incomeCode;
    // The commission needs this account too, as the other side of each of its entries, even when
    // the brokerage comes to zero.
    if (income != 0 || !commission.empty()) incomeCode = incomeAccount(&incomeName);

    // One object hands out the journal numbers for the remisier sharing and for the postings
    // below, so both draw on the same series.
    JournalSerials serials(m_db, QStringLiteral("VJV"), m_exchange, m_billDate);
    LedgerWriter ledger(m_db, m_exchange, m_settlement, m_billDate);
    RemisierRun remisier(m_db, m_settlement, serials, ledger, m_run.wholeBillCrossPosting);
    SqliteStatement roundOffRow(
        m_db, QStringLiteral("INSERT INTO ChrgReg (ExCode, ChrgDate, SettCode, PtyCode, PtyName, TrnType, ChargeOn, "
                             "ChrgAmt, RefAmt, GlCode, GlName, ScpCode) VALUES (?, ?, ?, ?, ?, ?, 'RND', ?, ?, ?, ?, '')"));

    for (const Bill& b : bills) {
        const Party& p = m_parties[size_t(b.party)];
        // These rows must be in the register before the charges are totalled further down, because
        // that total is what carries the round-offs to their ledger accounts. RefAmt keeps the
        // amount before rounding.
        if (b.roundOff) {
            m_doing = QStringLiteral("writing the round-off of the bill of %1").arg(p.code);
            roundOffRow.bindText(1, m_exchange);
            roundOffRow.bindText(2, m_billDate);
            roundOffRow.bindText(3, m_settlement);
            roundOffRow.bindText(4, p.code);
            roundOffRow.bindText(5, p.name);
            roundOffRow.bindText(6, b.roundOffTradeType);
            roundOffRow.bindDouble(7, b.roundOff->charge);
            roundOffRow.bindDouble(8, b.beforeRoundOff);
            roundOffRow.bindText(9, b.roundOffGl);
            roundOffRow.bindText(10, b.roundOffGlName);
            roundOffRow.exec();
        }
        // The sharing is given the final bill amount, after charges and round-off, together with
        // the value at market prices.
        if (m_run.remisierSharing && !p.rplCode.isEmpty()) {
            m_doing = QStringLiteral("posting the remisier sharing of the bill of %1").arg(p.code);
            PostRemisierShare(remisier, m_exchange, p.rplCode, p.code, p.name, b.amount, p.market);
        }
        m_doing = QStringLiteral("posting the bill of %1").arg(p.code);
        // A bill that comes to exactly zero is still written, with nothing on either side.
        ledger.write({QStringLiteral("Bill"), p.billNo, p.code, p.name, b.amount < 0 ? -b.amount : 0.0,
                      b.amount > 0 ? b.amount : 0.0, QString()});
    }

    if (income != 0) {
        m_doing = QStringLiteral("posting the brokerage income");
        ledger.write({QStringLiteral("VJV"), serials.take(), incomeCode, incomeName, income < 0 ? -income : 0.0,
                      income > 0 ? income : 0.0, QString()});
    }

    m_doing = QStringLiteral("posting the charges");
    {
        // By now the register holds the new round-offs as well. Broker charges are turned round,
        // as they were added to the broker's bill: 12.40 from a client and 5.00 from a broker on
        // one account post a credit of 7.40. The LEFT JOIN keeps charges of codes that are not in
        // the party master.
        QSqlQuery q = m_db.exec(
            QStringLiteral("SELECT c.GlCode, c.GlName, sum(CASE WHEN p.\"Group\" = 'BROKER' THEN -c.ChrgAmt "
                           "ELSE c.ChrgAmt END) FROM ChrgReg c LEFT JOIN Party p ON p.PtyCode = c.PtyCode "
                           "WHERE c.ExCode = ? AND c.SettCode = ? GROUP BY c.GlCode, c.GlName ORDER BY c.GlCode"),
            {m_exchange, m_settlement});
        while (q.next()) {
            const double total = vb::Round(q.value(2).toDouble(), 2);
            // Skipped before serials.take(), so an account that comes to nothing uses up no
            // journal number.
            if (total == 0) continue;
            m_doing = QStringLiteral("posting the charges of the account %1").arg(q.value(0).toString());
            ledger.write({QStringLiteral("VJV"), serials.take(), q.value(0).toString(), q.value(1).toString(),
                          total < 0 ? -total : 0.0, total > 0 ? total : 0.0, QString()});
        }
    }

    m_doing = QStringLiteral("posting the commission");
    // Clears the flags of the whole settlement first, so that an account whose commission is no
    // longer posted does not keep a flag from an earlier run.
    m_db.exec(QStringLiteral("UPDATE CmsnReg SET PostFlag = 0 WHERE ExCode = ? AND SettCode = ?"),
              {m_exchange, m_settlement});
    const QString remiserPosting = QStringLiteral("REMISER POSTING");
    for (const Commission& c : commission) {
        m_doing = QStringLiteral("posting the commission of the account %1").arg(c.account);
        const QString serial = serials.take();
        // Both entries share one serial and mirror each other, so the voucher balances. A total of
        // 250 credits the account with 250 and debits the income account with 250; a total of -250
        // does the reverse.
        const double debit = c.total > 0 ? 0.0 : std::fabs(c.total);
        const double credit = c.total > 0 ? c.total : 0.0;
        ledger.write({QStringLiteral("VJV"), serial, c.account, c.name, debit, credit, remiserPosting});
        ledger.write({QStringLiteral("VJV"), serial, incomeCode, incomeName, credit, debit, remiserPosting});
    }
    // Exchange and settlement are bound twice, once for the UPDATE and once for the conditions
    // inside commissionRows, which is the same text that selected the posted accounts.
    if (!commission.empty())
        m_db.exec(QStringLiteral("UPDATE CmsnReg SET PostFlag = -1 WHERE ExCode = ? AND SettCode = ? AND PtyCode IN "
                                 "(SELECT r.PtyCode ") +
                      commissionRows + QLatin1Char(')'),
                  {m_exchange, m_settlement, m_exchange, m_settlement});
}

} // namespace

// The pointers are tested before the object is built, because the constructor dereferences the
// database. Without a prompter no message could be shown, so this failure is silent. An empty
// markOptions is allowed and leaves the option marking out.
StepOutcome GenerateSettlementBills(RunContext& run, const OptionMarking& markOptions) {
    if (!run.db || !run.prompter) return StepOutcome::Failed;
    BillRun bills(run, markOptions);
    return bills.run();
}

} // namespace quillon::settlement
