#pragma once
// The clientwise funding report (Report_MarginFunding): each party's cash
// holdings of the period valued at the to-date's closing prices, closed by
// TOTAL, LEDGER, HAIRCUT and NET lines. Its rules fill a SheetGrid; the
// routine asks the two questions and writes the grid into a new workbook.

#include "sheets/Arbitrage.h"
#include "sheets/SheetGrid.h"

#include <QString>
#include <QVariantList>
#include <optional>

namespace quillon {
class Prompter;
}

namespace quillon::reports::sheets {

enum class FundingSort { ByCode = 1, ByName = 2 };

struct FundingAnswers {
    double haircutPercent = 0;
    FundingSort sort = FundingSort::ByCode;
};

// Asks the haircut percentage (until the answer is numeric; its value is
// read as Val reads it) and the sort order (until it is 1 or 2). Cancel on
// either box ends the report: nullopt.
std::optional<FundingAnswers> askFundingAnswers(Prompter& prompter);

// The request line of row 2.
QString fundingRequestLine(const ArbitrageCriteria& criteria);

// The body from row 5 down; gridEnd is the last row the borders cover (the
// second row below the last NET line, 5 when there is no holding).
struct FundingRows {
    SheetGrid grid;
    int gridEnd = 5;
};
// openingBook: the code of the opening book ("" when the year has none).
FundingRows marginFundingRows(Database& db, const ArbitrageCriteria& criteria, const QString& openingBook,
                              const FundingAnswers& answers);

// The engine's routine.
void Report_MarginFunding(Print& engine, const QVariantList& arguments);

} // namespace quillon::reports::sheets
