/*
 * Keeps the settlement table: builds its list, checks entered fields, and adds, edits or deletes
 * rows. Exchange and number together identify a settlement. Dates pass through storedSettDate
 * before they are written, and adding also moves the working context and its configuration file to
 * the new settlement. The field checks only return messages; of these, addSettlement itself
 * repeats just the bill date check, so the others have to run before a save.
 */
#include "SettMast.h"

#include "IniFile.h"
#include "VB.h"

#include <stdexcept>

namespace quillon::masters {

namespace {

MasterListDef makeDef() {
    MasterListDef s;
    s.columns = {
        {QStringLiteral("ExCode"), QStringLiteral("Exchange"), 1000, Qt::AlignLeft, {}, {}},
        {QStringLiteral("SettCode"), QStringLiteral("Sett No"), 1000, Qt::AlignLeft,
         [](const QVariant& v) { return plainCell(v).trimmed().toUpper(); }, {}},
        {QStringLiteral("SettDtFrom"), QStringLiteral("Dt From"), 1000, Qt::AlignHCenter, dateCell,
         QStringLiteral("Date")},
        {QStringLiteral("SettDtTo"), QStringLiteral("Dt To"), 1000, Qt::AlignHCenter, dateCell,
         QStringLiteral("Date")},
        {QStringLiteral("BillDt"), QStringLiteral("Bill Date"), 1000, Qt::AlignHCenter, dateCell,
         QStringLiteral("Date")},
        {QStringLiteral("BillPrc"), QStringLiteral("Bill"), 600, Qt::AlignHCenter, yesNoCell, {}},
        {QStringLiteral("CfPrc"), QStringLiteral("C/f"), 600, Qt::AlignHCenter, yesNoCell, {}},
    };
    // Both fields are needed in the key, since the same number may exist under two exchanges.
    s.keyFields = {QStringLiteral("ExCode"), QStringLiteral("SettCode")};
    s.filterColumn = QStringLiteral("SettCode");
    return s;
}

// Gives nullopt when the year's limit is no date; checkSettBillDate then leaves that end open.
std::optional<QDate> yearDate(const QString& text) { return vb::parseDate(text.trimmed()); }

} // namespace

const MasterListDef& settListDef() {
    static const MasterListDef def = makeDef();
    return def;
}

// The filter takes its column from settListDef(), so the SELECT must keep offering the fields
// named there.
MasterQuery settListQuery(const QString& filterText) {
    return composeQuery(QStringLiteral("SELECT DISTINCT ExCode, SettCode, SettDtFrom, SettDtTo, BillDt, BillPrc, "
                                       "CfPrc FROM Settlement"),
                        {}, {}, filterCondition(settListDef(), filterText),
                        QStringLiteral(" ORDER BY ExCode, SettCode DESC"));
}

QString checkSettExchange(const QString& exchange) {
    return exchange.trimmed().isEmpty() ? QStringLiteral("Exchange can not be empty.") : QString();
}

QString checkSettNumber(const QString& number) {
    return number.trimmed().isEmpty() ? QStringLiteral("Invalid Settlement.") : QString();
}

// Tests only that the text is a date. Neither the financial year nor the order of the from and to
// dates is looked at.
QString checkSettDate(const QString& text) {
    return vb::IsDate(text.trimmed()) ? QString() : QStringLiteral("Invalid Date !!");
}

QString checkSettBillDate(const WorkingContext& ctx, const QString& text) {
    const std::optional<QDate> d = vb::parseDate(text.trimmed());
    if (!d)
        return QStringLiteral("Invalid Date !!");
    const std::optional<QDate> start = yearDate(ctx.vYearStart);
    const std::optional<QDate> end = yearDate(ctx.vYearEnd);
    // Both limits are inclusive: in a year from 01/04/2024 to 31/03/2025, 31/03/2025 passes and
    // 01/04/2025 is refused.
    if ((start && *d < *start) || (end && *d > *end))
        return QStringLiteral("Date is out of range.");
    return {};
}

// Text that is no date turns into empty text without an error, so a save would store a blank;
// checkSettDate is what reports it.
QString storedSettDate(const QString& text) {
    const std::optional<QDate> d = vb::parseDate(text.trimmed());
    return d ? vb::dateText(*d) : QString();
}

// The order matters: the bill date is checked before the database is touched, and the context
// changes only after the commit, so a refused or failed insert leaves the current settlement as it
// was.
SettSave addSettlement(WorkingContext& ctx, const SettEntry& entry) {
    if (!checkSettBillDate(ctx, entry.billDt).isEmpty())
        return SettSave::OutOfRange;
    if (!ctx.vDb)
        throw DbError(QStringLiteral("No database is open."));
    Database& db = *ctx.vDb;
    // The trimmed number serves the duplicate test, the insert and the context alike, so " 12 "
    // and "12" count as the same settlement.
    const QString number = entry.settCode.trimmed();
    {
        Transaction t(db);
        const QVariant n = db.scalar(QStringLiteral("SELECT COUNT(*) FROM Settlement WHERE ExCode = ? AND "
                                                    "SettCode = ?"),
                                     {entry.exCode, number});
        if (n.toLongLong() > 0)
            return SettSave::Duplicate;
        db.exec(QStringLiteral("INSERT INTO Settlement (ExCode, SettCode, SettDtFrom, SettDtTo, BillDt) "
                               "VALUES (?, ?, ?, ?, ?)"),
                {entry.exCode, number, storedSettDate(entry.dtFrom), storedSettDate(entry.dtTo),
                 storedSettDate(entry.billDt)});
        t.commit();
    }
    // From here the row is committed. If the file write below fails, the exception reaches the
    // caller although the settlement exists and is already current in ctx; adding it again would
    // give Duplicate.
    ctx.vExCode = entry.exCode;
    ctx.vSettCode = number;
    IniFile ini(ctx.configPath());
    const QString section = QStringLiteral("Setup");
    // The second value is not attempted when the first fails.
    if (!ini.setValue(section, ctx.prefixed(QStringLiteral("ExCode")), ctx.vExCode) ||
        !ini.setValue(section, ctx.prefixed(QStringLiteral("SettCode")), ctx.vSettCode))
        throw std::runtime_error(QStringLiteral("Could not write %1.").arg(ctx.configPath()).toStdString());
    return SettSave::Saved;
}

// Exchange and number only select the row and cannot be changed here. The year's range is not
// tested, unlike in addSettlement, and a pair that matches no row changes nothing and raises no
// error.
void editSettlement(Database& db, const SettEntry& entry) {
    Transaction t(db);
    db.exec(QStringLiteral("UPDATE Settlement SET SettDtFrom = ?, SettDtTo = ?, BillDt = ? "
                           "WHERE ExCode = ? AND SettCode = ?"),
            {storedSettDate(entry.dtFrom), storedSettDate(entry.dtTo), storedSettDate(entry.billDt), entry.exCode,
             entry.settCode.trimmed()});
    t.commit();
}

// The codes are compared exactly as passed, without the trimming used in adding and editing, so
// pass them as stored. Deleted is also returned when no such settlement exists.
SettDelete deleteSettlement(Database& db, const QString& exCode, const QString& settCode) {
    Transaction t(db);
    const QVariant used = db.scalar(
        QStringLiteral("SELECT 1 FROM Trade WHERE ExCode = ? AND SettCode = ? LIMIT 1"), {exCode, settCode});
    if (used.isValid())
        return SettDelete::InUse;
    db.exec(QStringLiteral("DELETE FROM Settlement WHERE ExCode = ? AND SettCode = ?"), {exCode, settCode});
    t.commit();
    return SettDelete::Deleted;
}

QString settDeleteQuestion(const QString& exCode, const QString& settCode) {
    return QStringLiteral("Delete Settlement ?\r\nExchange : ") + exCode + QStringLiteral(", Sett. No. : ") +
           settCode;
}

QString settInUseMessage() {
    return QStringLiteral("You cann't delete settlement now.\rFirst delete all trade from this settlement.");
}

} // namespace quillon::masters
