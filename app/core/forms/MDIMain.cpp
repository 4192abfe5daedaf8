#include "MDIMain.h"

#include <QCloseEvent>
#include <QMdiArea>
#include <QMdiSubWindow>

namespace quillon {

MDIMain::MDIMain(QWidget* parent) : QMainWindow(parent), m_area(new QMdiArea(this)) {
    setObjectName(QStringLiteral("MDIMain"));
    setCentralWidget(m_area);
    m_area->setObjectName(QStringLiteral("mdiArea"));
}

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
