#include "MDIMain.h"

#include <QCloseEvent>
#include <QMdiArea>
#include <QLabel>
#include <QMdiSubWindow>
#include <QStatusBar>
#include <QToolBar>

namespace quillon {

MDIMain::MDIMain(QWidget* parent)
    : QMainWindow(parent), m_area(new QMdiArea(this)), m_ownName(new QLabel(this)), m_ownInfo(new QLabel(this)) {
    setObjectName(QStringLiteral("MDIMain"));
    setCentralWidget(m_area);
    m_area->setObjectName(QStringLiteral("mdiArea"));
    m_ownName->setObjectName(QStringLiteral("lblOwnName"));
    m_ownInfo->setObjectName(QStringLiteral("lblOwnInfo"));
    statusBar()->addPermanentWidget(m_ownName);
    statusBar()->addPermanentWidget(m_ownInfo);

    auto* tools = addToolBar(QStringLiteral("Company"));
    tools->setObjectName(QStringLiteral("tlbCompany"));
    QAction* company = tools->addAction(QStringLiteral("Cmpny"));
    company->setObjectName(QStringLiteral("cmdCmpny"));
    company->setToolTip(QStringLiteral("Select Company"));
    connect(company, &QAction::triggered, this, [this] {
        if (m_openCompanySelection) m_openCompanySelection();
    });
}

void MDIMain::setOwnName(const QString& text) { m_ownName->setText(text); }
void MDIMain::setOwnInfo(const QString& text) { m_ownInfo->setText(text); }
QString MDIMain::ownName() const { return m_ownName->text(); }
QString MDIMain::ownInfo() const { return m_ownInfo->text(); }
void MDIMain::setCompanySelection(std::function<void()> open) { m_openCompanySelection = std::move(open); }

void MDIMain::load() {
    setWindowTitle(kAppTitle);
    resize(1024, 720);
}

void MDIMain::setEntryVisible(const QString& caption, bool visible) { m_entryVisible.insert(caption, visible); }

std::optional<bool> MDIMain::entryVisible(const QString& caption) const {
    const auto it = m_entryVisible.constFind(caption);
    if (it == m_entryVisible.cend()) return std::nullopt;
    return *it;
}

void MDIMain::showMain() { showMaximized(); }

void MDIMain::unloadForms() {
    for (QMdiSubWindow* w : m_area->subWindowList()) w->close();
}

void MDIMain::closeEvent(QCloseEvent* event) {
    emit closing();
    event->accept();
}

} // namespace quillon
