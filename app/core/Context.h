#pragma once
// The working context: which company, year, database, exchange and
// settlement the user works in, with the open databases. Owned by the
// program, handed down to every screen; tests build their own.

#include "Database.h"
#include "ReportRequest.h"

#include <QString>
#include <QStringList>
#include <array>
#include <memory>

namespace quillon {

// The exchanges, always listed in this order and numbered 1 to 11 in it.
inline const QStringList kExchangeCodes = {
    QStringLiteral("NSE-FO"), QStringLiteral("BSE-FO"), QStringLiteral("NCDEX"),  QStringLiteral("MCX"),
    QStringLiteral("BSE-EQ"), QStringLiteral("NSE-EQ"), QStringLiteral("NSE-CD"), QStringLiteral("BSE-CD"),
    QStringLiteral("NSEL-EQ"), QStringLiteral("MCX-EQ"), QStringLiteral("MCX-FO")};

// One row of the exchange table of a company: its number ("1".."11") and
// "T" when enabled, or "0" and "F".
struct ExchangeFlag {
    QString number;
    QString flag;
    bool enabled() const { return flag == QLatin1String("T") && number != QLatin1String("0"); }
    bool operator==(const ExchangeFlag&) const = default;
};
using ExchangeFlags = std::array<ExchangeFlag, 11>;

// Exchanges 1 to 8 enabled, 9 to 11 disabled.
ExchangeFlags startupExchangeFlags();
// Flags from the stored form "TTTTTTTTFFF" (one letter per exchange).
ExchangeFlags exchangeFlagsFromText(const QString& letters);
QString exchangeFlagsToText(const ExchangeFlags& flags);

struct CompanyProfile {
    int number = 0;
    QString name;
    std::array<QString, 4> address;
    QString companyCode;
    ExchangeFlags exchanges = startupExchangeFlags();
    QString prePrintedBill;
    QString prePrintedContract;
};

struct WorkingContext {
    // Folders: the program (executables, libraries) and the installation
    // (Config.ini, Database/, Report/, Export/).
    QString programFolder;
    QString installFolder;
    QString configPath() const { return installFolder + QStringLiteral("/Config.ini"); }

    // Company.
    QString vCompanyCode;
    int vCompanyNo = 0;
    QString vIniPrefix;
    std::array<QString, 5> vOwnerInfo;
    ExchangeFlags vExchangeFlags = startupExchangeFlags();
    int vProfileCount = 0;
    bool vRPLEnabled = false;
    bool vWholeBillCrossPosting = false;  // whole-bill cross posting of remisier sharing (installation setting)
    QString vInstallMode;
    QList<CompanyProfile> profiles;  // the installation's profiles, 1..9 in order
    QString startupPasswordDigest;   // empty: no start-up password

    // Year and databases.
    QString vYearCode;
    QString vYearStart;
    QString vYearEnd;
    QString vYearDatabase;
    QString vDataFolder;
    QString vDatabaseName;
    std::unique_ptr<Database> vDb;       // the open year database (one connection)
    std::unique_ptr<Database> vSetupDb;  // the setup database
    // Shows a wait on another program's lock of the open databases (with
    // Cancel); none: such a wait shows nothing.
    Progress* lockWaitProgress = nullptr;

    // Config.ini values.
    QString vCfCode;
    QString vExCode;
    QString vSettCode;
    QString vBrokSlab;
    QString vPageSize;
    QString vRptMode;
    QString vReportFormat;
    QString vPrnDevice;
    QString vRemark;
    QString vPrnHeader;
    QString vPrnFooter;
    QString vPrnDtTime;

    // The report request of the print-options dialog and the report bridge.
    ReportRequest request;

    // Picker results.
    QString vListCode;
    QString vListName;
    QDate vCalDate;  // invalid until the first pick of the run
    std::array<QString, 4> vListExtra;

    // The last right-click on a filterable list view, in twips relative to
    // the list view: where the column filter opens.
    double vFilterX = 0;
    double vFilterY = 0;

    // A key that differs per company: the prefix in front of its name.
    QString prefixed(const QString& key) const { return vIniPrefix + key; }
};

} // namespace quillon
