#pragma once

#include "SqlText.h"
// The arbitrage reports: the combined cash and derivative report
// (Report_ARB), the cash report (Report_ARBCash) and the F&O report
// (Report_ARBFO). Their rules fill a SheetGrid from set-based queries on
// the year database; the routines write the grid into a new workbook.

#include "sheets/SheetGrid.h"

#include <QString>
#include <QVariantList>

namespace quillon {
class Database;
}

namespace quillon::reports {
class Print;
}

namespace quillon::reports::sheets {

// What the arbitrage reports select on (empty exchange or settlement: every
// one; dates "dd/mm/yyyy", both included).
struct ArbitrageCriteria {
    QString exCode;
    QString settCode;
    QString fromDate;
    QString toDate;
    QString partyFilter;
};

// The request's conditions, bound, after the given fixed ones: the date
// column between the two dates, the party filter on the party column, and
// the exchange and settlement of the alias's table when they are given.
SqlCondition criteriaCondition(const ArbitrageCriteria& c, const QString& alias, const QString& dateColumn,
                               const QString& partyColumn, const QStringList& fixed = {});

// Gives every NSE-FO product without an ISIN the ISIN of the NSE-EQ product
// of the same NSE symbol (the first such product, by its row order). The
// only stored data the arbitrage reports change.
void FillDerivativeProductIsin(Database& db);

// The request line of row 2: "Settlement : ..", " ExCode : ..", " Party : .."
// when given, then " Date : from To to".
QString arbitrageRequestLine(const ArbitrageCriteria& criteria);

// The combined report's cells from row 5 down (headings are the writer's).
// Every derivative position matched to a cash row is written: the first
// beside the cash row, each further one on its own row below it.
// The derivative closing rate is that of the product's futures series
// priced on the to-date, the nearest expiry first.
SheetGrid arbitrageRows(Database& db, const ArbitrageCriteria& criteria);

// The cash or F&O report's cells from row 4 down, ending with the total row.
// The return's lastDataRow is the last trade or charge row (3 when none).
struct OneSegmentRows {
    SheetGrid grid;
    int lastDataRow = 3;
};
OneSegmentRows arbitrageCashRows(Database& db, const ArbitrageCriteria& criteria);
OneSegmentRows arbitrageFoRows(Database& db, const ArbitrageCriteria& criteria);

// The engine's routines: Report_ARB, Report_ARBCash, Report_ARBFO.
void Report_ARB(Print& engine, const QVariantList& arguments);
void Report_ARBCash(Print& engine, const QVariantList& arguments);
void Report_ARBFO(Print& engine, const QVariantList& arguments);

} // namespace quillon::reports::sheets
