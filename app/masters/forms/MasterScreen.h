#pragma once
// Pieces every master screen builds the same way: the toolbar by button key,
// the keys F9, F5, F3, Alt+D and Alt+R on those buttons, the screen's own
// status bar with its legend, and the form seeing keys before its controls.

#include "Seams.h"

#include <QHash>
#include <QList>
#include <QMargins>
#include <Qt>
#include <QString>

#include <functional>

class QAction;
class QEvent;
class QKeyEvent;
class QLabel;
class QLineEdit;
class QObject;
class QStatusBar;
class QToolBar;
class QVBoxLayout;
class QWidget;

namespace quillon {
class Clock;
class Prompter;
struct SqlCondition;
struct WorkingContext;
}

namespace quillon::masters {

struct ToolButton {
    QString key;      // the action's objectName; empty: a separator
    QString caption;
    QString tip;
};

// Names form and titles its window, with the icon of parent's window.
void setUpWindow(QWidget* form, QWidget* parent, const QString& name, const QString& title);

// What F12 in a code box opens: the list picker with this caption (which
// picks its mode) and filter, putting the chosen code into code.
using PickList = std::function<void(const QString& caption, const SqlCondition& filter, QLineEdit* code)>;
// The program's list picker (PickFromList) over ctx, owned by owner.
PickList listPicker(WorkingContext& ctx, QWidget* owner);
// The program's calendar (PickDate) for a date box, owned by owner.
std::function<void(QLineEdit*)> datePicker(WorkingContext& ctx, const Clock& clock, QWidget* owner);

// The buttons the master screens share, each with its caption and tip.
ToolButton addButton();    // Add (F9)
ToolButton editButton();   // Edit (F5)
ToolButton deleteButton(); // Del, Delete (Alt+D)
ToolButton saveButton();   // Save (F3)
ToolButton printButton();  // Prnt, Print (Alt+P)
// Rtrn, Return (Alt+R), under key ("Return" or "Exit").
ToolButton returnButton(const QString& key = QStringLiteral("Return"));

// The toolbar of a browsing screen: Add, Edit, Del | middle | Rtrn (returnKey).
QList<ToolButton> browseButtons(const ToolButton& middle, const QString& returnKey = QStringLiteral("Return"));

// The toolbar of an entry form: Save | Rtrn (returnKey, tip "Return (Esc)").
QList<ToolButton> entryButtons(const QString& returnKey);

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

// Lays form out as bar on top, a body with bodyMargins taking the room, and
// status (when given) at the foot. Returns the body for the screen's widgets.
// spacing < 0 leaves the style's spacing between the three.
QVBoxLayout* masterLayout(QWidget* form, QToolBar* bar, const QMargins& bodyMargins, QWidget* status = nullptr,
                          int spacing = 2);

// masterKey for an event that is a key press; false for any other event.
bool masterKeyEvent(QEvent* event, const QHash<QString, QAction*>& actions,
                    const QString& returnKey = QStringLiteral("Return"));

// Accepts Esc, Enter and Return, so that a dialog neither closes nor presses a
// default button on them; true when key was one of them.
bool swallowDialogKeys(QKeyEvent* key);

// Alt+P presses the Print button when it is there and enabled; true for any
// Alt+P, so that the key goes no further.
bool printKey(const QKeyEvent* key, const QHash<QString, QAction*>& actions);

// Enter (or Return) in one of chain's boxes moves the focus to the next box;
// true when it did.
bool enterMovesOn(const QObject* watched, const QKeyEvent* key, const QList<QWidget*>& chain);

// Closes the workspace window holding form, or form itself when it stands alone.
void closeScreen(QWidget* form);

// Whether a box was left by the user's own move: a click, Tab or Shift+Tab.
bool leftByUser(Qt::FocusReason why);

// Gives box the focus back once the present event is done (while context and
// box are there).
void refocusLater(QObject* context, QWidget* box);

// Browsing: Add, Edit and Delete enabled, Save disabled; entering: the reverse.
void setBrowseButtons(const QHash<QString, QAction*>& actions, bool browsing);

// "You are already in '<state>' mode.": an entry row is open in state.
QString alreadyInMode(const QString& state);

// Asks question (Yes/No/Cancel) before an entry row is saved. Cancel puts the
// focus on cancelFocus, No runs closeEntry; true only for Yes.
bool confirmSave(Prompter& prompter, const QString& question, QWidget* cancelFocus,
                 const std::function<void()>& closeEntry);

// A check that fails: shows message (titled with the application title) and
// puts the focus on box when there is one. Always false, for `return
// refuse(...)` in a check.
bool refuse(Prompter& prompter, const QString& message, QWidget* box, Icon icon = Icon::Critical);

// The keys of an entry dialog: F3 runs save, Esc runs exit, and Enter
// presses no default button. True when key was one of them.
bool saveExitKey(QKeyEvent* key, const std::function<void()>& save, const std::function<void()>& exit);

// The keys of an entry form: F1 shows help, and saveExitKey's keys. True
// when key was one of them.
bool entryFormKey(QKeyEvent* key, Prompter& prompter, const QString& help, const std::function<void()>& save,
                  const std::function<void()>& exit);

// form, set to be deleted when it closes: a screen opened without an owner
// that keeps it.
template <class Form>
Form* deleteOnClose(Form* form) {
    form->setAttribute(Qt::WA_DeleteOnClose);
    return form;
}

// For a list screen's showEvent: runs onActivated at the first show, and
// again each time the screen's child window becomes the active one of the
// main window's document area. watching and activated are the screen's own
// flags, false at first.
void activateOnShow(QWidget* screen, bool& watching, bool& activated, const std::function<void()>& onActivated);

// Makes filter see the key presses of form's present descendants first.
void previewKeys(QWidget* form, QObject* filter);

} // namespace quillon::masters
