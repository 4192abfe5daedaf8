#pragma once
// The exchange trade export: the trades of one exchange, settlement and date
// range written in the exchange's own trade-file layout, one file per trade
// date in the Export folder, one line per trade for the side of the party the
// filter lists. The files are data files: no page frame.
//
// A date's file gathers the runs: a run adds its lines to what the file
// already holds (the trades of client C2, then those of broker BRK, both
// stay), and never adds a line the file already holds (see exportLineKey), so
// a second run over the same dates adds nothing. Each file is written whole
// or left as it was, and a run that stops before writing changes no file.

#include <QDate>
#include <QString>
#include <QStringList>
#include <QVariantList>
#include <optional>

namespace quillon::reports {
class Print;
} // namespace quillon::reports

namespace quillon::reports::registers {

enum class TradeLayout { NseCash, BseCash, NseFo, Mcx, Ncdex };

// The party filter of the export. "A-B" is a range of codes compared as text
// (both ends included, case ignored), so "001-003" lists 001, 002 and 003;
// anything else is a list split at "," whose pieces are taken exactly as
// typed. An empty filter lists nobody.
class ExportPartyFilter {
public:
    explicit ExportPartyFilter(const QString& filter);
    // Where a code stands in the filter: nullopt when it is not listed. A
    // smaller rank is listed first (in a range, the lower code).
    std::optional<QString> rank(const QString& code) const;
    bool isRange() const { return m_range; }

private:
    bool m_range = false;
    QString m_from, m_to;
    QStringList m_codes;
};

// The side a trade is exported for: the listed party that comes first in the
// filter; the buyer when both sides are the same listed party. 'B', 'S' or 0.
char exportSide(const ExportPartyFilter& filter, const QString& buyer, const QString& seller);

// The number written for a trade or order entered without one: the trade's
// id zero-padded to at least four digits, then the trade date as "mmdd"
// (trade 537 of 15/01/2009 gives 05370115). Distinct trades never share one.
QString generatedTradeNumber(qint64 tradeId, const QDate& tradeDate);

// The file of a trade date: prefix + ddmmyy + ".txt" (NSE F&O: the whole
// name in upper case).
QString tradeExportFileName(TradeLayout layout, const QDate& tradeDate);

// Writes lines (CR LF after each, Windows-1252) into path whole: a temporary
// file renamed over it, or nothing. Throws ReportFileError with the reason.
void writeExportFile(const QString& path, const QStringList& lines);

// What makes an exported line the same trade line: its trade number, order
// number, side and party, as the line carries them. Empty for a line that is
// not of the layout.
QString exportLineKey(TradeLayout layout, const QString& line);

// Adds lines to the export file path (made when missing): the lines already
// there stay byte for byte, and a line whose key the file already holds is
// not written again (counted: a file holding a key twice lets two lines of
// that key pass). The file is written whole. Returns how many lines were
// left out as already there. Throws ReportFileError.
int appendExportLines(const QString& path, TradeLayout layout, const QStringList& lines);
// folder, made when missing (ReportFileError when it cannot be).
QString ensureFolder(const QString& folder);

// Writes the export of the request's exchange, settlement, dates (RptDtFrom,
// RptDtTo) and party filter in layout into the installation's Export folder, and shows the files' paths, one a line, then
// "File Exported Sucessfully." with the buy and sell counts of the selection
// and, when some were already in the files, how many were not written
// again. A request without two dates,
// or an MCX series whose market lot is 0, is refused with a critical message
// and writes nothing. Database and file errors pass to the caller; no file is
// written then either.
void exportTrades(Print& engine, TradeLayout layout);

void ExportTrade_NSE(Print& engine, const QVariantList& arguments);
void ExportTrade_BSE(Print& engine, const QVariantList& arguments);
void ExportTrade_NSEFO(Print& engine, const QVariantList& arguments);
void ExportTrade_MCX(Print& engine, const QVariantList& arguments);
void ExportTrade_NCDEX(Print& engine, const QVariantList& arguments);

} // namespace quillon::reports::registers
