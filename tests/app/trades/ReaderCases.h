#pragma once
// Lines and staged rows of the layout tables: a good line of a layout with
// some fields replaced, and the whole staged row (every column a reader can
// fill) as one text, from a layout's usual row with some columns changed.

#include "TradesFixture.h"

#include <QMap>

namespace readercases {

using Changes = QMap<int, QString>;
using Columns = QMap<QString, QString>;

// A layout's good line with the given fields replaced.
inline QString line(const QStringList& good, QChar delimiter, const Changes& changes = {}) {
    QStringList f = good;
    for (auto it = changes.cbegin(); it != changes.cend(); ++it) f[it.key()] = it.value();
    return f.join(delimiter);
}

inline const QStringList& stagedColumns() {
    static const QStringList columns = {
        "TradeNo", "TradeStatus", "InstType", "Symbol", "ExpDt", "StrikePrice", "OptType", "SecName",
        "BookType", "BookTypeName", "MktType", "UserId", "BranchNo", "BuySell", "TrdQty", "Price", "ProCli",
        "ClientCode", "Ucc", "ClientName", "Participant", "OpnCloseFlg", "CUFlag", "ActivityTime", "LModiTime",
        "OrdNo", "OppBrkId", "TExCode", "TScpCD", "BrokerCode", "ISIN"};
    return columns;
}

// The staged row: `usual` with `changes`, "<null>" for a column in neither
// (and for a change to "<null>"), "[]" around every value so that blanks show.
inline QString staged(const Columns& usual, const Columns& changes = {}) {
    QStringList out;
    for (const QString& c : stagedColumns()) {
        const QString v = changes.contains(c) ? changes.value(c) : usual.value(c, QStringLiteral("<null>"));
        out << (v == QLatin1String("<null>") ? v : u'[' + v + u']');
    }
    return out.join(u'|');
}

// The rows this workstation has staged, in the same form.
inline QStringList stagedRows(tradesfixture::Fixture& f) {
    QStringList out;
    QSqlQuery q = f.db().exec(QStringLiteral("SELECT %1 FROM vTrdImp WHERE UID = 'WS1' ORDER BY TradeId")
                                  .arg(stagedColumns().join(QStringLiteral(", "))));
    while (q.next()) {
        QStringList r;
        for (int i = 0; i < stagedColumns().size(); ++i)
            r << (q.value(i).isNull() ? QStringLiteral("<null>") : u'[' + q.value(i).toString() + u']');
        out << r.join(u'|');
    }
    return out;
}

// A context for the layout's exchange (the format exchange too).
inline quillon::trades::ImportContext context(tradesfixture::Fixture& f, const QString& file,
                                              const QString& exchange, const QString& source) {
    quillon::trades::ImportContext c = f.importContext(file);
    c.exchange = exchange;
    c.formatExchange = exchange;
    c.source = source;
    return c;
}

} // namespace readercases
