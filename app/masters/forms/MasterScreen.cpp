/*
 * Builds the parts that master screens share and gives them common key handling. makeToolbar files
 * each action under its button key in the caller's hash, and the key handlers and setBrowseButtons
 * look actions up there, so disabling a button also disables its key. A handler's true result
 * tells the calling event filter or key handler to stop there. Nothing is kept between calls in
 * this code: the hash, the flags of activateOnShow and the callbacks come from the screen.
 */
#include "MasterScreen.h"

#include "Pickers.h"
#include "Seams.h"

#include <QAction>
#include <QKeyEvent>
#include <QLabel>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QPointer>
#include <QStatusBar>
#include <QTimer>
#include <QToolBar>
#include <QVBoxLayout>
#include <QWidget>

namespace quillon::masters {

void setUpWindow(QWidget* form, QWidget* parent, const QString& name, const QString& title) {
    form->setObjectName(name);
    form->setWindowTitle(title);
    // The parent only lends its window's icon here; form is not made its child.
    if (parent)
        form->setWindowIcon(parent->window()->windowIcon());
}

PickList listPicker(WorkingContext& ctx, QWidget* owner) {
    // The context is captured by reference and owner as a plain pointer, so both must outlive the
    // returned function. The same holds for the context, clock and owner in datePicker.
    return [&ctx, owner](const QString& caption, const SqlCondition& filter, QLineEdit* code) {
        PickFromList(ctx, caption, filter, code, nullptr, owner);
    };
}

std::function<void(QLineEdit*)> datePicker(WorkingContext& ctx, const Clock& clock, QWidget* owner) {
    return [&ctx, &clock, owner](QLineEdit* box) { PickDate(ctx, clock, box, owner); };
}

ToolButton addButton() { return {QStringLiteral("Add"), QStringLiteral("Add"), QStringLiteral("Add (F9)")}; }

ToolButton editButton() { return {QStringLiteral("Edit"), QStringLiteral("Edit"), QStringLiteral("Edit (F5)")}; }

ToolButton deleteButton() {
    return {QStringLiteral("Delete"), QStringLiteral("Del"), QStringLiteral("Delete (Alt+D)")};
}

ToolButton saveButton() { return {QStringLiteral("Save"), QStringLiteral("Save"), QStringLiteral("Save (F3)")}; }

ToolButton printButton() { return {QStringLiteral("Print"), QStringLiteral("Prnt"), QStringLiteral("Print (Alt+P)")}; }

ToolButton returnButton(const QString& key) { return {key, QStringLiteral("Rtrn"), QStringLiteral("Return (Alt+R)")}; }

QList<ToolButton> browseButtons(const ToolButton& middle, const QString& returnKey) {
    // The empty entries have no key, which makeToolbar turns into separators.
    return {addButton(), editButton(), deleteButton(), {}, middle, {}, returnButton(returnKey)};
}

QList<ToolButton> entryButtons(const QString& returnKey) {
    return {saveButton(), {}, {returnKey, QStringLiteral("Rtrn"), QStringLiteral("Return (Esc)")}};
}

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
        // The bar owns the action and the hash only points to it, so the hash must not be used
        // after the bar is gone. A key used twice would leave only the later action within reach
        // of the keyboard.
        actions.insert(b.key, a);
    }
    return bar;
}

bool masterKey(const QKeyEvent* key, const QHash<QString, QAction*>& actions, const QString& returnKey) {
    // Keeps only the four real modifiers. Qt also reports flags such as the keypad one, which
    // would spoil the comparison with Alt alone.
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
    // A screen without the button gets a null action, so the key is reported as unused and can
    // still reach the focused control.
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

QVBoxLayout* masterLayout(QWidget* form, QToolBar* bar, const QMargins& bodyMargins, QWidget* status, int spacing) {
    // Adding bar and status to a layout installed on form makes them children of form, whatever
    // parent they were created with.
    auto* layout = new QVBoxLayout(form);
    layout->setContentsMargins(0, 0, 0, 0);
    if (spacing >= 0)
        layout->setSpacing(spacing);
    layout->addWidget(bar);
    auto* body = new QVBoxLayout;
    body->setContentsMargins(bodyMargins);
    // The stretch of 1 gives all spare height to the body, while the toolbar and status bar keep
    // their own.
    layout->addLayout(body, 1);
    if (status)
        layout->addWidget(status);
    return body;
}

bool masterKeyEvent(QEvent* event, const QHash<QString, QAction*>& actions, const QString& returnKey) {
    // The type is tested first because only a key press event may be cast to QKeyEvent.
    return event->type() == QEvent::KeyPress && masterKey(static_cast<QKeyEvent*>(event), actions, returnKey);
}

bool swallowDialogKeys(QKeyEvent* key) {
    if (key->key() != Qt::Key_Escape && key->key() != Qt::Key_Return && key->key() != Qt::Key_Enter)
        return false;
    key->accept();
    return true;
}

bool printKey(const QKeyEvent* key, const QHash<QString, QAction*>& actions) {
    const Qt::KeyboardModifiers mods =
        key->modifiers() & (Qt::ShiftModifier | Qt::ControlModifier | Qt::AltModifier | Qt::MetaModifier);
    if (key->key() != Qt::Key_P || mods != Qt::AltModifier)
        return false;
    QAction* print = actions.value(QStringLiteral("Print"));
    if (print && print->isEnabled())
        print->trigger();
    return true;
}

bool enterMovesOn(const QObject* watched, const QKeyEvent* key, const QList<QWidget*>& chain) {
    if (key->key() != Qt::Key_Return && key->key() != Qt::Key_Enter)
        return false;
    // The loop stops before the last box, which has no successor: in a chain of three, Enter moves
    // on from the first two and returns false in the third, leaving that key to the caller.
    for (qsizetype i = 0; i + 1 < chain.size(); ++i) {
        if (watched == chain[i]) {
            chain[i + 1]->setFocus();
            return true;
        }
    }
    return false;
}

void closeScreen(QWidget* form) {
    // In the document area the form sits inside a sub-window. Closing that closes the form through
    // it, so the form's own closeEvent still runs and can refuse.
    if (auto* sub = qobject_cast<QMdiSubWindow*>(form->parentWidget()))
        sub->close();
    else
        form->close();
}

bool leftByUser(Qt::FocusReason why) {
    // Focus lost to a popup, to another window or through a plain setFocus() has a different
    // reason and does not count.
    return why == Qt::MouseFocusReason || why == Qt::TabFocusReason || why == Qt::BacktabFocusReason;
}

void refocusLater(QObject* context, QWidget* box) {
    QPointer<QWidget> back(box);
    // A timer of 0 fires once control is back in the event loop. Destroying context cancels it,
    // and the QPointer turns null if box is deleted in the meantime.
    QTimer::singleShot(0, context, [back] {
        if (back)
            back->setFocus();
    });
}

// All four keys must be in actions, as the pointers found are used directly. A toolbar from
// browseButtons therefore also needs Save, for instance as its middle button.
void setBrowseButtons(const QHash<QString, QAction*>& actions, bool browsing) {
    actions.value(QStringLiteral("Add"))->setEnabled(browsing);
    actions.value(QStringLiteral("Edit"))->setEnabled(browsing);
    actions.value(QStringLiteral("Delete"))->setEnabled(browsing);
    actions.value(QStringLiteral("Save"))->setEnabled(!browsing);
}

QString alreadyInMode(const QString& state) {
    return QStringLiteral("You are already in '") + state + QStringLiteral("' mode.");
}

bool confirmSave(Prompter& prompter, const QString& question, QWidget* cancelFocus,
                 const std::function<void()>& closeEntry) {
    const Answer a = prompter.yesNoCancel(question, Icon::Question, kAppTitle);
    if (a == Answer::Cancel) {
        cancelFocus->setFocus();
        return false;
    }
    // Any answer other than Yes and Cancel counts as No. Both Cancel and No return false, but only
    // Cancel leaves the entry open with its contents.
    if (a != Answer::Yes) {
        closeEntry();
        return false;
    }
    return true;
}

bool refuse(Prompter& prompter, const QString& message, QWidget* box, Icon icon) {
    prompter.message(message, icon, kAppTitle);
    if (box)
        box->setFocus();
    return false;
}

bool entryFormKey(QKeyEvent* key, Prompter& prompter, const QString& help, const std::function<void()>& save,
                  const std::function<void()>& exit) {
    if (key->key() == Qt::Key_F1) {
        prompter.message(help, Icon::Information, kAppTitle);
        return true;
    }
    return saveExitKey(key, save, exit);
}

bool saveExitKey(QKeyEvent* key, const std::function<void()>& save, const std::function<void()>& exit) {
    switch (key->key()) {
    case Qt::Key_F3:
        save();
        return true;
    case Qt::Key_Escape:
        exit();
        return true;
    case Qt::Key_Return:
    case Qt::Key_Enter:
        key->accept();
        return true;
    default:
        return false;
    }
}

// Call this once the form's controls exist, as later ones are not covered. Qt asks the filter
// installed last first, so calling it after an EntryRow has its fields puts filter ahead of the
// row's own key handling.
void previewKeys(QWidget* form, QObject* filter) {
    const QList<QWidget*> children = form->findChildren<QWidget*>();
    for (QWidget* w : children)
        w->installEventFilter(filter);
}

void activateOnShow(QWidget* screen, bool& watching, bool& activated, const std::function<void()>& onActivated) {
    // At the first show the screen may not be in a sub-window yet. watching stays false in that
    // case, so a later show tries again, and once true it prevents a second connection.
    if (!watching) {
        if (auto* sub = qobject_cast<QMdiSubWindow*>(screen->parentWidget()); sub && sub->mdiArea()) {
            watching = true;
            // With screen as the context the connection ends when the screen is destroyed. The
            // lambda holds its own copy of onActivated and only compares sub, without reading
            // through it.
            QObject::connect(sub->mdiArea(), &QMdiArea::subWindowActivated, screen,
                             [sub, onActivated](QMdiSubWindow* now) {
                                 if (now == sub)
                                     onActivated();
                             });
        }
    }
    if (!activated) {
        // Set before the call, so that a further show event raised inside onActivated does not run
        // it again from here.
        activated = true;
        onActivated();
    }
}

} // namespace quillon::masters
