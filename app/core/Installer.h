#pragma once
// Making a new installation: Config.ini, Setup.db with the year row, the
// company profile and the installation settings, and the first year database
// holding the base tables.

#include <QDate>
#include <QString>
#include <array>

namespace quillon {

struct InstallOptions {
    QString folder;                     // the installation folder
    QString companyName = QStringLiteral("MY BROKING COMPANY");
    std::array<QString, 4> address;
    QString companyCode = QStringLiteral("C01");
    QString yearCode;                   // empty: the financial year of today
    QString exchanges = QStringLiteral("TTTTTTTTFFF");
    QString password;                   // empty: no start-up password
    bool remisierSharing = false;
    QString exCode;                     // [Setup] ExCode, empty: "NSE-FO"
    QString settCode;                   // [Setup] SettCode
};

struct InstallResult {
    bool ok = false;
    QString error;
    QString yearDatabasePath;
};

// Refuses to touch a folder that already holds an installation (Config.ini
// or Database/Setup.db). On failure nothing it made is left behind.
InstallResult createInstallation(const InstallOptions& options, const QDate& today);

// Adds a company profile (the next number, up to nine) with its own first
// year to an existing installation: its YearManager row, its year database
// and its prefixed Config.ini keys (Year, ExCode, SettCode). The options'
// password and remisier setting belong to the installation and are ignored.
InstallResult addCompany(const InstallOptions& options, const QDate& today, int* number = nullptr);

} // namespace quillon
