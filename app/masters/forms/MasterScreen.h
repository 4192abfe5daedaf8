#pragma once
// Pieces every master screen builds the same way: the toolbar by button key,
// the keys F9, F5, F3, Alt+D and Alt+R on those buttons, the screen's own
// status bar with its legend, and the form seeing keys before its controls.

#include <QHash>
#include <QList>
#include <QString>

class QAction;
class QKeyEvent;
class QLabel;
class QObject;
class QStatusBar;
class QToolBar;
class QWidget;

namespace quillon::masters {

struct ToolButton {
    QString key;      // the action's objectName; empty: a separator
    QString caption;
    QString tip;
};

// A toolbar named name with one action per button (objectName = key).
QToolBar* makeToolbar(QWidget* parent, const QString& name, const QList<ToolButton>& buttons,
                      QHash<QString, QAction*>& actions);

// The shared keys: F9 "Add", F5 "Edit", F3 "Save" (with any modifier), Alt+D
// "Delete" and Alt+R (returnKey, "Return" or "Exit") only with Alt alone. A
// key acts only while its button is there and enabled; true when it acted.
bool masterKey(const QKeyEvent* key, const QHash<QString, QAction*>& actions,
               const QString& returnKey = QStringLiteral("Return"));

// A status bar named name whose first panel is the returned label.
QStatusBar* makeStatusBar(QWidget* parent, const QString& name, QLabel** panel1);

// Makes filter see the key presses of form's present descendants first.
void previewKeys(QWidget* form, QObject* filter);

} // namespace quillon::masters
