#pragma once
// The launcher panel: a fixed child window "Main Menu" of the main window
// with the current company and year, and large buttons that open the main
// window's menus as pop-up menus, switch the company, show what is new, and
// quit.

#include "Startup.h"

#include <QWidget>

class QLabel;
class QPushButton;

namespace quillon {

class MDIMain;

class frmMain : public QWidget {
    Q_OBJECT
public:
    frmMain(MDIMain& main, WorkingContext& ctx, Services services, QWidget* parent = nullptr);

    // The web address the panel shows and opens.
    static const QString kWebSite;

    QWidget* picMenu;
    QPushButton* cmdShare;
    QPushButton* cmdFinance;
    QPushButton* cmdMaster;
    QPushButton* cmdUtility;
    QPushButton* cmdCompany;
    QPushButton* cmdBackup;
    QPushButton* cmdTools;
    QPushButton* cmdQuit;
    QLabel* lblOwnName;
    QLabel* lblOwnInfo;
    QLabel* lblWebSite;
    QLabel* Image2;

    // Activation: centred in the main window, the picture stretched, the
    // labels refreshed, the focus on "Share".
    void activate();
    void centre();

    // Where a button's menu opens: the button's centre, on the screen.
    QPoint buttonCentre(QPushButton* button) const;

    void cmdCompany_Click();
    void cmdBackup_Click();
    void cmdQuit_Click();
    void lblWebSite_Click();

protected:
    void resizeEvent(QResizeEvent* event) override;

private:
    QPushButton* addButton(const char* name, const QString& caption);
    void stretchImage();

    MDIMain& m_main;
    WorkingContext& m_ctx;
    Services m_s;
};

} // namespace quillon
