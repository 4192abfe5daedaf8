#pragma once
// The scripwise margin entry (ScpMrgn): a modeless dialog of fixed size with
// a search bar, the list of margins it selects and an in-place row editor
// over the list that adds or edits one row at a time. The rules
// (ScpMrgnEntry) hold the search, the mode and the editor; this screen shows
// them, passes values and acts on each outcome.

#include "ScpMrgn.h"
#include "Startup.h"

#include <QDialog>
#include <QHash>
#include <functional>

class QAction;
class QComboBox;
class QLabel;
class QLineEdit;
class QPushButton;
class QStatusBar;
class QToolBar;

namespace quillon::masters {
class EntryRow;
class MasterListView;
}

namespace quillon::tariffs {

class frmScpMrgnEntry : public QDialog {
    Q_OBJECT
public:
    frmScpMrgnEntry(WorkingContext& ctx, const Services& services, QWidget* parent = nullptr);

    // Display, and after every save.
    void LoadScripMargins();
    void Add();
    void Edit();
    void Delete();
    void Save();
    void Import();
    void Exit() { close(); }
    // The status bar's text.
    QString legend() const;

    // The list picker (default PickFromList: the code box gets the code,
    // vListName the name), the calendar (default PickDate) and what Import
    // opens (set by the registration: the margin file screen).
    std::function<void(const QString& caption, const SqlCondition&, QLineEdit* code)> pickList;
    std::function<void(QLineEdit*)> pickDate;
    std::function<void(QWidget* owner)> openImport;

    ScpMrgnEntry entry;

    QToolBar* toolbar;
    QHash<QString, QAction*> actions;
    QComboBox* cmbS_Exchange;
    QComboBox* cmbS_SettNo;
    QLineEdit* mskS_ScpCode;
    QLabel* lblS_ScpName;
    QPushButton* cmdDisplay;
    masters::MasterListView* lvwScpMrgn;
    masters::EntryRow* frScpMrgn;
    QComboBox* cmbE_Exchange;
    QComboBox* cmbE_SettNo;
    QLineEdit* mskE_TrdDate;
    QLineEdit* mskE_ScpCode;
    QLabel* lblE_ScpName;
    QLineEdit* mskE_ScpMrgn;
    QStatusBar* stbScpMrgn;

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;

private:
    void searchToRules();
    void searchFromRules();
    void editorToRules();
    void editorFromRules();
    bool editorCheck(MarginField self, const std::function<MarginField()>& check);
    void go(MarginField field);
    void showMode();
    void closeEditor();
    void error(const QString& text);

    WorkingContext& m_ctx;
    Services m_s;
    QLabel* m_panel1 = nullptr;
};

QWidget* createScpMrgnEntry(WorkingContext& ctx, const Services& services, QWidget* parent);

} // namespace quillon::tariffs
