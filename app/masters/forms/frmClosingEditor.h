#pragma once
// The closing price editor: the prices of one exchange and day, single
// prices added, changed and deleted in an entry row laid over the list, and
// the price-file imports behind its Import menu. A modeless window owned by
// the main window.

#include "ClosingPrice.h"
#include "Context.h"
#include "ListScreen.h"
#include "PriceImport.h"
#include "SeriesCode.h"
#include "SqlText.h"
#include "Startup.h"

#include <QHash>
#include <QWidget>
#include <functional>

class QAction;
class QComboBox;
class QLabel;
class QLineEdit;
class QMenu;
class QPushButton;
class QStatusBar;
class QToolBar;

namespace quillon::masters {

class EntryRow;
class MasterListView;

class frmClosingEditor : public QWidget, public ListScreen {
    Q_OBJECT
public:
    frmClosingEditor(WorkingContext& ctx, const Services& services, QWidget* parent = nullptr);
    ~frmClosingEditor() override;

    // Reloads the list for the exchange and date on screen; the argument is
    // not used.
    void SetDataSource(const QString& filter) override;

    // The two cash-market BSE imports, as other screens call them.
    void Import_BseEq_WebBhavCopy(const QString& vCPFile);
    void Import_BseEq_BoltBhavCopy(const QString& vCPFile);
    // Any import of the menu, by layout.
    void runImport(PriceLayout layout, const QString& file);

    // Seams: the list picker of the code box, the calendar of the date box,
    // the progress window of the imports, the product entry of the series
    // rule, and how the Import menu pops up (the default: at the centre of
    // the Import button).
    using PickList = std::function<void(const QString& caption, const SqlCondition& filter, QLineEdit* code,
                                        QLabel* name)>;
    void setPickList(PickList pick) { m_pick = std::move(pick); }
    void setPickDate(std::function<void(QLineEdit*)> pick) { m_pickDate = std::move(pick); }
    void setProgress(Progress* progress) { m_progress = progress; }
    void setAddProduct(AddProductHook hook) { m_addProduct = std::move(hook); }
    void setMenuPopup(std::function<void(QMenu*)> popup) { m_popup = std::move(popup); }

    void Add();
    void Edit();
    void Delete();
    void Save();
    void Import();
    void Return();
    void Display();

    const QString& mode() const { return m_mode; }
    QString legend() const;
    static const QString kLegend;

    QToolBar* tlbCPEditor;
    QHash<QString, QAction*> actions;
    QComboBox* cmbExchange;
    QLineEdit* mskDate;
    QPushButton* cmdDisplay;
    QLineEdit* mskSearch;
    MasterListView* lvwCPEditor;
    EntryRow* frClosingEntry;
    QLineEdit* mskScpCode;
    QLabel* lblScpName;
    QLineEdit* mskPrice;
    QStatusBar* stClosingEditor;
    QMenu* mnuImport;
    QAction* mnuImportFOBhavcopy;
    QAction* mnuImportFoSettPrc;
    QAction* mnuImpFoBhav_Odin;
    QAction* mnuImpBhav_CN01;
    QAction* mnuImportBhav_PS03;

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;

private:
    enum class Item { WebBhavcopy, SettPrice, Terminal, PositionFile, CN01 };
    void importItem(Item item);
    bool formKey(QKeyEvent* key);
    bool checkExchange();
    bool checkDate();
    bool checkCode();
    bool checkPrice();
    void OpenPriceEntryRow();
    void SaveClosingPrice();
    void closeEntry();
    void setBrowsing(bool browsing);
    void error(const QString& text);
    Progress* progress();

    WorkingContext& m_ctx;
    Services m_s;
    PickList m_pick;
    std::function<void(QLineEdit*)> m_pickDate;
    std::function<void(QMenu*)> m_popup;
    Progress* m_progress = nullptr;
    Progress* m_ownProgress = nullptr;
    AddProductHook m_addProduct;
    QLabel* m_panel1 = nullptr;
    QString m_mode;
    QString m_lastFilter;
};

// The factory the main window calls: the editor, deleted when closed.
QWidget* createClosingEditor(WorkingContext& ctx, const Services& services, AddProductHook addProduct,
                             QWidget* parent);

} // namespace quillon::masters
