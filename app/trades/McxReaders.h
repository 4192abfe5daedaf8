#pragma once
// The trade file layouts of MCX (ftp and online files), MCX-EQ and MCX-FO
// (online files, one layout for both).
//
// Settings (Config.ini, company prefix): in the exchange's section
// UserRemarks ("Yes": non-blank user remarks are the client code),
// ClientCodeAddition (put in front of the client code) and ODINFormat
// (online: where the remarks lie); in section MCX, Version ("3.6": the
// online layout's extra field; "3.5" or "3.6": quantities are lots) and
// LotMulti ("N": they never are). MCX-EQ and MCX-FO read no settings.
// None of these layouts fills TExCode, TScpCD or ISIN, so no base-exchange
// remap ever applies.

#include "TradeImport.h"

#include <QDate>

namespace quillon::trades {

// The ftp file. From the sauda date 19/02/2005 on its lines have three more
// fields (one after the status, one after the participant's neighbour, the
// user remarks after the order number's neighbour).
class McxFtpLayout : public TradeLayout {
public:
    explicit McxFtpLayout(const ImportContext& ctx);
    int fieldCount() const override { return m_wide ? 31 : 28; }
    int dateField() const override { return m_wide ? 24 : 22; }
    int userIdField() const override { return m_wide ? 13 : 12; }
    int clientField() const override { return m_wide ? 19 : 18; }
    QString partyFilterText(const Line& line) const override;
    void read(const Line& line, const ImportContext& ctx, StagedRow& row) const override;
    void afterLastLine(Database& db, const ImportContext& ctx) const override;

private:
    QString clientCode(const Line& line) const;

    bool m_wide = true;          // the sauda date is on or after 19/02/2005
    bool m_userRemarks = false;  // UserRemarks "Yes"
    QString m_prefix;            // ClientCodeAddition
};

// The online file. Version "3.6" adds a field after the expiry; the user
// remarks lie 9 fields after the client code with ODINFormat "No", else 12.
// A mapped terminal's broker becomes the staged BrokerCode.
class McxOnlineLayout : public TradeLayout {
public:
    explicit McxOnlineLayout(const ImportContext& ctx);
    int fieldCount() const override { return m_remarks + 1; }
    int dateField() const override { return 23 + m_shift; }
    int userIdField() const override { return 12 + m_shift; }
    int clientField() const override { return 18 + m_shift; }
    bool brokerFromTerminal() const override { return true; }
    QString partyFilterText(const Line& line) const override;
    void read(const Line& line, const ImportContext& ctx, StagedRow& row) const override;
    void afterLastLine(Database& db, const ImportContext& ctx) const override;

private:
    QString clientCode(const Line& line) const;

    int m_shift = 0;    // 1 with Version "3.6"
    int m_remarks = 0;  // the user remarks' field
    bool m_userRemarks = false;
    QString m_prefix;
};

// The online file of MCX-EQ and MCX-FO: 27 fields, the date in field 24,
// the client code as the file gives it. MCX-FO quantities are always lots;
// MCX-EQ quantities never are, and its expiry field (a cash segment's) need
// not be a date.
class McxEqFoLayout : public TradeLayout {
public:
    explicit McxEqFoLayout(bool futuresAndOptions) : m_fo(futuresAndOptions) {}
    int fieldCount() const override { return 27; }
    int dateField() const override { return 24; }
    int userIdField() const override { return 13; }
    int clientField() const override { return 19; }
    void read(const Line& line, const ImportContext& ctx, StagedRow& row) const override;
    void afterLastLine(Database& db, const ImportContext& ctx) const override;

private:
    bool m_fo;
};

// The first day of the wider MCX ftp layout.
inline const QDate kMcxWideFrom{2005, 2, 19};

// Whether the [MCX] Version and LotMulti keys make MCX quantities lots.
bool mcxQuantitiesAreLots(const ImportContext& ctx);

// This workstation's staged quantities times the market lot of the product
// of the exchange whose NseSymbol is the row's symbol (the first by code
// when several share it); rows without such a product keep theirs. A product
// without a market lot stops the import (LineError).
void multiplyByMarketLot(Database& db, const ImportContext& ctx);

} // namespace quillon::trades
