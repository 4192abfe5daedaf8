#pragma once
// Lines and staged rows of the layout tables: a good line of a layout with
// some fields replaced, and the whole staged row (every column a reader can
// fill) as one text, from a layout's usual row with some columns changed.

#include "TradesFixture.h"

#include <QMap>

namespace readercases {

using Changes = QMap<int, QString>;
using Columns = QMap<QString, QString>;

// A line of n fields, blank but for these.
inline QString fields(int n, std::initializer_list<std::pair<int, QString>> values) {
    QStringList f(n);
    for (const auto& [i, v] : values) f[i] = v;
    return f.join(u',');
}

// Every column a reader stages, this workstation's rows in order, for
// Fixture::rows (values joined with '|', Null as "<null>").
inline const char* const kStagedSelect =
    "SELECT TradeNo, TradeStatus, InstType, Symbol, ExpDt, StrikePrice, OptType, SecName, BookType, BookTypeName, "
    "MktType, UserId, BranchNo, BuySell, TrdQty, Price, ProCli, ClientCode, Ucc, ClientName, Participant, "
    "OpnCloseFlg, CUFlag, ActivityTime, LModiTime, OrdNo, OppBrkId, TExCode, TScpCD, ISIN, BrokerCode "
    "FROM vTrdImp WHERE UID = 'WS1' ORDER BY TradeId";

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

// The tables of the layout tests: the columns of each table and the check
// of one row. `prepare` adds what a test file's lines need (its terminals).
using Prepare = void (*)(tradesfixture::Fixture&);

inline void addLayoutColumns() {
    QTest::addColumn<QStringList>("lines");
    QTest::addColumn<QString>("acFilter");  // [exchange] AcFilter, when not empty
    QTest::addColumn<QStringList>("rows");
}

// The lines import and stage exactly `rows`.
inline void checkLayout(const QString& exchange, const QString& source, Prepare prepare) {
    QFETCH(QStringList, lines);
    QFETCH(QString, acFilter);
    QFETCH(QStringList, rows);
    tradesfixture::Fixture f;
    prepare(f);
    if (!acFilter.isEmpty()) f.setIni(exchange, QStringLiteral("AcFilter"), acFilter);
    quillon::trades::ImportContext c = context(f, f.write(QStringLiteral("trades.txt"), lines), exchange, source);
    const quillon::trades::ImportResult r = quillon::trades::ImportTrades(c);
    QCOMPARE(f.prompter.problems(), QString());
    QCOMPARE(int(r.outcome), int(quillon::trades::ImportOutcome::Imported));
    QCOMPARE(stagedRows(f), rows);
    QCOMPARE(r.staged, qint64(rows.size()));
}

inline void addFilterColumns() {
    QTest::addColumn<QString>("exchange");
    QTest::addColumn<QString>("source");
    QTest::addColumn<QStringList>("lines");
    QTest::addColumn<QString>("acFilter");
    QTest::addColumn<QString>("userId");
    QTest::addColumn<QString>("party");
    QTest::addColumn<QStringList>("tradeNos");
}

// With the terminal and party filters, only the trades `tradeNos` are staged.
inline void checkFilters(Prepare prepare) {
    QFETCH(QString, exchange);
    QFETCH(QString, source);
    QFETCH(QStringList, lines);
    QFETCH(QString, acFilter);
    QFETCH(QString, userId);
    QFETCH(QString, party);
    QFETCH(QStringList, tradeNos);
    tradesfixture::Fixture f;
    prepare(f);
    if (!acFilter.isEmpty()) f.setIni(exchange, QStringLiteral("AcFilter"), acFilter);
    quillon::trades::ImportContext c = context(f, f.write(QStringLiteral("trades.txt"), lines), exchange, source);
    c.userIdFilter = userId;
    c.partyFilter = party;
    QCOMPARE(int(quillon::trades::ImportTrades(c).outcome), int(quillon::trades::ImportOutcome::Imported));
    QCOMPARE(f.prompter.problems(), QString());
    QCOMPARE(f.rows(QStringLiteral("SELECT TradeNo FROM vTrdImp WHERE UID = 'WS1' ORDER BY TradeId")), tradeNos);
}

// The date check's stop: the Part's message, then the line, the date field and its value.
inline QString mismatch(int line, int field, const QString& value,
                        const QString& why = QStringLiteral("is not the sauda date 03/03/2008.")) {
    return QStringLiteral("Sauda date and trade date is not equal.\nLine %1, field %2 (trade date): \"%3\" %4")
        .arg(line)
        .arg(field)
        .arg(value, why);
}
inline const QString kNotADate = QStringLiteral("is not a date.");

inline void addBadLineColumns() {
    QTest::addColumn<QString>("exchange");
    QTest::addColumn<QString>("source");
    QTest::addColumn<QStringList>("lines");
    QTest::addColumn<QString>("acFilter");
    QTest::addColumn<QString>("message");
}

// A bad line stops the import with `message`: this workstation's earlier
// rows are gone, another's stay, nothing is staged.
inline void checkBadLine() {
    QFETCH(QString, exchange);
    QFETCH(QString, source);
    QFETCH(QStringList, lines);
    QFETCH(QString, acFilter);
    QFETCH(QString, message);
    tradesfixture::Fixture f;
    f.db().exec(QStringLiteral("INSERT INTO vTrdImp (TradeNo, UID) VALUES ('OLD', 'WS1'), ('OTHER', 'WS2')"));
    if (!acFilter.isEmpty()) f.setIni(exchange, QStringLiteral("AcFilter"), acFilter);
    quillon::trades::ImportContext c = context(f, f.write(QStringLiteral("bad.txt"), lines), exchange, source);
    f.prompter.expectMessage(message, quillon::Icon::Critical);
    const quillon::trades::ImportResult r = quillon::trades::ImportTrades(c);
    QCOMPARE(f.prompter.problems(), QString());
    QCOMPARE(int(r.outcome), int(quillon::trades::ImportOutcome::Stopped));
    QCOMPARE(r.staged, qint64(0));
    QCOMPARE(f.rows(QStringLiteral("SELECT TradeNo || '@' || UID FROM vTrdImp")), QStringList{"OTHER@WS2"});
    QCOMPARE(f.progress.finished, 1);
}

} // namespace readercases
