#pragma once
// What the setup database holds beside the year rows: the installation's
// company profiles and settings, and the year database naming rule.

#include "Context.h"

#include <QDate>
#include <QList>
#include <QString>

namespace quillon {

struct InstallSettings {
    QString startupPasswordDigest;  // empty: no password is asked
    bool remisierSharing = false;
    // Remisier shares through a cross-posting account move the party's whole
    // bill to each beneficiary (off: the whole bill goes once to the
    // cross-posting account).
    bool wholeBillCrossPosting = false;
};

inline const QString kSettingStartupPassword = QStringLiteral("StartupPassword");
inline const QString kSettingRemisierSharing = QStringLiteral("RemisierSharing");
inline const QString kSettingWholeBillCrossPosting = QStringLiteral("WholeBillCrossPosting");

// Profiles 1..9 in number order. Throws DbError when the tables cannot be read.
QList<CompanyProfile> loadProfiles(Database& setupDb);
void saveProfile(Database& setupDb, const CompanyProfile& profile);
InstallSettings loadInstallSettings(Database& setupDb);
void saveInstallSetting(Database& setupDb, const QString& name, const QString& value);

// "F" + company number "00" + characters 3-4 of the year code + "-" +
// characters 8-9 + ".db": F0126-27.db for company 1 and 2026-2027.
QString yearDatabaseName(int companyNo, const QString& yearCode);
// The financial year (1 April to 31 March) that holds date: "2026-2027".
QString financialYearCode(const QDate& date);
// Whether text is a year code "yyyy-yyyy" of consecutive years.
bool isYearCode(const QString& text);

} // namespace quillon
