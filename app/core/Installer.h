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
    bool wholeBillCrossPosting = false; // whole-bill cross posting of remisier sharing
    QString exCode;                     // [Setup] ExCode, empty: the first enabled exchange
    QString settCode;                   // [Setup] SettCode
    // The report engine members that print this company's bills and
    // contract notes on its pre-printed stationery; empty: none. Any other
    // value than the known members (any letter case) is refused.
    QString prePrintedBill;
    QString prePrintedContract;
};

struct InstallResult {
    bool ok = false;
    QString error;
    QString yearDatabasePath;
};

// Refuses to touch a folder that already holds an installation (Config.ini
// in any letter case, or Database/Setup.db). On failure nothing it made is
// left behind. Config.ini and the Database folder are for the owner alone.
InstallResult createInstallation(const InstallOptions& options, const QDate& today);

// Adds a company profile (the next number, up to nine) with its own first
// year to an existing installation: its YearManager row, its year database
// and its prefixed Config.ini keys (Year, ExCode, SettCode). The options'
// password and remisier settings belong to the installation and are ignored.
InstallResult addCompany(const InstallOptions& options, const QDate& today, int* number = nullptr);

// What to tell the user about the exchange letters of a one-company
// installation: NSEL-EQ, MCX-EQ and MCX-FO are offered only when the
// installation holds more than one company. Empty when none of them is given.
QString oneCompanyExchangeNote(const QString& exchanges);

} // namespace quillon
