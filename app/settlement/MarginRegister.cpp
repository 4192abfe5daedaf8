/*
 * Builds the margin register's lines for display and stores a hand-entered receipt back into it.
 * Both loaders turn the filter into a WHERE clause through marginCriteria, walk the sorted query
 * once and close a party's block whenever the code changes, so the ORDER BY and the loop depend on
 * each other. Amounts are rounded to text first and then totalled in whole paise, which keeps the
 * totals equal to the figures on screen. The receipt edit takes a summary line's cells as its key,
 * so the summary's cell order and its unformatted date text matter there too.
 */
#include "MarginRegister.h"

#include "VB.h"

#include <QHash>
#include <QSqlQuery>
#include <QVariant>
#include <algorithm>
#include <cmath>

namespace quillon::settlement {

namespace {

// Conditions and their bound values grow together: the values must stand in the order of the
// question marks across all conditions. With no condition where() is empty and the query reads the
// whole register.
struct Criteria {
    QStringList sql;
    QVariantList values;
    QString where() const { return sql.isEmpty() ? QString() : QStringLiteral(" WHERE ") + sql.join(QStringLiteral(" AND ")); }
};

// The conditions name the alias M, so a query using them must call MrgnReg by that alias. Filter
// text reaches the SQL as bound values, never as part of the statement.
Criteria marginCriteria(const RegisterFilter& f) {
    Criteria c;
    if (!f.exchange.trimmed().isEmpty()) {
        c.sql << QStringLiteral("M.ExCode = ?");
        c.values << f.exchange.trimmed();
    }
    if (!f.settlement.trimmed().isEmpty()) {
        c.sql << QStringLiteral("M.SettCode = ?");
        c.values << f.settlement.trimmed();
    }
    // One date alone, or text that is no date, leaves the period open. Both sides are compared in
    // ISO form, and both end days are included.
    if (vb::IsDate(f.dateFrom.trimmed()) && vb::IsDate(f.dateTo.trimmed())) {
        c.sql << QStringLiteral("CDate(M.TrdDate) BETWEEN ? AND ?");
        c.values << vb::toIsoDate(f.dateFrom.trimmed()) << vb::toIsoDate(f.dateTo.trimmed());
    }
    if (!f.accountFrom.trimmed().isEmpty() && !f.accountTo.trimmed().isEmpty()) {
        c.sql << QStringLiteral("M.PtyCode >= ? AND M.PtyCode <= ?");
        c.values << f.accountFrom.trimmed() << f.accountTo.trimmed();
    }
    if (!f.series.trimmed().isEmpty()) {
        c.sql << QStringLiteral("M.ScpCode = ?");
        c.values << f.series.trimmed();
    }
    return c;
}

// NULL and text that is no number count as 0, so a SUM over nothing but NULLs still gives an
// amount to show.
double num(const QVariant& v) {
    if (v.isNull())
        return 0;
    bool ok = false;
    const double d = v.toDouble(&ok);
    return ok ? d : 0;
}

// Gives the line its full set of empty cells. The total and header lines start from it because
// they assign cells by index, which needs those cells to exist.
RegisterLine blank(int columns) {
    RegisterLine l;
    l.kind = RegisterLine::Kind::Blank;
    for (int i = 0; i < columns; ++i)
        l.cells << QString();
    return l;
}

// The rates are used as they are shown in the headers.
double rateOf(const QString& text) { return vb::Val(text.trimmed()); }

// Takes a percentage of a paise amount and returns rupee text: 10000 is 100 paise times 100
// percent. A net of 123450 paise at 50 gives 123450 * 50 / 10000 = 617.25. The sign of the net
// carries over, and a rate of 0 or below gives zero.
QString shareOf(qint64 netPaise, double rate) {
    if (rate <= 0)
        return amountText(0);
    return amountText(double(netPaise) * rate / 10000.0);
}

// The margin postings of the ledger (description "MARGIN"), per party, dated.
struct Posting {
    QString iso;
    // Credit less debit, so a debit posting is negative.
    double amount;
};

// Reads the postings of all parties in one query, so the summary needs no ledger query per line.
// The keys are upper case; look them up with an upper-case code.
QHash<QString, std::vector<Posting>> marginPostings(Database& db) {
    QHash<QString, std::vector<Posting>> out;
    QSqlQuery q = db.exec(QStringLiteral(
        "SELECT upper(PtyCode), CDate(Dt), COALESCE(CAmt, 0) - COALESCE(DAmt, 0) FROM Ledger "
        "WHERE upper(trim([Desc])) = 'MARGIN' AND CDate(Dt) IS NOT NULL"));
    while (q.next())
        out[q.value(0).toString()].push_back({q.value(1).toString(), num(q.value(2))});
    return out;
}

} // namespace

QString amountText(double value) { return vb::Format(value, QStringLiteral("0.00")); }

// Rounds instead of truncating, since a value such as 0.29 * 100 can fall just below 29 in binary.
// Text that is no number gives 0.
qint64 paiseOf(const QString& shown) {
    const auto v = vb::numericValue(shown);
    return v ? qint64(std::llround(*v * 100.0)) : 0;
}

// The sign is written apart from the digits because -5 / 100 is 0 in whole numbers and would lose
// it: -5 becomes "-0.05". The paise are padded to two digits.
QString paiseText(qint64 paise) {
    const qint64 a = paise < 0 ? -paise : paise;
    return QStringLiteral("%1%2.%3")
        .arg(paise < 0 ? QStringLiteral("-") : QString())
        .arg(a / 100)
        .arg(a % 100, 2, 10, QLatin1Char('0'));
}

// The order must match MarginSummaryColumn and the order in which loadMarginSummary fills its
// cells. The number of entries also sets the width of blank and total lines.
std::vector<RegisterColumn> marginSummaryColumns() {
    const Qt::Alignment r = Qt::AlignRight, c = Qt::AlignHCenter, l = Qt::AlignLeft;
    const QString n = QStringLiteral("Number");
    return {{QStringLiteral("Code"), 648, l, {}},           {QStringLiteral("Name"), 2385, l, {}},
            {QStringLiteral("Exchange"), 900, c, {}},       {QStringLiteral("Sett No"), 929, l, {}},
            {QStringLiteral("Date"), 1000, c, QStringLiteral("Date")},
            {QStringLiteral("Int.Mrgn"), 1056, r, n},       {QStringLiteral("Exp.Mrgn"), 1056, r, n},
            {QStringLiteral("Debit"), 1056, r, n},          {QStringLiteral("Credit"), 1056, r, n},
            {QStringLiteral("Net"), 1056, r, n},            {QStringLiteral("Mrgn.Ldgr"), 1056, r, n},
            {QStringLiteral("Ex.Mrgn.Rcpt"), 1056, r, n}};
}

std::vector<RegisterColumn> marginDetailColumns(const QString& cashRate, const QString& shareRate) {
    const Qt::Alignment r = Qt::AlignRight, c = Qt::AlignHCenter, l = Qt::AlignLeft;
    const QString n = QStringLiteral("Number");
    return {{QStringLiteral("Code"), 648, l, {}},
            {QStringLiteral("Name"), 2200, l, {}},
            {QStringLiteral("Mrgn"), 500, c, {}},
            {QStringLiteral("Exchng"), 900, c, {}},
            {QStringLiteral("Sett No"), 875, c, {}},
            {QStringLiteral("Date"), 912, c, QStringLiteral("Date")},
            {QStringLiteral("Debit"), 1056, r, n},
            {QStringLiteral("Credit"), 1056, r, n},
            {QStringLiteral("Net"), 1056, r, n},
            {QStringLiteral("Cash (") + cashRate + QStringLiteral("%)"), 1056, r, n},
            {QStringLiteral("Share (") + shareRate + QStringLiteral("%)"), 1056, r, n}};
}

// SUM merges the series rows of a party's day into one line. The receipt is averaged, not summed,
// because editMarginReceipt writes the same amount to all those rows: three rows holding 500 must
// show 500, not 1500.
std::vector<RegisterLine> loadMarginSummary(Database& db, const RegisterFilter& filter) {
    const Criteria c = marginCriteria(filter);
    // Dates in date order (the stored text put the 1st of May before the
    // 2nd of April).
    QSqlQuery q = db.exec(
        QStringLiteral("SELECT M.PtyCode, P.PtyName, M.ExCode, M.SettCode, M.TrdDate, SUM(M.IntialMrgn), "
                       "SUM(M.ExposureMrgn), SUM(M.DrAmt), SUM(M.CrAmt), AVG(M.ExRcpt) "
                       "FROM MrgnReg AS M INNER JOIN Party AS P ON P.PtyCode = M.PtyCode") +
            c.where() +
            QStringLiteral(" GROUP BY P.[Group], M.PtyCode, P.PtyName, M.ExCode, M.SettCode, M.TrdDate "
                           "ORDER BY P.[Group], P.PtyName, M.PtyCode, M.ExCode, M.SettCode, CDate(M.TrdDate), "
                           "M.TrdDate"),
        c.values);
    const auto postings = marginPostings(db);
    const int columns = int(marginSummaryColumns().size());

    std::vector<RegisterLine> out;
    QString party;
    qint64 debit = 0, credit = 0;
    // Closes a party's block and clears the sums for the next one. Net is credit less debit:
    // 100.00 credit and 150.00 debit give "-50.00".
    const auto total = [&] {
        out.push_back(blank(columns));
        RegisterLine t = blank(columns);
        t.kind = RegisterLine::Kind::Total;
        t.cells[MsName] = QStringLiteral("CLIENT TOTAL");
        t.cells[MsDebit] = paiseText(debit);
        t.cells[MsCredit] = paiseText(credit);
        t.cells[MsNet] = paiseText(credit - debit);
        for (int i = MsName; i <= MsNet; ++i)
            t.red.insert(i);
        out.push_back(t);
        out.push_back(blank(columns));
        debit = credit = 0;
    };
    bool any = false;
    while (q.next()) {
        const QString code = q.value(0).toString();
        // The total is due before the first row of another party. Codes differing only in case
        // count as the same party, as they do in the postings lookup.
        if (any && code.compare(party, Qt::CaseInsensitive) != 0)
            total();
        any = true;
        party = code;
        RegisterLine l;
        const QString dr = amountText(num(q.value(7)));
        const QString cr = amountText(num(q.value(8)));
        double ledger = 0;
        const QString iso = vb::toIsoDate(q.value(4).toString());
        // The ledger figure is a running balance up to and including the line's date, so postings
        // from before the filter's first date count too. ISO dates sort as text in date order,
        // which makes the string comparison valid. A line whose date can't be read shows 0.
        for (const Posting& p : postings.value(code.toUpper()))
            if (!iso.isEmpty() && p.iso <= iso)
                ledger += p.amount;
        l.cells << code << q.value(1).toString() << q.value(2).toString() << q.value(3).toString()
                << q.value(4).toString() << amountText(num(q.value(5))) << amountText(num(q.value(6))) << dr << cr
                << paiseText(paiseOf(cr) - paiseOf(dr)) << amountText(ledger) << amountText(num(q.value(9)));
        debit += paiseOf(dr);
        credit += paiseOf(cr);
        out.push_back(l);
    }
    // The loop totals a party only when the next one begins, so the last party is closed here. An
    // empty result gets no total line.
    if (any)
        total();
    return out;
}

std::vector<RegisterLine> loadMarginDetail(Database& db, const RegisterFilter& filter, const QString& cashRate,
                                           const QString& shareRate) {
    const Criteria c = marginCriteria(filter);
    QSqlQuery q = db.exec(
        QStringLiteral("SELECT M.PtyCode, P.PtyName, M.ScpCode, M.ScpName, M.ScpMrgn, M.ExCode, M.SettCode, "
                       "M.TrdDate, M.DrAmt, M.CrAmt "
                       "FROM MrgnReg AS M INNER JOIN Party AS P ON P.PtyCode = M.PtyCode") +
            c.where() +
            QStringLiteral(" ORDER BY P.[Group], P.PtyName, M.PtyCode, M.ScpName, M.ExCode, M.SettCode, "
                           "CDate(M.TrdDate), M.TrdDate"),
        c.values);
    const double cash = rateOf(cashRate), share = rateOf(shareRate);
    const int columns = int(marginDetailColumns(cashRate, shareRate).size());
    // Positions in the detail's lines, in the order of marginDetailColumns. Code and Name hold the
    // party in a header line but the series in an ordinary row.
    enum { Code, Name, Mrgn, Exch, Sett, Date, Debit, Credit, Net, Cash, Share };

    std::vector<RegisterLine> out;
    QString party;
    qint64 debit = 0, credit = 0;
    const auto header = [&](const QString& code, const QString& name) {
        RegisterLine h = blank(columns);
        h.kind = RegisterLine::Kind::Header;
        h.cells[Code] = code;
        h.cells[Name] = name;
        h.blue = {Code, Name};
        out.push_back(h);
        out.push_back(blank(columns));
    };
    const auto total = [&] {
        out.push_back(blank(columns));
        RegisterLine t = blank(columns);
        t.kind = RegisterLine::Kind::Total;
        t.cells[Name] = QStringLiteral("CLIENT TOTAL");
        t.cells[Debit] = paiseText(debit);
        t.cells[Credit] = paiseText(credit);
        t.cells[Net] = paiseText(credit - debit);
        // Cash and Share are worked out from the total net, not added up from the rows, so they
        // can differ by a few paise from the sum of the rounded row values.
        t.cells[Cash] = shareOf(credit - debit, cash);
        t.cells[Share] = shareOf(credit - debit, share);
        for (int i = Name; i <= Share; ++i)
            t.red.insert(i);
        out.push_back(t);
        out.push_back(blank(columns));
        debit = credit = 0;
    };
    bool any = false;
    while (q.next()) {
        const QString code = q.value(0).toString();
        // The previous party's total must come before the new header, and the very first row has
        // no party to close.
        if (!any || code.compare(party, Qt::CaseInsensitive) != 0) {
            if (any)
                total();
            header(code, q.value(1).toString());
        }
        any = true;
        party = code;
        const QString dr = amountText(num(q.value(8)));
        const QString cr = amountText(num(q.value(9)));
        const qint64 net = paiseOf(cr) - paiseOf(dr);
        RegisterLine l;
        l.cells << q.value(2).toString() << q.value(3).toString()
                << vb::CStr(num(q.value(4))) + QStringLiteral("%") << q.value(5).toString() << q.value(6).toString()
                << q.value(7).toString() << dr << cr << paiseText(net) << shareOf(net, cash) << shareOf(net, share);
        debit += paiseOf(dr);
        credit += paiseOf(cr);
        out.push_back(l);
    }
    if (any)
        total();
    return out;
}

// Expects the cells of a summary line. The new amount replaces the old one in the table; the
// caller has to put the returned text into its own line.
std::optional<QString> editMarginReceipt(Database& db, Prompter& prompter, const QStringList& line) {
    std::optional<double> amount;
    for (;;) {
        const std::optional<QString> answer =
            prompter.input(QStringLiteral("Enter Ex.Margin Receipt"), QStringLiteral("0"), false, kAppTitle);
        if (!answer)
            return std::nullopt;  // Cancel ends the edit
        if (answer->trimmed().isEmpty())
            continue;
        amount = vb::numericValue(answer->trimmed());
        break;
    }
    // Covers an answer that is no number as well as zero and negative amounts; these end the edit
    // without asking again.
    if (!amount || *amount <= 0)
        return std::nullopt;
    // The amount is rounded to its display form first and that text is what gets stored, so the
    // table and the cell agree.
    const QString text = vb::Format(*amount, QStringLiteral("Fixed"));
    const QString party = line.value(MsCode).trimmed();
    // Blank and total lines have an empty code cell, so choosing one of them ends here before any
    // update.
    if (party.isEmpty())
        return std::nullopt;
    Transaction t(db);
    // The date is matched as the stored text, which the summary passes through unchanged; a
    // reformatted date cell would find no row.
    QSqlQuery q = db.exec(QStringLiteral("UPDATE MrgnReg SET ExRcpt = ? WHERE ExCode = ? AND SettCode = ? AND "
                                         "TrdDate = ? AND PtyCode = ?"),
                          {text.toDouble(), line.value(MsExchange), line.value(MsSettlement), line.value(MsDate),
                           party});
    const int changed = q.numRowsAffected();
    t.commit();
    // Qt reports -1 when the number of rows is unknown, which is treated like no change.
    if (changed <= 0)
        return std::nullopt;
    return text;
}

// The sort direction can't be a bound value, so one of two fixed words is appended. The codes sort
// by their stored value, not by date.
QStringList tradeSettlements(Database& db, const QString& exchange, bool descending) {
    QStringList out;
    QSqlQuery q = db.exec(QStringLiteral("SELECT DISTINCT SettCode FROM Trade WHERE ExCode = ? AND SettCode IS NOT NULL "
                                         "AND trim(SettCode) <> '' ORDER BY SettCode ") +
                              (descending ? QStringLiteral("DESC") : QStringLiteral("ASC")),
                          {exchange.trimmed()});
    while (q.next())
        out << q.value(0).toString();
    return out;
}

bool partyExists(Database& db, const QString& code) {
    return db.scalar(QStringLiteral("SELECT COUNT(*) FROM Party WHERE PtyCode = ?"), {code.trimmed()}).toInt() > 0;
}

// A series whose name is NULL still returns an empty text, which is different from the nothing
// returned for an unknown series; test the optional, not the text.
std::optional<QString> seriesName(Database& db, const QString& exchange, const QString& code) {
    QSqlQuery q = db.exec(QStringLiteral("SELECT ScpName FROM Script WHERE ExCode = ? AND ScpCode = ?"),
                          {exchange.trimmed(), code.trimmed()});
    if (!q.next())
        return std::nullopt;
    return q.value(0).toString();
}

} // namespace quillon::settlement
