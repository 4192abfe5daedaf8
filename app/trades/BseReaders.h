#pragma once
// The six trade file layouts of BSE: derivatives (BSE-FO), cash (BSE-EQ) and
// currency derivatives (BSE-CD), each as the ftp file and the online file.
// Every layout stages the file-format exchange and the file's symbol, so a
// base-exchange import is booked under the chosen exchange's products.

#include "NseReaders.h"
#include "TradeImport.h"
#include "TradeRow.h"

namespace quillon::trades {

// The trade date of the cash files written "03 Mar 2008" (the text of the
// last line read kept, as a file repeats one date).
class TradeDateText {
public:
    const QString& written(const Line& line, int field);

private:
    QString m_field, m_written;
};

// BSE-FO ftp: "|"; 16 fields; the date in field 11; the expiry is the last
// Thursday of the month the contract name ends in ("...JAN2008"). No
// terminal filter.
class BseFoFtpLayout : public TradeLayout {
public:
    QChar delimiter() const override { return u'|'; }
    int fieldCount() const override { return 16; }
    int dateField() const override { return 11; }
    int userIdField() const override { return -1; }
    int clientField() const override { return 7; }
    std::optional<QString> terminalFilterText(const Line&) const override { return std::nullopt; }
    void read(const Line& line, const ImportContext& ctx, StagedRow& row) const override;

private:
    mutable QHash<QString, QString> m_expiries;  // month and year of a contract name -> expiry
};

// BSE-FO online: ","; the buyer's and the seller's fields side by side, a
// buy when field 12 is not blank; the date in field 1. No terminal filter.
class BseFoOnlineLayout : public TradeLayout {
public:
    int fieldCount() const override { return 16; }
    int dateField() const override { return 1; }
    int userIdField() const override { return -1; }
    int clientField() const override { return 35; }
    std::optional<QString> terminalFilterText(const Line&) const override { return std::nullopt; }
    QString partyFilterText(const Line& line) const override;
    void read(const Line& line, const ImportContext& ctx, StagedRow& row) const override;

private:
    mutable QHash<QString, QString> m_expiries;  // expiry field -> "dd/mm/yyyy"
};

// BSE-EQ ftp: "|"; 18 fields; the date in field 9; the price in paise. No
// terminal filter.
class BseEqFtpLayout : public TradeLayout {
public:
    explicit BseEqFtpLayout(const ImportContext& ctx);  // AcFilter of the file-format exchange
    QChar delimiter() const override { return u'|'; }
    int fieldCount() const override { return 18; }
    int dateField() const override { return 9; }
    int userIdField() const override { return -1; }
    int clientField() const override { return 10; }
    std::optional<QString> terminalFilterText(const Line&) const override { return std::nullopt; }
    void read(const Line& line, const ImportContext& ctx, StagedRow& row) const override;

private:
    AcFilterCut m_cut;
    mutable TradeDateText m_date;
};

// BSE-EQ online: "|"; 16 fields or more (a tail of ISIN, scrip group and
// user id of varying length); the date in field 8; the price in paise; a
// client type "OWN" is the client "PRO". No terminal filter.
class BseEqOnlineLayout : public TradeLayout {
public:
    explicit BseEqOnlineLayout(const ImportContext& ctx);  // AcFilter of the file-format exchange
    QChar delimiter() const override { return u'|'; }
    int fieldCount() const override { return 16; }
    int dateField() const override { return 8; }
    int userIdField() const override { return -1; }
    int clientField() const override { return 9; }
    std::optional<QString> terminalFilterText(const Line&) const override { return std::nullopt; }
    QString partyFilterText(const Line& line) const override;
    void read(const Line& line, const ImportContext& ctx, StagedRow& row) const override;

private:
    AcFilterCut m_cut;
    mutable TradeDateText m_date;
};

// BSE-CD ftp: ","; two-sided, a buy when field 10 is not blank; the date in
// field 13.
class BseCdFtpLayout : public TradeLayout {
public:
    int fieldCount() const override { return 15; }
    int dateField() const override { return 13; }
    int userIdField() const override { return 30; }
    int clientField() const override { return 34; }
    std::optional<QString> terminalFilterText(const Line& line) const override;
    QString partyFilterText(const Line& line) const override;
    void read(const Line& line, const ImportContext& ctx, StagedRow& row) const override;
};

// BSE-CD online: ","; 24 fields; the date in field 21 (last change).
class BseCdOnlineLayout : public TradeLayout {
public:
    int fieldCount() const override { return 24; }
    int dateField() const override { return 21; }
    int userIdField() const override { return 17; }
    int clientField() const override { return 11; }
    void read(const Line& line, const ImportContext& ctx, StagedRow& row) const override;
};

} // namespace quillon::trades
