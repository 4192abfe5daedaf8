#pragma once
// The balance sheet and profit and loss account: the account trees built
// from Party and Ledger into the work tables vBS and vPNL (one workstation's
// rows told apart by UID), and the two statement classes (BalanceSheet,
// ProfitLossAccount) through which every balance sheet and profit and loss
// report is made, in the main program and in the report engine alike.
//
// The tree is built in memory from the year file's Party and Ledger rows and
// then written into the work table in one transaction. The previous year's
// tree of a comparative report is built the same way from the previous year's
// file opened read-only: nothing is ever written into that file; its tree is
// copied beside the current one (vBS_PY, vPNL_PY) in the current year file.

#include <QList>
#include <QString>
#include <QVariantList>
#include <array>
#include <optional>

namespace quillon {
class Database;
class Prompter;
class Clock;
} // namespace quillon

namespace quillon::statements {

// The tree code after a 4-character code: each position runs through the
// digits and then the letters A to Z ("0009" -> "000A", "000Z" -> "0010").
QString NextGroupCode(const QString& code);
// The schedule label after a label: "A" -> "B", "Z" -> "AA", "AZ" -> "BA".
QString NextScheduleCode(const QString& label);

// One row of a work table.
struct TreeRow {
    QString ptyCode;
    QString pCode;
    QString parent;
    QString ptyName;
    std::optional<QString> key;       // none: the row never reached a top group
    QString type;
    QString subType;
    QString pType;                    // empty: outside the two trees
    std::optional<int> level;
    double balance = 0;
    std::optional<double> pyBalance;
    QString schedule;                 // empty: no schedule label
    QString acShort;
    bool typeIsNull = false;
};

enum class Statement { BalanceSheet, ProfitLoss };

// What the host hands the statements: the year and company it works in and
// where the setup database and the year files lie.
struct StatementHost {
    QString yearCode;      // current year code, such as "2008-2009"
    QString companyCode;
    QString dataFolder;    // holds Setup.db and the year files
    QString yearFile;      // the current year file's name in dataFolder
    Database* setupDb = nullptr;  // the setup database; opened read-only from dataFolder when null
    QString uid;           // the workstation (computer name)
    Prompter* prompter = nullptr; // shows the errors of the balance sheet build
    QString appTitle;
    const Clock* clock = nullptr; // the footer's date and time
    QString pageSize = QStringLiteral("36/72");  // Config.ini [Setup] PageSize: "half/full"
};

// The YearManager row a statement object remembers.
struct YearRow {
    QString yearCode;
    QString startDate;
    QString endDate;
    QString yearDatabase;
    bool isEmpty() const { return yearCode.isEmpty() && yearDatabase.isEmpty(); }
};

// A query over a work table for the report templates: its text and the
// values bound to it.
struct StatementQuery {
    QString sql;
    QVariantList values;
};

// The settings of a statement object (the same for both kinds; comparative
// is ComparativeBS or ComparativePNL).
struct StatementSettings {
    bool comparative = false;
    bool printSchedules = false;
    int prnScheduleLevel = 0;
    int reportFormat = 2;          // 1 concise, 2 detailed
    bool excludeZeroBalances = false;
    bool printHeader = true;
    bool printDateTime = true;
    int reportSize = 1;            // 1 full page, 2 half page
    std::array<QString, 4> ownerInformation;
};

// The work table's name for a statement, and its copy of the previous year.
QString workTable(Statement kind);
QString previousYearTable(Statement kind);
// Creates the work table (or its previous-year copy) when it is missing.
void createWorkTable(Database& db, const QString& table);

// The pure tree build over rows read from a year file (no database): the
// parties, the postings and the date as ISO text. For the balance sheet,
// profit is added to the "PLCY" row and the sundry group names are those
// given. Returns the rows as the work table holds them.
struct PartyRecord {
    QString ptyCode, ptyName, type, subType, acShort;
    bool typeIsNull = false;
};
struct PostingRecord {
    QString ptyCode, bookCode, isoDate;
    double debit = 0, credit = 0;
};
struct TreeInput {
    QList<PartyRecord> parties;
    QList<PostingRecord> postings;
    QString isoDate;
    double profit = 0;
    QString sundryCreditors, sundryDebtors;
    int prnScheduleLevel = 0;
    bool excludeZeroBalances = false;
};
QList<TreeRow> buildTree(Statement kind, const TreeInput& input);

// The common part of the two classes.
class StatementObject {
public:
    StatementObject(Statement kind, StatementHost host);
    virtual ~StatementObject();

    StatementSettings& settings() { return m_settings; }
    const StatementSettings& settings() const { return m_settings; }
    void setSettings(const StatementSettings& s);

    // Keeps the year file and creates its work table when missing.
    void SetDBConnection(Database& db);

    // The page geometry of the text report: page length, header, footer and
    // body lines (from ReportSize, PrintHeader and the page-size pair).
    int pageLength() const { return m_pageLength; }
    int headerLines() const;
    int footerLines() const;
    int bodyLines() const;

    // The year row remembered by the object (filled by FindPreviousYear or
    // by a build for another year).
    const YearRow& yearRow() const { return m_year; }
    // The year carried forward into the given year; fills the remembered row
    // and returns its file name (empty when there is none).
    QString FindPreviousYear(const QString& year);

    // Builds this object's tree for the date ("dd/mm/yyyy") and year code
    // into its work table. Another year's tree is built from that year's file
    // opened read-only and written into the previous-year table of the
    // current file. Returns false when that year's file is missing.
    bool build(const QString& date, const QString& year);

    // The query of the report templates over the work table.
    StatementQuery query(const QString& date, const QString& year);
    // Writes the text report of the date into filePath.
    int writeText(const QDate& date, const QString& filePath);

    Statement kind() const { return m_kind; }
    const StatementHost& host() const { return m_host; }
    Database& database() const { return *m_db; }
    QString reportDate() const { return m_reportDate; }
    // The comparative figures: the previous year's tree beside the current
    // one (PYBalance). No previous year turns the comparative setting off.
    void addComparativeFigures();

protected:
    void recomputeGeometry();
    TreeInput readInput(Database& db, const QString& isoDate, bool current);
    // The profit and loss tree of the balance sheet's rows; sets in.profit,
    // the year's profit that the profit and loss account receives.
    static QList<TreeRow> profitLossTreeOf(TreeInput& in);
    void writeRows(const QString& table, const QList<TreeRow>& rows, bool replaceTable);

    Statement m_kind;
    StatementHost m_host;
    StatementSettings m_settings;
    Database* m_db = nullptr;
    YearRow m_year;
    QString m_reportDate;
    int m_half = 36;
    int m_full = 72;
    int m_pageLength = 72;
};

// clsBS: the balance sheet.
class BalanceSheet : public StatementObject {
public:
    explicit BalanceSheet(StatementHost host) : StatementObject(Statement::BalanceSheet, std::move(host)) {}
    // Builds the tree (showing and swallowing its errors: false) ...
    bool BuildBalanceSheetTable(const QString& date, const QString& year);
    StatementQuery objGetBS_QRY(const QString& date, const QString& year) { return query(date, year); }
    int intGetBS(const QDate& date, const QString& filePath) { return writeText(date, filePath); }
};

// clsPNLAC: the profit and loss account.
class ProfitLossAccount : public StatementObject {
public:
    explicit ProfitLossAccount(StatementHost host) : StatementObject(Statement::ProfitLoss, std::move(host)) {}
    bool BuildProfitLossTable(const QString& date, const QString& year) { return build(date, year); }
    StatementQuery objGetPNLAC_QRY(const QString& date, const QString& year) { return query(date, year); }
    int intGetPNLAC(const QDate& date, const QString& filePath) { return writeText(date, filePath); }
    // The year's profit as on the date (income top group plus expense top
    // group; positive a profit).
    double dblGetProfit(const QString& date, const QString& year);
};

} // namespace quillon::statements
