#pragma once
// The three trade file layouts of the NSE futures and options segment: the
// exchange's online file, the ftp file and the Orion-Web front end's export.

#include "TradeImport.h"

namespace quillon::trades {

// 25 fields; the date in field 21 (activity time); expiry "27MAR2008".
class NseFoOnlineLayout : public TradeLayout {
public:
    int fieldCount() const override { return 25; }
    int dateField() const override { return 21; }
    int userIdField() const override { return 11; }
    int clientField() const override { return 17; }
    bool tradeComboKey() const override { return true; }
    bool brokerFromTerminal() const override { return true; }
    void read(const Line& line, const ImportContext& ctx, StagedRow& row) const override;

private:
    // Expiry texts already rewritten (a file has few contracts).
    mutable QHash<QString, QString> m_expiries;
};

// 23 fields; the date in field 20 (last modified time).
class NseFoFtpLayout : public TradeLayout {
public:
    int fieldCount() const override { return 23; }
    int dateField() const override { return 20; }
    int userIdField() const override { return 17; }
    int clientField() const override { return 16; }
    void read(const Line& line, const ImportContext& ctx, StagedRow& row) const override;
};

// A heading line, then 15 fields a line; the date in field 0; the contract
// as "SYMBOL~F:27-Mar-2008".
class NseFoOrionWebLayout : public TradeLayout {
public:
    int fieldCount() const override { return 15; }
    int dateField() const override { return 0; }
    int userIdField() const override { return 14; }
    int clientField() const override { return 9; }
    bool skipsFirstLine() const override { return true; }
    void read(const Line& line, const ImportContext& ctx, StagedRow& row) const override;
};

// The online expiry written "27 MAR 2008": from "27MAR2008" or from a date
// the file already writes with separators; LineError when it is no date.
QString onlineExpiry(const Line& line, int field);
// Which numeric buy/sell codes a layout takes. NSE's F&O and cash trade
// files write 1 for a buy and 2 for a sell and nothing else: any other code
// there is refused. The other layouts read 1 as a buy and any other number
// as a sell.
enum class SideCodes { OneOrTwo, AnyNumber };
// "B" for the number 1, "S" for 2 (or any other number, with AnyNumber);
// LineError for a refused code or no number.
QString buySellFromCode(const Line& line, int field, SideCodes codes);

// The online trade file that NSE-FO, NSE-CD, NCDEX and BSE-CD write keeps
// these fields in the same places: the trade and its contract (fields 0 to
// 9, with `expiry` the layout's own text of field 4), the side, quantity and
// price (13 to 15). Throws LineError (the side, quantity and price in that
// order).
void readOnlineTrade(const Line& line, const QString& expiry, StagedRow& row, SideCodes codes);
// Its tail where NSE-FO, NSE-CD and NCDEX keep it, fields 19 to 24: the
// open/close and cover flags, the two times, the order and the opposite broker.
void readOnlineTail(const Line& line, StagedRow& row);
// The fields the NSE ftp trade file keeps in the same places for NSE-FO and
// NSE-CD: the trade and its contract (fields 0 to 9, with `expiry` the
// layout's own text of field 4), the side, quantity and price (12 to 14),
// the two times and the order (19 to 21). Throws LineError.
void readNseFtpTrade(const Line& line, const QString& expiry, StagedRow& row, SideCodes codes);

} // namespace quillon::trades
