/*
 * Runs a real main window against a temporary year file and replaces what would need a user or
 * other screens. The constructor fills the context and database, loads the frame and then installs
 * runners that record each report request and answer the print dialog from the test's settings.
 * Tests register the fake screens they need, trigger menu actions, and read the recorded lists.
 * The fakes return preset values that a test can overwrite before the action.
 */
#pragma once
// A main window on a small year file, with fakes of the workspace and the
// finance window, a scripted print-options dialog and a recording report
// runner.

#include "Database.h"
#include "ListScreen.h"
#include "MDIMain.h"
#include "Schema.h"
#include "ScreenStates.h"
#include "TestDoubles.h"
#include "frmPrintOptions.h"

#include <QComboBox>
#include <QDir>
#include <QLabel>
#include <QLineEdit>
#include <QTemporaryDir>
#include <QTreeWidget>
#include <QVBoxLayout>
#include <functional>
#include <memory>

namespace quillon::testing {

// A widget that also implements both screen interfaces, so the frame can show it and query it as
// one object.
class FakeWorkspace : public QWidget, public WorkspaceState, public ListScreen {
public:
    FakeWorkspace() { setObjectName(QStringLiteral("frmTradeSumm")); }
    QString exchange() const override { return ex; }
    QString settlement() const override { return sett; }
    QString dateFrom() const override { return from; }
    QString dateTo() const override { return to; }
    void applyPreset(const WorkspacePreset& preset, const QString& settCode) override {
        // One line of six fields, the settlement last; empty fields keep their separators, for
        // example "state|caption|title|summ|focus|S0812".
        presets << preset.dispState + u'|' + preset.caption + u'|' + preset.title + u'|' +
                       (preset.registerMode ? QStringLiteral("reg") : QStringLiteral("summ")) + u'|' + preset.focus +
                       u'|' + settCode;
    }
    void SetDataSource(const QString& filter) override { reloads << filter; }
    // These differ from the context's MCX and M0805, so a result shows which of the two sources
    // was used. The dates lie inside settlement S0812, which the fixture stores as 01/12/2008 to
    // 31/12/2008.
    QString ex = QStringLiteral("NSE-FO"), sett = QStringLiteral("S0812"), from = QStringLiteral("05/12/2008"),
            to = QStringLiteral("20/12/2008");
    QStringList presets;
    QStringList reloads;
};

// Stands in for the finance window: answers come from the public fields, and calls are counted or
// stored.
class FakeFinance : public QWidget, public FinanceWindowState {
public:
    FakeFinance() { setObjectName(QStringLiteral("frmFinance")); }
    QString vState() const override { return state; }
    QString voucherType() const override { return type; }
    QString voucherDateFrom() const override { return QStringLiteral("01/06/2008"); }
    QString voucherDateTo() const override { return QStringLiteral("30/06/2008"); }
    std::optional<VoucherRow> selectedVoucher() const override { return voucher; }
    // The two defaults differ (Rcpt for the ledger, Jrnl for the register), so asking with the
    // wrong flag shows in the result. Reset either optional to act as if nothing were selected.
    std::optional<QString> selectedVoucherType(bool ledger) const override {
        return ledger ? ledgerType : registerType;
    }
    void takeFocus() override { ++focusTaken; }
    void applyPreset(const FinancePreset& preset) override { presets << preset; }
    QString state = QStringLiteral("Disp_PtyLdgr");
    QString type = QStringLiteral("Journal");
    std::optional<VoucherRow> voucher =
        VoucherRow{QStringLiteral("Jrnl"), QStringLiteral("JRNL"), QStringLiteral("J/12"), QStringLiteral("P001")};
    std::optional<QString> ledgerType = QStringLiteral("Rcpt");
    std::optional<QString> registerType = QStringLiteral("Jrnl");
    int focusTaken = 0;
    QList<FinancePreset> presets;
};

// What the print-options dialog showed when it opened.
struct DialogSeen {
    // Copied out as text, so the values stay as they were at opening whatever the edit hook
    // changes later.
    QString caption, exchange, settlement, from, to, tag, series, party, book;
    QStringList disabled;
    QStringList formats;
};

// frame is declared after the context and the doubles it is built on, so it is destroyed before
// them.
struct MainWindowFixture {
    QTemporaryDir dir;
    WorkingContext ctx;
    ScriptedPrompter prompter;
    FakeHost host;
    FixedClock clock;
    RecordingCommands commands;
    std::unique_ptr<MDIMain> frame;

    QList<DialogSeen> dialogs;
    // generate and edit are read each time a dialog opens, so set them before triggering the
    // action: true confirms the dialog, false cancels it.
    bool generate = true;
    std::function<void(frmPrintOptions&)> edit;
    QStringList reports;  // key | RptState | SettCode

    // QPointer turns null when its widget is deleted, while the entry stays, so the list size
    // still tells how many windows were created.
    QList<QPointer<FakeWorkspace>> workspaces;
    QList<QPointer<FakeFinance>> financeWindows;

    // startUp: the menu entries shown as start-up shows them.
    explicit MainWindowFixture(bool startUp = true) {
        ctx.installFolder = dir.path() + QStringLiteral("/inst");
        ctx.programFolder = dir.path() + QStringLiteral("/bin");
        QDir().mkpath(ctx.installFolder);
        QDir().mkpath(ctx.programFolder);
        ctx.vOwnerInfo = {QStringLiteral("ACME SHARES"), QStringLiteral("1 MAIN ROAD"), {}, {}, {}};
        ctx.vYearStart = QStringLiteral("01/04/2008");
        ctx.vYearEnd = QStringLiteral("31/03/2009");
        ctx.vExCode = QStringLiteral("MCX");
        ctx.vSettCode = QStringLiteral("M0805");
        ctx.vReportFormat = QStringLiteral("New");
        ctx.vPageSize = QStringLiteral("36/72");
        ctx.vPrnDevice = QStringLiteral("lp0");
        ctx.vRptMode = QStringLiteral("InBuilt");
        ctx.vPrnHeader = QStringLiteral("1");
        ctx.vPrnDtTime = QStringLiteral("0");
        ctx.vDatabaseName = ctx.installFolder + QStringLiteral("/Database/F0108-09.db");
        ctx.vYearDatabase = QStringLiteral("F0108-09.db");
        // SQLite creates the file but not its folder, so the folder has to exist before the open
        // below.
        QDir().mkpath(ctx.installFolder + QStringLiteral("/Database"));
        ctx.vDb = std::make_unique<Database>();
        ctx.vDb->open(ctx.vDatabaseName, Database::Mode::Create);
        createBaseTables(*ctx.vDb);
        const QList<QVariantList> settlements = {{"NSE-FO", "S0801", "01/01/2008", "31/01/2008"},
                                                 {"NSE-FO", "S0812", "01/12/2008", "31/12/2008"},
                                                 {"MCX", "M0805", "02/05/2008", "30/05/2008"}};
        for (const QVariantList& s : settlements)
            ctx.vDb->exec(QStringLiteral("INSERT INTO Settlement (ExCode, SettCode, SettDtFrom, SettDtTo) "
                                         "VALUES (?, ?, ?, ?)"),
                          s);
        // A marker value: a recorded report that still shows "prev" means the action left RptState
        // unchanged.
        ctx.request.RptState = QStringLiteral("prev");

        // The frame is built once the context and the year file are filled. Entries are made
        // visible only after load().
        frame = std::make_unique<MDIMain>(ctx, Services{prompter, host, clock, commands});
        frame->load();
        if (startUp)
            for (const QString& entry : startupVisibleEntries()) frame->setEntryVisible(entry, true);
        // Reads the request at the moment the report is run, so later changes to it do not alter
        // what was recorded.
        frame->setReportRunner([this](const QString& key) {
            reports << key + u'|' + ctx.request.RptState + u'|' + ctx.request.SettCode;
        });
        // Takes the place of showing the dialog: first the snapshot, then the test's edit, then
        // the button's handler called directly.
        frame->setPrintDialogRunner([this](frmPrintOptions& d) {
            DialogSeen seen;
            seen.caption = d.windowTitle();
            seen.exchange = d.cmbExchange->currentText();
            seen.settlement = d.cmbSettCode->currentText();
            seen.from = d.mskDtFrom->text();
            seen.to = d.mskDtTo->text();
            seen.tag = d.Tag;
            seen.series = d.lblSeries->text();
            seen.party = d.mskPtyFilt->text();
            seen.book = d.mskISINFilt->text();
            // The casts give the braced list a single element type, which the range-for needs.
            for (QWidget* w : {static_cast<QWidget*>(d.cmbExchange), static_cast<QWidget*>(d.cmbSettCode),
                               static_cast<QWidget*>(d.mskDtFrom), static_cast<QWidget*>(d.mskDtTo),
                               static_cast<QWidget*>(d.mskPtyFilt), static_cast<QWidget*>(d.mskISINFilt),
                               static_cast<QWidget*>(d.cmbRptFormat)})
                if (!w->isEnabled()) seen.disabled << w->objectName();
            // formats stays empty when the format box is disabled, even if the box holds items.
            if (d.cmbRptFormat->isEnabled())
                for (int i = 0; i < d.cmbRptFormat->count(); ++i) seen.formats << d.cmbRptFormat->itemText(i);
            dialogs << seen;
            if (edit) edit(d);
            if (generate) d.cmdOk_Click();
            else d.cmdCancel_Click();
        });
    }

    // The name is derived from the code: P001 becomes "P001 NAME".
    void addParty(const QString& code, const QString& type) {
        ctx.vDb->exec(QStringLiteral("INSERT INTO Party (PtyCode, PtyName, Type) VALUES (?, ?, ?)"),
                      {code, code + QStringLiteral(" NAME"), type});
    }

    // The workspace and the finance window, as their screens will register.
    void registerWorkspace() {
        // All four actions share one kind of factory. Each call creates a new widget without a
        // parent and hands it to the frame; the fixture keeps only a weak pointer to it.
        for (MenuAction a : {MenuAction::SaudaRegister, MenuAction::SaudaSummClientwise,
                             MenuAction::SaudaSummScripwise, MenuAction::ChargesRegister})
            frame->registerScreen(a, [this] {
                auto* w = new FakeWorkspace;
                workspaces << w;
                return w;
            });
    }
    void registerFinance() {
        for (MenuAction a : {MenuAction::PartyLedger, MenuAction::GeneralLedger, MenuAction::VoucherRegister,
                             MenuAction::PartyTrialBalance, MenuAction::GeneralTrialBalance})
            frame->registerScreen(a, [this] {
                auto* w = new FakeFinance;
                financeWindows << w;
                return w;
            });
    }
    // Opens a finance window and makes it the active screen.
    FakeFinance* openFinance() {
        // Needs registerFinance() first. The result is null when no finance window was ever
        // created or when the latest one has been deleted.
        frame->action(MenuAction::PartyLedger)->trigger();
        return financeWindows.isEmpty() ? nullptr : financeWindows.last().data();
    }
};

} // namespace quillon::testing
