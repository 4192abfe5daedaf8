#pragma once
// The main window: a frame holding every screen in its document area.

#include "SharedProcs.h"
#include "Startup.h"

#include <QHash>
#include <QMainWindow>
#include <functional>

class QLabel;

class QMdiArea;

namespace quillon {

class MDIMain : public QMainWindow, public MainFrame, public MainLabels {
    Q_OBJECT
public:
    explicit MDIMain(QWidget* parent = nullptr);

    void load() override;
    void setEntryVisible(const QString& caption, bool visible) override;
    void showMain() override;
    void unloadForms() override;

    // Whether a menu entry has been made visible or hidden; entries not
    // named yet keep their own default.
    std::optional<bool> entryVisible(const QString& caption) const;
    QMdiArea* mdiArea() const { return m_area; }

    // The owner name and year period shown at the foot of the window.
    void setOwnName(const QString& text) override;
    void setOwnInfo(const QString& text) override;
    QString ownName() const;
    QString ownInfo() const;
    // What "Cmpny" (company selection) does.
    void setCompanySelection(std::function<void()> open);

signals:
    // The user closed the window: the program ends.
    void closing();

protected:
    void closeEvent(QCloseEvent* event) override;

private:
    QMdiArea* m_area;
    QHash<QString, bool> m_entryVisible;
    QLabel* m_ownName;
    QLabel* m_ownInfo;
    std::function<void()> m_openCompanySelection;
};

} // namespace quillon
