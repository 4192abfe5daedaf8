/*
 * Builds the program's menu tree once, as a flat list in which an entry points to the menu holding
 * it by name, and answers lookups on that list. A small builder appends menus, items and
 * separators and returns a reference to the new entry, so that the few flags differing from the
 * defaults can be set in the same statement. The order of the calls is the order of the menus, and
 * a menu is appended before its entries. The finished table is shared and constant, so both lookup
 * functions scan it from the front and return pointers into it. Captions keep their access-key
 * marker in the table; a separate function strips it when plain text is wanted.
 */
#include "MainMenu.h"

namespace quillon {

namespace {

using K = MenuEntry::Kind;
using A = MenuAction;
using N = MenuNeed;
using W = WindowKind;

// Collects the entries while the table is being built. The references its methods return point
// into the list, and a later append may move the elements, so a reference must be used at once and
// never kept across another call.
struct Builder {
    QList<MenuEntry> entries;

    // Takes the entry by value and returns the stored element, not the caller's copy; that is why
    // a trailing .visible = false changes the table itself.
    MenuEntry& add(MenuEntry e) {
        entries.append(std::move(e));
        return entries.last();
    }
    // An empty parent puts the menu on the menu bar. Action and need keep their None defaults, as
    // a menu only holds other entries. The pop-up menus pass visible = false and list their
    // entries below themselves like any other menu.
    MenuEntry& menu(const QString& parent, const QString& name, const QString& caption, bool visible = true) {
        MenuEntry e;
        e.kind = K::Menu;
        e.parent = parent;
        e.name = name;
        e.caption = caption;
        e.visible = visible;
        return add(e);
    }
    // A separator's name is made from its parent and the number of entries so far. The list only
    // grows, so two separators under one parent can't get the same name: the first two in the
    // Share print menu become mnuSharePrintSep21 and mnuSharePrintSep24. Inserting an entry
    // further up shifts these numbers, so other code should not rely on them.
    void separator(const QString& parent) {
        MenuEntry e;
        e.kind = K::Separator;
        e.parent = parent;
        e.name = parent + QStringLiteral("Sep") + QString::number(entries.size());
        add(e);
    }
    // An item that opens a screen of another part of the program.
    MenuEntry& screen(const QString& parent, const QString& name, const QString& caption, A action,
                      const QString& form, W window = W::Single, const QString& shortcut = {}) {
        // The kind is left at its default, Item. The need is always Screen, so the item depends on
        // the form being registered, and the form name is the key to it.
        MenuEntry e;
        e.parent = parent;
        e.name = name;
        e.caption = caption;
        e.shortcut = shortcut;
        e.action = action;
        e.need = N::Screen;
        e.form = form;
        e.window = window;
        return add(e);
    }
    // For items that open no screen of their own: the form stays empty, and the caller states the
    // need, since it differs from item to item.
    MenuEntry& item(const QString& parent, const QString& name, const QString& caption, A action, N need,
                    const QString& shortcut = {}) {
        MenuEntry e;
        e.parent = parent;
        e.name = name;
        e.caption = caption;
        e.shortcut = shortcut;
        e.action = action;
        e.need = need;
        return add(e);
    }
    // All print and export items share the action Print, so the number alone tells them apart, and
    // it must be unique in the table. Setting it after item() returns is fine because nothing is
    // appended in between.
    MenuEntry& print(const QString& parent, const QString& name, const QString& caption, int number, N need) {
        MenuEntry& e = item(parent, name, caption, A::Print, need);
        e.printItem = number;
        return e;
    }
};

// Fills the table from top to bottom. Parents are linked by name only and nothing here checks
// them, so a submenu's name must be spelled the same in its own entry and in each of its children.
QList<MenuEntry> buildTable() {
    Builder b;
    const QString share = kMenuShare, finance = kMenuFinance, master = kMenuMaster, utility = kMenuUtility,
                  tools = kMenuTools;
    // Several items open the same form. The form name says which window is needed, and the item's
    // action says what that window is to show, so such items must keep different actions.
    const QString ws = QStringLiteral("frmTradeSumm"), fin = QStringLiteral("frmFinance");

    // Share.
    b.menu({}, share, QStringLiteral("&Share"));
    b.screen(share, QStringLiteral("mnuSaudaReg"), QStringLiteral("Sauda Register"), A::SaudaRegister, ws);
    b.menu(share, QStringLiteral("mnuSaudaSumm"), QStringLiteral("Sauda Summary"));
    b.screen(QStringLiteral("mnuSaudaSumm"), QStringLiteral("mnuSummClientws"), QStringLiteral("Clientwise"),
             A::SaudaSummClientwise, ws);
    b.screen(QStringLiteral("mnuSaudaSumm"), QStringLiteral("mnuSummScripws"), QStringLiteral("Scripwise"),
             A::SaudaSummScripwise, ws);
    b.screen(share, QStringLiteral("mnuChrgReg"), QStringLiteral("Charges Register"), A::ChargesRegister, ws);
    b.menu(share, QStringLiteral("mnuMrgnReg"), QStringLiteral("Margin Register"));
    b.screen(QStringLiteral("mnuMrgnReg"), QStringLiteral("mnuMrgnClSumm"), QStringLiteral("Clientwise Margin Summary"),
             A::MarginClientSummary, QStringLiteral("frmMrgnReg"));
    b.screen(QStringLiteral("mnuMrgnReg"), QStringLiteral("mnuMrgnClScp"),
             QStringLiteral("Client / Scripwise Margin Register"), A::MarginClientScrip, QStringLiteral("frmMrgnReg"));
    // Owned, unlike the two register items above it: the entry window stays above the main window
    // without blocking it.
    b.screen(QStringLiteral("mnuMrgnReg"), QStringLiteral("mnuScpMrgnEntry"), QStringLiteral("Scripwise Margin Entry"),
             A::ScripMarginEntry, QStringLiteral("frmScpMrgnEntry"), W::Owned);
    b.screen(share, QStringLiteral("mnuCmsnReg"), QStringLiteral("Commission Register"), A::CommissionRegister,
             QStringLiteral("frmCmsnReg"));

    // Share "Print" pop-up: print items 1 to 17.
    const QString sp = kMenuSharePrint;
    // The menu itself is hidden, but its items keep visible = true, so they show when the menu is
    // popped up. An item hidden below is hidden there as well.
    b.menu(share, sp, QStringLiteral("Print"), false);
    b.print(sp, QStringLiteral("mnuPrnContract"), QStringLiteral("Daily Sauda Register / Contract Note"), 1, N::Workspace);
    b.print(sp, QStringLiteral("mnuPrnSaudaSumm"), QStringLiteral("Sauda Summary"), 2, N::Workspace);
    b.print(sp, QStringLiteral("mnuPrnDelivery"), QStringLiteral("Delivery Statement"), 3, N::Workspace);
    b.menu(sp, QStringLiteral("mnuPrnOpenPs"), QStringLiteral("Open Position"));
    b.print(QStringLiteral("mnuPrnOpenPs"), QStringLiteral("mnuPrnOpenPsWPL"), QStringLiteral("With Estimated Profit/Loss"),
            4, N::Workspace);
    b.print(QStringLiteral("mnuPrnOpenPs"), QStringLiteral("mnuPrnOpenPsWOPL"),
            QStringLiteral("With Out Estimated Profit/Loss"), 5, N::Workspace);
    b.print(sp, QStringLiteral("mnuPrnBill"), QStringLiteral("Detailed Bill"), 6, N::Workspace);
    b.print(sp, QStringLiteral("mnuPrnBillSumm"), QStringLiteral("Billwise Summary"), 7, N::Workspace);
    b.print(sp, QStringLiteral("mnuPrnBrkgReg"), QStringLiteral("Brokerage Register"), 8, N::Workspace);
    b.separator(sp);
    // Hidden items keep their number and their place, so the lookup by print number still finds
    // them and the numbers after them don't move.
    b.print(sp, QStringLiteral("mnuPrnChrgReg"), QStringLiteral("Charges Register"), 9, N::Workspace).visible = false;
    b.print(sp, QStringLiteral("mnuPrnTOReport"), QStringLiteral("Turnover Report"), 10, N::Workspace).visible = false;
    b.separator(sp);
    b.print(sp, QStringLiteral("mnuPrnCumuSaudaReg"), QStringLiteral("Clientwise/Scriptwise Sauda Register (Cumulative)"),
            11, N::Workspace);
    b.print(sp, QStringLiteral("mnuPrnCumuSaudaSumm"), QStringLiteral("Clientwise/Scriptwise P/L Summary (Cumulative)"),
            12, N::Workspace)
        .visible = false;
    b.print(sp, QStringLiteral("mnuPrnCumuBrkg"), QStringLiteral("Clientwise Brokerage Summary (Cumulative)"), 13,
            N::Workspace)
        .visible = false;
    b.print(sp, QStringLiteral("mnuPrnBrkgTO"), QStringLiteral("Clientwise Brokerage/TO Report"), 14, N::Workspace);
    b.separator(sp);
    b.print(sp, QStringLiteral("mnuPrnMTMStatus"), QStringLiteral("Clientwise IM/MTM Status Register"), 15, N::Workspace);
    b.print(sp, QStringLiteral("mnuPrnArbitrage"), QStringLiteral("Clientwise/Scriptwise Arbitrage Report"), 16,
            N::Workspace);
    b.print(sp, QStringLiteral("mnuPrnFunding"), QStringLiteral("Clientwise Funding Report"), 17, N::Workspace);

    // Share "Delete" pop-up (the sauda register's trade deletion).
    const QString del = kMenuDelete;
    b.menu(share, del, QStringLiteral("Delete"), false);
    b.item(del, QStringLiteral("mnuDeleteEntry"), QStringLiteral("Delete Entry"), A::DeleteEntry, N::Handler);
    // Needs nothing registered, unlike its neighbours, and is the one checkable item of the table.
    b.item(del, QStringLiteral("mnuMultiSelect"), QStringLiteral("Multiple Selection"), A::MultipleSelection, N::None)
        .checkable = true;
    // Select All and Unselect All start disabled on top of needing a handler; the handler being
    // present is not enough to enable them.
    b.item(del, QStringLiteral("mnuSelectAll"), QStringLiteral("Select All"), A::SelectAll, N::Handler).enabled = false;
    b.item(del, QStringLiteral("mnuUnselectAll"), QStringLiteral("Unselect All"), A::UnselectAll, N::Handler).enabled =
        false;

    // Finance: every item sets the mode of the one finance window.
    b.menu({}, finance, QStringLiteral("&Finance"));
    b.screen(finance, QStringLiteral("mnuFinPtyLdgr"), QStringLiteral("Party Ledger"), A::PartyLedger, fin, W::Single);
    b.screen(finance, QStringLiteral("mnuFinGnrLdgr"), QStringLiteral("General Ledger"), A::GeneralLedger, fin,
             W::Single);
    b.screen(finance, QStringLiteral("mnuFinVchrReg"), QStringLiteral("Voucher Register"), A::VoucherRegister, fin,
             W::Single);
    b.screen(finance, QStringLiteral("mnuFinPtyTB"), QStringLiteral("Party Ledger Trial Balance"), A::PartyTrialBalance,
             fin, W::Single);
    b.screen(finance, QStringLiteral("mnuFinGnrTB"), QStringLiteral("General Ledger Trial Balance"),
             A::GeneralTrialBalance, fin, W::Single);

    // Finance "Print" pop-up: print items 18 to 26, and the depreciation report.
    const QString fp = kMenuFinancePrint;
    b.menu(finance, fp, QStringLiteral("Print"), false);
    b.menu(fp, QStringLiteral("mnuFinPrnLedger"), QStringLiteral("Ledger"));
    b.print(QStringLiteral("mnuFinPrnLedger"), QStringLiteral("mnuPrnBankBook"), QStringLiteral("Bank Book"), 18,
            N::FinanceWindow);
    b.print(QStringLiteral("mnuFinPrnLedger"), QStringLiteral("mnuPrnCashBook"), QStringLiteral("Cash Book"), 19,
            N::FinanceWindow);
    b.print(QStringLiteral("mnuFinPrnLedger"), QStringLiteral("mnuPrnLedger"), QStringLiteral("Ledger"), 20,
            N::FinanceWindow);
    b.menu(fp, QStringLiteral("mnuFinPrnVoucher"), QStringLiteral("Voucher"));
    b.print(QStringLiteral("mnuFinPrnVoucher"), QStringLiteral("mnuPrnVchrReg"), QStringLiteral("Voucher Register"), 21,
            N::FinanceWindow);
    b.print(QStringLiteral("mnuFinPrnVoucher"), QStringLiteral("mnuPrnVchrClws"), QStringLiteral("Voucher Slip (Clientwise)"),
            22, N::FinanceWindow);
    b.print(QStringLiteral("mnuFinPrnVoucher"), QStringLiteral("mnuPrnVchrNmws"), QStringLiteral("Voucher Slip (Numberwise)"),
            23, N::FinanceWindow);
    b.print(fp, QStringLiteral("mnuPrnIntCalc"), QStringLiteral("Interest Calculation"), 24, N::FinanceWindow).visible =
        false;
    // Number 29 stands outside the run of its neighbours, because 25 to 28 belong to the two
    // statements below and the two Tools exports. This item and those two statements need no
    // finance window, unlike the print items before them.
    b.print(fp, QStringLiteral("mnuPrnDeprCalc"), QStringLiteral("Depritiation Report"), 29, N::None).visible = false;
    b.print(fp, QStringLiteral("mnuPrnPNL"), QStringLiteral("Profit/ Loss Statement"), 25, N::None).visible = false;
    b.print(fp, QStringLiteral("mnuPrnBS"), QStringLiteral("Balance Sheet"), 26, N::None).visible = false;

    // Master.
    b.menu({}, master, QStringLiteral("&Master"));
    b.screen(master, QStringLiteral("mnuPtyMast"), QStringLiteral("Party Master"), A::PartyMaster,
             QStringLiteral("frmPtyMast"));
    // The three masters that use frmBookMast open a fresh window on every click. With a single
    // window, choosing Book Master while Ledger Group Master is open would bring the existing
    // window to the front instead of opening another.
    b.screen(master, QStringLiteral("mnuGnrLdgrMast"), QStringLiteral("General Ledger Master"), A::GeneralLedgerMaster,
             QStringLiteral("frmBookMast"), W::NewWindow);
    b.screen(master, QStringLiteral("mnuLdgrGrpMast"), QStringLiteral("Ledger Group Master"), A::LedgerGroupMaster,
             QStringLiteral("frmBookMast"), W::NewWindow);
    b.screen(master, QStringLiteral("mnuBookMast"), QStringLiteral("Book Master"), A::BookMaster,
             QStringLiteral("frmBookMast"), W::NewWindow);
    b.menu(master, QStringLiteral("mnuScpMast"), QStringLiteral("Scrip Master"));
    b.screen(QStringLiteral("mnuScpMast"), QStringLiteral("mnuScpMastEq"), QStringLiteral("Product Master"),
             A::ProductMaster, QStringLiteral("frmScpMastEq"));
    b.screen(QStringLiteral("mnuScpMast"), QStringLiteral("mnuScpMastFo"), QStringLiteral("Series Master"),
             A::SeriesMaster, QStringLiteral("frmScpMast"));
    // Shortcuts are plain text here and are not checked against each other. The ones in use are
    // Ctrl+E, S, O, I, V and L; a new one has to differ from these, as Qt treats a shortcut shared
    // within one window as ambiguous.
    b.screen(master, QStringLiteral("mnuClosingEditor"), QStringLiteral("Closing Price Editor"), A::ClosingPriceEditor,
             QStringLiteral("frmClosingEditor"), W::Owned, QStringLiteral("Ctrl+E"));
    b.screen(master, QStringLiteral("mnuSettMast"), QStringLiteral("Settlement Master"), A::SettlementMaster,
             QStringLiteral("frmSettMast"), W::Modal, QStringLiteral("Ctrl+S"));
    b.menu(master, QStringLiteral("mnuBrokMaster"), QStringLiteral("Brokerage Master"));
    b.screen(QStringLiteral("mnuBrokMaster"), QStringLiteral("mnuBrokSlab"), QStringLiteral("Brokerage Slab"),
             A::BrokerageSlab, QStringLiteral("frmBrokMast"));
    b.screen(QStringLiteral("mnuBrokMaster"), QStringLiteral("mnuCmsnSlab"), QStringLiteral("Commission Slab"),
             A::CommissionSlab, QStringLiteral("frmCmsnMast"), W::Modal);
    b.screen(master, QStringLiteral("mnuRPLMast"), QStringLiteral("RPL Master"), A::RPLMaster,
             QStringLiteral("frmRPLMast"), W::Owned);
    b.screen(master, QStringLiteral("mnuChgsMast"), QStringLiteral("Charges Master"), A::ChargesMaster,
             QStringLiteral("frmChgsMast"));
    b.screen(master, QStringLiteral("mnuTrmnlMast"), QStringLiteral("Terminal Id Master"), A::TerminalIdMaster,
             QStringLiteral("frmTrmnlMast"));
    b.screen(master, QStringLiteral("mnuYearManager"), QStringLiteral("Year Manager"), A::YearManager,
             QStringLiteral("frmYearManager"), W::Modal);
    b.screen(master, QStringLiteral("mnuSetting"), QStringLiteral("Master Option"), A::MasterOption,
             QStringLiteral("frmSetting"), W::Modal, QStringLiteral("Ctrl+O"));

    // Utility.
    b.menu({}, utility, QStringLiteral("&Utility"));
    b.screen(utility, QStringLiteral("mnuTradeImport"), QStringLiteral("Import Trades"), A::ImportTrades,
             QStringLiteral("frmTradeImport"), W::Single, QStringLiteral("Ctrl+I"));
    b.screen(utility, QStringLiteral("mnuImportMaster"), QStringLiteral("Import Contract Master"),
             A::ImportContractMaster, QStringLiteral("frmImportMaster"), W::Owned)
        .visible = false;
    // Shares frmMarginImport with Export Margin below; only the action separates the two, and
    // hiding this one leaves the other available.
    b.screen(utility, QStringLiteral("mnuMarginImport"), QStringLiteral("Import Margin"), A::ImportMargin,
             QStringLiteral("frmMarginImport"))
        .visible = false;
    b.separator(utility);
    b.screen(utility, QStringLiteral("mnuMarginExport"), QStringLiteral("Export Margin"), A::ExportMargin,
             QStringLiteral("frmMarginImport"));
    b.separator(utility);
    b.screen(utility, QStringLiteral("mnuBrokCalc"), QStringLiteral("Valan Utility"), A::ValanUtility,
             QStringLiteral("frmBrokCalc"), W::Single, QStringLiteral("Ctrl+V"));
    b.screen(utility, QStringLiteral("mnuYearSaudaCf"), QStringLiteral("Year Sauda C/f"), A::YearSaudaCf,
             QStringLiteral("frmBrokCalc"))
        .visible = false;

    // Tools.
    b.menu({}, tools, QStringLiteral("&Tools"));
    b.item(tools, QStringLiteral("mnuScreenExport"), QStringLiteral("Screen Export (Excel)"), A::ScreenExport, N::None);
    // The two exports use the print numbering, continuing at 27 and 28, although they sit in an
    // ordinary visible menu. The first needs the share workspace, the second nothing.
    b.print(tools, QStringLiteral("mnuExpDelivery"), QStringLiteral("Delivery Position Export"), 27, N::Workspace);
    b.print(tools, QStringLiteral("mnuExpTrades"), QStringLiteral("Trades Export"), 28, N::None);
    b.separator(tools);
    b.item(tools, QStringLiteral("mnuSendDatabase"), QStringLiteral("Send Database"), A::SendDatabase, N::None).visible =
        false;
    b.item(tools, QStringLiteral("mnuCalculator"), QStringLiteral("Calculator"), A::Calculator, N::None,
           QStringLiteral("Ctrl+L"));

    // "Filter" pop-up of the list screens.
    const QString filter = kMenuFilter;
    // Has no parent, so it belongs to the menu bar level; being hidden keeps it from showing
    // there.
    b.menu({}, filter, QStringLiteral("Filter"), false);
    b.item(filter, QStringLiteral("mnuApplyFilter"), QStringLiteral("Apply Filter"), A::ApplyFilter, N::Handler);
    b.item(filter, QStringLiteral("mnuClearFilter"), QStringLiteral("Clear Filter"), A::ClearFilter, N::None);
    b.item(filter, QStringLiteral("mnuChangeUCC"), QStringLiteral("Change UCC"), A::ChangeUCC, N::Handler).visible =
        false;

    // Window: the open child windows (filled when it opens).
    b.menu({}, kMenuWindow, QStringLiteral("&Window"));
    // This copies a member of the local builder, which is cheap because QList shares its data
    // until one side is changed.
    return b.entries;
}

} // namespace

const QList<MenuEntry>& mainMenuEntries() {
    // Built on the first call and kept until the program ends, so the pointers the lookups return
    // stay valid and callers may hold them.
    static const QList<MenuEntry> table = buildTable();
    return table;
}

// Both the action and the number must match. Print with the default number 0 finds nothing, since
// print items start at 1, and an ordinary action given a non-zero number finds nothing either. The
// test for Item matters for the action None: menus and separators carry it too, and without the
// test the Share menu would be returned.
const MenuEntry* menuEntry(MenuAction action, int printItem) {
    for (const MenuEntry& e : mainMenuEntries())
        if (e.kind == MenuEntry::Kind::Item && e.action == action && e.printItem == printItem) return &e;
    return nullptr;
}

// Compares exactly, including letter case, and covers menus and separators as well as items. Names
// must be unique across the whole table, not just within one menu, because the first match wins.
const MenuEntry* menuEntryNamed(const QString& name) {
    for (const MenuEntry& e : mainMenuEntries())
        if (e.name == name) return &e;
    return nullptr;
}

// Follows Qt's rule for captions: a single '&' is dropped and a doubled one stands for a real '&'.
// "&Share" gives "Share", and "P&&L" gives "P&L".
QString plainCaption(const QString& caption) {
    QString out;
    for (qsizetype i = 0; i < caption.size(); ++i) {
        // Skips the marker and lets the next character through unexamined, which is how the second
        // '&' of a pair survives. The length test keeps a lone '&' at the very end as text and
        // prevents reading past the end.
        if (caption[i] == u'&' && i + 1 < caption.size()) {
            ++i;
        }
        out += caption[i];
    }
    return out;
}

} // namespace quillon
