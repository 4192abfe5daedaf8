/*
 * Holds the table of print and export entries, the presets of some menu actions, and the code that
 * makes the two finance statements, previews a report and copies the open database. The table is
 * plain data: a caller finds an entry by number and reads from it what to preset.
 * RunFinanceStatement works on the request in the shared context, asks its questions through the
 * prompter, writes a text file and then passes it to the printer or to PreviewReport. Errors
 * thrown while a statement is written or previewed become messages, whereas makeDatabaseSnapshot
 * throws and leaves the reporting to its caller.
 */
#include "PrintItems.h"

#include "ArgumentLine.h"
#include "Installation.h"
#include "Objects.h"
#include "ReportWriter.h"
#include "VB.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <cerrno>
#include <cstdio>
#include <cstring>
#include <stdexcept>

namespace quillon {

namespace {

const QString kCrLf = QStringLiteral("\r\n");
const QStringList kFormats12 = {QStringLiteral("Format 1"), QStringLiteral("Format 2")};
const QStringList kFormats14 = {QStringLiteral("Format 1"), QStringLiteral("Format 2"), QStringLiteral("Format 3"),
                                QStringLiteral("Format 4")};

// Builds the entries in the order of their numbers, 1 to 29. Each starts from PrintItem's
// defaults; the helpers yearly and financial call add and then set the fields their group shares,
// and the code after the call may replace some of these again.
QList<PrintItem> buildItems() {
    QList<PrintItem> items;
    // The returned reference points into the list, and a later append may move the elements.
    // Finish with one entry before adding the next, as each statement or block below does.
    auto add = [&items](int number, const char* caption, const char* dialog, const char* key) -> PrintItem& {
        PrintItem p;
        p.number = number;
        p.caption = QString::fromUtf8(caption);
        p.dialogCaption = QString::fromUtf8(dialog);
        p.key = QString::fromUtf8(key);
        items.append(p);
        return items.last();
    };
    // Entries 3, 4 and 5 share the key "OpenPs". The state sets 4 ("WPL") apart from 3 and 5,
    // which are both "WOPL" and differ in their captions.
    auto state = [](PrintItem& p, const char* value) {
        p.setsState = true;
        p.rptState = QString::fromLatin1(value);
    };
    // Share: the exchange from the workspace, validated.
    add(1, "Daily Sauda Register / Contract Note", "Print Option -> Daily Sauda Register", "Contract").formats =
        kFormats12;
    add(2, "Sauda Summary", "Print Option -> Sauda Summary", "SaudaSummary").formats = kFormats12;
    state(add(3, "Delivery Statement", "Print Option -> Delivery Statement", "OpenPs"), "WOPL");
    state(add(4, "With Estimated Profit/Loss", "Print Option -> OpenPs With M2M P/L", "OpenPs"), "WPL");
    state(add(5, "With Out Estimated Profit/Loss", "Print Option -> OpenPs Without M2M P/L", "OpenPs"), "WOPL");
    {
        // Entries 6 and 7 treat settlement and dates alike: the dates follow from the validated
        // settlement and their boxes are off. The bill alone adds a choice of four formats.
        PrintItem& p = add(6, "Detailed Bill", "Print Option -> Detail Bill", "Bill");
        p.settlement = SettlementFrom::WorkspaceValidated;
        p.dates = DatesFrom::Settlement;
        p.datesOff = true;
        p.formats = kFormats14;
    }
    {
        PrintItem& p = add(7, "Billwise Summary", "Print Option -> Billws Summary", "BillSumm");
        p.settlement = SettlementFrom::WorkspaceValidated;
        p.dates = DatesFrom::Settlement;
        p.datesOff = true;
    }
    add(8, "Brokerage Register", "Print Option -> Brokerage Register", "BrkgReg").partyOff = true;
    // Shared by entries 9 to 14, 16 and 17: no settlement, and the dates of the whole year. The
    // exchange source keeps its default here, while financial sets it to None.
    auto yearly = [&](int number, const char* caption, const char* dialog, const char* key) -> PrintItem& {
        PrintItem& p = add(number, caption, dialog, key);
        p.settlement = SettlementFrom::Empty;
        p.dates = DatesFrom::Year;
        return p;
    };
    yearly(9, "Charges Register", "Print Option -> Charges Register", "ChrgReg");
    yearly(10, "Turnover Report", "Print Option -> Turnover Report", "TOReport").seriesOff = false;
    {
        PrintItem& p = yearly(11, "Clientwise/Scriptwise Sauda Register (Cumulative)",
                              "Print Option -> Sauda Register (Cumulative)", "Sauda Register");
        p.settOff = true;
        p.seriesOff = false;
    }
    yearly(12, "Clientwise/Scriptwise P/L Summary (Cumulative)", "Print Option -> Sauda Summary (Cumulative)",
           "SaudaSumm")
        .settOff = true;
    yearly(13, "Clientwise Brokerage Summary (Cumulative)",
           "Print Option -> Clientws Brokerage Summary (Cumulative)", "BrkgRpt");
    yearly(14, "Clientwise Brokerage/TO Report", "Print Option -> Cli. Brokerage/Turnover Report", "BrkgTO").settOff =
        true;
    add(15, "Clientwise IM/MTM Status Register", "Print Option -> Cli. IM/MTM Status Register", "ClMTMStatus");
    // Both entries get the same settings and differ in number, texts and key, so a change in the
    // loop's body reaches both.
    for (auto [n, caption, dialog, key] :
         {std::tuple{16, "Clientwise/Scriptwise Arbitrage Report", "Print Option -> Arbitrage Report", "Arbitrage"},
          std::tuple{17, "Clientwise Funding Report", "Print Option -> Clientwise Funding Report", "Funding"}}) {
        PrintItem& p = yearly(n, caption, dialog, key);
        p.exchangeOff = true;
        p.settOff = true;
        p.formatOff = true;
    }

    // Finance: neither exchange nor settlement preset, both boxes off.
    auto financial = [&](int number, const char* caption, const char* dialog, const char* key) -> PrintItem& {
        PrintItem& p = add(number, caption, dialog, key);
        p.exchange = ExchangeFrom::None;
        p.settlement = SettlementFrom::None;
        p.dates = DatesFrom::FinanceVoucherDates;
        p.exchangeOff = true;
        p.settOff = true;
        return p;
    };
    {
        // The bank book and the cash book share the key "CashBook2"; the tag and the follow-up
        // check tell them apart, so both must be set for each.
        PrintItem& p = financial(18, "Bank Book", "Print Option -> Bank Book", "CashBook2");
        p.tag = QStringLiteral("BankBook");
        p.followUp = PrintFollowUp::BankBookCheck;
    }
    {
        PrintItem& p = financial(19, "Cash Book", "Print Option -> Cash Book", "CashBook2");
        p.tag = QStringLiteral("CashBook");
        p.followUp = PrintFollowUp::CashBookCheck;
    }
    {
        // The ledger names a source for its state but leaves rptState at its default, whereas
        // entries 21 to 23 give a source and a text.
        PrintItem& p = financial(20, "Ledger", "Print Option -> Ledger", "PtyLdgr");
        p.partyOff = true;
        p.setsState = true;
        p.stateFrom = StateFrom::FinanceState;
    }
    {
        PrintItem& p = financial(21, "Voucher Register", "Print Option -> Voucher Register", "VchrReg");
        p.setsState = true;
        p.stateFrom = StateFrom::VoucherRegisterType;
        p.rptState = QStringLiteral("VchrPrn_Clws");
    }
    for (auto [n, caption, dialog, mode] :
         {std::tuple{22, "Voucher Slip (Clientwise)", "Print Option -> Voucher Slip (Clientws)", "VchrPrn_Clws"},
          std::tuple{23, "Voucher Slip (Numberwise)", "Print Option -> Voucher Slip (Numberws)", "VchrPrn_Nmws"}}) {
        PrintItem& p = financial(n, caption, dialog, "VchrPrn");
        p.dates = DatesFrom::NotPreset;
        p.seriesOff = false;
        p.setsState = true;
        p.stateFrom = StateFrom::VoucherSlip;
        // This text is the one difference between the two slips apart from number and captions.
        // voucherSlipState joins such a mode with a voucher type.
        p.rptState = QString::fromLatin1(mode);
        p.followUp = PrintFollowUp::VoucherSlip;
    }
    financial(24, "Interest Calculation", "Print Option -> Interest Calculation", "IntCalc");
    for (auto [n, caption, dialog, key] :
         {std::tuple{25, "Profit/ Loss Statement", "Print Option -> Profit & Loss Statement", "PNL"},
          std::tuple{26, "Balance Sheet", "Print Option -> Balance Sheet", "BS"}}) {
        PrintItem& p = financial(n, caption, dialog, key);
        // A statement covers the year, so the voucher dates set by financial are replaced and the
        // from-date box is off. RunFinanceStatement reads just the end date, DtTo.
        p.dates = DatesFrom::Year;
        p.fromDateOff = true;
        p.partyOff = true;
        p.followUp = PrintFollowUp::Statement;
    }

    // Tools.
    add(27, "Delivery Position Export", "Export -> Delivery Position", "OpenPS_Export");
    {
        PrintItem& p = add(28, "Trades Export", "Export -> Trades", "Trade Export");
        p.exchange = ExchangeFrom::Current;
        p.settlement = SettlementFrom::CurrentValidated;
        p.dates = DatesFrom::Settlement;
    }

    // The Finance print pop-up's depreciation report, over the year.
    {
        PrintItem& p = financial(29, "Depritiation Report", "Print Option -> Depritiation Report", "DeprCalc");
        p.dates = DatesFrom::Year;
        p.partyOff = true;
    }
    return items;
}

} // namespace

// The table is built on the first call and lives until the program ends; the language makes that
// first build happen once even with several threads. Pointers into it therefore stay valid.
const QList<PrintItem>& printItems() {
    static const QList<PrintItem> items = buildItems();
    return items;
}

// Searches by the entry's number, not by its place in the list, so the order may change freely. An
// unknown number such as 0 or 30 gives null, which the caller must test for.
const PrintItem* printItem(int number) {
    for (const PrintItem& p : printItems())
        if (p.number == number) return &p;
    return nullptr;
}

// Any action other than these four gives nothing, so the function can be asked about every menu
// action. The fields are filled by position, and two strings exchanged would still compile. The
// clientwise and the scripwise summary share the state "SaudaSumm" and differ in caption and
// title.
std::optional<WorkspacePreset> workspacePreset(MenuAction action) {
    switch (action) {
    case MenuAction::SaudaRegister:
        return WorkspacePreset{QStringLiteral("Share - Sauda Register"), QStringLiteral("SAUDA REGISTER"),
                               QStringLiteral("SaudaReg"), true, QStringLiteral("cmbExchange")};
    case MenuAction::ChargesRegister:
        return WorkspacePreset{QStringLiteral("Share - Charges Register"), QStringLiteral("CHARGES REGISTER"),
                               QStringLiteral("ChargesReg"), true, QStringLiteral("cmbExchange")};
    case MenuAction::SaudaSummClientwise:
        return WorkspacePreset{QStringLiteral("Share - Clientwise Sauda Summary"),
                               QStringLiteral("CLIENTWISE SAUDA SUMMARY"), QStringLiteral("SaudaSumm"), false,
                               QStringLiteral("cmbSettCode")};
    case MenuAction::SaudaSummScripwise:
        return WorkspacePreset{QStringLiteral("Share - Serieswise Sauda Summary"),
                               QStringLiteral("SERIESWISE SAUDA SUMMARY"), QStringLiteral("SaudaSumm"), false,
                               QStringLiteral("cmbSettCode")};
    default:
        return std::nullopt;
    }
}

// Each party and general pair shares a branch, with the same panel, boxes and focus; state,
// caption and title depend on which of the two was chosen. The boxes pair a control's name with
// its starting text. The year's dates are read from the context at the call, so a preset has to be
// fetched again after the year changes.
std::optional<FinancePreset> financePreset(MenuAction action, const WorkingContext& ctx) {
    FinancePreset p;
    switch (action) {
    case MenuAction::PartyLedger:
    case MenuAction::GeneralLedger: {
        const bool party = action == MenuAction::PartyLedger;
        p.state = party ? QStringLiteral("Disp_PtyLdgr") : QStringLiteral("Disp_GnrLdgr");
        p.caption = party ? QStringLiteral("Finance - Party Ledger") : QStringLiteral("Finance - General Ledger");
        p.titleLabel = QStringLiteral("lblDisp_Title");
        p.title = party ? QStringLiteral("PARTY LEDGER") : QStringLiteral("GENERAL LEDGER");
        p.panel = QStringLiteral("picDisp");
        p.hideBalance = true;
        p.boxes = {{QStringLiteral("mskDisp_PtyCode"), QString()},
                   {QStringLiteral("lblDisp_PtyName"), QString()},
                   {QStringLiteral("mskDisp_DtFr"), ctx.vYearStart},
                   {QStringLiteral("mskDisp_DtTo"), ctx.vYearEnd}};
        p.focus = QStringLiteral("mskDisp_PtyCode");
        return p;
    }
    case MenuAction::VoucherRegister:
        // This preset leaves the title label and the title at their defaults, and it is the one
        // that asks for the voucher types to be filled.
        p.state = QStringLiteral("VchrReg");
        p.caption = QStringLiteral("Finance - Voucher Register");
        p.panel = QStringLiteral("picVchrReg");
        p.fillVoucherTypes = true;
        p.boxes = {{QStringLiteral("mskVReg_DtFrom"), ctx.vYearStart}, {QStringLiteral("mskVReg_DtTo"), ctx.vYearEnd}};
        p.focus = QStringLiteral("cmbVReg_Type");
        return p;
    case MenuAction::PartyTrialBalance:
    case MenuAction::GeneralTrialBalance: {
        const bool party = action == MenuAction::PartyTrialBalance;
        p.state = party ? QStringLiteral("Disp_PtyLdgrSumm") : QStringLiteral("Disp_GnrLdgrSumm");
        p.caption = party ? QStringLiteral("Finance - Party Ledger Trial Balance")
                          : QStringLiteral("Finance - General Ledger Trial Balance");
        p.titleLabel = QStringLiteral("lblLdgr_Title");
        p.title = party ? QStringLiteral("PARTY LEDGER TRIAL BALANCE") : QStringLiteral("GENERAL LEDGER TRIAL BALANCE");
        p.panel = QStringLiteral("picLdgr");
        // A trial balance has a range of parties but a single date, the year's end; there is no
        // from-date box as in the ledger.
        p.boxes = {{QStringLiteral("mskLdgr_PtyFr"), QString()},
                   {QStringLiteral("mskLdgr_PtyTo"), QString()},
                   {QStringLiteral("mskLdgr_DtTo"), ctx.vYearEnd}};
        p.focus = QStringLiteral("mskLdgr_PtyFr");
        return p;
    }
    default:
        return std::nullopt;
    }
}

// The type is part of the test, so the code of a party that is not a bank does not count. One row
// is enough for the answer, hence LIMIT 1, and a valid value means that a row was found.
bool bankBookExists(Database& db, const QString& code) {
    return db.scalar(QStringLiteral("SELECT 1 FROM Party WHERE PtyCode = ? AND Type = 'BANK' LIMIT 1"),
                     {code.trimmed()})
        .isValid();
}

// Takes no code, unlike the bank test: one party of type CASH is enough.
bool cashBookExists(Database& db) {
    return db.scalar(QStringLiteral("SELECT 1 FROM Party WHERE Type = 'CASH' LIMIT 1")).isValid();
}

// With the mode "VchrPrn_Nmws" and the type "X" the result is "VchrPrn_Nmws~X". An empty type
// still leaves the tilde at the end.
QString voucherSlipState(const QString& mode, const QString& type) { return mode + u'~' + type; }

// "True" in any letter case and any number but zero count as set, so "1", "-1" and "0.5" are true;
// "", "0" and "Yes" are false.
bool settingFlag(const QString& value) {
    const QString v = value.trimmed();
    if (v.compare(QLatin1String("True"), Qt::CaseInsensitive) == 0) return true;
    bool ok = false;
    const double n = v.toDouble(&ok);
    return ok && n != 0;
}

// The mode is compared exactly: "InBuilt" uses the preview component, and any other text, the
// empty one included, opens the file with the desktop's program. The device, title and length
// matter to the component alone.
void PreviewReport(const QString& device, const QString& file, const QString& title, const QString& length,
                   const QString& rptMode, const Services& services, const PreviewFactory& factory) {
    if (rptMode == QLatin1String("InBuilt")) {
        try {
            std::unique_ptr<IPreviewSetup> preview =
                factory ? factory() : createObject<IPreviewSetup>(QStringLiteral("MorvalePreview.Setup"));
            if (!preview) throw std::runtime_error("ActiveX component can't create object");
            // The component receives pointers to the services' objects, so these must stay alive
            // while it is in use. The preview object itself is destroyed when the try block ends.
            preview->setHost(ComponentHost{&services.prompter, &services.commands, &services.clock, &services.host});
            preview->PrinterDevice(device);
            preview->Source(file);
            preview->ReportTitle(title);
            preview->PageLength(length);
            preview->Preview();
        } catch (const DbError& e) {
            // This type has its own handler ahead of the general one so that text(), not what(),
            // supplies the message.
            services.prompter.message(e.text(), Icon::Critical, kAppTitle);
        } catch (const std::exception& e) {
            services.prompter.message(QString::fromUtf8(e.what()), Icon::Critical, kAppTitle);
        }
        return;
    }
    if (!services.commands.openWithDesktop(file))
        services.prompter.message(QStringLiteral("File not found"), Icon::Critical, kAppTitle);
}

void RunFinanceStatement(StatementKind kind, WorkingContext& ctx, const Services& services,
                         const std::function<void(const QString&)>& runReport,
                         const FinanceStatementFactory& statements, const PreviewFactory& previews) {
    const bool pnl = kind == StatementKind::ProfitAndLoss;
    // The style "New" passes the statement's key to runReport and ends here, without a question or
    // a file; an empty runReport means that nothing happens. Any other style continues with the
    // statement writer below.
    if (ctx.vReportFormat == QLatin1String("New")) {
        if (runReport) runReport(pnl ? QStringLiteral("PNL") : QStringLiteral("BS"));
        return;
    }
    const QString title = pnl ? QStringLiteral("Profit & Loss Statement") : QStringLiteral("Balance Sheet");
    Prompter& prompter = services.prompter;
    // Tested before the questions, so nobody answers three prompts for a statement that cannot be
    // started.
    if (!statements || !ctx.vDb) {
        prompter.message(QStringLiteral("The \"Old\" style ") + title +
                             QStringLiteral(" is not available yet; choose the report style \"New\"."),
                         Icon::Information, kAppTitle);
        return;
    }

    const QString folder = reportFolder(ctx.installFolder);
    QDir().mkpath(folder);
    const QString file = folder + (pnl ? QStringLiteral("/PNL.txt") : QStringLiteral("/BS.txt"));
    ReportRequest& r = ctx.request;
    // Stored in the shared request, where the path remains after the return, even if the statement
    // fails.
    r.FilePath = file;

    StatementSettings s;
    s.printDateTime = settingFlag(ctx.vPrnDtTime);
    s.ownerInformation = ctx.vOwnerInfo;
    s.printHeader = settingFlag(ctx.vPrnHeader);
    const QString format =
        prompter.input(QStringLiteral("Enter Report Format") + kCrLf + QStringLiteral("'C' - Concise, 'D' - Detailed"),
                       QStringLiteral("C"), false, kAppTitle)
            .value_or(QString());
    // Only "D" in either letter case, spaces ignored, selects 2. Any other text gives 1, and so
    // does a prompt that returns no answer, because value_or turns it into an empty text.
    s.reportFormat = format.trimmed().toUpper() == QLatin1String("D") ? 2 : 1;
    // "Full" gives 1; any other page size gives 2.
    s.reportSize = r.PrnPageSize == QLatin1String("Full") ? 1 : 2;
    const QString schedules =
        prompter.input(QStringLiteral("Print Schedules ? (Y/N)"), QStringLiteral("Y"), false, kAppTitle)
            .value_or(QString());
    s.printSchedules = schedules.toUpper() == QLatin1String("Y");
    const QString comparative =
        prompter
            .input(pnl ? QStringLiteral("Comparative PNL ? (Y/N)") : QStringLiteral("Comparative B/S ? (Y/N)"),
                   QStringLiteral("N"), false, kAppTitle)
            .value_or(QString());
    // The test runs the other way round from the one for schedules: "N" or "n" switches the
    // comparison off, and every other result, an empty one included, switches it on.
    s.comparative = comparative.toUpper() != QLatin1String("N");
    // Set for the balance sheet alone; the profit and loss statement keeps the default level.
    if (!pnl) s.prnScheduleLevel = 5;
    s.excludeZeroBalances = true;

    // A statement that could not be made is reported, never announced as made.
    try {
        // Parsed inside the try block so that a date that cannot be read is shown as a message and
        // returns before anything is written.
        const std::optional<QDate> asOf = vb::parseDate(r.DtTo);
        if (!asOf) throw std::runtime_error("Type mismatch");
        std::unique_ptr<FinanceStatement> statement = statements(kind);
        if (!statement) throw std::runtime_error("ActiveX component can't create object");
        statement->write(*ctx.vDb, s, *asOf, file);
    } catch (const DbError& e) {
        prompter.message(e.text(), Icon::Critical, kAppTitle);
        return;
    } catch (const std::exception& e) {
        prompter.message(QString::fromUtf8(e.what()), Icon::Critical, kAppTitle);
        return;
    }
    prompter.message(QStringLiteral("Report Generated Sucessfully."), Icon::Information, kAppTitle);

    // Reached after a successful write. "Printer" and "Preview" each take their own way; with any
    // other target the file is simply left in the report folder.
    if (r.PrnTo == QLatin1String("Printer")) {
        // Printed raw by the spooler, as the report engine prints: a print
        // command that cannot be run or refuses the file is said so.
        const QString failure = printRawFile(services.commands, ctx.vPrnDevice, file);
        if (!failure.isEmpty()) prompter.message(failure, Icon::Critical, kAppTitle);
        return;
    }
    if (r.PrnTo == QLatin1String("Preview")) {
        // The page size holds two lengths divided by a slash: with "36/72", "Half" takes "36" and
        // any other size takes "72". Without a slash the second part is empty.
        const QString length = r.PrnPageSize == QLatin1String("Half") ? ctx.vPageSize.section(u'/', 0, 0)
                                                                       : ctx.vPageSize.section(u'/', 1, 1);
        PreviewReport(ctx.vPrnDevice, file, title, length, ctx.vRptMode, services, previews);
    }
}

// Writes the copy under a hidden working name, restricts it to the owner and then renames it, so a
// half-written copy does not appear under the final name. Returns the path of the finished copy;
// an older copy stays in place until the rename.
QString makeDatabaseSnapshot(const WorkingContext& ctx) {
    if (!ctx.vDb || !ctx.vDb->isOpen()) throw std::runtime_error("No year database is open.");
    const QString exportDir = exportFolder(ctx.installFolder);
    const QString mailDir = exportDir + QStringLiteral("/Mail");
    // The parent comes first because mkdir creates a single level. The link test precedes the
    // others because exists() and isDir() follow links and would accept a link to a folder.
    for (const QString& dir : {exportDir, mailDir}) {
        const QFileInfo info(dir);
        if (info.isSymLink()) throw std::runtime_error(("Folder is a symbolic link: " + dir).toStdString());
        if (!info.exists() && !QDir().mkdir(dir))
            throw std::runtime_error(("Cannot create the folder " + dir).toStdString());
        if (!QFileInfo(dir).isDir()) throw std::runtime_error(("Not a folder: " + dir).toStdString());
    }
    // Done before the copy is written, because the working file gets its own permissions only
    // after VACUUM INTO has ended.
    QFile::setPermissions(mailDir, QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner);

    // Keeps the file name without its folders: "/data/Y2.db" gives "Y2.db", which then lands in
    // the mail folder.
    QString name = QFileInfo(ctx.vDatabaseName).fileName();
    if (name.isEmpty()) name = QStringLiteral("Database.db");
    const QString target = mailDir + u'/' + name;
    const QString part = mailDir + QStringLiteral("/.") + name + QStringLiteral(".part");
    QFile::remove(part);  // a leftover of a failed copy (a link is removed, not followed)
    try {
        // SQLite refuses to write into a file that already has content, hence the removal above.
        // The database stays open meanwhile, but VACUUM fails inside an open transaction, so call
        // this outside one.
        ctx.vDb->exec(QStringLiteral("VACUUM INTO ?"), {part});
    } catch (...) {
        QFile::remove(part);
        throw;
    }
    QFile::setPermissions(part, QFileDevice::ReadOwner | QFileDevice::WriteOwner);
    // rename(2) replaces an older copy (or a link of that name) in one step.
    if (std::rename(QFile::encodeName(part).constData(), QFile::encodeName(target).constData()) != 0) {
        // Saved at once, because removing the file may change errno before the message is built.
        const int error = errno;
        QFile::remove(part);
        throw std::runtime_error(std::string("Cannot replace the copy: ") + std::strerror(error));
    }
    return target;
}

// The four fields go in a fixed order: recipient, the line with the company's name, the standing
// text and the file's path. Whoever takes the argument apart depends on that order.
QString mailerArgument(const QString& recipient, const QString& companyName, const QString& file) {
    return joinArgumentFields({recipient, QStringLiteral("Database From ") + companyName,
                               QStringLiteral("Mail auto generated by postwick."), file});
}

// Program names alone, in a fixed order; whether one of them is installed is not tested here. The
// list is built once, so the returned reference stays valid.
const QStringList& calculatorPrograms() {
    static const QStringList programs = {QStringLiteral("gnome-calculator"), QStringLiteral("kcalc"),
                                         QStringLiteral("galculator"),       QStringLiteral("mate-calc"),
                                         QStringLiteral("qalculate-gtk"),    QStringLiteral("xcalc")};
    return programs;
}

} // namespace quillon
