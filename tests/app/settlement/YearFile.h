#pragma once
// A year file for the settlement tests: the base tables, brought up to date
// by the upgrade, as the program opens a year.

#include "Context.h"
#include "Database.h"
#include "Schema.h"
#include "Upgrade.h"

#include <QString>
#include <memory>

namespace yearfile {

inline std::unique_ptr<quillon::Database> makeYearFile(const QString& path, const QString& start, const QString& end) {
    quillon::WorkingContext ctx;
    ctx.vDb = std::make_unique<quillon::Database>();
    ctx.vDb->open(path, quillon::Database::Mode::Create);
    quillon::createBaseTables(*ctx.vDb);
    ctx.vYearStart = start;
    ctx.vYearEnd = end;
    const quillon::UpgradeResult up = quillon::UpgradeYearDatabase(ctx, false);
    if (!up.ok) qFatal("upgrade: %s", qPrintable(up.error));
    return std::move(ctx.vDb);
}

} // namespace yearfile
