#pragma once
// The list screen every tariff table shares: toolbar, header panel, the
// filter bar (exchange, field, text, Filter) and the filtered list under it.
// A screen gives a TariffListConfig (names, captions, toolbar buttons, the
// list's def) and overrides Add, Edit, Delete and Print. The list stays
// empty until Filter or "Clear Filter". Keys: F9 Add, F5 Edit, Alt+D
// Delete, Alt+P Print, Alt+R Return (Alt alone), each only while its button
// is there and enabled; Enter moves exchange -> field -> text -> Filter;
// Esc does nothing.

#include "Context.h"
#include "ListScreen.h"
#include "MasterScreen.h"
#include "SqlText.h"
#include "Startup.h"
#include "TariffCommon.h"

#include <QHash>
#include <QWidget>

#include <functional>
#include <optional>
#include <utility>

class QDialog;

class QAction;
class QComboBox;
class QFrame;
class QLineEdit;
class QPushButton;
class QToolBar;

namespace quillon::masters {
class MasterListView;
}

namespace quillon::tariffs {

struct TariffListConfig {
    QString form;     // objectName of the screen
    QString caption;  // window caption
    QString heading;  // header label text
    QString toolbar;  // objectName of the toolbar
    QString list;     // objectName of the list view
    const TariffListDef* def = nullptr;
    // Keys of the buttons: "Add", "Edit", "Delete", "Print", "Save", "Return";
    // an empty key is a separator. Empty: Add, Edit, Del, -, Print, -, Rtrn.
    QList<masters::ToolButton> buttons;
};

// The toolbar of Add, Edit, Del, a separator, Print, a separator, Rtrn.
QList<masters::ToolButton> standardListButtons();

class TariffListScreen : public QWidget, public ListScreen {
    Q_OBJECT
public:
    TariffListScreen(WorkingContext& ctx, const Services& services, const TariffListConfig& config,
                     QWidget* parent = nullptr);

    // ListScreen ("Clear Filter" passes ""): "" lists every row; other text
    // is a Like pattern on the first filter field's column.
    void SetDataSource(const QString& filter) override;
    // Reloads under a condition of bound values; a failing query is shown
    // (critical) with the database's text.
    void SetDataSource(const SqlCondition& filter);
    // The filter bar's condition, then the reload; the entry dialogs call it
    // after a save.
    void cmdFilter_Click();
    // Activation: the exchange box refilled (enabled exchanges, then "ALL",
    // chosen), the field box refilled with nothing chosen, the focus on the
    // exchange box, the header placed.
    virtual void Form_Activate();

    virtual void Add() {}
    virtual void Edit() {}
    virtual void Delete() {}
    // "This option is under construction." (information).
    virtual void Print();
    void Exit();

    // The row id (the list's key) of the selected row; empty without one.
    QString currentId() const;

    const TariffListConfig& config() const { return m_config; }

    // How an entry dialog is run (default exec); tests drive it here.
    void setEntryRunner(std::function<void(QDialog&)> run) { m_runEntry = std::move(run); }

    masters::MasterListView* list;
    QFrame* Frame1;
    QComboBox* cmbExchange;
    QComboBox* cmbFields;
    QLineEdit* mskFilter;
    QPushButton* cmdFilter;
    QToolBar* toolbar;
    QHash<QString, QAction*> actions;

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;
    void showEvent(QShowEvent* event) override;
    void error(const QString& text);
    // Runs an entry of this list (a child dialog of it). False when the list
    // was closed while the entry waited: the caller touches nothing of it
    // then; it is deleted once the caller has returned.
    bool runEntry(QDialog& entry);
    // Edit on a list of groups: the group (exchange, code) of the selected
    // row, then open; a row gone or a database error is shown.
    void editGroup(const std::function<std::optional<std::pair<QString, QString>>(Database&, qint64)>& groupOf,
                   const std::function<void(const QString& exchange, const QString& code)>& open);

    WorkingContext& m_ctx;
    Services m_s;
    std::function<void(QDialog&)> m_runEntry;

private:
    bool handleKey(QObject* watched, QKeyEvent* key);

    TariffListConfig m_config;
    bool m_activated = false;
    bool m_watchingArea = false;
};

} // namespace quillon::tariffs
