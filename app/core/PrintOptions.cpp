/*
 * Answers the print-options dialog's questions: which settlement codes and dates to offer, and
 * which list a code box opens. The two queries treat a missing or closed database and a DbError as
 * ordinary outcomes, so callers get an empty or shorter result and no exception. The two pickers
 * read no data; they turn labels and the Tag into a caption and a condition.
 */
#include "PrintOptions.h"

namespace quillon {

namespace {
QString textOf(const QVariant& v) { return v.isNull() ? QString() : v.toString(); }
} // namespace

QStringList settlementCodes(Database* db, const QString& exCode) {
    QStringList codes;
    if (!db || !db->isOpen()) return codes;
    try {
        // DISTINCT covers all four columns, so a code whose rows differ in dates is listed once
        // per variant. The order is that of the stored code, before upper-casing.
        QSqlQuery q = db->exec(QStringLiteral("SELECT DISTINCT SettCode, SettDtFrom, SettDtTo, BillDt FROM Settlement "
                                              "WHERE ExCode = ? ORDER BY SettCode DESC"),
                               {exCode});
        while (q.next()) codes << textOf(q.value(0)).toUpper();
    } catch (const DbError&) {
    }
    return codes;
}

std::optional<SettlementPeriod> settlementPeriod(Database* db, const QString& exCode, const QString& settCode) {
    if (!db || !db->isOpen()) return std::nullopt;
    try {
        QSqlQuery q = db->exec(
            QStringLiteral("SELECT SettDtFrom, SettDtTo FROM Settlement WHERE ExCode = ? AND SettCode = ?"),
            {exCode, settCode});
        if (!q.next()) return std::nullopt;
        return SettlementPeriod{textOf(q.value(0)), textOf(q.value(1))};
    } catch (const DbError&) {
        return std::nullopt;
    }
}

// "Group" is tested first and wins over the Tag: with "BankBook" it still opens the unfiltered
// Group list.
PickerChoice partyPicker(const QString& partyOrGroup, const QString& tag) {
    if (partyOrGroup == QLatin1String("Group")) return {QStringLiteral("Group"), {}};
    if (tag == QLatin1String("BankBook"))
        return {QStringLiteral("Book List"), {QStringLiteral("upper(Type) = 'BANK'"), {}}};
    if (tag == QLatin1String("CashBook"))
        return {QStringLiteral("Book List"), {QStringLiteral("Type <> 'GROUP' AND Type = 'CASH'"), {}}};
    return {QStringLiteral("Party List"), {QStringLiteral("Type <> 'GROUP' AND Type <> 'BOOK'"), {}}};
}

PickerChoice seriesPicker(const QString& seriesLabel, const QString& tag, const QString& exCode) {
    // The exchange is bound as a parameter and matters for this list alone.
    if (seriesLabel == QLatin1String("Series"))
        return {QStringLiteral("Product List"), {QStringLiteral("ExCode = ?"), {exCode}}};
    if (tag == QLatin1String("JOURNAL"))
        return {QStringLiteral("Book List"), {QStringLiteral("upper(SubType) = 'JOURNAL'"), {}}};
    return {QStringLiteral("Book List"),
            {QStringLiteral("(upper(Type) = 'CASH' OR upper(Type) = 'BANK' OR upper(Type) = 'BANK OVERDRAFT')"), {}}};
}

} // namespace quillon
