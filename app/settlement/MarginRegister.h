#pragma once
// The margin register on screen (frmMrgnReg) without its widgets: the
// clientwise summary and the client/serieswise detail of MrgnReg, with
// their party totals, the field checks of the filter boxes and the
// "Ex.Margin" receipt, the one value of the register edited by hand.
// The register lines are shared with the commission register.

#include "Database.h"
#include "Seams.h"

#include <QSet>
#include <QString>
#include <QStringList>
#include <optional>
#include <vector>

namespace quillon::settlement {

// What the filter boxes hold. Each criterion counts only when its box is
// filled: the dates when both are dates, the accounts when both are filled.
struct RegisterFilter {
    QString exchange;
    QString settlement;
    QString dateFrom;
    QString dateTo;
    QString accountFrom;
    QString accountTo;
    QString series;  // the margin detail only
};

struct RegisterColumn {
    QString caption;
    int twips = 0;
    Qt::Alignment align = Qt::AlignLeft;
    QString sortTag;  // "Number", "Date" or empty
};

struct RegisterLine {
    enum class Kind { Row, Blank, Total, Header };
    Kind kind = Kind::Row;
    QStringList cells;  // cells[0] is the item text
    QSet<int> red;      // columns shown in red
    QSet<int> blue;     // columns shown in blue
};

inline const QString kMarginSummary = QStringLiteral("ClSumm");
inline const QString kMarginDetail = QStringLiteral("ClScpDetail");

std::vector<RegisterColumn> marginSummaryColumns();
// The detail's Cash and Share headers carry the rates as Config.ini holds them.
std::vector<RegisterColumn> marginDetailColumns(const QString& cashRate, const QString& shareRate);

// The summary: one line per party, exchange, settlement and date, in date
// order, a "CLIENT TOTAL" after each party. Throws DbError.
std::vector<RegisterLine> loadMarginSummary(Database& db, const RegisterFilter& filter);
// The detail: the register's rows per party and series, a header line before
// each party and a "CLIENT TOTAL" after it; Cash and Share are the Net times
// the rates shown in their headers. Throws DbError.
std::vector<RegisterLine> loadMarginDetail(Database& db, const RegisterFilter& filter, const QString& cashRate,
                                           const QString& shareRate);

// The summary's columns the receipt edit reads.
enum MarginSummaryColumn { MsCode = 0, MsName, MsExchange, MsSettlement, MsDate, MsInitial, MsExposure, MsDebit,
                           MsCredit, MsNet, MsLedger, MsReceipt };

// "Enter Ex.Margin Receipt": asks for the amount of a summary line and stores
// it on every register row of the line's party, exchange, settlement and
// date. Cancel ends the edit; an empty answer asks again; an answer that is
// not a number above 0 changes nothing. Returns the text the line's
// "Ex.Mrgn.Rcpt" cell shows when rows changed. Throws DbError.
std::optional<QString> editMarginReceipt(Database& db, Prompter& prompter, const QStringList& line);

// The settlements of the exchange's trades that carry a settlement code.
QStringList tradeSettlements(Database& db, const QString& exchange, bool descending);
// Whether the code is a party's.
bool partyExists(Database& db, const QString& code);
// The name of an exchange's series; nothing when there is no such series.
std::optional<QString> seriesName(Database& db, const QString& exchange, const QString& code);

// Amounts in the fixed two-decimal form, and back to whole paise (the
// totals add up what is shown).
QString amountText(double value);
qint64 paiseOf(const QString& shown);
QString paiseText(qint64 paise);

} // namespace quillon::settlement
