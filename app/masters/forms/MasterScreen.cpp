#include "MasterScreen.h"

#include <QAction>
#include <QKeyEvent>
#include <QLabel>
#include <QStatusBar>
#include <QToolBar>
#include <QWidget>

namespace quillon::masters {

QToolBar* makeToolbar(QWidget* parent, const QString& name, const QList<ToolButton>& buttons,
                      QHash<QString, QAction*>& actions) {
    auto* bar = new QToolBar(parent);
    bar->setObjectName(name);
    bar->setToolButtonStyle(Qt::ToolButtonTextOnly);
    bar->setMovable(false);
    for (const ToolButton& b : buttons) {
        if (b.key.isEmpty()) {
            bar->addSeparator();
            continue;
        }
        QAction* a = bar->addAction(b.caption);
        a->setObjectName(b.key);
        a->setToolTip(b.tip);
        actions.insert(b.key, a);
    }
    return bar;
}

bool masterKey(const QKeyEvent* key, const QHash<QString, QAction*>& actions, const QString& returnKey) {
    const Qt::KeyboardModifiers mods =
        key->modifiers() & (Qt::ShiftModifier | Qt::ControlModifier | Qt::AltModifier | Qt::MetaModifier);
    QString target;
    switch (key->key()) {
    case Qt::Key_F9:
        target = QStringLiteral("Add");
        break;
    case Qt::Key_F5:
        target = QStringLiteral("Edit");
        break;
    case Qt::Key_F3:
        target = QStringLiteral("Save");
        break;
    case Qt::Key_D:
        if (mods == Qt::AltModifier)
            target = QStringLiteral("Delete");
        break;
    case Qt::Key_R:
        if (mods == Qt::AltModifier)
            target = returnKey;
        break;
    default:
        break;
    }
    QAction* a = target.isEmpty() ? nullptr : actions.value(target);
    if (!a || !a->isEnabled())
        return false;
    a->trigger();
    return true;
}

QStatusBar* makeStatusBar(QWidget* parent, const QString& name, QLabel** panel1) {
    auto* bar = new QStatusBar(parent);
    bar->setObjectName(name);
    bar->setSizeGripEnabled(false);
    auto* label = new QLabel(bar);
    label->setObjectName(QStringLiteral("Panel1"));
    bar->addWidget(label, 1);
    if (panel1)
        *panel1 = label;
    return bar;
}

void previewKeys(QWidget* form, QObject* filter) {
    const QList<QWidget*> children = form->findChildren<QWidget*>();
    for (QWidget* w : children)
        w->installEventFilter(filter);
}

} // namespace quillon::masters
