#pragma once
// The trade file import: a day's trade file read into this workstation's
// rows of the staging table vTrdImp, in one transaction.
//
// A reader takes an ImportContext (what the import screen holds) and never
// the screen. The frame does what every reader shares: the file check, the
// re-import question, clearing the workstation's rows, progress over the
// file's bytes, the date check, the terminal and party filters, the party
// names, the duplicate drop against the saved trades, the terminal mapping
// and the base-exchange remap. A layout only says how one line becomes one
// staged row.

#include "Database.h"
#include "Seams.h"

#include <QDate>
#include <QHash>
#include <QString>
#include <QStringList>
#include <QVariant>
#include <array>
#include <optional>
#include <stdexcept>

namespace quillon::trades {

// What the import screen holds when a reader starts.
struct ImportContext {
    QString file;            // txtPath
    QString exchange;        // cmbExchange text: the trades are booked under it
    QString formatExchange;  // the tag of cmbExchange: whose file layout is read
    QString source;          // cmbTrdType: "Online" or anything else (the ftp file)
    QString settlement;      // cmbSettCode
    QString saudaDate;       // mskSaudaDt, "dd/mm/yyyy"
    QString userIdFilter;    // mskUserId
    QString partyFilter;     // mskPCodeFilt
    QString brokerCode;      // mskBrkCode (the save's counter side)
    QString configPath;      // Config.ini: the exchange's keys
    QString iniPrefix;       // the company prefix of the keys that carry one
    QString computerName;    // this workstation's UID
    bool gridLoaded = false; // the screen's list was filled by an earlier import
    Prompter* prompter = nullptr;
    Progress* progress = nullptr;
    Database* db = nullptr;
};

enum class ImportOutcome {
    NotRun,    // missing file, re-import declined, no reader for the choice
    Imported,  // committed (possibly no row)
    Stopped,   // a date mismatch or an error: rolled back, nothing staged
};

struct ImportResult {
    ImportOutcome outcome = ImportOutcome::NotRun;
    qint64 staged = 0;  // rows of this workstation after the import
    QString message;    // what was shown for a stop
};

// The columns of vTrdImp a reader fills, in the order of the staging insert.
enum StageColumn {
    cTradeNo, cTradeStatus, cInstType, cSymbol, cExpDt, cStrikePrice, cOptType, cSecName, cBookType,
    cBookTypeName, cMktType, cUserId, cBranchNo, cBuySell, cTrdQty, cPrice, cProCli, cClientCode, cUcc,
    cParticipant, cOpnCloseFlg, cCUFlag, cActivityTime, cLModiTime, cOrdNo, cOppBrkId, cTExCode, cTScpCD,
    cStageColumns
};
using StagedRow = std::array<QVariant, cStageColumns>;

// A bad line: the import stops with this text.
class LineError : public std::runtime_error {
public:
    explicit LineError(const QString& text) : std::runtime_error(text.toStdString()), m_text(text) {}
    const QString& text() const { return m_text; }

private:
    QString m_text;
};

// One line of a file, split at the layout's delimiter, fields trimmed.
struct Line {
    qint64 number = 0;  // 1-based line number in the file
    QStringList fields;
    QString text;       // the line as read, without its line end (for a field kept untrimmed)
    bool negativePrices = false;  // the exchange takes a price below zero (the commodity exchanges)
    const QString& at(int i) const { return fields.at(i); }
};

// Texts of a bad field: "Line 12, field 15 (price): "abc" is not a number."
QString fieldError(const Line& line, int field, const QString& name, const QString& what);
// The date check's stop: "Sauda date and trade date is not equal." and, on
// the next line, the line, the field and its value.
QString dateMismatchText(const Line& line, int field, const QString& saudaDate);
// The quantity: a whole number above 0 and below the largest amount, or LineError.
double quantityField(const Line& line, int field);
// The price: a number below the largest amount in size, not negative unless
// the exchange takes negative prices, or LineError.
double priceField(const Line& line, int field);
// A price worked out from the field (paise to rupees), checked as priceField does.
double checkedPrice(const Line& line, int field, const QString& name, double value);
// The trade number: never empty (LineError).
const QString& tradeNoField(const Line& line, int field);
// A number as a file writes it (VB's forms too); nothing when it is none.
std::optional<double> fileNumber(const QString& text);
// A numeric field: its value, or LineError.
double numberField(const Line& line, int field, const QString& name);
// A strike price as the layouts take it: 0 when the field holds no number.
double strikeOrZero(const QString& text);
// A date field: its date, or LineError "... is not a date.".
QDate fieldDate(const Line& line, int field, const QString& name);
// An expiry kept as the file writes it; it must read as a date (LineError),
// or the save could not build the contract's series.
QString expiryAsWritten(const Line& line, int field);
// A date written "03 Mar 2008".
QString dayMonthYear(const QDate& date);

// How one layout reads a line.
class TradeLayout {
public:
    virtual ~TradeLayout() = default;
    virtual int fieldCount() const = 0;     // fields the layout reads (fewer stop the import)
    virtual int dateField() const = 0;      // the field that must carry the sauda date
    virtual int userIdField() const = 0;    // terminal filter field
    virtual int clientField() const = 0;    // party filter field
    virtual QChar delimiter() const { return u','; }
    // The text the terminal filter compares, nothing for a layout without
    // one; the text the party filter compares: the fields as the file gives
    // them, unless a layout builds the user id or client code first. Both
    // may throw LineError.
    virtual std::optional<QString> terminalFilterText(const Line& line) const { return line.at(userIdField()); }
    virtual QString partyFilterText(const Line& line) const { return line.at(clientField()); }
    virtual bool skipsFirstLine() const { return false; }
    virtual bool tradeComboKey() const { return false; }     // TradeCombo may send the duplicate test to TrdBank
    virtual bool brokerFromTerminal() const { return false; }  // the terminal mapping sets BrokerCode
    // Fills the row from the line (TExCode and TScpCD too); throws LineError.
    virtual void read(const Line& line, const ImportContext& ctx, StagedRow& row) const = 0;
    // The layout's own step after the last line, inside the import's
    // transaction, on this workstation's staged rows; throws LineError or DbError.
    virtual void afterLastLine(Database& /*db*/, const ImportContext& /*ctx*/) const {}
};

// The frame with one layout: the whole import of ctx.file.
ImportResult runTradeImport(ImportContext& ctx, const TradeLayout& layout);

// The reader of the file-format exchange and trade source, as the import
// button starts it. For NSE-FO "Online" the Orion-Web question is asked when
// the exchange's OrionWeb key (no prefix) is "1". Where an exchange has no
// reader for the source nothing happens.
ImportResult ImportTrades(ImportContext& ctx);

// The base-exchange question of the import button: the format exchange for a
// "*-FO", "*-CD" or "*-EQ" exchange when BaseEx is "Yes", else the exchange;
// another answer (Cancel too) keeps currentTag.
QString chooseFormatExchange(Prompter& prompter, const QString& exchange, const QString& baseEx,
                             const QString& currentTag);

// Messages.
inline const QString kFileNotFound = QStringLiteral("File Not Found.");
inline const QString kAlreadyImported = QStringLiteral("Trades already imported.\r Import trades again ?");
inline const QString kDateMismatch = QStringLiteral("Sauda date and trade date is not equal.");
inline const QString kImportingStatus = QStringLiteral("Importing Trades ...");
inline const QString kOrionQuestion = QStringLiteral("Trade file format ?\n 1. Exchange, 2. Orion-Web");

} // namespace quillon::trades
