/*
 * Moves company profiles and installation settings between the setup database and their structs,
 * and derives the year code and the year database name. Loading and saving rely on the primary
 * keys of the two tables, so saving an existing number or setting name replaces its row.
 */
#include "SetupData.h"

#include <QRegularExpression>
#include <QSqlRecord>

namespace quillon {

QList<CompanyProfile> loadProfiles(Database& setupDb) {
    QList<CompanyProfile> profiles;
    // The row order matters: the gap check below compares the number with the count read so far.
    // Rows 1, 2 and 4 give two profiles, and without row 1 the list is empty. Profile n is thus at
    // index n - 1.
    QSqlQuery q = setupDb.exec(QStringLiteral(
        "SELECT Number, Name, Add1, Add2, Add3, Add4, CompanyCode, Exchanges, PrePrintedBill, PrePrintedContract "
        "FROM CompanyProfile WHERE Number BETWEEN 1 AND 9 ORDER BY Number"));
    while (q.next()) {
        CompanyProfile p;
        p.number = q.value(0).toInt();
        // Numbered without gaps: a hole ends the list.
        if (p.number != profiles.size() + 1) break;
        p.name = q.value(1).toString();
        for (int i = 0; i < 4; ++i) p.address[i] = q.value(2 + i).toString();
        p.companyCode = q.value(6).toString();
        p.exchanges = exchangeFlagsFromText(q.value(7).toString());
        p.prePrintedBill = q.value(8).toString();
        p.prePrintedContract = q.value(9).toString();
        profiles.append(p);
    }
    return profiles;
}

void saveProfile(Database& setupDb, const CompanyProfile& p) {
    // REPLACE writes a whole new row, so a column left out here would lose its stored value. Name
    // and address are stored in capitals; the company code and the pre-printed member names keep
    // their case.
    setupDb.exec(QStringLiteral(
                     "INSERT OR REPLACE INTO CompanyProfile (Number, Name, Add1, Add2, Add3, Add4, CompanyCode, "
                     "Exchanges, PrePrintedBill, PrePrintedContract) VALUES (?,?,?,?,?,?,?,?,?,?)"),
                 {p.number, p.name.toUpper(), p.address[0].toUpper(), p.address[1].toUpper(),
                  p.address[2].toUpper(), p.address[3].toUpper(), p.companyCode, exchangeFlagsToText(p.exchanges),
                  p.prePrintedBill, p.prePrintedContract});
}

namespace {
// An on/off setting: -1 (or "Yes") is on.
bool isOn(const QString& value) {
    // Other values, among them "1", "True" and an empty text, count as off.
    return value == QLatin1String("-1") || value.compare(QLatin1String("Yes"), Qt::CaseInsensitive) == 0;
}
} // namespace

InstallSettings loadInstallSettings(Database& setupDb) {
    // Settings without a row keep the defaults of the struct, and unknown names are skipped.
    InstallSettings s;
    QSqlQuery q = setupDb.exec(QStringLiteral("SELECT Name, Value FROM InstallSetting"));
    while (q.next()) {
        const QString name = q.value(0).toString();
        const QString value = q.value(1).toString();
        if (name.compare(kSettingStartupPassword, Qt::CaseInsensitive) == 0)
            s.startupPasswordDigest = value;
        else if (name.compare(kSettingRemisierSharing, Qt::CaseInsensitive) == 0)
            s.remisierSharing = isOn(value);
        else if (name.compare(kSettingWholeBillCrossPosting, Qt::CaseInsensitive) == 0)
            s.wholeBillCrossPosting = isOn(value);
    }
    return s;
}

void saveInstallSetting(Database& setupDb, const QString& name, const QString& value) {
    setupDb.exec(QStringLiteral("INSERT OR REPLACE INTO InstallSetting (Name, Value) VALUES (?, ?)"), {name, value});
}

// The parts are cut by position without a check, so yearCode should be one that isYearCode
// accepts.
QString yearDatabaseName(int companyNo, const QString& yearCode) {
    return QStringLiteral("F%1%2-%3.db")
        .arg(companyNo, 2, 10, QLatin1Char('0'))
        .arg(yearCode.mid(2, 2), yearCode.mid(7, 2));
}

QString financialYearCode(const QDate& date) {
    // 31 March 2026 gives 2025-2026, 1 April 2026 gives 2026-2027.
    const int first = date.month() >= 4 ? date.year() : date.year() - 1;
    return QStringLiteral("%1-%2").arg(first).arg(first + 1);
}

bool isYearCode(const QString& text) {
    // The pattern checks only the shape; 2026-2028 matches it and fails on the comparison below.
    static const QRegularExpression re(QStringLiteral("^(\\d{4})-(\\d{4})$"));
    const auto m = re.match(text);
    return m.hasMatch() && m.captured(2).toInt() == m.captured(1).toInt() + 1;
}

} // namespace quillon
