#pragma once
// The share-accounting workspace's three lists without widgets: the sauda
// register (every trade of a settlement), the sauda summary (per party and
// series, clientwise or serieswise, with totals) and the charges register.
// Every criterion comes from the workspace's boxes and reaches SQL as a bound
// value; only fixed column expressions become SQL text.
//
// The two registers can hold a million rows: they are read as the ordered
// list of row ids first (one query, the database sorts) and then the rows of
// a block of ids at a time, as the list is scrolled.

#include "Database.h"
#include "TradeRow.h"
#include "SqlText.h"

#include <QList>
#include <QSet>
#include <QString>
#include <QStringList>
#include <QVector>
#include <Qt>

namespace quillon::trades {

inline const QString kSaudaReg = QStringLiteral("SaudaReg");
inline const QString kSaudaSumm = QStringLiteral("SaudaSumm");
inline const QString kChargesReg = QStringLiteral("ChargesReg");

// A cell's text colour.
enum class Tone { Default, Green, Magenta, Orange, Red, Blue };

struct RegisterColumn {
    QString key;
    QString caption;
    int width = 0;  // twips; 0 hides the column
    Qt::Alignment alignment = Qt::AlignLeft;
    QString tag;    // "Date", "Number" or empty
};

struct RegisterCell {
    QString text;
    Tone tone = Tone::Default;
    bool bold = false;
};

struct RegisterRow {
    qint64 id = 0;  // TradeId or ChrgRegId; 0 for summary rows
    QList<RegisterCell> cells;
    QStringList texts() const;
};

// What the workspace's boxes say.
struct RegisterCriteria {
    QString exchange;
    QString settlement;
    QString dateFrom, dateTo;          // the date boxes, "dd/mm/yyyy"
    QString settDateFrom, settDateTo;  // vSettDtFrom, vSettDtTo
    bool filterOn = false;             // chkDispFilt
    QString party;                     // mskFilt
    QString series;                    // mskScpFilt
    QString expiry;                    // cmbExpiryDate
    QString tradeKind;                 // cmbTrade: "All", "Trade", "Exercise", "C/f", "B/f", "Split"
};

// The whole settlement is shown (no date criterion, dark blue title).
bool wholeSettlement(const RegisterCriteria& c);

// Trade flag colours of the flag cells.
Tone flagTone(const QString& flag);

QList<RegisterColumn> saudaRegisterColumns(bool cash);
QList<RegisterColumn> saudaSummaryColumns();
QList<RegisterColumn> chargesRegisterColumns();
// The column whose text colour marks a ticked row (the eighth).
inline constexpr int kTickColumn = 7;

// How a register is sorted: -1 is the register's own order; otherwise a
// column of its list, ascending or descending (ties by row id).
struct RegisterSort {
    int column = -1;
    Qt::SortOrder order = Qt::AscendingOrder;
};

// The criteria of each list, values bound. Exposed for tests.
SqlCondition saudaRegisterCondition(const RegisterCriteria& c);
SqlCondition chargesRegisterCondition(const RegisterCriteria& c);

// The sauda register: ids in list order, then the rows of some ids (in the
// order given; ids no longer in Trade are left out). Throws DbError.
QVector<qint64> saudaRegisterIds(Database& db, const RegisterCriteria& c, const RegisterSort& sort = {});
QList<RegisterRow> saudaRegisterRows(Database& db, bool cash, const QVector<qint64>& ids);
// The full query of the list as one statement (the register's SELECT with
// its order): what the benchmark measures the list against.
QString saudaRegisterSelect(bool cash);

QVector<qint64> chargesRegisterIds(Database& db, const RegisterCriteria& c, const RegisterSort& sort = {});
QList<RegisterRow> chargesRegisterRows(Database& db, const QVector<qint64>& ids);

// The sauda summary with its blank and total rows. nonZeroOnly: only rows
// whose net quantity is not 0 (F11). Throws DbError.
QList<RegisterRow> saudaSummary(Database& db, const RegisterCriteria& c, bool clientwise, bool nonZeroOnly);

// Settlement rows of an exchange, highest code first.
struct SettlementInfo {
    QString code, dateFrom, dateTo, billDate;
    bool billed = false;
};
QList<SettlementInfo> exchangeSettlements(Database& db, const QString& exchange);
// Settlement.BillPrc of a settlement read now; false for an unknown one.
bool settlementBilled(Database& db, const QString& exchange, const QString& settlement);

// Expiry dates of the series traded in the settlement, latest first.
QStringList settlementExpiries(Database& db, const QString& exchange, const QString& settlement);
// Names for the filter boxes; empty when the code is unknown (partyName: TradeRow.h).
QString seriesName(Database& db, const QString& exchange, const QString& code);

// The party bar shown while Space is held.
QString partyBarSummary(Database& db, const QString& party);
QString partyBarTrade(Database& db, const QString& seller, const QString& buyer);


} // namespace quillon::trades
