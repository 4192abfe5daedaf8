#pragma once
// Pieces the contract notes, the bill summary and the detailed bills share:
// a forward cursor over a report's rows that can go back to a row (for
// further copies), number texts, the margin percentage and the balance
// setting of Config.ini, and the party criterion on both sides of a trade.

#include "Database.h"
#include "IniFile.h"
#include "Installation.h"
#include "ReportWriter.h"
#include "SqlText.h"
#include "VB.h"

#include <QSqlQuery>
#include <QSqlRecord>
#include <QString>
#include <QVariant>
#include <QVariantList>

#include <cmath>

namespace quillon::reports::trades {

// The rows of one statement, read forward. rewind(i) runs the statement
// again and stands on row i (0-based): a further copy of a block re-reads
// its rows instead of keeping every row of a large settlement in memory.
class RowCursor {
public:
    RowCursor(Database& db, const QString& sql, const QVariantList& values)
        : m_query(db.prepare(sql)), m_values(values) {
        m_query.setForwardOnly(true);
        run();
    }
    // Moves to the next row; false past the last.
    bool next() {
        m_on = m_query.next();
        if (m_on) ++m_index;
        return m_on;
    }
    bool onRow() const { return m_on; }
    qint64 index() const { return m_index; }
    void rewind(qint64 index) {
        run();
        while (m_index < index)
            if (!next()) return;
    }
    QVariant value(int column) const { return m_query.value(column); }
    QString text(int column) const {
        const QVariant v = m_query.value(column);
        return v.isNull() ? QString() : v.toString();
    }
    double number(int column) const {
        const QVariant v = m_query.value(column);
        return v.isNull() ? 0.0 : v.toDouble();
    }

private:
    void run() {
        Database::execPrepared(m_query, m_values);
        m_index = -1;
        m_on = false;
    }
    QSqlQuery m_query;
    QVariantList m_values;
    qint64 m_index = -1;
    bool m_on = false;
};

// A value to 4 decimals as the reports take client prices (half away from
// zero on the decimal value, as Format "0.0000").
inline double to4(double value) {
    // A price that already has at most 4 decimals (nearly every price) is
    // that decimal: n / 10000 is the double nearest to it, as Val gives.
    const double scaled = value * 10000.0;
    const double whole = std::nearbyint(scaled);
    if (std::fabs(scaled - whole) < 1e-6 && std::fabs(whole) < 1e15) return whole / 10000.0;
    return vb::Val(vb::Format(value, QStringLiteral("0.0000")));
}
inline double to2(double value) {
    return vb::Val(vb::Format(value, QStringLiteral("0.00")));
}
inline QString fmt2(double value) {
    return vb::Format(value, QStringLiteral("0.00"));
}
inline QString fmt4(double value) {
    return vb::Format(value, QStringLiteral("0.0000"));
}
inline QString fmt0(double value) {
    return vb::Format(value, QStringLiteral("0"));
}
// A quantity as a whole number (halves to even), blank when it is 0.
inline QString quantityText(double quantity) {
    const double whole = vb::Round(std::fabs(quantity));
    return quantity == 0 ? QString() : vb::CStr(whole);
}

inline bool isCashSegment(const QString& exchange) {
    return exchange.toUpper().endsWith(QStringLiteral("-EQ"));
}

// Config.ini of the installation (the engine reads the program's settings).
inline QString engineConfigValue(const QString& section, const QString& key) {
    return ReadINI(section, key, configIniPath(installationFolder()));
}
// "CashR" of the exchange's section as a whole number; 0 when missing.
inline double marginPercent(const QString& exchange) {
    const QString text = engineConfigValue(exchange, QStringLiteral("CashR"));
    if (text.trimmed().isEmpty()) return 0;
    try {
        return vb::Round(vb::Val(text));
    } catch (const std::exception&) {
        return 0;
    }
}
// "PrnFinBal" of [Setup] is 1.
inline bool printFinancialBalance() {
    const QString text = engineConfigValue(QStringLiteral("Setup"), QStringLiteral("PrnFinBal"));
    try {
        return !text.trimmed().isEmpty() && vb::Val(text) == 1;
    } catch (const std::exception&) {
        return false;
    }
}

// The party filter as a condition on column: "A-B" the range of its first
// two pieces, "A,B" a list of trimmed codes, else a Like pattern.
inline SqlCondition partyCriterion(const QString& column, const QString& filter) {
    QString text = filter;
    if (text.contains(u'-')) {
        const QStringList pieces = text.split(u'-');
        text = pieces.at(0).trimmed() + u'-' + pieces.at(1).trimmed();
    }
    return partyFilterCondition(column, text);
}

// The trades of one party, each once: a SELECT of columns over "Trade t"
// (and joins) for the rows where the party buys, UNION ALL those where it
// sells to another. criteria is ANDed to both; the party code comes first in
// each branch's values (bind: party, criteria values, party, criteria
// values). The party's own columns lead the search: criteria on the
// exchange and settlement should be written with a unary "+" (as
// "+t.ExCode = ?") so that the search goes through the Buyer and Seller
// indexes, not through every trade of a large settlement.
inline QString partyTradesSql(const QString& columns, const QString& from, const QString& criteria) {
    return QStringLiteral("SELECT ") + columns + from + QStringLiteral(" WHERE t.Buyer = ? AND ") + criteria
           + QStringLiteral(" UNION ALL SELECT ") + columns + from
           + QStringLiteral(" WHERE t.Seller = ? AND (t.Buyer IS NULL OR t.Buyer <> t.Seller) AND ") + criteria;
}
inline QVariantList partyTradesValues(const QString& party, const QVariantList& criteria) {
    QVariantList values = {party};
    values += criteria;
    values << party;
    values += criteria;
    return values;
}

// "dd/mm/yyyy" text as "yyyymmdd" in SQL, for ordering by date.
inline QString sqlDateKey(const QString& column) {
    return QStringLiteral("(substr(%1, 7, 4) || substr(%1, 4, 2) || substr(%1, 1, 2))").arg(column);
}

// A trade time as "hh:mm:ss" ("9:05:07" gives "09:05:07"); a text that is
// no time stays as it is.
inline QString timeText(const QString& time) {
    const QStringList parts = time.trimmed().split(u':');
    if (time.trimmed().isEmpty() || parts.size() < 2 || parts.size() > 3) return time.trimmed();
    QStringList out;
    for (const QString& p : parts) {
        bool ok = false;
        const int n = p.trimmed().toInt(&ok);
        if (!ok || n < 0 || n > 59 + 40) return time.trimmed();
        out << QStringLiteral("%1").arg(n, 2, 10, QLatin1Char('0'));
    }
    while (out.size() < 3) out << QStringLiteral("00");
    return out.join(u':');
}

} // namespace quillon::reports::trades
