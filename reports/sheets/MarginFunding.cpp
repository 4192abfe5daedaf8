/*
 * Values each party's net cash holdings and closes each party with its totals. marginFundingRows
 * makes its three reads first (holdings, prices, ledger balances) and then walks the holdings
 * once, looking prices and balances up in memory. A new party is recognised by comparing
 * neighbouring rows, so the walk relies on the order in which holdings sorts them. The answers
 * from askFundingAnswers supply that sort order and the haircut percentage. A holding without a
 * price is listed as N/A and adds nothing to the party's total.
 */
#include "sheets/MarginFunding.h"

#include "Database.h"
#include "Seams.h"
#include "SqlText.h"
#include "VB.h"
#include "sheets/SheetValues.h"

#include <QHash>
#include <QSqlQuery>
#include <vector>

namespace quillon::reports::sheets {

namespace {

QString text(const QVariant& v) {
    return v.isNull() ? QString() : v.toString();
}

struct Holding {
    QString ptyCode, ptyName, scpCode, scriptName;
    double netQty = 0;
};

// Holdings by party group, party, ISIN and trade type whose net quantity
// is not 0; code and name are those of the group's first trade.
std::vector<Holding> holdings(Database& db, const ArbitrageCriteria& c, FundingSort sort) {
    // GLOB is case-sensitive, hence the upper(): only exchange codes ending in -EQ count, in
    // whatever case they are stored.
    const SqlCondition cond = criteriaCondition(
        c, QStringLiteral("t"), QStringLiteral("TrdDate"), QStringLiteral("p.PtyCode"),
        {QStringLiteral("upper(t.ExCode) GLOB '*-EQ'"), QStringLiteral("t.TrdFlag <> 'C'")});
    const QString order = sort == FundingSort::ByName ? QStringLiteral("p.PtyName, p.PtyCode")
                                                      : QStringLiteral("p.PtyCode, p.PtyName");
    // MIN(t.TradeId) is not read below but must stay: in SQLite a lone MIN makes the ungrouped
    // ScpCode and ScpName come from the row holding that minimum. Sales count negative, so 100
    // bought and 30 sold leave 70. The 4 in the ORDER BY is the product name.
    QSqlQuery q = db.exec(
        QStringLiteral("SELECT p.PtyCode, p.PtyName, t.ScpCode, t.ScpName, "
                       "SUM(CASE WHEN t.Seller = p.PtyCode THEN -t.Qty ELSE t.Qty END), MIN(t.TradeId) "
                       "FROM Trade t JOIN ScriptEquity se ON se.ExCode = t.ExCode AND se.ScpCode = t.ScpCode "
                       "JOIN Party p ON (p.PtyCode = t.Buyer OR p.PtyCode = t.Seller) WHERE ")
            + cond.sql
            + QStringLiteral(" GROUP BY p.\"Group\", p.PtyName, p.PtyCode, COALESCE(se.ISIN, ''), t.TrdType "
                             "ORDER BY p.\"Group\", ")
            + order + QStringLiteral(", 4, t.TrdType"),
        cond.values);
    std::vector<Holding> rows;
    while (q.next()) {
        Holding h{text(q.value(0)), text(q.value(1)), text(q.value(2)), text(q.value(3)), q.value(4).toDouble()};
        if (h.netQty != 0) rows.push_back(h);
    }
    return rows;
}

struct Price {
    QString code;   // the code priced (shown when it is another product's)
    double rate = 0;
};

// The to-date's prices, read once: by product code (any exchange, the
// first exchange by name); the NSE-EQ ISIN of a product code; by ISIN a
// BSE-EQ price of a product carrying it.
struct Prices {
    QHash<QString, double> byCode;
    QHash<QString, QString> nseIsin;
    QHash<QString, Price> bseByIsin;

    // Each query is sorted so that the wanted row of a key comes first; the contains tests keep
    // that one and skip the rest. A code priced on both BSE-EQ and NSE-EQ therefore keeps the
    // BSE-EQ rate in byCode. The to-date is compared as given, without the ISO conversion the
    // ledger query uses.
    Prices(Database& db, const QString& toDate) {
        QSqlQuery q = db.exec(QStringLiteral("SELECT upper(ScpCode), ScpRate FROM ScriptRate WHERE ScpDate = ? AND "
                                             "ScpRate IS NOT NULL ORDER BY 1, ExCode"),
                              {toDate});
        while (q.next())
            if (!byCode.contains(q.value(0).toString())) byCode.insert(q.value(0).toString(), q.value(1).toDouble());
        q = db.exec(QStringLiteral("SELECT upper(ScpCode), ISIN FROM ScriptEquity WHERE ExCode = 'NSE-EQ' AND "
                                   "COALESCE(ISIN, '') <> '' ORDER BY 1, rowid"));
        while (q.next())
            if (!nseIsin.contains(q.value(0).toString())) nseIsin.insert(q.value(0).toString(), q.value(1).toString());
        // The join goes by product code alone, so the ISIN may come from another exchange's
        // product of that code; the CASE puts the BSE-EQ product's own row first.
        q = db.exec(QStringLiteral("SELECT upper(se.ISIN), r.ScpCode, r.ScpRate FROM ScriptRate r JOIN ScriptEquity "
                                   "se ON se.ScpCode = r.ScpCode WHERE r.ExCode = 'BSE-EQ' AND r.ScpDate = ? AND "
                                   "COALESCE(se.ISIN, '') <> '' AND r.ScpRate IS NOT NULL "
                                   "ORDER BY 1, CASE WHEN se.ExCode = 'BSE-EQ' THEN 0 ELSE 1 END, se.ExCode, "
                                   "r.ScpCode"),
                    {toDate});
        while (q.next())
            if (!bseByIsin.contains(q.value(0).toString()))
                bseByIsin.insert(q.value(0).toString(), {q.value(1).toString(), q.value(2).toDouble()});
    }

    // The price of a holding's code; nullopt: none ("N/A").
    std::optional<Price> find(const QString& scpCode) const {
        const QString code = scpCode.toUpper();
        // An empty code in the answer tells the caller to keep showing the holding's own code.
        if (const auto it = byCode.constFind(code); it != byCode.cend()) return Price{QString(), *it};
        const auto isin = nseIsin.constFind(code);
        if (isin == nseIsin.cend()) return std::nullopt;
        // Only reached when the code itself has no rate. The map's keys are upper case while
        // nseIsin keeps the ISIN as stored, so it is converted for the lookup.
        const auto bse = bseByIsin.constFind(isin->toUpper());
        if (bse == bseByIsin.cend()) return std::nullopt;
        return *bse;
    }
};

// Ledger balances (credits minus debits) of the "CUSTOMER" parties: every
// posting up to the to-date and every posting of the opening book, over all
// the party's rows whatever name they carry.
QHash<QString, double> ledgerBalances(Database& db, const ArbitrageCriteria& c, const QString& openingBook) {
    QString sql = QStringLiteral("SELECT upper(l.PtyCode), SUM(COALESCE(l.CAmt, 0)) - SUM(COALESCE(l.DAmt, 0)) "
                                 "FROM Ledger l JOIN Party p ON p.PtyCode = l.PtyCode WHERE p.Type = 'CUSTOMER' AND ");
    QVariantList values;
    if (openingBook.isEmpty()) {
        sql += QStringLiteral("CDate(l.Dt) <= ?");
        values << vb::toIsoDate(c.toDate);
    } else {
        // The parentheses are needed because the party condition is added with AND, which would
        // otherwise bind to the book test alone.
        sql += QStringLiteral("(CDate(l.Dt) <= ? OR l.BookCode = ?)");
        values << vb::toIsoDate(c.toDate) << openingBook;
    }
    const SqlCondition party = partyFilterCondition(QStringLiteral("l.PtyCode"), c.partyFilter);
    sql += party.andClause();
    values += party.values;
    QSqlQuery q = db.exec(sql + QStringLiteral(" GROUP BY upper(l.PtyCode)"), values);
    QHash<QString, double> balances;
    // Balances are rounded to two decimals before use, 1234.567 becoming 1234.57, so LEDGER and
    // NET work with the same figure.
    while (q.next())
        balances.insert(q.value(0).toString(), vb::Format(q.value(1).toDouble(), QStringLiteral("0.00")).toDouble());
    return balances;
}

} // namespace

std::optional<FundingAnswers> askFundingAnswers(Prompter& prompter) {
    FundingAnswers answers;
    for (;;) {
        const std::optional<QString> haircut = prompter.input(QStringLiteral("Enter percentage (%) of Haircut."),
                                                              QStringLiteral("0"), false,
                                                              QStringLiteral("Enter Haircut"));
        if (!haircut) return std::nullopt;
        if (vb::IsNumeric(*haircut)) {
            answers.haircutPercent = vb::Val(*haircut);
            break;
        }
        prompter.message(QStringLiteral("Enter proper Haircut."), Icon::Critical);
    }
    for (;;) {
        const std::optional<QString> sort = prompter.input(QStringLiteral("Sort Order ? (1-Codewise, 2-Namewise)"),
                                                           QStringLiteral("1"), false, QStringLiteral("Sort Order ?"));
        if (!sort) return std::nullopt;
        // Spaces around the answer are ignored; anything but 1 or 2 brings the message and the
        // question again.
        const QString s = sort->trimmed();
        if (s == QLatin1String("1") || s == QLatin1String("2")) {
            answers.sort = s == QLatin1String("1") ? FundingSort::ByCode : FundingSort::ByName;
            break;
        }
        prompter.message(QStringLiteral("enter proper value."), Icon::Critical);
    }
    return answers;
}

// The separating space belongs to the start of each later part, so a request without settlement,
// exchange and party gives " AS ON DATE : " and the date, leading space included.
QString fundingRequestLine(const ArbitrageCriteria& c) {
    QString line;
    if (!c.settCode.isEmpty()) line += QStringLiteral("SETTELEMENT : ") + c.settCode;
    if (!c.exCode.isEmpty()) line += QStringLiteral(" EXCODE : ") + c.exCode;
    if (!c.partyFilter.isEmpty()) line += QStringLiteral(" A/C CODE : ") + c.partyFilter;
    return line + QStringLiteral(" AS ON DATE : ") + c.toDate;
}

// Lays out one block per party. With holdings of 10 at 50 and 20 at 30, a ledger balance of -400
// and a 10% haircut, the party stands in row 5, its holdings in 6 and 7, TOTAL 1100 in row 9,
// LEDGER -400 in 10, HAIRCUT 110 in 11 and NET 590 in 12. The next party starts in row 14.
FundingRows marginFundingRows(Database& db, const ArbitrageCriteria& c, const QString& openingBook,
                              const FundingAnswers& answers) {
    const std::vector<Holding> rows = holdings(db, c, answers.sort);
    const Prices prices(db, c.toDate);
    const QHash<QString, double> balances = ledgerBalances(db, c, openingBook);

    FundingRows out;
    SheetGrid& g = out.grid;
    int row = 5;
    double value = 0;
    for (size_t i = 0; i < rows.size(); ++i) {
        const Holding& h = rows[i];
        if (i == 0 || rows[i - 1].ptyCode.compare(h.ptyCode, Qt::CaseInsensitive) != 0) {
            g.set(row, 1, textValue(h.ptyCode), true);
            g.set(row, 2, textValue(h.ptyName), true);
            ++row;
        }
        g.set(row, 2, textValue(h.scpCode));
        g.set(row, 3, textValue(h.scriptName));
        g.set(row, 4, h.netQty);
        if (const std::optional<Price> price = prices.find(h.scpCode)) {
            // The price came from a BSE-EQ product found by ISIN, so its code replaces the one
            // written above.
            if (!price->code.isEmpty()) g.set(row, 2, price->code);
            g.set(row, 5, price->rate);
            g.set(row, 6, h.netQty * price->rate);
            // The sum is signed: a net sale of 10 at 50 lowers the party's value by 500.
            value += h.netQty * price->rate;
        } else {
            g.set(row, 5, QStringLiteral("N/A"));
            g.set(row, 6, QStringLiteral("N/A"));
        }
        const bool partyEnds =
            i + 1 == rows.size() || rows[i + 1].ptyCode.compare(h.ptyCode, Qt::CaseInsensitive) != 0;
        if (!partyEnds) {
            ++row;
            continue;
        }
        // The closing lines are placed relative to the party's last holding row, which is why row
        // was not advanced for it.
        const int r = row;
        const double haircut = value * answers.haircutPercent / 100;
        double ledger = 0;
        g.set(r + 2, 2, QStringLiteral("TOTAL"), true);
        g.set(r + 2, 6, value, true);
        // The balances are keyed by upper-case code. A party without an entry gets no LEDGER line,
        // its row r + 3 stays empty, and NET is worked out with 0.
        if (const auto balance = balances.constFind(h.ptyCode.toUpper()); balance != balances.cend()) {
            ledger = *balance;
            g.set(r + 3, 2, QStringLiteral("LEDGER"), true);
            g.set(r + 3, 6, ledger, true);
        }
        g.set(r + 4, 2, QStringLiteral("HAIRCUT"), true);
        g.set(r + 4, 6, haircut, true);
        g.set(r + 5, 2, QStringLiteral("NET"), true);
        g.set(r + 5, 6, value + ledger - haircut, true);
        // Overwritten by each party, so the last one's value remains.
        out.gridEnd = r + 7;
        row = r + 7;
        // The sum belongs to one party and must start again at 0 for the next.
        value = 0;
    }
    return out;
}

} // namespace quillon::reports::sheets
