/*
 * Keeps the periods in NDScript, each an exchange, a code, a name and a pair of dates, identified
 * by NDKey. ndExchanges and ndProductName supply what an entry may hold, and ndStoredDate brings
 * both dates to one text form before they are compared or written. The add and edit functions do
 * not validate the entry; only adding looks for a repeat.
 */
#include "NDScrip.h"

#include "ScriptEq.h"
#include "SharedProcs.h"
#include "VB.h"

namespace quillon::masters {

namespace {

MasterListDef makeDef() {
    MasterListDef s;
    const auto trimmedUpper = [](const QVariant& v) { return plainCell(v).trimmed().toUpper(); };
    s.columns = {
        {QStringLiteral("ExCode"), QStringLiteral("Exchange"), 1000, Qt::AlignLeft, {}, {}},
        {QStringLiteral("ScpCode"), QStringLiteral("Code"), 1000, Qt::AlignLeft, trimmedUpper, {}},
        {QStringLiteral("ScpName"), QStringLiteral("Name"), 2325, Qt::AlignLeft, trimmedUpper, {}},
        {QStringLiteral("NDSDt"), QStringLiteral("Dt From"), 1000, Qt::AlignHCenter, dateCell, QStringLiteral("Date")},
        {QStringLiteral("NDEDt"), QStringLiteral("Dt To"), 1000, Qt::AlignHCenter, dateCell, QStringLiteral("Date")},
    };
    s.keyPrefix = QStringLiteral("N");
    // Row keys are N plus NDKey, so 12 gives N12; the tag carries the bare 12, the value that
    // editing and deleting take.
    s.keyFields = {QStringLiteral("NDKey")};
    s.tagField = QStringLiteral("NDKey");
    return s;
}

} // namespace

const MasterListDef& ndListDef() {
    // Built on the first call and kept, so the returned reference stays valid for the callers.
    static const MasterListDef def = makeDef();
    return def;
}

MasterQuery ndListQuery() {
    // As text the dates sort day first, so 02/05/2024 comes before 15/01/2024; NDKey settles the
    // order of otherwise equal rows.
    return composeQuery(QStringLiteral("SELECT NDKey, ExCode, ScpCode, ScpName, NDSDt, NDEDt FROM NDScript"), {}, {},
                        {}, QStringLiteral(" ORDER BY ExCode, ScpName, NDSDt, NDEDt, NDKey"));
}

QStringList ndExchanges(const WorkingContext& ctx) {
    QStringList out;
    for (const QString& ex : exchangeList(ctx.vExchangeFlags))
        if (isCashExchange(ex))
            out << ex;
    return out;
}

std::optional<QString> ndProductName(Database& db, const QString& exCode, const QString& code) {
    const QString c = code.trimmed();
    if (c.isEmpty())
        return std::nullopt;
    QSqlQuery q = db.exec(QStringLiteral("SELECT ScpName FROM ScriptEquity WHERE ExCode = ? AND ScpCode = ?"),
                          {exCode, c});
    if (!q.next())
        return std::nullopt;
    // A product whose name is NULL still exists, so it gives empty text and not nullopt, which
    // means no such product.
    return q.value(0).isNull() ? QString() : q.value(0).toString();
}

QString ndStoredDate(const QString& text) {
    const std::optional<QDate> d = vb::parseDate(text.trimmed());
    return d ? vb::dateText(*d) : QString();
}

NDSave addNDPeriod(Database& db, const NDEntry& e) {
    Transaction t(db);
    const QString code = e.scpCode.trimmed();
    // Both dates are normalised before the test, so the same day typed another way is still
    // recognised as a repeat.
    const QString from = ndStoredDate(e.sDate);
    const QString to = ndStoredDate(e.eDate);
    const QVariant dup = db.scalar(QStringLiteral("SELECT 1 FROM NDScript WHERE ExCode = ? AND ScpCode = ? AND "
                                                  "NDSDt = ? AND NDEDt = ? LIMIT 1"),
                                   {e.exCode, code, from, to});
    if (dup.isValid())
        return NDSave::Duplicate;
    db.exec(QStringLiteral("INSERT INTO NDScript (ExCode, ScpCode, ScpName, NDSDt, NDEDt) VALUES (?, ?, ?, ?, ?)"),
            {e.exCode, code, e.scpName.trimmed(), from, to});
    t.commit();
    return NDSave::Saved;
}

void editNDPeriod(Database& db, const NDEntry& e) {
    Transaction t(db);
    // An NDKey that no longer exists changes nothing and is not reported.
    db.exec(QStringLiteral("UPDATE NDScript SET ExCode = ?, ScpCode = ?, ScpName = ?, NDSDt = ?, NDEDt = ? "
                           "WHERE NDKey = ?"),
            {e.exCode, e.scpCode.trimmed(), e.scpName.trimmed(), ndStoredDate(e.sDate), ndStoredDate(e.eDate),
             e.key});
    t.commit();
}

void deleteNDPeriod(Database& db, qint64 key) {
    Transaction t(db);
    db.exec(QStringLiteral("DELETE FROM NDScript WHERE NDKey = ?"), {key});
    t.commit();
}

} // namespace quillon::masters
