#pragma once
// The main window: a frame holding every screen in its document area, the
// menu bar (built from the menu table of MainMenu.h), the shared status bar
// and image list, the launcher panel and the four pop-up menus that the list
// screens show from their toolbars or on a right click.
//
// Screens that other parts of the program build are plugged in with
// registerScreen (an item stays disabled until its screen is registered);
// actions that belong to another screen (trade deletion, "Change UCC") with
// registerAction; the column filter with setColumnFilterHandler.

#include "MainMenu.h"
#include "PrintItems.h"
#include "SharedProcs.h"
#include "Startup.h"

#include <QHash>
#include <QIcon>
#include <QMainWindow>
#include <QPointer>
#include <functional>
#include <optional>

class QAbstractItemView;
class QLabel;
class QMdiArea;
class QMdiSubWindow;
class QMenu;
class QStatusBar;

namespace quillon {

class frmMain;
class frmPrintOptions;

// Makes a screen's form; its objectName should be the screen's name.
using ScreenFactory = std::function<QWidget*()>;
// Presets a screen each time its item is chosen: after it is shown (before,
// for a modal screen).
using ScreenPreset = std::function<void(QWidget*)>;

class MDIMain : public QMainWindow, public MainFrame, public MainLabels {
    Q_OBJECT
public:
    MDIMain(WorkingContext& ctx, Services services, QWidget* parent = nullptr);
    ~MDIMain() override;

    // MainFrame.
    void load() override;
    // Shows or hides every menu entry of this caption (access-key marker
    // left out), such as "Send Database" or "RPL Master".
    void setEntryVisible(const QString& caption, bool visible) override;
    // Maximised, then the launcher panel inside.
    void showMain() override;
    void unloadForms() override;

    // Visible state of the first entry of this caption; nothing when no
    // entry has it.
    std::optional<bool> entryVisible(const QString& caption) const;
    QMdiArea* mdiArea() const { return m_area; }

    // Menus and items by their objectName (see MainMenu.h).
    QMenu* menu(const QString& name) const;
    QAction* action(const QString& name) const;
    QAction* action(MenuAction action, int printItem = 0) const;

    // The four pop-up menus of the list screens.
    enum class Popup { SharePrint, FinancePrint, Delete, Filter };
    QMenu* popupMenu(Popup which) const;
    void popup(Popup which, const QPoint& globalPos);
    // Gives a list screen's list view the Filter pop-up: a right click over
    // its rows stores the point (twips, relative to the list view) in
    // vFilterX / vFilterY and pops up mnuFilter at the mouse.
    void attachFilterMenu(QAbstractItemView* list);
    // Any menu of the table as a pop-up (the launcher's buttons).
    void popupNamed(const QString& menuName, const QPoint& globalPos);

    // Plugging in screens and actions of other parts of the program.
    void registerScreen(MenuAction action, ScreenFactory create, ScreenPreset prepare = {});
    void registerAction(MenuAction action, std::function<void()> handler);
    // "Apply Filter": x, y (twips, relative to the list view) and the list view.
    void setColumnFilterHandler(std::function<void(double, double, QWidget*)> handler);
    // The statement classes of the old-style profit and loss account and balance sheet.
    void setFinanceStatements(FinanceStatementFactory factory);
    // Seams for tests: how a report key is run (default RunReport), how the
    // print-options dialog is shown (default exec), the previewer, where the
    // calculator is looked for (default PATH).
    void setReportRunner(std::function<void(const QString&)> runner);
    // The engine objects the default runner (RunReport) makes; default "QNPrint.Print".
    void setEngineFactory(PrintEngineFactory factory);
    void setPrintDialogRunner(std::function<void(frmPrintOptions&)> runner);
    void setPreviewFactory(PreviewFactory factory);
    void setProgramSearchPath(const QStringList& folders);
    // What "Cmpny" of the launcher does (the company selection).
    void setCompanySelection(std::function<void()> open);
    void openCompanySelection();

    // Shows a screen. Single and Owned: an open one of this name comes to the
    // front (create is not called). NewWindow: a fresh child window each
    // time. Modal: made, preset and run modally, then deleted (returns
    // nullptr). prepare runs on the screen each time. Returns the screen.
    QWidget* openScreen(const QString& form, WindowKind kind, const ScreenFactory& create,
                        const ScreenPreset& prepare = {});
    // The open screen of this name (a child window or an owned window).
    QWidget* findScreen(const QString& form) const;
    // The active screen: an owned window that is active, else the current child window's form.
    QWidget* activeScreen() const;
    // The control of the active screen that has (or last had) the focus.
    QWidget* activeControl() const;

    // StatusBar_Mdi's first panel: the active screen's key legend.
    void setKeyLegend(const QString& legend);
    QString keyLegend() const;
    // The screen's legend is shown while it is the active screen and cleared when it closes.
    void bindKeyLegend(QWidget* screen, const QString& legend);
    QStatusBar* StatusBar_Mdi() const;

    // imglstMain: the toolbar images by key ("Add", "Edit", "Print", ...).
    static const QStringList& imageKeys();
    QIcon image(const QString& key) const;

    // MainLabels: the launcher's labels and the status bar's company panels.
    void setOwnName(const QString& text) override;
    void setOwnInfo(const QString& text) override;
    QString ownName() const;
    QString ownInfo() const;

    frmMain* launcher() const;
    void showLauncher();

    // "Multiple Selection" of the Delete pop-up, as the workspace calls it:
    // reverses the tick, enables "Select All" and "Unselect All" while ticked.
    void multipleSelectionClick();

    // The menu items' handlers.
    void runPrintItem(int number);
    void sendDatabase();
    void startCalculator();
    void screenExport();
    void applyFilter();
    void clearFilter();

signals:
    // The user closed the window: the program ends.
    void closing();

protected:
    void closeEvent(QCloseEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    struct Registered {
        ScreenFactory create;
        ScreenPreset prepare;
    };
    void buildMenus();
    void buildImages();
    void fillWindowMenu();
    void onAction(const MenuEntry& entry);
    void openItemScreen(const MenuEntry& entry);
    void afterMultipleSelection();
    void refreshEnabled();
    bool needMet(const MenuEntry& entry) const;
    const Registered* registeredForm(const QString& form) const;
    WorkspaceState* workspace();
    FinanceWindowState* financeWindow() const;
    void runReport(const QString& key);
    void showError(const std::exception& error);
    void bringToFront(QWidget* screen);
    QMdiSubWindow* subWindowOf(QWidget* screen) const;

    WorkingContext& m_ctx;
    Services m_s;
    QMdiArea* m_area;
    QStatusBar* m_status;
    QLabel* m_legend;
    QLabel* m_ownInfo;
    QLabel* m_ownName;
    QHash<QString, QMenu*> m_menus;
    QHash<QString, QAction*> m_actions;
    QHash<QString, QIcon> m_images;
    QHash<int, Registered> m_screens;
    QHash<int, std::function<void()>> m_handlers;
    QHash<QWidget*, QString> m_legends;
    QPointer<QWidget> m_legendOwner;
    std::function<void(double, double, QWidget*)> m_columnFilter;
    FinanceStatementFactory m_statements;
    std::function<void(const QString&)> m_reportRunner;
    PrintEngineFactory m_engineFactory;
    std::function<void(frmPrintOptions&)> m_dialogRunner;
    PreviewFactory m_previews;
    QStringList m_searchPath;
    std::function<void()> m_openCompanySelection;
    QPointer<frmMain> m_launcher;
    QPointer<QMdiSubWindow> m_launcherWindow;
};

} // namespace quillon
