#pragma once
// The trade file layouts of the NSE cash segment (online file), the NSE
// currency derivatives segment (ftp and online files) and the NSEL spot
// exchange (online file), with the pieces the cash layouts of other
// exchanges share: the AcFilter cut of client codes, fields kept as the file
// writes them, prices rounded to four decimals.

#include "TradeImport.h"

namespace quillon::trades {

// Config.ini's AcFilter of one section (company prefix in front of the key):
// a count n of leading characters cut off every client code. Missing or
// blank is 0 (no cut). A setting that is no count of characters stops the
// import at the first line that is staged.
class AcFilterCut {
public:
    AcFilterCut(const QString& section, const ImportContext& ctx);
    // The client code without its first n characters (empty when it has n
    // or fewer); LineError naming the setting when it is no count.
    QString cut(const Line& line, const QString& code) const;

private:
    QString m_section;
    QString m_key;
    QString m_text;         // the setting as written
    std::optional<int> m_n; // nothing: the setting is no count
};

// Field `field` of the line as the file writes it, blanks kept.
QString rawField(const Line& line, int field, QChar delimiter);
// A price rounded as "0.0000" writes it (half away from zero).
double fourDecimals(double value);
// LineError when the line has fewer than `count` fields; `what` names the
// kind of line that needs them ("a buy line").
void requireFields(const Line& line, int count, const QString& what);

// NSE-EQ online: 24 fields; the date in field 19; the series joins the
// symbol unless it is EQ or BE (IV is EQ).
class NseEqLayout : public TradeLayout {
public:
    explicit NseEqLayout(const ImportContext& ctx);  // AcFilter of the file-format exchange
    int fieldCount() const override { return 24; }
    int dateField() const override { return 19; }
    int userIdField() const override { return 8; }
    int clientField() const override { return 14; }
    void read(const Line& line, const ImportContext& ctx, StagedRow& row) const override;

private:
    AcFilterCut m_cut;
};

// NSE-CD ftp: 24 fields; the date in field 20 (last modified time). The
// terminal is field 11, for the filter and for the staged user id alike.
class NseCdFtpLayout : public TradeLayout {
public:
    int fieldCount() const override { return 24; }
    int dateField() const override { return 20; }
    int userIdField() const override { return 11; }
    int clientField() const override { return 16; }
    void read(const Line& line, const ImportContext& ctx, StagedRow& row) const override;
};

// NSE-CD online: 25 fields; the date in field 21; expiry "26JUN2009".
class NseCdOnlineLayout : public TradeLayout {
public:
    int fieldCount() const override { return 25; }
    int dateField() const override { return 21; }
    int userIdField() const override { return 11; }
    int clientField() const override { return 17; }
    void read(const Line& line, const ImportContext& ctx, StagedRow& row) const override;
};

// NSEL-EQ online: 28 fields; the date in field 24. Stages no file-format
// exchange or file symbol, so its rows are never remapped.
class NselEqLayout : public TradeLayout {
public:
    explicit NselEqLayout(const ImportContext& ctx);  // AcFilter of the exchange
    int fieldCount() const override { return 28; }
    int dateField() const override { return 24; }
    int userIdField() const override { return 13; }
    int clientField() const override { return 19; }
    void read(const Line& line, const ImportContext& ctx, StagedRow& row) const override;

private:
    AcFilterCut m_cut;
};

} // namespace quillon::trades
