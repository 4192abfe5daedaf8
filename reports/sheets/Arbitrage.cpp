#include "sheets/Arbitrage.h"

#include "Database.h"
#include "SqlText.h"
#include "VB.h"
#include "sheets/SheetValues.h"

#include <QHash>
#include <QSet>
#include <QSqlQuery>
#include <vector>

namespace quillon::reports::sheets {

namespace {

// Columns of the combined report.
enum Col { A = 1, B, C, D, E, F, G, H, I, J, K, L, M, N, O, P, Q };

QString text(const QVariant& v) {
    return v.isNull() ? QString() : v.toString();
}

} // namespace

SqlCondition criteriaCondition(const ArbitrageCriteria& c, const QString& alias, const QString& dateColumn,
                               const QString& partyColumn, const QStringList& fixed) {
    SqlCondition cond;
    QStringList parts = fixed;
    parts << QStringLiteral("CDate(%1.%2) BETWEEN ? AND ?").arg(alias, dateColumn);
    cond.values << vb::toIsoDate(c.fromDate) << vb::toIsoDate(c.toDate);
    const SqlCondition party = partyFilterCondition(partyColumn, c.partyFilter);
    if (!party.isEmpty()) {
        parts << party.sql;
        cond.values += party.values;
    }
    if (!c.exCode.isEmpty()) {
        parts << alias + QStringLiteral(".ExCode = ?");
        cond.values << c.exCode;
    }
    if (!c.settCode.isEmpty()) {
        parts << alias + QStringLiteral(".SettCode = ?");
        cond.values << c.settCode;
    }
    cond.sql = parts.join(QStringLiteral(" AND "));
    return cond;
}

namespace {

// The conditions every trade selection shares, on "Trade t" and "Party p".
SqlCondition tradeCriteria(const ArbitrageCriteria& c) {
    return criteriaCondition(c, QStringLiteral("t"), QStringLiteral("TrdDate"), QStringLiteral("p.PtyCode"));
}

// Bought and sold quantities and values of a party's trades (client prices
// rounded to 4 decimals, halves away from zero, before multiplying). A
// trade of the party with itself counts as a sale in the quantities and on
// both sides in the values.
const char* kSums =
    "SUM(CASE WHEN t.Seller = p.PtyCode THEN 0 ELSE t.Qty END), "
    "SUM(CASE WHEN t.Buyer = p.PtyCode THEN t.Qty * ROUND(t.BuyerPrice, 4) * t.Multiplier ELSE 0 END), "
    "SUM(CASE WHEN t.Seller = p.PtyCode THEN t.Qty ELSE 0 END), "
    "SUM(CASE WHEN t.Seller = p.PtyCode THEN t.Qty * ROUND(t.SellerPrice, 4) * t.Multiplier ELSE 0 END)";

const char* kPartyJoin = " JOIN Party p ON (p.PtyCode = t.Buyer OR p.PtyCode = t.Seller)";

struct Position {
    QString group, ptyCode, ptyName, scriptName, isin, productCode;
    double buyQty = 0, buyAmt = 0, saleQty = 0, saleAmt = 0;
    double netQty() const { return buyQty - saleQty; }
    double netAmt() const { return saleAmt - buyAmt; }
    double avgPrice(double amount) const { return netQty() == 0 ? 0 : amount / netQty(); }
};

// Reads the four sums starting at column first.
void readSums(const QSqlQuery& q, int first, Position& p) {
    p.buyQty = q.value(first).toDouble();
    p.buyAmt = q.value(first + 1).toDouble();
    p.saleQty = q.value(first + 2).toDouble();
    p.saleAmt = q.value(first + 3).toDouble();
}

// Cash positions by party and ISIN (byTradeType: and trade type). The name
// is the one of the group's first trade (SQLite takes bare columns from the
// row of the single MIN).
std::vector<Position> cashPositions(Database& db, const ArbitrageCriteria& c, bool byTradeType) {
    const SqlCondition cond = tradeCriteria(c);
    const QString type = byTradeType ? QStringLiteral(", t.TrdType") : QString();
    QSqlQuery q = db.exec(
        QStringLiteral("SELECT p.\"Group\", p.PtyCode, p.PtyName, t.ScpName, COALESCE(se.ISIN, ''), ")
            + QLatin1String(kSums)
            + QStringLiteral(", MIN(t.TradeId) FROM Trade t JOIN ScriptEquity se ON se.ExCode = t.ExCode AND "
                             "se.ScpCode = t.ScpCode")
            + QLatin1String(kPartyJoin) + QStringLiteral(" WHERE t.TrdFlag <> 'C' AND ") + cond.sql
            + QStringLiteral(" GROUP BY p.\"Group\", p.PtyCode, p.PtyName, COALESCE(se.ISIN, '')") + type
            + QStringLiteral(" ORDER BY p.\"Group\", p.PtyName, 4") + type
            + QStringLiteral(", p.PtyCode, 5"),
        cond.values);
    std::vector<Position> rows;
    while (q.next()) {
        Position p;
        p.group = text(q.value(0));
        p.ptyCode = text(q.value(1));
        p.ptyName = text(q.value(2));
        p.scriptName = text(q.value(3));
        p.isin = text(q.value(4));
        readSums(q, 5, p);
        rows.push_back(p);
    }
    return rows;
}

// Derivative positions by party and product: every series of a product
// (each expiry, futures and options) in one position.
std::vector<Position> derivativePositions(Database& db, const ArbitrageCriteria& c) {
    const SqlCondition cond = tradeCriteria(c);
    QSqlQuery q = db.exec(
        QStringLiteral("SELECT p.\"Group\", p.PtyCode, p.PtyName, "
                       "COALESCE(pe.ScpName, 'Missing Script Product Code: ' || COALESCE(s.ProductCode, '')) AS Nm, "
                       "COALESCE(pe.ISIN, ''), COALESCE(s.ProductCode, ''), ")
            + QLatin1String(kSums)
            + QStringLiteral(" FROM Trade t JOIN Script s ON s.ExCode = t.ExCode AND s.ScpCode = t.ScpCode "
                             "LEFT JOIN ScriptEquity pe ON pe.ExCode = s.ExCode AND pe.ScpCode = s.ProductCode")
            + QLatin1String(kPartyJoin) + QStringLiteral(" WHERE t.TrdFlag IN ('T', 'S', 'E') AND ") + cond.sql
            + QStringLiteral(" GROUP BY p.\"Group\", p.PtyCode, p.PtyName, Nm, COALESCE(s.ProductCode, ''), "
                             "COALESCE(pe.ISIN, '') "
                             "ORDER BY p.\"Group\", p.PtyName, Nm, COALESCE(s.ProductCode, ''), p.PtyCode"),
        cond.values);
    std::vector<Position> rows;
    while (q.next()) {
        Position p;
        p.group = text(q.value(0));
        p.ptyCode = text(q.value(1));
        p.ptyName = text(q.value(2));
        p.scriptName = text(q.value(3));
        p.isin = text(q.value(4));
        p.productCode = text(q.value(5));
        readSums(q, 6, p);
        rows.push_back(p);
    }
    return rows;
}

struct Charge {
    QString group, ptyCode, ptyName, glName;
    double amount = 0;
};

// Each party's charges of the period by ledger account: positive for the
// firm's own side ("BROKER"), negative for everyone else.
std::vector<Charge> charges(Database& db, const ArbitrageCriteria& c) {
    const SqlCondition cond =
        criteriaCondition(c, QStringLiteral("r"), QStringLiteral("ChrgDate"), QStringLiteral("r.PtyCode"));
    QSqlQuery q = db.exec(
        QStringLiteral("SELECT p.\"Group\", r.PtyCode, p.PtyName, r.GlName, "
                       "SUM(r.ChrgAmt) * CASE WHEN upper(p.\"Group\") = 'BROKER' THEN 1 ELSE -1 END "
                       "FROM ChrgReg r JOIN Party p ON p.PtyCode = r.PtyCode WHERE ")
            + cond.sql
            + QStringLiteral(" GROUP BY p.\"Group\", r.PtyCode, p.PtyName, r.GlName "
                             "ORDER BY p.\"Group\", r.PtyCode, p.PtyName, r.GlName"),
        cond.values);
    std::vector<Charge> rows;
    while (q.next())
        rows.push_back({text(q.value(0)), text(q.value(1)), text(q.value(2)), text(q.value(3)), q.value(4).toDouble()});
    return rows;
}

QString key(const QString& a, const QString& b, const QString& c) {
    return a.toUpper() + QChar(0x1f) + b.toUpper() + QChar(0x1f) + c.toUpper();
}

// Closing rates of the to-date, read once: by ISIN the BSE-EQ rate of a
// product carrying it; by product code the rate of the product's NSE-FO
// futures, the nearest expiry not before the to-date first (options never
// price a product). The first row of a fixed order wins.
QHash<QString, double> equityRates(Database& db, const QString& toDate) {
    QSqlQuery q = db.exec(QStringLiteral(
                              "SELECT upper(se.ISIN), r.ScpRate FROM ScriptRate r JOIN ScriptEquity se ON "
                              "se.ScpCode = r.ScpCode WHERE r.ExCode = 'BSE-EQ' AND r.ScpDate = ? AND "
                              "COALESCE(se.ISIN, '') <> '' AND r.ScpRate IS NOT NULL "
                              "ORDER BY 1, CASE WHEN se.ExCode = 'BSE-EQ' THEN 0 ELSE 1 END, se.ExCode, r.ScpCode"),
                          {toDate});
    QHash<QString, double> rates;
    while (q.next())
        if (!rates.contains(q.value(0).toString())) rates.insert(q.value(0).toString(), q.value(1).toDouble());
    return rates;
}

QHash<QString, double> derivativeRates(Database& db, const QString& toDate) {
    QSqlQuery q = db.exec(
        QStringLiteral("SELECT upper(s.NseSymbol), r.ScpRate FROM ScriptRate r JOIN Script s ON "
                       "s.ExCode = r.ExCode AND s.ScpCode = r.ScpCode WHERE r.ExCode = 'NSE-FO' AND r.ScpDate = ? "
                       "AND COALESCE(s.NseSymbol, '') <> '' AND r.ScpRate IS NOT NULL "
                       "AND COALESCE(s.OpType, '') = '' AND upper(COALESCE(s.ScpType, '')) NOT LIKE 'OPT%' "
                       "ORDER BY 1, CASE WHEN CDate(s.ExpiryDate) >= ? THEN 0 ELSE 1 END, CDate(s.ExpiryDate), "
                       "s.ScpCode"),
        {toDate, vb::toIsoDate(toDate)});
    QHash<QString, double> rates;
    while (q.next())
        if (!rates.contains(q.value(0).toString())) rates.insert(q.value(0).toString(), q.value(1).toDouble());
    return rates;
}

// Writes a derivative position into J to N of row (amount: the NetAmt to
// show).
void putDerivative(SheetGrid& g, int row, const Position& d, double amount, const QHash<QString, double>& rates) {
    g.set(row, J, quantityValue(d.netQty()));
    g.set(row, K, amountValue(amount));
    g.set(row, L, amountValue(d.avgPrice(amount)));
    const auto rate = rates.constFind(d.productCode.toUpper());
    if (!d.productCode.isEmpty() && rate != rates.cend()) {
        g.set(row, M, *rate);
        g.set(row, N, *rate * g.number(row, J));
    }
}

// The net columns of a row and the colours of its amounts.
void finishRow(SheetGrid& g, int row) {
    const double netQty = g.number(row, E) + g.number(row, J);
    const double netAmt = g.number(row, F) + g.number(row, K);
    g.set(row, O, quantityValue(netQty));
    g.set(row, P, netAmt);
    if (netQty != 0) g.set(row, Q, vb::Round(netAmt / netQty, 2));
    colourBy(g, row, E, g.number(row, E));
    colourBy(g, row, F, g.number(row, F));
    colourBy(g, row, G, g.number(row, F));
    colourBy(g, row, J, g.number(row, J));
    colourBy(g, row, K, g.number(row, K));
    colourBy(g, row, L, g.number(row, K));
    colourBy(g, row, O, g.number(row, O));
    colourBy(g, row, P, netAmt);
    colourBy(g, row, Q, netAmt);
}

void putNames(SheetGrid& g, int row, const QString& group, const QString& code, const QString& name,
              const QString& script) {
    g.set(row, A, textValue(group));
    g.set(row, B, textValue(code));
    g.set(row, C, textValue(name));
    g.set(row, D, textValue(script));
}

// Rows of a one-segment report (cash or F&O) from row 4, charges, total.
OneSegmentRows oneSegmentRows(const std::vector<Position>& positions, const std::vector<Charge>& chargeRows) {
    OneSegmentRows out;
    SheetGrid& g = out.grid;
    int row = 4;
    double total = 0;
    for (const Position& p : positions) {
        putNames(g, row, p.group, p.ptyCode, p.ptyName, p.scriptName);
        g.set(row, 5, quantityValue(p.buyQty));
        g.set(row, 6, amountValue(p.buyAmt));
        g.set(row, 7, quantityValue(p.saleQty));
        g.set(row, 8, amountValue(p.saleAmt));
        g.set(row, 9, quantityValue(p.netQty()));
        g.set(row, 10, amountValue(p.netAmt()));
        g.set(row, 11, amountValue(p.avgPrice(p.netAmt())));
        colourBy(g, row, 9, g.number(row, 9));
        colourBy(g, row, 10, g.number(row, 10));
        total += g.number(row, 10);
        ++row;
    }
    for (const Charge& c : chargeRows) {
        putNames(g, row, c.group, c.ptyCode, c.ptyName, c.glName);
        g.set(row, 10, amountValue(c.amount));
        colourBy(g, row, 10, g.number(row, 10));
        total += g.number(row, 10);
        ++row;
    }
    out.lastDataRow = row - 1;
    g.set(row, 4, QStringLiteral("TOTAL"), true);
    g.set(row, 10, total, total != 0);
    colourBy(g, row, 10, total);
    return out;
}

} // namespace

void FillDerivativeProductIsin(Database& db) {
    // One statement per cash product, in the table's order, outside any
    // transaction: a later product of the same symbol finds the rows filled.
    std::vector<QPair<QString, QString>> products;
    {
        QSqlQuery q = db.exec(QStringLiteral("SELECT NseSymbol, ISIN FROM ScriptEquity WHERE ExCode = 'NSE-EQ' "
                                             "AND COALESCE(NseSymbol, '') <> '' AND COALESCE(ISIN, '') <> '' "
                                             "ORDER BY rowid"));
        while (q.next()) products.push_back({q.value(0).toString(), q.value(1).toString()});
    }
    QSqlQuery update = db.prepare(QStringLiteral("UPDATE ScriptEquity SET ISIN = ? WHERE ExCode = 'NSE-FO' AND "
                                                 "NseSymbol = ? AND COALESCE(ISIN, '') = ''"));
    for (const auto& [symbol, isin] : products) Database::execPrepared(update, {isin, symbol});
}

QString arbitrageRequestLine(const ArbitrageCriteria& c) {
    QString line;
    if (!c.settCode.isEmpty()) line += QStringLiteral("Settlement : ") + c.settCode;
    if (!c.exCode.isEmpty()) line += QStringLiteral(" ExCode : ") + c.exCode;
    if (!c.partyFilter.isEmpty()) line += QStringLiteral(" Party : ") + c.partyFilter;
    return line + QStringLiteral(" Date : ") + c.fromDate + QStringLiteral(" To ") + c.toDate;
}

SheetGrid arbitrageRows(Database& db, const ArbitrageCriteria& c) {
    const std::vector<Position> equity = cashPositions(db, c, false);
    const std::vector<Position> derivatives = derivativePositions(db, c);
    const QHash<QString, double> cashRates = equityRates(db, c.toDate);
    const QHash<QString, double> foRates = derivativeRates(db, c.toDate);

    // Derivative positions by party and ISIN, in their selection order.
    QHash<QString, QList<int>> byIsin;
    for (int i = 0; i < int(derivatives.size()); ++i)
        if (!derivatives[i].isin.isEmpty())
            byIsin[key(derivatives[i].group, derivatives[i].ptyCode, derivatives[i].isin)] << i;

    SheetGrid g;
    QSet<QString> written;
    int row = 5;
    for (const Position& e : equity) {
        putNames(g, row, e.group, e.ptyCode, e.ptyName, e.scriptName);
        g.set(row, E, quantityValue(e.netQty()));
        g.set(row, F, amountValue(e.netAmt()));
        g.set(row, G, amountValue(e.avgPrice(e.netAmt())));
        const auto rate = cashRates.constFind(e.isin.toUpper());
        if (!e.isin.isEmpty() && rate != cashRates.cend()) {
            g.set(row, H, *rate);
            g.set(row, I, *rate * g.number(row, E));
        }
        const QList<int> matches =
            e.isin.isEmpty() ? QList<int>() : byIsin.value(key(e.group, e.ptyCode, e.isin));
        bool first = true;
        for (int i : matches) {
            const Position& d = derivatives[i];
            if (!first) {
                // A further product on the same ISIN: its own row below.
                finishRow(g, row);
                ++row;
                putNames(g, row, d.group, d.ptyCode, d.ptyName, d.scriptName);
            }
            putDerivative(g, row, d, d.netAmt(), foRates);
            written.insert(key(d.group, d.ptyCode, d.productCode));
            first = false;
        }
        finishRow(g, row);
        ++row;
    }
    // Derivative positions written beside no cash row; their amount is
    // purchase value minus sale value.
    for (const Position& d : derivatives) {
        if (written.contains(key(d.group, d.ptyCode, d.productCode))) continue;
        putNames(g, row, d.group, d.ptyCode, d.ptyName, d.scriptName);
        putDerivative(g, row, d, -d.netAmt(), foRates);
        finishRow(g, row);
        ++row;
    }
    for (const Charge& ch : charges(db, c)) {
        putNames(g, row, ch.group, ch.ptyCode, ch.ptyName, ch.glName);
        g.set(row, F, amountValue(ch.amount));
        colourBy(g, row, F, g.number(row, F));
        ++row;
    }
    return g;
}

OneSegmentRows arbitrageCashRows(Database& db, const ArbitrageCriteria& c) {
    return oneSegmentRows(cashPositions(db, c, true), charges(db, c));
}

OneSegmentRows arbitrageFoRows(Database& db, const ArbitrageCriteria& c) {
    std::vector<Position> positions = derivativePositions(db, c);
    // The F&O report keeps one row per product: positions that differ only
    // by ISIN (not part of its grouping) are summed.
    std::vector<Position> merged;
    QHash<QString, size_t> at;
    for (const Position& p : positions) {
        const QString k = key(p.group, p.ptyCode, p.ptyName) + QChar(0x1f) + p.scriptName.toUpper() + QChar(0x1f)
                          + p.productCode.toUpper();
        const auto it = at.constFind(k);
        if (it == at.cend()) {
            at.insert(k, merged.size());
            merged.push_back(p);
        } else {
            Position& m = merged[*it];
            m.buyQty += p.buyQty;
            m.buyAmt += p.buyAmt;
            m.saleQty += p.saleQty;
            m.saleAmt += p.saleAmt;
        }
    }
    return oneSegmentRows(merged, charges(db, c));
}

} // namespace quillon::reports::sheets
