#pragma once
// The main window's print and export items apart from the widgets: how each
// presets the print-options dialog, which report key and mode it passes to
// the report bridge, the checks run after the dialog, the presets of the
// workspace and finance items, the old-style profit and loss account and
// balance sheet made in the program, and the database snapshot that "Send
// Database" mails.

#include "Context.h"
#include "MainMenu.h"
#include "ReportBridge.h"
#include "ScreenStates.h"
#include "Startup.h"

#include <QDate>
#include <QList>
#include <QString>
#include <functional>
#include <memory>
#include <optional>

namespace quillon {

// Where a preset comes from.
enum class ExchangeFrom { Workspace, Current, None };
enum class SettlementFrom { Workspace, WorkspaceValidated, Empty, CurrentValidated, None };
enum class DatesFrom { Workspace, Settlement, Year, FinanceVoucherDates, NotPreset };
enum class PrintFollowUp { Report, BankBookCheck, CashBookCheck, VoucherSlip, Statement };
enum class StateFrom { Fixed, FinanceState, VoucherRegisterType, VoucherSlip };

struct PrintItem {
    int number = 0;
    QString caption;        // the menu item
    QString dialogCaption;  // the print-options dialog's caption
    ExchangeFrom exchange = ExchangeFrom::Workspace;
    SettlementFrom settlement = SettlementFrom::Workspace;
    DatesFrom dates = DatesFrom::Workspace;
    bool exchangeOff = false;   // cmbExchange disabled
    bool settOff = false;       // cmbSettCode disabled
    bool datesOff = false;      // both date boxes disabled
    bool fromDateOff = false;   // mskDtFrom disabled
    bool partyOff = false;      // mskPtyFilt disabled
    bool seriesOff = true;      // mskISINFilt disabled
    bool formatOff = false;     // cmbRptFormat disabled
    QStringList formats;        // cmbRptFormat entries ("Format 1" selected); empty: none offered
    QString tag;                // the dialog's Tag
    QString key;                // report key of RunReport
    StateFrom stateFrom = StateFrom::Fixed;
    QString rptState;           // RptState (Fixed), or the slip mode (VoucherSlip)
    bool setsState = false;     // whether RptState is set at all
    PrintFollowUp followUp = PrintFollowUp::Report;
};

// Items 1 to 28 of the print table, and 29: the Finance "Depritiation Report".
const QList<PrintItem>& printItems();
const PrintItem* printItem(int number);

// The four Share display items.
std::optional<WorkspacePreset> workspacePreset(MenuAction action);
// The five Finance items; year start and end from the working context.
std::optional<FinancePreset> financePreset(MenuAction action, const WorkingContext& ctx);

// Checks after the bank-book and cash-book dialogs. The code is bound as a
// parameter. Database errors throw DbError.
bool bankBookExists(Database& db, const QString& code);
bool cashBookExists(Database& db);

// RptState of a voucher slip: mode "~" type.
QString voucherSlipState(const QString& mode, const QString& type);

// The old-style profit and loss account and balance sheet, made in the
// program by the statement classes of the finance reports.
enum class StatementKind { ProfitAndLoss, BalanceSheet };

struct StatementSettings {
    bool printDateTime = false;
    std::array<QString, 5> ownerInformation;
    bool printHeader = false;
    int reportFormat = 1;      // 1 concise, 2 detailed
    int reportSize = 2;        // 1 full page, 2 half page
    bool printSchedules = false;
    bool comparative = false;  // ComparativePNL / ComparativeBS
    int prnScheduleLevel = 0;  // 5 for the balance sheet; 0 unset
    bool excludeZeroBalances = true;
};

class FinanceStatement {
public:
    virtual ~FinanceStatement() = default;
    // Writes the statement as of the date into the text file. Throws on failure.
    virtual void write(Database& db, const StatementSettings& settings, const QDate& asOf,
                       const QString& filePath) = 0;
};
using FinanceStatementFactory = std::function<std::unique_ptr<FinanceStatement>(StatementKind)>;

// Makes the previewer of a report file.
using PreviewFactory = std::function<std::unique_ptr<IPreviewSetup>()>;

// A report file shown as the report engine shows one: "InBuilt" in the
// previewer (PrinterDevice, Source, ReportTitle, PageLength, then Preview),
// any other mode in the desktop's text viewer. Failures are shown (critical).
void PreviewReport(const QString& device, const QString& file, const QString& title, const QString& length,
                   const QString& rptMode, const Services& services, const PreviewFactory& factory = {});

// A "1"/"0" (or "True"/"-1") setting as a flag.
bool settingFlag(const QString& value);

// Items 25 and 26 after the dialog closed with Generate: the "New" style runs
// the report key "PNL" / "BS" through runReport; any other style asks the
// three questions, makes the statement with a fresh object of the factory
// into Report/PNL.txt or Report/BS.txt, reports "Report Generated
// Sucessfully." and prints or previews the file. Without a factory the old
// style is reported as not available and nothing is asked.
void RunFinanceStatement(StatementKind kind, WorkingContext& ctx, const Services& services,
                         const std::function<void(const QString&)>& runReport,
                         const FinanceStatementFactory& statements, const PreviewFactory& previews = {});

// "Send Database": the consistent copy of the open year file that is mailed.
// Made with VACUUM INTO in a private folder (Export/Mail, owner only) of the
// installation, replacing an older copy; the file name is the year file's.
// Returns the copy's path; throws DbError (the database's text) or
// std::runtime_error on failure.
QString makeDatabaseSnapshot(const WorkingContext& ctx);
// The mailer's one argument: its four fields joined by joinArgumentFields,
// so that a "|" in the company name or the path passes whole.
QString mailerArgument(const QString& recipient, const QString& companyName, const QString& file);
inline const QString kMailerProgram = QStringLiteral("postwick");

// The desktop calculators looked for on the PATH, in this order.
const QStringList& calculatorPrograms();

} // namespace quillon
