/*
 * Builds the trade and charges registers, the position summary and the look-ups that go with them,
 * as SQL text and display cells. A register is read in two steps: the criteria become a condition
 * that yields ids in sorted order, then rows are fetched for the ids asked for and returned in
 * that order. Column lists, selected fields and row builders are tied together by position alone,
 * so a change to one needs the same change in the others. The sort expressions repeat in SQL what
 * the row builders work out for the cells. The summary is a single query whose rows are totalled
 * as they arrive, so its ORDER BY must keep the rows of one key together.
 */
#include "ShareAccounts.h"

#include "SqliteStatement.h"
#include "VB.h"

#include <QRegularExpression>
#include <QSqlRecord>
#include <QTime>

#include <optional>

namespace quillon::trades {

namespace {

const Qt::Alignment L = Qt::AlignLeft | Qt::AlignVCenter;
const Qt::Alignment R = Qt::AlignRight | Qt::AlignVCenter;
const Qt::Alignment C = Qt::AlignHCenter | Qt::AlignVCenter;
const QString kDate = QStringLiteral("Date");
const QString kNumber = QStringLiteral("Number");

// A register column with the SQL expression it sorts by.
struct ColumnDef {
    RegisterColumn column;
    // Raw SQL placed in ORDER BY; it may use only the aliases of its register's FROM clause, T and
    // S for trades, C for charges.
    const char* sortBy;
};

// The series name a trade shows: its master's name, else the name the trade
// was saved with (a trade whose series is missing still lists).
const char* const kSeriesName = "COALESCE(S.ScpName, T.ScpName)";

// The columns both sauda registers open and close with; the register rows
// fill them in one place.
const QList<ColumnDef>& saudaHeadColumns() {
    // A column's place in the list is also its sort index and the place of its cell in a row, so
    // inserting one here shifts every column after it.
    static const QList<ColumnDef> list = {
        {{"TradeId", "Check", 0, L, {}}, "T.TradeId"},
        {{"TradeDate", "Date", 750, C, kDate}, "CDate(T.TrdDate)"},
        {{"TrdFlag", "Trade Flag", 540, C, {}}, "T.TrdFlag"},
    };
    return list;
}

// Trade and order numbers are stored so that they need a cast to sort by value, with 9 before 10.
// The brokerage expression must stay equal to the one in saudaRegisterRows, including the 0 it
// gives when a price is missing, or the column would sort differently from what it shows.
const QList<ColumnDef>& saudaTailColumns() {
    static const QList<ColumnDef> list = {
        {{"TrdNo", "Trade No.", 936, C, kNumber}, "CAST(T.TrdNo AS REAL)"},
        {{"TrdTime", "Trade Time", 1044, C, {}}, "T.TrdTime"},
        {{"OrdNo", "Order No.", 1488, C, kNumber}, "CAST(T.OrdNo AS REAL)"},
        {{"Ucc", "Ucc", 1200, L, {}}, "T.Ucc"},
        {{"Brkg", "Brkg", 1000, C, kNumber},
         "COALESCE((VBRound(T.BuyerPrice, 4) - VBRound(T.SellerPrice, 4)) * T.Qty * T.Multiplier, 0)"},
    };
    return list;
}

// With the head and tail this makes 17 columns, the number of cells the cash branch of
// saudaRegisterRows fills. It has no strike because the cash query selects NULL in that place.
const QList<ColumnDef>& cashColumns() {
    static const QList<ColumnDef> list = saudaHeadColumns() + QList<ColumnDef>{
        {{"Seller", "Bought From", 1000, R, {}}, "T.Seller"},
        {{"SellerPrice", "Net Price", 1000, R, kNumber}, "T.SellerPrice"},
        {{"ScriptCode", "Scrip Code", 1000, L, {}}, "T.ScpCode"},
        {{"ScriptName", "Scrip Name", 2100, L, {}}, kSeriesName},
        {{"Qty", "Quantity", 708, R, kNumber}, "T.Qty"},
        {{"Price", "Mkt. Price", 1000, R, kNumber}, "T.Price"},
        {{"Amount", "Amount", 0, R, kNumber}, "VBRound(T.Price, 4) * T.Qty * T.Multiplier"},
        {{"Buyer", "Sold To", 1000, R, {}}, "T.Buyer"},
        {{"BuyerPrice", "Net Price", 1000, R, kNumber}, "T.BuyerPrice"},
    } + saudaTailColumns();
    return list;
}

// 19 columns in all. The amount adds the strike to the rounded price before multiplying: strike
// 100, price 2.5, quantity 10 and multiplier 50 give 102.5 * 10 * 50 = 51250. A series without a
// strike counts as 0.
const QList<ColumnDef>& derivativeColumns() {
    static const QList<ColumnDef> list = saudaHeadColumns() + QList<ColumnDef>{
        {{"TradeType", "Trade Type", 1000, C, {}}, "T.TrdType"},
        {{"InsType", "Option Type", 576, C, {}}, "T.InsType"},
        {{"Seller", "Bought From", 1000, R, {}}, "T.Seller"},
        {{"SellerPrice", "Net Price", 1100, R, kNumber}, "T.SellerPrice"},
        {{"ScriptName", "Series Name", 2100, L, {}}, kSeriesName},
        {{"Qty", "Quantity", 800, R, kNumber}, "T.Qty"},
        {{"Price", "Mkt. Price", 1100, R, kNumber}, "T.Price"},
        {{"Multiplier", "M.plier", 800, R, kNumber}, "T.Multiplier"},
        {{"Amount", "Amount", 0, R, kNumber},
         "(COALESCE(S.StrikePrice, 0) + VBRound(T.Price, 4)) * T.Qty * T.Multiplier"},
        {{"Buyer", "Sold To", 1000, R, {}}, "T.Buyer"},
        {{"BuyerPrice", "Net Price", 1100, R, kNumber}, "T.BuyerPrice"},
    } + saudaTailColumns();
    return list;
}

const QList<ColumnDef>& chargeColumns() {
    static const QList<ColumnDef> list = {
        {{"ChrgRegId", "Check", 0, L, {}}, "C.ChrgRegId"},
        {{"ChrgDate", "Date", 750, C, kDate}, "CDate(C.ChrgDate)"},
        {{"TrnType", "Trade Flag", 540, C, {}}, "C.TrnType"},
        {{"PtyCode", "Code", 1000, L, {}}, "C.PtyCode"},
        {{"PtyName", "Name", 3500, L, {}}, "C.PtyName"},
        {{"GlCode", "ChCode", 1000, L, {}}, "C.GlCode"},
        {{"GlName", "ChName", 3500, L, {}}, "C.GlName"},
        {{"ChargeOn", "ChargeOn", 1000, L, {}}, "C.ChargeOn"},
        {{"ChrgAmt", "Amount", 1500, R, kNumber}, "C.ChrgAmt"},
    };
    return list;
}

QList<RegisterColumn> columnsOf(const QList<ColumnDef>& defs) {
    QList<RegisterColumn> out;
    for (const ColumnDef& d : defs) out << d.column;
    return out;
}

// A column index outside the list, such as -1, means no sort was chosen and gives the register's
// own order. Otherwise the id follows as a tie-break in the same direction, so equal values keep a
// fixed order and descending is the exact reverse of ascending: column 1 gives "CDate(T.TrdDate)
// DESC, T.TradeId DESC".
QString orderBy(const QList<ColumnDef>& defs, const RegisterSort& sort, const QString& own, const char* id) {
    if (sort.column < 0 || sort.column >= defs.size()) return QStringLiteral(" ORDER BY ") + own;
    const QString dir = sort.order == Qt::DescendingOrder ? QStringLiteral(" DESC") : QStringLiteral(" ASC");
    return QStringLiteral(" ORDER BY ") + QLatin1String(defs[sort.column].sortBy) + dir + QStringLiteral(", ") +
           QLatin1String(id) + dir;
}

const QString kSaudaOrder = QStringLiteral(
    "CDate(T.TrdDate), CASE T.TrdFlag WHEN 'B' THEN 0 WHEN 'T' THEN 1 WHEN 'E' THEN 2 ELSE 3 END, "
    "T.TrdType, T.InsType, COALESCE(S.ScpName, T.ScpName), T.TradeId");
const QString kChargesOrder = QStringLiteral("CDate(C.ChrgDate), C.TrnType, C.PtyCode, C.GlCode, C.ChrgRegId");

// The left join keeps trades whose series has no master row; their S columns are then NULL, which
// is why the name falls back to T.ScpName. The cash queries ask ScriptEquity for neither strike
// nor expiry.
QString saudaFrom(bool cash) {
    return QStringLiteral(" FROM Trade T LEFT JOIN ") +
           (cash ? QStringLiteral("ScriptEquity") : QStringLiteral("Script")) +
           QStringLiteral(" S ON S.ExCode = T.ExCode AND S.ScpCode = T.ScpCode");
}

// Columns read for a sauda register row, by position below.
const QString kSaudaFields = QStringLiteral(
    "SELECT T.TradeId, T.TrdDate, T.TrdFlag, T.Seller, T.SellerPrice, T.ScpCode, COALESCE(S.ScpName, T.ScpName), "
    "T.Qty, T.Price, T.Multiplier, T.Buyer, T.BuyerPrice, T.TrdNo, T.TrdTime, T.OrdNo, T.Ucc, T.TrdType, T.InsType");
// The extra field keeps position 18 present in both forms, so one row builder can read either
// result.
QString saudaFields(bool cash) {
    return kSaudaFields + (cash ? QStringLiteral(", NULL") : QStringLiteral(", S.StrikePrice"));
}

// Joins conditions with AND and adds their values in the same step. Values are bound by position,
// so their order must follow the order of the question marks in the text.
void add(SqlCondition& c, const QString& sql, const QVariantList& values) {
    c.sql += (c.sql.isEmpty() ? QString() : QStringLiteral(" AND ")) + sql;
    c.values += values;
}

QString isoOf(const QString& date) { return vb::toIsoDate(date); }

// Exchange, settlement and the period: the part every list shares.
SqlCondition periodCondition(const RegisterCriteria& c, const QString& prefix, const QString& dateColumn) {
    SqlCondition s;
    add(s, prefix + QStringLiteral("ExCode = ?"), {c.exchange});
    add(s, prefix + QStringLiteral("SettCode = ?"), {c.settlement.trimmed()});
    // When the period is the whole settlement no date test is added, so trades of that settlement
    // dated outside its range are listed too. Otherwise both end dates are included.
    if (!wholeSettlement(c))
        add(s, QStringLiteral("CDate(") + prefix + dateColumn + QStringLiteral(") BETWEEN ? AND ?"),
            {isoOf(c.dateFrom), isoOf(c.dateTo)});
    return s;
}

// Reduces the chosen kind to its first letter in capitals, so "carry" becomes "C". Blank and "All"
// give empty text, which the callers take as no condition.
QString flagOf(const QString& kind) {
    const QString k = kind.trimmed();
    if (k.isEmpty() || k.compare(QStringLiteral("All"), Qt::CaseInsensitive) == 0) return {};
    return k.left(1).toUpper();
}

// The display filter's series, expiry and kind; the party is the caller's.
void addFilter(SqlCondition& s, const RegisterCriteria& c, bool cash, const QString& flagColumn) {
    // Blank criteria are skipped, and so is an expiry that is not a date: it widens the list
    // instead of raising an error. The expiry is left out for cash because the joined cash master
    // is not asked for one.
    if (!c.filterOn) return;
    if (!c.series.trimmed().isEmpty()) add(s, QStringLiteral("T.ScpCode = ?"), {c.series.trimmed()});
    if (!cash && vb::IsDate(c.expiry)) add(s, QStringLiteral("CDate(S.ExpiryDate) = ?"), {isoOf(c.expiry)});
    const QString flag = flagOf(c.tradeKind);
    if (!flag.isEmpty()) add(s, flagColumn + QStringLiteral(" = ?"), {flag});
}

QString upperTrim(const QString& s) { return s.trimmed().toUpper(); }

// Keeps NULL apart from 0, so that a missing price shows as an empty cell and not as "0.0000".
std::optional<double> numberAt(const SqliteStatement& q, int i) {
    if (q.isNull(i)) return std::nullopt;
    return q.number(i);
}

QString fmt(const std::optional<double>& v, const char* pattern) {
    return v ? vb::Format(*v, QLatin1String(pattern)) : QString();
}

QString numberText(const std::optional<double>& v) { return v ? vb::CStr(*v) : QString(); }

// A stored text that does not read as a date is shown as it is, trimmed.
QString dateCell(const QString& stored) {
    const auto d = vb::parseDate(stored.trimmed());
    return d ? vb::dateText(*d) : stored.trimmed();
}

QString timeCell(const QString& stored) {
    QString t = stored.trimmed();
    const int blank = t.lastIndexOf(u' ');
    // Cuts a leading date when the last blank stands before the first colon: in "27 Mar 2008
    // 9:05:00" they are at 11 and 13, leaving "9:05:00". In "9:05:00 AM" the blank comes later, so
    // nothing is cut.
    if (blank >= 0 && t.indexOf(u':') > blank) t = t.mid(blank + 1);
    // Tried in turn: "9:05" fails the first form, fits the second and is shown as "09:05:00".
    // Milliseconds are accepted and dropped. A text that fits none is returned as stored.
    for (const char* f : {"h:mm:ss", "h:mm", "h:mm:ss.zzz"}) {
        const QTime time = QTime::fromString(t, QLatin1String(f));
        if (time.isValid()) return time.toString(QStringLiteral("hh:mm:ss"));
    }
    return stored.trimmed();
}

// One missing factor makes the whole product missing, as NULL does in the SQL expressions the
// columns sort by.
std::optional<double> times(std::initializer_list<std::optional<double>> factors) {
    double r = 1;
    for (const auto& f : factors) {
        if (!f) return std::nullopt;
        r *= *f;
    }
    return r;
}

// Rounds to the same four places as VBRound in the sort expressions; the two have to agree for the
// sorted order to match the cells.
std::optional<double> round4(const std::optional<double>& v) {
    if (!v) return std::nullopt;
    return vb::Round(*v, 4);
}

// Runs a query of one id column into a vector.
QVector<qint64> idsOf(Database& db, const QString& sql, const QVariantList& values) {
    // Parameters are numbered from 1, the list from 0. Ids travel as doubles, which hold whole
    // numbers exactly up to 2^53.
    SqliteStatement q(db, sql);
    for (int i = 0; i < values.size(); ++i) q.bind(i + 1, values[i]);
    QVector<qint64> out;
    while (q.next()) out.push_back(qint64(q.number(0)));
    return out;
}

// "IN (?, ?, ...)" over ids, the rows keyed by id and handed back in the
// order of ids.
template <class Make>
QList<RegisterRow> rowsById(Database& db, const QString& select, const QString& idColumn, const QVector<qint64>& ids,
                            Make make) {
    QList<RegisterRow> out;
    if (ids.isEmpty()) return out;
    QHash<qint64, RegisterRow> byId;
    // Keeps each statement below SQLite's limit on bound parameters, 999 by default in older
    // builds. 1200 ids are read in three queries of 500, 500 and 200.
    constexpr int kChunk = 500;
    for (int start = 0; start < ids.size(); start += kChunk) {
        const int n = qMin(kChunk, int(ids.size()) - start);
        QStringList marks;
        marks.reserve(n);
        for (int i = 0; i < n; ++i) marks << QStringLiteral("?");
        SqliteStatement q(db, select + QStringLiteral(" WHERE ") + idColumn + QStringLiteral(" IN (") +
                                  marks.join(u',') + u')');
        for (int i = 0; i < n; ++i) q.bindDouble(i + 1, double(ids[start + i]));
        while (q.next()) {
            RegisterRow r = make(q);
            byId.insert(r.id, std::move(r));
        }
    }
    out.reserve(byId.size());
    // The query returns rows in no promised order, so the order is restored from ids here. An id
    // whose row no longer exists is skipped, which can make the result shorter than ids. Rows are
    // moved out of the hash, so an id should stand in the list once.
    for (qint64 id : ids) {
        auto it = byId.find(id);
        if (it != byId.end()) out << std::move(*it);
    }
    return out;
}

} // namespace

QStringList RegisterRow::texts() const {
    QStringList out;
    for (const RegisterCell& c : cells) out << c.text;
    return out;
}

// Compares the texts as written. The same date in another spelling counts as a chosen period and
// brings in the date test of periodCondition.
bool wholeSettlement(const RegisterCriteria& c) {
    return c.dateFrom == c.settDateFrom && c.dateTo == c.settDateTo;
}

// T has a place of its own in the default sort order but no colour, so it looks like an unknown
// flag.
Tone flagTone(const QString& flag) {
    const QString f = flag.trimmed().toUpper();
    if (f == u"B") return Tone::Green;
    if (f == u"C") return Tone::Magenta;
    if (f == u"E") return Tone::Orange;
    if (f == u"S") return Tone::Red;
    return Tone::Default;
}

QList<RegisterColumn> saudaRegisterColumns(bool cash) { return columnsOf(cash ? cashColumns() : derivativeColumns()); }
QList<RegisterColumn> chargesRegisterColumns() { return columnsOf(chargeColumns()); }

// Twelve columns, in the order that saudaSummary, totalRow and blankRow fill them. BF holds what a
// party sold and ST what it bought, and net is BF less ST.
QList<RegisterColumn> saudaSummaryColumns() {
    return {{"Group", "Group", 0, L, {}},           {"PtyCode", "PtyCode", 1000, L, {}},
            {"TradeType", "Type", 1000, C, {}},     {"ScpName", "Series Name", 2204, L, {}},
            {"ExpiryDate", "Expr. Date", 780, L, kDate}, {"BFQty", "BF Qty", 1000, R, kNumber},
            {"BFAmt", "BF Amt", 1500, R, kNumber},  {"STQty", "ST Qty", 1000, R, kNumber},
            {"STAmt", "ST Amt", 1500, R, kNumber},  {"NetQty", "Net Qty", 1000, R, kNumber},
            {"NetAmt", "Net Amt", 1500, R, kNumber}, {"AvgRate", "Avg.Rate", 1000, R, kNumber}};
}

// The party may stand on either side of a trade, so its code is passed twice, once for each
// question mark.
SqlCondition saudaRegisterCondition(const RegisterCriteria& c) {
    SqlCondition s = periodCondition(c, QStringLiteral("T."), QStringLiteral("TrdDate"));
    if (c.filterOn && !c.party.trimmed().isEmpty())
        add(s, QStringLiteral("(T.Buyer = ? OR T.Seller = ?)"), {c.party.trimmed(), c.party.trimmed()});
    addFilter(s, c, isCashExchange(c.exchange), QStringLiteral("T.TrdFlag"));
    return s;
}

// Builds its own filter because addFilter names columns of the trade query. The expiry criterion
// has no effect here, since the charges query joins no series table.
SqlCondition chargesRegisterCondition(const RegisterCriteria& c) {
    SqlCondition s = periodCondition(c, QStringLiteral("C."), QStringLiteral("ChrgDate"));
    if (!c.filterOn) return s;
    if (!c.party.trimmed().isEmpty()) add(s, QStringLiteral("C.PtyCode = ?"), {c.party.trimmed()});
    if (!c.series.trimmed().isEmpty()) add(s, QStringLiteral("C.ScpCode = ?"), {c.series.trimmed()});
    const QString flag = flagOf(c.tradeKind);
    if (!flag.isEmpty()) add(s, QStringLiteral("C.TrnType = ?"), {flag});
    return s;
}

// Carries two question marks, to be bound as exchange and then settlement code. Period and display
// filter are not applied, and the order is the register's default one.
QString saudaRegisterSelect(bool cash) {
    return saudaFields(cash) + saudaFrom(cash) + QStringLiteral(" WHERE T.ExCode = ? AND T.SettCode = ? ORDER BY ") +
           kSaudaOrder;
}

// First step of the register: reads ids only, in display order, so that a caller can pass any part
// of them to saudaRegisterRows. The sort index is looked up in the column list of the same kind of
// exchange that decides the join.
QVector<qint64> saudaRegisterIds(Database& db, const RegisterCriteria& c, const RegisterSort& sort) {
    const bool cash = isCashExchange(c.exchange);
    const SqlCondition cond = saudaRegisterCondition(c);
    const QString sql = QStringLiteral("SELECT T.TradeId") + saudaFrom(cash) + cond.where() +
                        orderBy(cash ? cashColumns() : derivativeColumns(), sort, kSaudaOrder, "T.TradeId");
    return idsOf(db, sql, cond.values);
}

// Second step. cash must be the value the ids were listed with, since it decides the joined table,
// the meaning of field 18 and the set of cells.
QList<RegisterRow> saudaRegisterRows(Database& db, bool cash, const QVector<qint64>& ids) {
    return rowsById(db, saudaFields(cash) + saudaFrom(cash), QStringLiteral("T.TradeId"), ids,
                    [cash](const SqliteStatement& q) {
        RegisterRow r;
        r.id = qint64(q.number(0));
        const auto sellerPrice = numberAt(q, 4), qty = numberAt(q, 7), price = numberAt(q, 8),
                   mult = numberAt(q, 9), buyerPrice = numberAt(q, 11), strike = numberAt(q, 18);
        const QString flag = upperTrim(q.text(2));
        // Each price is rounded before the subtraction, as in the sort expression. Buyer 101.25,
        // seller 101.00, quantity 10 and multiplier 50 give 0.25 * 10 * 50 = 125.00. A missing
        // factor shows as "0.00", unlike the amount, which is left empty.
        const std::optional<double> brkg =
            buyerPrice && sellerPrice ? times({*round4(buyerPrice) - *round4(sellerPrice), qty, mult})
                                      : std::nullopt;
        const QString brkgText = brkg ? vb::Format(*brkg, QStringLiteral("0.00")) : QStringLiteral("0.00");
        auto cell = [](const QString& text, Tone tone = Tone::Default, bool bold = false) {
            return RegisterCell{text, tone, bold};
        };
        // The cells are appended in column order: three shared ones, the block of the cash or
        // derivative list, then five shared ones.
        r.cells << cell(QString::number(r.id)) << cell(dateCell(q.text(1))) << cell(flag, flagTone(flag));
        if (cash) {
            const auto amount = times({round4(price), qty, mult});
            r.cells << cell(upperTrim(q.text(3)), Tone::Red) << cell(fmt(sellerPrice, "0.0000"))
                    << cell(upperTrim(q.text(5)), Tone::Blue) << cell(upperTrim(q.text(6)), Tone::Blue)
                    << cell(numberText(qty)) << cell(fmt(price, "0.0000")) << cell(fmt(amount, "0.00"))
                    << cell(upperTrim(q.text(10)), Tone::Blue) << cell(fmt(buyerPrice, "0.0000"));
        } else {
            // A missing strike counts as 0, but a missing price leaves the amount empty, because
            // *round4(price) may be read only when there is a price.
            const std::optional<double> amount =
                price ? times({strike.value_or(0) + *round4(price), qty, mult}) : std::nullopt;
            r.cells << cell(upperTrim(q.text(16))) << cell(upperTrim(q.text(17)))
                    << cell(upperTrim(q.text(3)), Tone::Red, true) << cell(fmt(sellerPrice, "0.0000"))
                    << cell(upperTrim(q.text(6)), Tone::Blue, true) << cell(numberText(qty))
                    << cell(fmt(price, "0.0000")) << cell(fmt(mult, "0.00")) << cell(fmt(amount, "0.00"))
                    << cell(upperTrim(q.text(10)), Tone::Blue, true) << cell(fmt(buyerPrice, "0.0000"));
        }
        r.cells << cell(q.text(12).trimmed()) << cell(timeCell(q.text(13))) << cell(q.text(14).trimmed())
                << cell(upperTrim(q.text(15))) << cell(brkgText);
        return r;
    });
}

// The same two steps as for trades: ids here, cells in chargesRegisterRows. The charges table
// holds its own names, so no join is needed.
QVector<qint64> chargesRegisterIds(Database& db, const RegisterCriteria& c, const RegisterSort& sort) {
    const SqlCondition cond = chargesRegisterCondition(c);
    const QString sql = QStringLiteral("SELECT C.ChrgRegId FROM ChrgReg C") + cond.where() +
                        orderBy(chargeColumns(), sort, kChargesOrder, "C.ChrgRegId");
    return idsOf(db, sql, cond.values);
}

// The field numbers read below follow this SELECT, which lists its nine fields in the order of
// chargeColumns.
QList<RegisterRow> chargesRegisterRows(Database& db, const QVector<qint64>& ids) {
    const QString select = QStringLiteral("SELECT C.ChrgRegId, C.ChrgDate, C.TrnType, C.PtyCode, C.PtyName, "
                                          "C.GlCode, C.GlName, C.ChargeOn, C.ChrgAmt FROM ChrgReg C");
    return rowsById(db, select, QStringLiteral("C.ChrgRegId"), ids, [](const SqliteStatement& q) {
        RegisterRow r;
        r.id = qint64(q.number(0));
        const QString flag = upperTrim(q.text(2));
        r.cells << RegisterCell{QString::number(r.id)} << RegisterCell{dateCell(q.text(1))}
                << RegisterCell{flag, flagTone(flag)} << RegisterCell{upperTrim(q.text(3))}
                << RegisterCell{upperTrim(q.text(4))} << RegisterCell{upperTrim(q.text(5))}
                << RegisterCell{upperTrim(q.text(6))} << RegisterCell{upperTrim(q.text(7)), Tone::Blue}
                << RegisterCell{fmt(numberAt(q, 8), "0.00")};
        return r;
    });
}

// ---------------------------------------------------------------- summary

namespace {

// An amount in paise as it is shown ("0.00", half away from zero), so that
// totals are the sums of the amounts listed.
qint64 paise(double amount) {
    // Goes through the formatted text: 12.5 becomes "12.50", then "1250", then 1250. The sign
    // survives too, as -0.05 becomes "-005" and reads as -5.
    QString t = vb::Format(amount, QStringLiteral("0.00"));
    t.remove(u'.');
    return t.toLongLong();
}

// The sign is set apart first, because -5 / 100 is 0 in whole numbers and would lose it. -5 gives
// "-0.05", and the remainder is padded to two digits.
QString paiseText(qint64 p) {
    const QString sign = p < 0 ? QStringLiteral("-") : QString();
    const qint64 a = p < 0 ? -p : p;
    return sign + QString::number(a / 100) + u'.' + QStringLiteral("%1").arg(a % 100, 2, 10, QLatin1Char('0'));
}

Tone netTone(qint64 p) { return p > 0 ? Tone::Blue : p < 0 ? Tone::Red : Tone::Default; }

// Amounts are added in whole paise, so no binary fractions build up in a total; quantities stay
// doubles.
struct Sums {
    double bfQty = 0, stQty = 0;
    qint64 bfAmt = 0, stAmt = 0;
};

// Net is worked out from the sums, not added up from the rows. The average rate cell is left
// empty.
RegisterRow totalRow(const QString& key, const Sums& s) {
    RegisterRow r;
    const qint64 net = s.bfAmt - s.stAmt;
    auto bold = [](const QString& t, Tone tone = Tone::Default) { return RegisterCell{t, tone, true}; };
    r.cells << bold(key) << bold({}) << bold({}) << bold(QStringLiteral("TOTAL : ")) << bold({})
            << bold(vb::CStr(s.bfQty)) << bold(paiseText(s.bfAmt)) << bold(vb::CStr(s.stQty))
            << bold(paiseText(s.stAmt)) << bold(vb::CStr(s.bfQty - s.stQty)) << bold(paiseText(net), netTone(net))
            << bold({});
    return r;
}

RegisterRow blankRow() {
    RegisterRow r;
    for (int i = 0; i < 12; ++i) r.cells << RegisterCell{};
    return r;
}

} // namespace

// Counts every trade twice, once for its seller and once for its buyer, and groups the result by
// party, trade type and series. clientwise decides whether totals are drawn per party or per
// series.
QList<RegisterRow> saudaSummary(Database& db, const RegisterCriteria& c, bool clientwise, bool nonZeroOnly) {
    const bool cash = isCashExchange(c.exchange);
    // Derivative amounts are quantity times rounded price times multiplier; cash amounts here
    // leave the multiplier out.
    const QString mult = cash ? QString() : QStringLiteral(" * T.Multiplier");
    const QString expiry = cash ? QStringLiteral("NULL") : QStringLiteral("S.ExpiryDate");
    // Builds one half of the union. The party filter tests this half's own column, so filtering on
    // one party does not bring in the other side of its trades. The columns of the opposite half
    // are filled with 0, which lets the outer SUM add both.
    auto side = [&](const char* partyColumn, const char* priceColumn, bool seller) {
        SqlCondition s = periodCondition(c, QStringLiteral("T."), QStringLiteral("TrdDate"));
        if (c.filterOn && !c.party.trimmed().isEmpty())
            add(s, QStringLiteral("T.") + QLatin1String(partyColumn) + QStringLiteral(" = ?"), {c.party.trimmed()});
        addFilter(s, c, cash, QStringLiteral("T.TrdFlag"));
        const QString qty = QStringLiteral("COALESCE(T.Qty, 0)");
        const QString amount = QStringLiteral("COALESCE(T.Qty * VBRound(T.") + QLatin1String(priceColumn) +
                               QStringLiteral(", 4)") + mult + QStringLiteral(", 0)");
        // The right side is put together before it replaces s.sql, so s.where() still sees the
        // conditions gathered above. The values stay as they are and belong to this half's
        // question marks.
        s.sql = QStringLiteral("SELECT T.") + QLatin1String(partyColumn) +
                QStringLiteral(" AS PtyCode, T.TrdType AS TrdType, T.ScpCode AS ScpCode, ") + kSeriesName +
                QStringLiteral(" AS ScpName, ") + expiry + QStringLiteral(" AS ExpiryDate, ") +
                (seller ? qty + QStringLiteral(" AS BFQty, ") + amount +
                              QStringLiteral(" AS BFAmt, 0 AS STQty, 0 AS STAmt")
                        : QStringLiteral("0 AS BFQty, 0 AS BFAmt, ") + qty + QStringLiteral(" AS STQty, ") + amount +
                              QStringLiteral(" AS STAmt")) +
                saudaFrom(cash) + s.where();
        return s;
    };
    const SqlCondition bf = side("Seller", "SellerPrice", true);
    const SqlCondition st = side("Buyer", "BuyerPrice", false);
    const QString expiryKey = cash ? QString() : QStringLiteral(", CDate(U.ExpiryDate)");
    // The key of the totals, party or series, has to sort ahead of the columns that only vary
    // within it, since the loop below closes a total whenever the key changes.
    const QString order = clientwise
        ? QStringLiteral("P.\"Group\", U.PtyCode, U.TrdType, U.ScpName") + expiryKey + QStringLiteral(", U.ScpCode")
        : QStringLiteral("U.TrdType, U.ScpName") + expiryKey + QStringLiteral(", P.\"Group\", U.PtyCode, U.ScpCode");
    // UNION ALL is needed because a plain UNION would merge trades with equal figures into one.
    // The left join keeps party codes that have no Party row, with an empty group.
    const QString sql =
        QStringLiteral("SELECT P.\"Group\", U.PtyCode, U.TrdType, U.ScpName, U.ExpiryDate, SUM(U.BFQty), "
                       "SUM(U.BFAmt), SUM(U.STQty), SUM(U.STAmt) FROM (") +
        bf.sql + QStringLiteral(" UNION ALL ") + st.sql +
        QStringLiteral(") U LEFT JOIN Party P ON P.PtyCode = U.PtyCode GROUP BY P.\"Group\", U.PtyCode, U.TrdType, "
                       "U.ScpCode, U.ScpName, U.ExpiryDate ORDER BY ") +
        order;
    // The seller half comes first in the text, so its values are bound first.
    QSqlQuery q = db.exec(sql, bf.values + st.values);

    QList<RegisterRow> out;
    Sums sums;
    QString key;
    bool any = false;
    while (q.next()) {
        const double bfQty = q.value(5).toDouble(), stQty = q.value(7).toDouble();
        const double netQty = bfQty - stQty;
        // Skipped before the key is looked at, so a party or series with nothing but flat rows
        // gets no total line. The amounts of skipped rows are missing from the totals as well.
        if (nonZeroOnly && netQty == 0) continue;
        const QString party = upperTrim(q.value(1).toString());
        const QString series = upperTrim(q.value(3).toString());
        const QString rowKey = clientwise ? party : series;
        // Closes the previous key with a blank line, its total and another blank line. The any
        // flag stops this on the first row, when there is no previous key.
        if (any && rowKey != key) {
            out << blankRow() << totalRow(key, sums) << blankRow();
            sums = {};
        }
        key = rowKey;
        any = true;
        const qint64 bfAmt = paise(q.value(6).toDouble()), stAmt = paise(q.value(8).toDouble());
        const qint64 net = bfAmt - stAmt;
        // Selling 100 at 10 and buying 40 at 9 gives 1000.00 - 360.00 = 640.00 over a net quantity
        // of 60, shown as 10.67. A flat position shows 0 instead of dividing by zero.
        const double avg = netQty == 0 ? 0 : (double(net) / 100.0) / netQty;
        RegisterRow r;
        r.cells << RegisterCell{upperTrim(q.value(0).toString())} << RegisterCell{party}
                << RegisterCell{upperTrim(q.value(2).toString())} << RegisterCell{series, Tone::Blue}
                << RegisterCell{cash ? QString() : dateCell(q.value(4).toString())} << RegisterCell{vb::CStr(bfQty)}
                << RegisterCell{paiseText(bfAmt)} << RegisterCell{vb::CStr(stQty)} << RegisterCell{paiseText(stAmt)}
                << RegisterCell{vb::CStr(netQty)} << RegisterCell{paiseText(net), netTone(net)}
                << RegisterCell{vb::Format(avg, QStringLiteral("Fixed"))};
        out << r;
        sums.bfQty += bfQty;
        sums.stQty += stQty;
        sums.bfAmt += bfAmt;
        sums.stAmt += stAmt;
    }
    // The last key has no successor to close it, so its total is written here. A query without
    // rows gives an empty list and no total.
    if (any) out << blankRow() << totalRow(key, sums);
    return out;
}

// ---------------------------------------------------------------- look-ups

QList<SettlementInfo> exchangeSettlements(Database& db, const QString& exchange) {
    // Sorted by settlement code, not by date. DISTINCT covers all five fields, so a code stored
    // with two different date ranges is returned twice.
    QSqlQuery q = db.exec(QStringLiteral("SELECT DISTINCT SettCode, SettDtFrom, SettDtTo, BillDt, BillPrc FROM "
                                         "Settlement WHERE ExCode = ? ORDER BY SettCode DESC"),
                          {exchange});
    QList<SettlementInfo> out;
    while (q.next())
        out << SettlementInfo{q.value(0).toString(), q.value(1).toString(), q.value(2).toString(),
                              q.value(3).toString(), q.value(4).toInt() != 0};
    return out;
}

// A NULL BillPrc counts as not billed, and so does a settlement that does not exist.
bool settlementBilled(Database& db, const QString& exchange, const QString& settlement) {
    return db.scalar(QStringLiteral("SELECT COUNT(*) FROM Settlement WHERE ExCode = ? AND SettCode = ? AND "
                                    "COALESCE(BillPrc, 0) <> 0"),
                     {exchange, settlement.trimmed()})
               .toLongLong() > 0;
}

// The inner join limits the list to expiries of series traded in this settlement, latest first.
// DISTINCT works on the stored text, so one date written in two ways appears twice.
QStringList settlementExpiries(Database& db, const QString& exchange, const QString& settlement) {
    QSqlQuery q = db.exec(QStringLiteral("SELECT DISTINCT S.ExpiryDate FROM Script S INNER JOIN Trade T ON "
                                         "S.ExCode = T.ExCode AND S.ScpCode = T.ScpCode WHERE T.ExCode = ? AND "
                                         "T.SettCode = ? ORDER BY CDate(S.ExpiryDate) DESC"),
                          {exchange, settlement.trimmed()});
    QStringList out;
    while (q.next()) out << q.value(0).toString();
    return out;
}

// Gives empty text when the code is unknown. The table is chosen by exchange in the same way as in
// saudaFrom.
QString seriesName(Database& db, const QString& exchange, const QString& code) {
    const QString table = isCashExchange(exchange) ? QStringLiteral("ScriptEquity") : QStringLiteral("Script");
    const QVariant v = db.scalar(QStringLiteral("SELECT ScpName FROM ") + table +
                                     QStringLiteral(" WHERE ExCode = ? AND ScpCode = ?"),
                                 {exchange, code.trimmed()});
    return v.isValid() ? v.toString() : QString();
}

namespace {
struct PartyInfo {
    QString name, phone;
};
// An unknown code gives an empty name and phone, so the bar texts below are still built, only with
// gaps.
PartyInfo partyInfo(Database& db, const QString& code) {
    QSqlQuery q = db.exec(QStringLiteral("SELECT PtyName, Phone FROM Party WHERE PtyCode = ?"), {code.trimmed()});
    if (!q.next()) return {};
    return {q.value(0).toString(), q.value(1).toString()};
}
} // namespace

QString partyBarSummary(Database& db, const QString& party) {
    const PartyInfo p = partyInfo(db, party);
    return p.name + QStringLiteral(" PH : ") + p.phone;
}

// Names are cut to 15 characters so that both parties fit on one bar. The codes are shown as
// passed in, while the look-up trims them.
QString partyBarTrade(Database& db, const QString& seller, const QString& buyer) {
    const PartyInfo s = partyInfo(db, seller), b = partyInfo(db, buyer);
    return seller + QStringLiteral(" - ") + s.name.left(15) + QStringLiteral(" PH : ") + s.phone +
           QStringLiteral(" | ") + buyer + QStringLiteral(" - ") + b.name.left(15) + QStringLiteral(" PH : ") +
           b.phone;
}

} // namespace quillon::trades
