#pragma once
// The trade file layouts of NCDEX: the online file (the NSE-FO online field
// order) and the ftp file, read either in its two-sided "TR01" layout or in
// the plain one.
//
// Settings (Config.ini, section = the exchange, company prefix):
// ClientCodeAddition is put in front of the client code; with UserRemarks
// "Yes" the "TR01" layout takes the client code from the user remarks when
// they are not blank. None of these layouts fills TExCode, TScpCD or ISIN,
// so no base-exchange remap ever applies.

#include "TradeImport.h"

namespace quillon::trades {

// 25 fields in the NSE-FO online order; the date in field 21; expiry
// "27MAR2008" written "27 MAR 2008". The party filter compares the client
// field as the file gives it, the staged client code carries the prefix.
class NcdexOnlineLayout : public TradeLayout {
public:
    explicit NcdexOnlineLayout(const ImportContext& ctx);
    int fieldCount() const override { return 25; }
    int dateField() const override { return 21; }
    int userIdField() const override { return 11; }
    int clientField() const override { return 17; }
    void read(const Line& line, const ImportContext& ctx, StagedRow& row) const override;

private:
    QString m_prefix;  // ClientCodeAddition
};

// The ftp file: "TR01" layout when the path (folders included) holds
// "TR01" in capitals, else the plain layout. The party filter compares the
// client code the rule makes (prefix, or the remarks).
class NcdexFtpLayout : public TradeLayout {
public:
    explicit NcdexFtpLayout(const ImportContext& ctx);
    int fieldCount() const override { return m_tr01 ? 42 : 22; }
    int dateField() const override { return m_tr01 ? 13 : 19; }
    int userIdField() const override { return m_tr01 ? 30 : 10; }
    int clientField() const override { return m_tr01 ? 34 : 16; }
    std::optional<QString> terminalFilterText(const Line& line) const override;
    QString partyFilterText(const Line& line) const override;
    void read(const Line& line, const ImportContext& ctx, StagedRow& row) const override;

private:
    QString clientCode(const Line& line) const;
    void readPlain(const Line& line, StagedRow& row) const;
    void readTr01(const Line& line, StagedRow& row) const;

    bool m_tr01 = false;
    bool m_userRemarks = false;  // UserRemarks "Yes"
    QString m_prefix;            // ClientCodeAddition
};

} // namespace quillon::trades
