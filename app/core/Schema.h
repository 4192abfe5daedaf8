#pragma once
// The tables of the setup database and the base tables of a company-year
// database (the layout before the 7.00 upgrade), created in one place.

#include "Database.h"

namespace quillon {

// Setup database: YearManager, CompanyProfile, InstallSetting.
void createSetupTables(Database& setupDb);

// Company-year database: every base table with its indexes. The upgrade
// (Upgrade.h) adds the rest.
void createBaseTables(Database& yearDb);

} // namespace quillon
