/*
 * Maps terminal ids of an exchange to an account and an optional broker, with the list, the field
 * checks and the writes. Adding refuses a terminal id the exchange already has; editing and
 * deleting find their row by TrmnlMastID. Account and broker codes are not verified by the writes,
 * so accountName and brokerAccepted have to be asked first.
 */
#include "TrmnlMast.h"

namespace quillon::masters {

namespace {

MasterListDef makeDef() {
    MasterListDef s;
    s.columns = {
        {QStringLiteral("ExCode"), QStringLiteral("ExChng."), 1000, Qt::AlignLeft, {}, {}},
        {QStringLiteral("TrmnlID"), QStringLiteral("Trmnl ID"), 1500, Qt::AlignLeft, {}, {}},
        {QStringLiteral("AcCode"), QStringLiteral("A/c Code"), 1200, Qt::AlignLeft, {}, {}},
        {QStringLiteral("AcName"), QStringLiteral("A/c Name"), 3500, Qt::AlignLeft, {}, {}},
        {QStringLiteral("BrokerCode"), QStringLiteral("Broker"), 1200, Qt::AlignLeft, {}, {}},
    };
    s.keyPrefix = QStringLiteral("T");
    // The row id is no visible column, yet trmnlListQuery must select it because both the key and
    // the tag are taken from it.
    s.keyFields = {QStringLiteral("TrmnlMastID")};
    s.tagField = QStringLiteral("TrmnlMastID");
    s.filterColumn = QStringLiteral("TrmnlID");
    return s;
}

} // namespace

const MasterListDef& trmnlListDef() {
    static const MasterListDef def = makeDef();
    return def;
}

// TrmnlMastID comes last in the order so that rows with equal exchange and terminal id keep a
// fixed sequence.
MasterQuery trmnlListQuery(const QString& filterText) {
    return composeQuery(QStringLiteral("SELECT TrmnlMastID, ExCode, TrmnlID, AcCode, AcName, BrokerCode "
                                       "FROM TrmnlMast"),
                        {}, {}, filterCondition(trmnlListDef(), filterText),
                        QStringLiteral(" ORDER BY ExCode, TrmnlID, TrmnlMastID"));
}

QString checkTrmnlExchange(const QString& exchange) {
    return exchange.trimmed().isEmpty() ? QStringLiteral("Invalid exchange.") : QString();
}

QString checkTrmnlIdBlank(const QString& terminalId) {
    return terminalId.trimmed().isEmpty() ? QStringLiteral("Invalid terminal id.") : QString();
}

// Trimming the argument is enough for a match because addTerminal stores the id trimmed.
bool terminalIdExists(Database& db, const QString& exchange, const QString& terminalId) {
    return db.scalar(QStringLiteral("SELECT COUNT(*) FROM TrmnlMast WHERE ExCode = ? AND TrmnlID = ?"),
                     {exchange, terminalId.trimmed()})
               .toLongLong() > 0;
}

std::optional<QString> accountName(Database& db, const QString& code) {
    const QString c = code.trimmed();
    if (c.isEmpty())
        return std::nullopt;
    QSqlQuery q = db.exec(QStringLiteral("SELECT PtyName FROM Party WHERE PtyCode = ?"), {c});
    if (!q.next())
        return std::nullopt;
    // A party whose name is null gives empty text, not nullopt, so callers must test the optional
    // itself to tell a nameless party from an unknown code.
    return q.value(0).isNull() ? QString() : q.value(0).toString();
}

// Only the group is tested here, whereas brokerPickFilter also asks for the type Customer.
bool brokerAccepted(Database& db, const QString& code) {
    if (code.trimmed().isEmpty())
        return true;
    return db.scalar(QStringLiteral("SELECT 1 FROM Party WHERE PtyCode = ? AND \"Group\" = 'BROKER' LIMIT 1"),
                     {code.trimmed()})
        .isValid();
}

SqlCondition accountPickFilter() { return {QStringLiteral("Type = ?"), {QStringLiteral("Customer")}}; }

// Group is quoted because it is a reserved word in SQL.
SqlCondition brokerPickFilter() {
    return {QStringLiteral("Type = ? AND \"Group\" = ?"), {QStringLiteral("Customer"), QStringLiteral("BROKER")}};
}

// The duplicate test runs inside the transaction, ahead of the insert; on a duplicate the function
// returns before anything is written.
TrmnlSave addTerminal(Database& db, const TrmnlEntry& entry) {
    Transaction t(db);
    if (terminalIdExists(db, entry.exCode, entry.terminalId))
        return TrmnlSave::Duplicate;
    db.exec(QStringLiteral("INSERT INTO TrmnlMast (ExCode, TrmnlID, AcCode, AcName, BrokerCode) "
                           "VALUES (?, ?, ?, ?, ?)"),
            {entry.exCode, entry.terminalId.trimmed(), entry.acCode.trimmed(), entry.acName, entry.brokerCode});
    t.commit();
    return TrmnlSave::Saved;
}

// Exchange and terminal id are not written, so no duplicate test is needed. entry.id must be set:
// an id without a row updates nothing and raises no error.
void editTerminal(Database& db, const TrmnlEntry& entry) {
    Transaction t(db);
    db.exec(QStringLiteral("UPDATE TrmnlMast SET AcCode = ?, AcName = ?, BrokerCode = ? WHERE TrmnlMastID = ?"),
            {entry.acCode.trimmed(), entry.acName, entry.brokerCode, entry.id});
    t.commit();
}

void deleteTerminal(Database& db, qint64 id) {
    Transaction t(db);
    db.exec(QStringLiteral("DELETE FROM TrmnlMast WHERE TrmnlMastID = ?"), {id});
    t.commit();
}

} // namespace quillon::masters
