#pragma once
// The client entry: one client's code and name, notes, mailing address and
// the administrative options that decide how it is billed (group, family
// code, brokerage, charges, commission and remisier slabs). Shown modally by
// the client list (Add, Edit) and by the trade entry ("AddNew"). The rules
// are PartyEntry's; this form shows them and passes the values.

#include "Context.h"
#include "PartyMaster.h"
#include "Startup.h"

#include <QDialog>
#include <QHash>
#include <QPointer>
#include <memory>

class QAction;
class QComboBox;
class QGroupBox;
class QLabel;
class QLineEdit;
class QPushButton;
class QStackedWidget;
class QToolBar;

namespace quillon::masters {

class frmParty : public QDialog {
    Q_OBJECT
public:
    // vPtyState: "Add", "AddNew" (works as "Add") or "Edit"; vPtyFilt: the
    // code of the client to edit.
    frmParty(WorkingContext& ctx, const Services& services, const QString& vPtyState, const QString& vPtyFilt = {},
             QWidget* parent = nullptr);
    ~frmParty() override;

    const QString vPtyState;
    const QString vPtyFilt;
    // The calling form; when it is a list screen its list is reloaded after
    // a save.
    QPointer<QWidget> vParentForm;

    // False when the client to edit is not in the client list (the form
    // told the user so); such a form is not to be shown.
    bool loaded() const { return m_loaded; }
    bool adding() const;

    // Save (F3) and Return (Esc), as the toolbar runs them.
    void Save();
    void Return();
    // The frame buttons.
    void showGeneral();
    void showAddress();
    void showAdmin();

    QString legend() const;

    QToolBar* tlbParty;
    QHash<QString, QAction*> actions;
    QLabel* lblHead;
    QPushButton* cmdGeneral;
    QPushButton* cmdAddress;
    QPushButton* cmdAdmin;
    QStackedWidget* frames;
    QGroupBox* frGeneral;
    QGroupBox* frAddress;
    QGroupBox* frAdmin;
    QLineEdit* mskCode;
    QLineEdit* mskName;
    QLineEdit* txtNotes;
    QLineEdit* mskAdd1;
    QLineEdit* mskAdd2;
    QLineEdit* mskAdd3;
    QLineEdit* mskCity;
    QLineEdit* mskPinCd;
    QLineEdit* mskPhone;
    QComboBox* cmbGroup;
    QComboBox* cmbFamilyCd;
    QComboBox* cmbBrkSlab;
    QComboBox* cmbChrgSlab;
    QComboBox* cmbCommision;
    QComboBox* cmbRPLSlab;
    QLabel* lblRPLSlab;

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;
    void showEvent(QShowEvent* event) override;

private:
    void fillCombos();
    void showRecord(const PartyRecord& rec);
    PartyRecord values() const;
    bool check(QWidget* field);
    void enter(QWidget* field);
    bool handleKey(QKeyEvent* key);
    void updateCaption();
    void focusFirstField();
    void showFrame(QWidget* frame);

    WorkingContext& m_ctx;
    Services m_s;
    std::unique_ptr<PartyEntry> m_entry;
    QLabel* m_panel1 = nullptr;
    bool m_loaded = true;
    bool m_checking = false;
    bool m_switching = false;
    // Why the last field lost the focus: only the user's moves check it.
    Qt::FocusReason m_leaveReason = Qt::OtherFocusReason;
};

} // namespace quillon::masters
