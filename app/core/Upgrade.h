#pragma once
// The schema upgrade of a company-year database to version 7.00.

#include <QString>

namespace quillon {

struct WorkingContext;

// PRAGMA user_version of a year file that has been through the upgrade.
inline constexpr int kUpgradedUserVersion = 700;
inline const QString kSchemaVersion = QStringLiteral("7.00");

struct UpgradeResult {
    bool ok = true;
    QString error;  // the database's own error text when a step failed
};

// Runs every upgrade step on ctx.vDb inside one transaction. A step that
// fails because its column or table is already there is skipped; any other
// failure rolls the whole upgrade back and is returned. With writeConfig,
// the Config.ini keys of the upgrade and finally [Setup] Version = "7.00" are
// written after the database work has been committed. The file is marked
// with kUpgradedUserVersion.
UpgradeResult UpgradeYearDatabase(WorkingContext& ctx, bool writeConfig = true);

// Whether the open year file carries the upgrade mark.
bool isYearDatabaseUpgraded(WorkingContext& ctx);

// Start-up's rule: when [Setup] Version is not "7.00" the full upgrade runs
// (database and Config.ini); when it is but the open file has no mark, the
// database steps run alone. Returns the result of what ran (ok when nothing had to).
UpgradeResult bringYearDatabaseUpToDate(WorkingContext& ctx);

} // namespace quillon
