#pragma once
// The manual trade entry: adds trades of the workspace's exchange one at a
// time ("Add", the dialog stays open after each save) or corrects one stored
// row ("Edit", closed by its save). Modal over the workspace. The rules are
// those of TradeEntry.h; this form shows them and passes the boxes.

#include "Context.h"
#include "MasterScreen.h"
#include "Startup.h"
#include "TradeEntry.h"
#include "TradeEntryHook.h"

#include <QDialog>
#include <functional>
#include <optional>

class QComboBox;
class QLabel;
class QLineEdit;
class QPushButton;

namespace quillon::trades {

class frmTradeEntry : public QDialog {
    Q_OBJECT
public:
    frmTradeEntry(WorkingContext& ctx, const Services& services, const TradeEntryRequest& request,
                  QWidget* parent = nullptr);
    ~frmTradeEntry() override;

    QString vStatus;     // "Add" or "Edit"
    qint64 vRecFilt = 0; // "Edit": the TradeId of the row

    // Seams: F12 in the code boxes and the date box, F9 in the series and
    // party boxes (new series or product of the exchange, new client).
    void setPickList(masters::PickList pick);
    void setPickDate(std::function<void(QLineEdit*)> pick);
    using NewSeries = std::function<void(const QString& exchange, const QString& typed)>;
    void setNewSeries(NewSeries open);
    void setNewParty(std::function<void()> open);

    // Save (F3) and Cancel (Esc), as the buttons run them.
    void Save();
    void Cancel();
    // Runs the box's check as Enter does (moving the focus on when it passes).
    void enter(QWidget* field);
    // Whether the stored row of "Edit" was found (the form told the user when not).
    bool loaded() const { return m_loaded; }
    const QString& exchange() const { return m_exchange; }

    QComboBox* cmbSettCode;
    QLineEdit* mskTradeDate;
    QComboBox* cmbTrdFlag;
    QComboBox* cmbTrdType;
    QComboBox* cmbCallPut;
    QLineEdit* mskScpCode;
    QLabel* lblScpName;
    QLabel* lblExpiryDate;
    QLabel* lblMktLot;
    QLabel* lblMultiplier;
    QLineEdit* mskQty;
    QLineEdit* mskPrice;
    QLineEdit* mskSeller;
    QLabel* lblSellerName;
    QLineEdit* mskBuyer;
    QLabel* lblBuyerName;
    QLabel* lblSellerPrice;
    QLabel* lblBuyerPrice;
    QPushButton* cmdSave;
    QPushButton* cmdCancel;
    QLabel* stTradeEntryPanel1 = nullptr;

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;
    void showEvent(QShowEvent* event) override;
    void closeEvent(QCloseEvent* event) override;

private:
    bool adding() const { return vStatus != QLatin1String("Edit"); }
    bool cash() const;
    void fillLists();
    void loadSettlements();
    void ClearTradeEntry();
    void loadRow();
    void setTradeDate(const QString& text);
    void setCombo(QComboBox* box, const QString& text, bool keepUnlisted);
    void acceptSettlement(const EntrySettlement& s);
    // The box's check; false keeps the focus there (or moves it to *next
    // when the check sends the user elsewhere). next receives the box that
    // takes the focus on success.
    bool check(QWidget* field, QWidget** next);
    bool fail(const QString& message, QWidget* box, Icon icon = Icon::Critical);
    void showSeries(const SeriesInfo& s);
    void clearSeries(const QString& lot);
    void pickSeries();
    void pickParty(QLineEdit* box, QLabel* name);
    TradeEntryValues values() const;
    QWidget* fieldOf(EntryField f) const;
    void onFocusChanged(QWidget* old, QWidget* now);
    void place();

    WorkingContext& m_ctx;
    Services m_s;
    TradeEntryRequest m_request;
    QString m_exchange;
    masters::PickList m_pick;
    std::function<void(QLineEdit*)> m_pickDate;
    NewSeries m_newSeries;
    std::function<void()> m_newParty;
    QList<EntrySettlement> m_settlements;
    QString m_settDtFrom;   // of the settlement last accepted
    QString m_settDtTo;
    QString m_qtyAccepted;  // the quantity text the lot question was last passed with
    std::optional<StoredTrade> m_original;
    QList<QWidget*> m_fields;
    bool m_loaded = true;
    bool m_busy = false;
    bool m_closed = false;
    Qt::FocusReason m_leaveReason = Qt::OtherFocusReason;
};

// Opens the entry of request modally over parent and returns when it closes.
void openTradeEntry(WorkingContext& ctx, const Services& services, QWidget* parent,
                    const TradeEntryRequest& request);

} // namespace quillon::trades
