/*
 * Runs the main window: it builds the menu bar from the mainMenuEntries table, opens screens as
 * MDI children or separate windows, and keeps the status bar in step with the active one. Screen
 * factories and handlers are registered by MenuAction, and refreshEnabled then enables the items
 * whose need is met. A triggered item reaches onAction, which runs a built-in step, a print item,
 * a handler or openItemScreen and reports what they throw. Screens are found again by object name,
 * so openScreen and findScreen depend on the same names.
 */
#include "MDIMain.h"

#include "IniFile.h"
#include "KeepScreen.h"
#include "SharedForms.h"
#include "frmMain.h"
#include "frmPopupMenu.h"
#include "frmPrintOptions.h"
#include "ListScreen.h"

#include <QAction>
#include <QAbstractItemView>
#include <QPointer>
#include <QCursor>
#include <QApplication>
#include <QCheckBox>
#include <QCloseEvent>
#include <QComboBox>
#include <QDialog>
#include <QFileInfo>
#include <QLabel>
#include <QLineEdit>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QMenu>
#include <QMenuBar>
#include <QPainter>
#include <QStandardPaths>
#include <QStatusBar>
#include <QStyle>

namespace quillon {

namespace {

const QString kWorkspaceForm = QStringLiteral("frmTradeSumm");
const QString kFinanceForm = QStringLiteral("frmFinance");

void selectText(QComboBox* box, const QString& text) {
    // The match ignores case. A text that is not in the list gives index -1, which leaves the box
    // with nothing selected.
    const int index = box->findText(text, Qt::MatchFixedString);
    box->setCurrentIndex(index);
}

// A small drawn image for keys the style has no picture for.
QIcon drawnIcon(const QString& letters, const QColor& colour) {
    QPixmap pm(24, 24);
    pm.fill(Qt::transparent);
    QPainter p(&pm);
    p.setRenderHint(QPainter::Antialiasing);
    p.setBrush(colour);
    p.setPen(colour.darker(150));
    // The half-pixel inset puts the one-pixel outline on whole pixels, so it stays sharp with
    // antialiasing on.
    p.drawRoundedRect(QRectF(1.5, 1.5, 21, 21), 4, 4);
    p.setPen(Qt::white);
    QFont f = p.font();
    f.setBold(true);
    // Two letters need the smaller size to fit the 24-pixel square.
    f.setPixelSize(letters.size() > 1 ? 9 : 13);
    p.setFont(f);
    p.drawText(QRect(0, 0, 24, 24), Qt::AlignCenter, letters);
    return QIcon(pm);
}

} // namespace

MDIMain::MDIMain(WorkingContext& ctx, Services services, QWidget* parent)
    : QMainWindow(parent), m_ctx(ctx), m_s(services), m_area(new QMdiArea(this)) {
    setObjectName(QStringLiteral("MDIMain"));
    // The program's icon, which every screen copies.
    setWindowIcon(drawnIcon(QStringLiteral("Q"), QColor(0x1f, 0x3a, 0x5f)));
    setCentralWidget(m_area);
    m_area->setObjectName(QStringLiteral("mdiArea"));
    m_area->setBackground(palette().brush(QPalette::Dark));
    // The filter reports resizes of the MDI area, so that eventFilter can centre the launcher
    // again.
    m_area->viewport()->installEventFilter(this);

    // StatusBar_Mdi: 1 the active screen's keys, 2 the year period, 3 the company.
    m_status = statusBar();
    m_status->setObjectName(QStringLiteral("StatusBar_Mdi"));
    m_legend = new QLabel(this);
    m_legend->setObjectName(QStringLiteral("StatusBar_Mdi_Panel1"));
    m_ownInfo = new QLabel(this);
    m_ownInfo->setObjectName(QStringLiteral("StatusBar_Mdi_Panel2"));
    m_ownName = new QLabel(this);
    m_ownName->setObjectName(QStringLiteral("StatusBar_Mdi_Panel3"));
    m_status->addWidget(m_legend, 1);
    m_status->addPermanentWidget(m_ownInfo);
    m_status->addPermanentWidget(m_ownName);

    // "Apply Filter" opens the column filter popup over the active list.
    m_columnFilter = &ShowColumnFilterPopup;

    // The menus must exist before refreshEnabled runs, because it looks up the action of each item
    // entry and uses it without a null test. The column filter is set above for the same call, as
    // it decides whether "Apply Filter" is enabled.
    buildImages();
    buildMenus();
    refreshEnabled();

    connect(m_area, &QMdiArea::subWindowActivated, this, [this](QMdiSubWindow* sub) {
        // Qt sends a null window when no child is active any more; the legend is left alone then.
        if (!sub) return;
        if (sub == m_launcherWindow && m_launcher) m_launcher->activate();
        const auto it = m_legends.constFind(sub->widget());
        if (it != m_legends.cend()) {
            m_legendOwner = sub->widget();
            setKeyLegend(*it);
        }
    });
}

MDIMain::~MDIMain() {
    // The child windows go after this object's members: nothing of theirs
    // may call back into it then.
    disconnect(m_area, nullptr, this, nullptr);
    m_area->viewport()->removeEventFilter(this);
    // A screen takes itself out of m_legends when it is destroyed, so the keys still here are live
    // widgets. keys() returns a copy, which the loop can walk whatever happens to the map.
    for (QWidget* screen : m_legends.keys()) {
        disconnect(screen, nullptr, this, nullptr);
        screen->removeEventFilter(this);
    }
}

// ---------------------------------------------------------------- menus

void MDIMain::buildMenus() {
    for (const MenuEntry& e : mainMenuEntries()) {
        // A parent is found only if its menu has already been built, so the table must list a menu
        // before its entries. A menu without a known parent goes on the menu bar and a separator
        // is dropped, but an item needs its parent to exist.
        QMenu* parentMenu = e.parent.isEmpty() ? nullptr : m_menus.value(e.parent);
        switch (e.kind) {
        case MenuEntry::Kind::Menu: {
            QMenu* m = parentMenu ? parentMenu->addMenu(e.caption) : menuBar()->addMenu(e.caption);
            m->setObjectName(e.name);
            m->menuAction()->setObjectName(e.name);
            m->menuAction()->setVisible(e.visible);
            m_menus.insert(e.name, m);
            break;
        }
        case MenuEntry::Kind::Separator:
            if (parentMenu) parentMenu->addSeparator()->setObjectName(e.name);
            break;
        case MenuEntry::Kind::Item: {
            QAction* a = parentMenu->addAction(e.caption);
            a->setObjectName(e.name);
            if (!e.shortcut.isEmpty()) a->setShortcut(QKeySequence(e.shortcut));
            a->setVisible(e.visible);
            a->setCheckable(e.checkable);
            m_actions.insert(e.name, a);
            // The connection keeps a pointer into the table for as long as the action lives, so
            // the table must stay in place and unchanged.
            const MenuEntry* entry = &e;
            connect(a, &QAction::triggered, this, [this, entry] { onAction(*entry); });
            break;
        }
        }
    }
    // Shortcuts work while their menu is closed.
    for (QAction* a : std::as_const(m_actions))
        if (!a->shortcut().isEmpty()) addAction(a);
    // The window list is rebuilt each time the menu opens, so it needs no upkeep when children
    // come, go or change their titles.
    connect(m_menus.value(kMenuWindow), &QMenu::aboutToShow, this, &MDIMain::fillWindowMenu);
}

void MDIMain::fillWindowMenu() {
    QMenu* windows = m_menus.value(kMenuWindow);
    windows->clear();
    QMdiSubWindow* current = m_area->currentSubWindow();
    for (QMdiSubWindow* sub : m_area->subWindowList()) {
        QAction* a = windows->addAction(sub->windowTitle());
        a->setCheckable(true);
        a->setChecked(sub == current);
        // The child may be closed between the listing and the click; the guarded pointer is null
        // then and the click does nothing.
        QPointer<QMdiSubWindow> target(sub);
        connect(a, &QAction::triggered, this, [this, target] {
            if (target) bringToFront(target->widget());
        });
    }
}

QMenu* MDIMain::menu(const QString& name) const { return m_menus.value(name); }
QAction* MDIMain::action(const QString& name) const { return m_actions.value(name); }

QAction* MDIMain::action(MenuAction a, int printItem) const {
    // One MenuAction can stand for several print items, so printItem is part of the lookup. The
    // result is null when the table has no such entry.
    const MenuEntry* e = menuEntry(a, printItem);
    return e ? m_actions.value(e->name) : nullptr;
}

QMenu* MDIMain::popupMenu(Popup which) const {
    switch (which) {
    case Popup::SharePrint: return menu(kMenuSharePrint);
    case Popup::FinancePrint: return menu(kMenuFinancePrint);
    case Popup::Delete: return menu(kMenuDelete);
    case Popup::Filter: return menu(kMenuFilter);
    }
    return nullptr;
}

void MDIMain::popup(Popup which, const QPoint& globalPos) {
    if (QMenu* m = popupMenu(which)) m->popup(globalPos);
}

void MDIMain::popupNamed(const QString& menuName, const QPoint& globalPos) {
    if (QMenu* m = menu(menuName)) m->popup(globalPos);
}

void MDIMain::setEntryVisible(const QString& caption, bool visible) {
    for (const MenuEntry& e : mainMenuEntries()) {
        // Captions are compared in the form plainCaption gives them, so callers pass the plain
        // text. There is no stop at the first match: entries that share a caption are all shown or
        // hidden together.
        if (e.kind == MenuEntry::Kind::Separator || plainCaption(e.caption) != caption) continue;
        if (e.kind == MenuEntry::Kind::Menu) m_menus.value(e.name)->menuAction()->setVisible(visible);
        else m_actions.value(e.name)->setVisible(visible);
    }
}

std::optional<bool> MDIMain::entryVisible(const QString& caption) const {
    for (const MenuEntry& e : mainMenuEntries()) {
        if (e.kind == MenuEntry::Kind::Separator || plainCaption(e.caption) != caption) continue;
        if (e.kind == MenuEntry::Kind::Menu) return m_menus.value(e.name)->menuAction()->isVisible();
        return m_actions.value(e.name)->isVisible();
    }
    // No value means that no entry has this caption, which a caller can tell apart from an entry
    // that is hidden.
    return std::nullopt;
}

const MDIMain::Registered* MDIMain::registeredForm(const QString& form) const {
    for (const MenuEntry& e : mainMenuEntries()) {
        // Several menu items may open the same form with different presets. The first one in table
        // order that has a registered screen supplies the factory, and entries that merely depend
        // on the form are passed over.
        if (e.form != form || e.need != MenuNeed::Screen) continue;
        const auto it = m_screens.constFind(int(e.action));
        if (it != m_screens.cend()) return &*it;
    }
    return nullptr;
}

bool MDIMain::needMet(const MenuEntry& e) const {
    switch (e.need) {
    case MenuNeed::None: return true;
    case MenuNeed::Screen: return m_screens.contains(int(e.action));
    case MenuNeed::Workspace: return registeredForm(kWorkspaceForm) != nullptr;
    case MenuNeed::FinanceWindow: return registeredForm(kFinanceForm) != nullptr;
    case MenuNeed::Handler:
        // The column filter is kept in its own member because it takes the position and the
        // control; looking for it in m_handlers would leave the item disabled.
        if (e.action == MenuAction::ApplyFilter) return bool(m_columnFilter);
        return m_handlers.contains(int(e.action));
    }
    return false;
}

void MDIMain::refreshEnabled() {
    const QAction* multi = action(MenuAction::MultipleSelection);
    for (const MenuEntry& e : mainMenuEntries()) {
        if (e.kind != MenuEntry::Kind::Item) continue;
        bool on = e.enabled && needMet(e);
        // These two follow the check mark of MultipleSelection in place of the table's enabled
        // flag: with the mark off they are disabled even when their handlers are registered.
        if (e.action == MenuAction::SelectAll || e.action == MenuAction::UnselectAll)
            on = needMet(e) && multi && multi->isChecked();
        m_actions.value(e.name)->setEnabled(on);
    }
}

void MDIMain::registerScreen(MenuAction a, ScreenFactory create, ScreenPreset prepare) {
    // Registering an action again replaces its earlier factory. All items are refreshed, since a
    // newly registered workspace or finance screen can also enable items that only depend on it.
    m_screens.insert(int(a), Registered{std::move(create), std::move(prepare)});
    refreshEnabled();
}

void MDIMain::registerAction(MenuAction a, std::function<void()> handler) {
    m_handlers.insert(int(a), std::move(handler));
    refreshEnabled();
}

void MDIMain::setColumnFilterHandler(std::function<void(double, double, QWidget*)> handler) {
    m_columnFilter = std::move(handler);
    refreshEnabled();
}

// This setter and those below it do not refresh the menus, because needMet asks about none of
// these members; they are read at the moment of use.
void MDIMain::setFinanceStatements(FinanceStatementFactory factory) { m_statements = std::move(factory); }
void MDIMain::setReportRunner(std::function<void(const QString&)> runner) { m_reportRunner = std::move(runner); }
void MDIMain::setEngineFactory(PrintEngineFactory factory) { m_engineFactory = std::move(factory); }
void MDIMain::setPrintDialogRunner(std::function<void(frmPrintOptions&)> runner) {
    m_dialogRunner = std::move(runner);
}
void MDIMain::setPreviewFactory(PreviewFactory factory) { m_previews = std::move(factory); }
void MDIMain::setProgramSearchPath(const QStringList& folders) { m_searchPath = folders; }
void MDIMain::setCompanySelection(std::function<void()> open) { m_openCompanySelection = std::move(open); }

void MDIMain::openCompanySelection() {
    if (m_openCompanySelection) m_openCompanySelection();
}

// ---------------------------------------------------------------- handlers

void MDIMain::showError(const std::exception& error) {
    const auto* db = dynamic_cast<const DbError*>(&error);
    m_s.prompter.message(db ? db->text() : QString::fromUtf8(error.what()), Icon::Critical, kAppTitle);
}

void MDIMain::onAction(const MenuEntry& entry) {
    // A failing step is reported and leaves the program running.
    try {
        switch (entry.action) {
        case MenuAction::Print: runPrintItem(entry.printItem); break;
        case MenuAction::ScreenExport: screenExport(); break;
        case MenuAction::SendDatabase: sendDatabase(); break;
        case MenuAction::Calculator: startCalculator(); break;
        case MenuAction::ApplyFilter: applyFilter(); break;
        case MenuAction::ClearFilter: clearFilter(); break;
        case MenuAction::MultipleSelection: afterMultipleSelection(); break;
        // The remaining actions are decided by the table: a screen entry opens its screen, others
        // call their registered handler, and without one nothing happens. A handler registered for
        // an action named above does not come through here; MultipleSelection calls its own in
        // afterMultipleSelection.
        default:
            if (entry.need == MenuNeed::Screen) {
                openItemScreen(entry);
            } else if (const auto it = m_handlers.constFind(int(entry.action)); it != m_handlers.cend()) {
                (*it)();
            }
            break;
        }
    } catch (const std::exception& error) {
        showError(error);
    }
}

void MDIMain::openItemScreen(const MenuEntry& entry) {
    const auto it = m_screens.constFind(int(entry.action));
    if (it == m_screens.cend()) return;
    QWidget* screen = openScreen(entry.form, entry.window, it->create, it->prepare);
    // A modal dialog has been run and deleted by the time openScreen returns, so it comes back as
    // null and gets no preset.
    if (!screen) return;
    // The workspace presets are asked first, and the finance presets only when the action has
    // none. The casts leave a screen without the matching interface as its factory made it.
    if (const auto preset = workspacePreset(entry.action)) {
        if (auto* ws = dynamic_cast<WorkspaceState*>(screen)) ws->applyPreset(*preset, m_ctx.vSettCode);
        if (preset->registerMode) setEntryVisible(QStringLiteral("Change UCC"), true);
    } else if (const auto preset = financePreset(entry.action, m_ctx)) {
        if (auto* fw = dynamic_cast<FinanceWindowState*>(screen)) fw->applyPreset(*preset);
    }
}

void MDIMain::multipleSelectionClick() {
    QAction* multi = action(MenuAction::MultipleSelection);
    // setChecked does not emit triggered, so the follow-up has to be called by hand. A click in
    // the menu needs no such toggle: Qt has already flipped the mark when triggered arrives.
    multi->setChecked(!multi->isChecked());
    afterMultipleSelection();
}

void MDIMain::afterMultipleSelection() {
    // The items are refreshed before the handler runs, so it finds "Select All" and "Unselect All"
    // already in their new state.
    refreshEnabled();
    if (const auto it = m_handlers.constFind(int(MenuAction::MultipleSelection)); it != m_handlers.cend()) (*it)();
}

void MDIMain::screenExport() { ExportListViewToExcel(m_ctx, m_s.commands, m_s.prompter, activeControl()); }

void MDIMain::applyFilter() {
    // The coordinates are those that attachFilterMenu stored when the filter menu was last opened
    // over a list.
    if (m_columnFilter) m_columnFilter(m_ctx.vFilterX, m_ctx.vFilterY, activeControl());
}

void MDIMain::clearFilter() {
    if (auto* list = dynamic_cast<ListScreen*>(activeScreen())) list->SetDataSource(QString());
}

void MDIMain::startCalculator() {
    for (const QString& name : calculatorPrograms()) {
        // With an empty search path Qt looks through the system's PATH. The first program found is
        // the one used; if it fails to start, the error is shown and the others are not tried.
        const QString path = QStandardPaths::findExecutable(name, m_searchPath);
        if (path.isEmpty()) continue;
        if (!m_s.commands.startDetached(path, {}))
            m_s.prompter.message(QStringLiteral("File not found"), Icon::Critical, kAppTitle);
        return;
    }
    m_s.prompter.message(QStringLiteral("No calculator program is installed (") +
                             calculatorPrograms().join(QStringLiteral(", ")) + QStringLiteral(")."),
                         Icon::Information, kAppTitle);
}

void MDIMain::sendDatabase() {
    if (m_s.prompter.yesNo(QStringLiteral("Do you want to email your database ?"), Icon::Question, kAppTitle) !=
        Answer::Yes)
        return;
    const QString mailer = m_ctx.programFolder + u'/' + kMailerProgram;
    if (!QFileInfo(mailer).isFile()) return;
    const QString recipient = ReadINI(QStringLiteral("Setup"), QStringLiteral("MailTo"), m_ctx.configPath()).trimmed();
    if (recipient.isEmpty()) {
        m_s.prompter.message(QStringLiteral("No mailbox to send the database to: set MailTo in the [Setup] section "
                                            "of Config.ini."),
                             Icon::Exclamation, kAppTitle);
        return;
    }
    // The copy is made only once the mailer and the mailbox are known, so a run that stops earlier
    // makes no snapshot. An exception from here is shown by onAction.
    const QString copy = makeDatabaseSnapshot(m_ctx);
    if (!m_s.commands.startDetached(mailer, {mailerArgument(recipient, m_ctx.vOwnerInfo[0], copy)}))
        m_s.prompter.message(QStringLiteral("File not found"), Icon::Critical, kAppTitle);
}

// ---------------------------------------------------------------- print items

WorkspaceState* MDIMain::workspace() {
    // A workspace that is already open is used with whatever the user has set in it. Otherwise a
    // new one is opened without its menu preset. The result is null when no workspace is
    // registered or the screen lacks the interface.
    QWidget* screen = findScreen(kWorkspaceForm);
    if (!screen) {
        // Opened with its own defaults by this reading.
        const Registered* reg = registeredForm(kWorkspaceForm);
        if (!reg) return nullptr;
        screen = openScreen(kWorkspaceForm, WindowKind::Single, reg->create);
    }
    return dynamic_cast<WorkspaceState*>(screen);
}

// Only the active screen counts: unlike the workspace, a finance window in the background is
// neither looked for nor opened.
FinanceWindowState* MDIMain::financeWindow() const { return dynamic_cast<FinanceWindowState*>(activeScreen()); }

void MDIMain::runReport(const QString& key) {
    // An installed runner takes the place of RunReport entirely, and the engine factory is then
    // not used.
    if (m_reportRunner) m_reportRunner(key);
    else RunReport(key, m_ctx, m_s, m_engineFactory);
}

void MDIMain::runPrintItem(int number) {
    const PrintItem* p = printItem(number);
    if (!p) return;
    const bool needsWorkspace = p->exchange == ExchangeFrom::Workspace ||
                                p->settlement == SettlementFrom::Workspace ||
                                p->settlement == SettlementFrom::WorkspaceValidated ||
                                p->dates == DatesFrom::Workspace;
    // Any state that is not fixed is read from the finance window, so it counts as a need. The
    // later uses of fw without a null test depend on this condition covering them.
    const bool needsFinance = p->dates == DatesFrom::FinanceVoucherDates || p->stateFrom != StateFrom::Fixed ||
                              p->followUp == PrintFollowUp::BankBookCheck ||
                              p->followUp == PrintFollowUp::CashBookCheck;
    WorkspaceState* ws = needsWorkspace ? workspace() : nullptr;
    FinanceWindowState* fw = needsFinance ? financeWindow() : nullptr;
    // A missing window ends the item quietly, before any dialog has been shown.
    if ((needsWorkspace && !ws) || (needsFinance && !fw)) return;

    // A fresh dialog, preset for this report.
    frmPrintOptions d(m_ctx, m_s.prompter, m_s.clock, this);
    d.setWindowTitle(p->dialogCaption);
    bool cancel = false;
    // Exchange, settlement and dates are preset in this order, so a later preset has the last word
    // over anything an earlier validation filled in. The cancel flag only receives the
    // validation's answer; it is not tested, and the dialog opens either way.
    if (p->exchange == ExchangeFrom::Workspace) {
        selectText(d.cmbExchange, ws->exchange());
        d.cmbExchange_Validate(cancel);
    } else if (p->exchange == ExchangeFrom::Current) {
        selectText(d.cmbExchange, m_ctx.vExCode);
        d.cmbExchange_Validate(cancel);
    }
    switch (p->settlement) {
    case SettlementFrom::Workspace: d.cmbSettCode->setCurrentText(ws->settlement()); break;
    case SettlementFrom::WorkspaceValidated:
        d.cmbSettCode->setCurrentText(ws->settlement());
        d.cmbSettCode_Validate(cancel);
        break;
    case SettlementFrom::Empty: d.cmbSettCode->setCurrentText(QString()); break;
    case SettlementFrom::CurrentValidated:
        d.cmbSettCode->setCurrentText(m_ctx.vSettCode);
        d.cmbSettCode_Validate(cancel);
        break;
    case SettlementFrom::None: break;
    }
    switch (p->dates) {
    case DatesFrom::Workspace:
        d.mskDtFrom->setText(ws->dateFrom());
        d.mskDtTo->setText(ws->dateTo());
        break;
    case DatesFrom::Year:
        d.mskDtFrom->setText(m_ctx.vYearStart);
        d.mskDtTo->setText(m_ctx.vYearEnd);
        break;
    case DatesFrom::FinanceVoucherDates:
        d.mskDtFrom->setText(fw->voucherDateFrom());
        d.mskDtTo->setText(fw->voucherDateTo());
        break;
    case DatesFrom::Settlement:
    case DatesFrom::NotPreset: break;
    }
    if (p->exchangeOff) d.cmbExchange->setEnabled(false);
    if (p->settOff) d.cmbSettCode->setEnabled(false);
    if (p->datesOff) {
        d.mskDtFrom->setEnabled(false);
        d.mskDtTo->setEnabled(false);
    }
    if (p->fromDateOff) d.mskDtFrom->setEnabled(false);
    if (p->partyOff) d.mskPtyFilt->setEnabled(false);
    if (p->seriesOff) d.mskISINFilt->setEnabled(false);
    if (!p->tag.isEmpty()) d.Tag = p->tag;
    if (!p->formats.isEmpty()) d.offerReportFormats(p->formats);
    if (p->formatOff) d.cmbRptFormat->setEnabled(false);
    std::optional<VoucherRow> voucher;
    // A table row with this follow-up must also take its state or its dates from the finance
    // window, since that is what makes fw available here. The voucher type replaces a tag set from
    // the table just above.
    if (p->followUp == PrintFollowUp::VoucherSlip) {
        voucher = fw->selectedVoucher();
        d.Tag = fw->voucherType().toUpper();
        // The series field does duty as the book field for a slip, so its label changes and the
        // book code is put into it. With no voucher selected both filters are emptied.
        d.lblSeries->setText(QStringLiteral("Book"));
        d.mskPtyFilt->setText(voucher ? voucher->partyCode : QString());
        d.mskISINFilt->setText(voucher ? voucher->bookCode : QString());
    }

    {
        // The finance window is read after the dialog: a close of it while
        // the dialog waits leaves it whole until this call has returned.
        KeepScreen keepFinance(fw ? dynamic_cast<QWidget*>(fw) : nullptr);
        if (m_dialogRunner) m_dialogRunner(d);
        else d.exec();
        // A finance window that was closed while the dialog waited ends the run, as the steps
        // below would still read from it.
        if (fw && keepFinance.closed()) return;
    }

    // The dialog's choices are read from the shared request. Because this is a reference, the
    // changes made below reach the report through m_ctx.
    ReportRequest& r = m_ctx.request;
    if (p->followUp == PrintFollowUp::VoucherSlip) r.SettCode = voucher ? voucher->serialNo : QString();
    if (r.cancelled()) return;

    switch (p->followUp) {
    case PrintFollowUp::BankBookCheck:
    case PrintFollowUp::CashBookCheck: {
        const bool bank = p->followUp == PrintFollowUp::BankBookCheck;
        // With no year database open the book counts as not found. Only the bank check looks at
        // the code from the dialog; the cash check asks whether there is a cash book at all.
        const bool found = m_ctx.vDb && (bank ? bankBookExists(*m_ctx.vDb, r.PtyFilt) : cashBookExists(*m_ctx.vDb));
        if (!found) {
            m_s.prompter.message(bank ? QStringLiteral("Invalid bank book code.")
                                      : QStringLiteral("Invalid cash book code."),
                                 Icon::Critical, kAppTitle);
            fw->takeFocus();
            return;
        }
        break;
    }
    case PrintFollowUp::VoucherSlip: {
        const bool ledger = fw->vState() == QLatin1String("Disp_PtyLdgr") ||
                            fw->vState() == QLatin1String("Disp_GnrLdgr");
        // The two ledger states are passed on as a flag. When no type comes back, the item ends
        // without a message.
        const std::optional<QString> type = fw->selectedVoucherType(ledger);
        if (!type) return;
        r.RptState = voucherSlipState(p->rptState, *type);
        runReport(p->key);
        return;
    }
    case PrintFollowUp::Statement:
        // The callback sends the statement's own reports through runReport, so an installed report
        // runner receives them too.
        RunFinanceStatement(p->number == 25 ? StatementKind::ProfitAndLoss : StatementKind::BalanceSheet, m_ctx, m_s,
                            [this](const QString& key) { runReport(key); }, m_statements, m_previews);
        return;
    case PrintFollowUp::Report: break;
    }

    // Without setsState the request keeps the RptState it had after the dialog. The non-fixed
    // cases can use fw because they made the finance window a need at the start.
    if (p->setsState) {
        switch (p->stateFrom) {
        case StateFrom::Fixed: r.RptState = p->rptState; break;
        case StateFrom::FinanceState: r.RptState = fw->vState(); break;
        case StateFrom::VoucherRegisterType: r.RptState = voucherSlipState(p->rptState, fw->voucherType()); break;
        case StateFrom::VoucherSlip: break;
        }
    }
    runReport(p->key);
}

// ---------------------------------------------------------------- screens

QMdiSubWindow* MDIMain::subWindowOf(QWidget* screen) const {
    for (QMdiSubWindow* sub : m_area->subWindowList())
        if (sub->widget() == screen) return sub;
    return nullptr;
}

void MDIMain::bringToFront(QWidget* screen) {
    if (!screen) return;
    // An MDI screen sits inside a subwindow, and it is this frame that has to be restored and
    // activated. A screen without one is a window of its own and is raised directly.
    if (QMdiSubWindow* sub = subWindowOf(screen)) {
        if (sub->isMinimized()) sub->showNormal();
        sub->show();
        m_area->setActiveSubWindow(sub);
        sub->raise();
        return;
    }
    if (screen->isMinimized()) screen->showNormal();
    screen->show();
    screen->raise();
    screen->activateWindow();
}

QWidget* MDIMain::findScreen(const QString& form) const {
    // MDI children are searched first, then the windows directly owned by this one. Menus are
    // excluded because they are child windows too and carry object names from the table.
    for (QMdiSubWindow* sub : m_area->subWindowList())
        if (sub->widget() && sub->widget()->objectName() == form) return sub->widget();
    for (QWidget* child : findChildren<QWidget*>(Qt::FindDirectChildrenOnly))
        if (child->isWindow() && child->objectName() == form && !qobject_cast<QMenu*>(child)) return child;
    return nullptr;
}

void MDIMain::attachFilterMenu(QAbstractItemView* list) {
    // The list may be gone when the callback runs. The position is stored in any case, but the
    // menu opens only over a list that still exists.
    QPointer<QAbstractItemView> guard(list);
    attachColumnFilterMenu(list, [this, guard](double x, double y) {
        m_ctx.vFilterX = x;
        m_ctx.vFilterY = y;
        if (guard) popup(Popup::Filter, QCursor::pos());
    });
}

QWidget* MDIMain::openScreen(const QString& form, WindowKind kind, const ScreenFactory& create,
                             const ScreenPreset& prepare) {
    // Single and Owned screens exist once: an open one is brought forward and prepared again for
    // the new request. Modal and NewWindow skip this and build a fresh screen each time.
    if (kind == WindowKind::Single || kind == WindowKind::Owned) {
        if (QWidget* open = findScreen(form)) {
            bringToFront(open);
            if (prepare) prepare(open);
            return open;
        }
    }
    QWidget* screen = create ? create() : nullptr;
    if (!screen) return nullptr;
    // findScreen goes by this name. A factory that names its own screen should use the form's
    // name, or the next request will open a second one.
    if (screen->objectName().isEmpty()) screen->setObjectName(form);
    if (screen->windowIcon().isNull()) screen->setWindowIcon(windowIcon());

    switch (kind) {
    case WindowKind::Modal: {
        if (auto* dialog = qobject_cast<QDialog*>(screen)) {
            if (!dialog->parentWidget()) dialog->setParent(this, dialog->windowFlags() | Qt::Dialog);
            // The dialog may delete itself while exec runs; the guarded pointer is null then, and
            // deleting null does nothing.
            QPointer<QDialog> guard(dialog);
            // The preparation has to come first here, since exec does not return until the dialog
            // is finished.
            if (prepare) prepare(dialog);
            dialog->exec();
            delete guard.data();
            return nullptr;
        }
        // A screen that is not a QDialog cannot be waited for: it blocks the other windows but
        // this call returns at once, and the screen deletes itself when closed.
        screen->setParent(this, Qt::Dialog);
        screen->setWindowModality(Qt::ApplicationModal);
        screen->setAttribute(Qt::WA_DeleteOnClose);
        if (prepare) prepare(screen);
        screen->show();
        return screen;
    }
    case WindowKind::Owned:
        // setParent hides the widget, so it must come before show. The Window flag keeps the
        // screen a window of its own instead of embedding it in this one.
        screen->setParent(this, Qt::Window);
        screen->setAttribute(Qt::WA_DeleteOnClose);
        screen->show();
        if (prepare) prepare(screen);
        return screen;
    case WindowKind::Single:
    case WindowKind::NewWindow: {
        QMdiSubWindow* sub = m_area->addSubWindow(screen);
        // Closing the frame deletes it together with the screen inside, so a closed Single screen
        // is built anew the next time.
        sub->setAttribute(Qt::WA_DeleteOnClose);
        sub->setWindowIcon(windowIcon());
        screen->show();
        sub->show();
        m_area->setActiveSubWindow(sub);
        if (prepare) prepare(screen);
        return screen;
    }
    }
    return screen;
}

QWidget* MDIMain::activeScreen() const {
    // An active window owned by this one goes before the MDI children. When the main window
    // itself, a menu or a window with another parent is active, the current MDI child is the
    // answer.
    QWidget* active = QApplication::activeWindow();
    if (active && active != this && active->isWindow() && active->parentWidget() == this &&
        !qobject_cast<QMenu*>(active))
        return active;
    QMdiSubWindow* sub = m_area->currentSubWindow();
    return sub ? sub->widget() : nullptr;
}

QWidget* MDIMain::activeControl() const {
    QWidget* screen = activeScreen();
    if (!screen) return nullptr;
    QWidget* focus = QApplication::focusWidget();
    // The focus counts only when it lies within the screen. Otherwise the screen's own focusWidget
    // gives the control that last had it, so commands still find the list after the focus has
    // moved elsewhere.
    if (focus && screen->isAncestorOf(focus)) return focus;
    return screen->focusWidget();
}

// ---------------------------------------------------------------- status bar and images

void MDIMain::setKeyLegend(const QString& legend) { m_legend->setText(legend); }
QString MDIMain::keyLegend() const { return m_legend->text(); }
QStatusBar* MDIMain::StatusBar_Mdi() const { return m_status; }

void MDIMain::bindKeyLegend(QWidget* screen, const QString& legend) {
    if (!screen) return;
    // Binding a screen again only replaces its text. A second connection to destroyed would run
    // the clean-up twice.
    const bool known = m_legends.contains(screen);
    m_legends.insert(screen, legend);
    if (!known) {
        screen->installEventFilter(this);
        connect(screen, &QObject::destroyed, this, [this, screen] {
            m_legends.remove(screen);
            if (!m_legendOwner) setKeyLegend(QString());
        });
    }
    // A screen that is already active gets no further activation event, so its legend has to be
    // shown right away.
    if (activeScreen() == screen) {
        m_legendOwner = screen;
        setKeyLegend(legend);
    }
}

bool MDIMain::eventFilter(QObject* watched, QEvent* event) {
    if (watched == m_area->viewport() && event->type() == QEvent::Resize && m_launcher) {
        m_launcher->centre();
        // Returning false lets the viewport carry out the resize itself.
        return false;
    }
    auto* screen = qobject_cast<QWidget*>(watched);
    if (screen && m_legends.contains(screen)) {
        // Only screens that are windows of their own are handled by this event; MDI children get
        // their legend from subWindowActivated.
        if (event->type() == QEvent::WindowActivate && screen->isWindow()) {
            m_legendOwner = screen;
            setKeyLegend(m_legends.value(screen));
        } else if (event->type() == QEvent::Close && m_legendOwner == screen) {
            m_legendOwner = nullptr;
            setKeyLegend(QString());
        }
    }
    return QMainWindow::eventFilter(watched, event);
}

const QStringList& MDIMain::imageKeys() {
    static const QStringList keys = {
        QStringLiteral("Process"), QStringLiteral("Return"),  QStringLiteral("Add"),   QStringLiteral("Edit"),
        QStringLiteral("Delete"),  QStringLiteral("Print"),   QStringLiteral("Save"),  QStringLiteral("Import"),
        QStringLiteral("Help"),    QStringLiteral("Display"), QStringLiteral("Split"), QStringLiteral("Calender"),
        QStringLiteral("Find"),    QStringLiteral("lt")};
    return keys;
}

void MDIMain::buildImages() {
    struct Source {
        const char* key;
        QStyle::StandardPixmap standard;
        const char* letters;
        QColor colour;
    };
    // SP_CustomBase marks a key for which no style picture is asked. The keys must stay in step
    // with imageKeys, as image returns an empty icon for a key that is not listed here.
    const QList<Source> sources = {
        {"Process", QStyle::SP_MediaPlay, "P", QColor(0x2e, 0x7d, 0x32)},
        {"Return", QStyle::SP_ArrowBack, "R", QColor(0x6d, 0x4c, 0x41)},
        {"Add", QStyle::SP_FileDialogNewFolder, "+", QColor(0x15, 0x65, 0xc0)},
        {"Edit", QStyle::SP_FileDialogDetailedView, "E", QColor(0xef, 0x6c, 0x00)},
        {"Delete", QStyle::SP_TrashIcon, "X", QColor(0xc6, 0x28, 0x28)},
        {"Print", QStyle::SP_CustomBase, "Pr", QColor(0x45, 0x5a, 0x64)},
        {"Save", QStyle::SP_DialogSaveButton, "S", QColor(0x00, 0x69, 0x5c)},
        {"Import", QStyle::SP_ArrowDown, "I", QColor(0x4a, 0x14, 0x8c)},
        {"Help", QStyle::SP_DialogHelpButton, "?", QColor(0x02, 0x88, 0xd1)},
        {"Display", QStyle::SP_FileDialogContentsView, "D", QColor(0x00, 0x83, 0x8f)},
        {"Split", QStyle::SP_CustomBase, "Sp", QColor(0x8d, 0x6e, 0x63)},
        {"Calender", QStyle::SP_CustomBase, "31", QColor(0xad, 0x14, 0x57)},
        {"Find", QStyle::SP_FileDialogContentsView, "F", QColor(0x55, 0x8b, 0x2f)},
        {"lt", QStyle::SP_ArrowLeft, "<", QColor(0x37, 0x47, 0x4f)},
    };
    for (const Source& s : sources) {
        QIcon icon;
        if (s.standard != QStyle::SP_CustomBase) icon = style()->standardIcon(s.standard);
        // Some styles return an icon without any picture in it, so the available sizes are checked
        // as well before the drawn image is used.
        if (icon.isNull() || icon.availableSizes().isEmpty())
            icon = drawnIcon(QString::fromLatin1(s.letters), s.colour);
        m_images.insert(QString::fromLatin1(s.key), icon);
    }
}

QIcon MDIMain::image(const QString& key) const { return m_images.value(key); }

// ---------------------------------------------------------------- labels, launcher, life

void MDIMain::setOwnName(const QString& text) {
    m_ownName->setText(text);
    // The text is shown in two places, the status bar and the launcher. The status bar holds the
    // copy that ownName reads back, so it is correct with no launcher open.
    if (m_launcher) m_launcher->lblOwnName->setText(text);
}

void MDIMain::setOwnInfo(const QString& text) {
    m_ownInfo->setText(text);
    if (m_launcher) m_launcher->lblOwnInfo->setText(text);
}

QString MDIMain::ownName() const { return m_ownName->text(); }
QString MDIMain::ownInfo() const { return m_ownInfo->text(); }

frmMain* MDIMain::launcher() const { return m_launcher; }

void MDIMain::showLauncher() {
    if (m_launcher) {
        bringToFront(m_launcher);
        return;
    }
    auto* panel = new frmMain(*this, m_ctx, m_s);
    m_launcher = panel;
    // These flags leave the frame with a title but no close, minimise or maximise button.
    QMdiSubWindow* sub = m_area->addSubWindow(
        panel, Qt::SubWindow | Qt::CustomizeWindowHint | Qt::WindowTitleHint);
    // The window is recorded before it is shown, so the activation handler recognises it and
    // passes the activation on to the panel.
    m_launcherWindow = sub;
    sub->setAttribute(Qt::WA_DeleteOnClose);
    sub->setWindowTitle(QStringLiteral("Main Menu"));
    sub->setWindowIcon(windowIcon());
    sub->setFixedSize(sub->sizeHint());
    panel->show();
    sub->show();
    m_area->setActiveSubWindow(sub);
    panel->activate();
}

void MDIMain::load() {
    setWindowTitle(kAppTitle);
    resize(1024, 720);
}

void MDIMain::showMain() {
    showMaximized();
    showLauncher();
}

void MDIMain::unloadForms() {
    // The list is a copy, so closing children while walking it does no harm. Windows outside the
    // MDI area follow in a second pass, which leaves out hidden ones and menus. A screen that
    // refuses to close does not stop the rest.
    for (QMdiSubWindow* w : m_area->subWindowList()) w->close();
    for (QWidget* child : findChildren<QWidget*>(Qt::FindDirectChildrenOnly))
        if (child->isWindow() && child->isVisible() && !qobject_cast<QMenu*>(child)) child->close();
}

void MDIMain::closeEvent(QCloseEvent* event) {
    // Receivers connected directly run while the window still exists. They cannot hold the close
    // back, since the event is accepted afterwards in every case.
    emit closing();
    event->accept();
}

} // namespace quillon
