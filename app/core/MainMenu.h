#pragma once
// The main window's menus as a table, apart from the widgets: every menu,
// item and separator with its caption (an '&' marks the access key), its
// shortcut, whether it is visible and enabled before start-up, what it does
// and which screen it opens. The main window builds its menu bar and its
// pop-up menus from this table; tests read it against the rules.

#include <QList>
#include <QString>
#include <QStringList>

namespace quillon {

// What a menu item does. Print items carry their number in MenuEntry::printItem.
enum class MenuAction {
    None,
    // Share
    SaudaRegister, SaudaSummClientwise, SaudaSummScripwise, ChargesRegister,
    MarginClientSummary, MarginClientScrip, ScripMarginEntry, CommissionRegister,
    // Share "Delete" pop-up
    DeleteEntry, MultipleSelection, SelectAll, UnselectAll,
    // Finance
    PartyLedger, GeneralLedger, VoucherRegister, PartyTrialBalance, GeneralTrialBalance,
    // Master
    PartyMaster, GeneralLedgerMaster, LedgerGroupMaster, BookMaster, ProductMaster, SeriesMaster,
    ClosingPriceEditor, SettlementMaster, BrokerageSlab, CommissionSlab, RPLMaster, ChargesMaster,
    TerminalIdMaster, YearManager, MasterOption,
    // Utility
    ImportTrades, ImportContractMaster, ImportMargin, ExportMargin, ValanUtility, YearSaudaCf,
    // Tools
    ScreenExport, SendDatabase, Calculator,
    // "Filter" pop-up
    ApplyFilter, ClearFilter, ChangeUCC,
    // Share, Finance and Tools print and export items
    Print,
};

// How a screen is shown.
enum class WindowKind {
    Single,     // a child window; opened again it comes to the front
    NewWindow,  // a fresh child window on every click
    Modal,      // a dialog, modal, made afresh each time
    Owned,      // a modeless window of its own, owned by (kept above) the main window; single
};

// What an item needs before it can be enabled.
enum class MenuNeed {
    None,           // works now
    Screen,         // the screen it opens (registered by the screen's own code)
    Workspace,      // the share-accounting workspace (its exchange, settlement and dates)
    FinanceWindow,  // the active finance window
    Handler,        // an action that belongs to another screen (registered by it)
};

struct MenuEntry {
    enum class Kind { Menu, Item, Separator };
    Kind kind = Kind::Item;
    QString parent;    // objectName of the menu holding it; empty for the menu bar
    QString name;      // objectName of this menu or item
    QString caption;   // as shown, '&' before the access key; empty for a separator
    QString shortcut;  // such as "Ctrl+E"; empty for none
    bool visible = true;    // before start-up
    bool enabled = true;    // before start-up, when what it needs is there
    bool checkable = false;
    MenuAction action = MenuAction::None;
    int printItem = 0;      // print and export items: their number in the print table
    MenuNeed need = MenuNeed::None;
    QString form;           // the screen it opens
    WindowKind window = WindowKind::Single;
};

// The whole tree, parents before their entries, in menu order.
const QList<MenuEntry>& mainMenuEntries();

// The entry of an action (print items: MenuAction::Print with its number);
// nullptr when there is none.
const MenuEntry* menuEntry(MenuAction action, int printItem = 0);
const MenuEntry* menuEntryNamed(const QString& name);

// The caption without its access-key marker.
QString plainCaption(const QString& caption);

// Names of the menus the other screens pop up.
inline const QString kMenuShare = QStringLiteral("mnuShare");
inline const QString kMenuFinance = QStringLiteral("mnuFinance");
inline const QString kMenuMaster = QStringLiteral("mnuMaster");
inline const QString kMenuUtility = QStringLiteral("mnuUtility");
inline const QString kMenuTools = QStringLiteral("mnuTools");
inline const QString kMenuWindow = QStringLiteral("mnuWindow");
inline const QString kMenuSharePrint = QStringLiteral("mnuSharePrint");
inline const QString kMenuFinancePrint = QStringLiteral("mnuFinPrint");
inline const QString kMenuDelete = QStringLiteral("mnuDelete");
inline const QString kMenuFilter = QStringLiteral("mnuFilter");

} // namespace quillon
