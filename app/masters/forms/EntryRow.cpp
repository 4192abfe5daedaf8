/*
 * Lays a frame of editors over one line of a list and drives it from the keyboard. Adding an
 * editor appends it to m_fields, whose order is the order Enter follows, and installs this frame
 * as its event filter, so key presses and focus losses are seen here before the editor gets them.
 * Enter runs the field's check and then the field's own action, the next field or the save. Mouse
 * and Tab moves come in through the application's focusChanged signal and run the same check. Both
 * paths do nothing while m_open is false.
 */
#include "EntryRow.h"

#include "MasterListView.h"
#include "MasterScreen.h"
#include "SharedForms.h"

#include <QApplication>
#include <QComboBox>
#include <QHeaderView>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPointer>
#include <QTimer>

namespace quillon::masters {

EntryRow::EntryRow(const QString& objectName, MasterListView* list, QWidget* parent)
    : QFrame(parent), m_list(list) {
    setObjectName(objectName);
    setFrameShape(QFrame::NoFrame);
    setAutoFillBackground(true);
    hide();
    // The signal reports focus moves between any two widgets of the application, so onFocusChanged
    // has to pick out those that concern this row.
    connect(qApp, &QApplication::focusChanged, this, &EntryRow::onFocusChanged);
    if (m_list) {
        // A closed row can ignore the resize, because opening it lays the fields out again.
        connect(m_list->header(), &QHeaderView::sectionResized, this, [this] {
            if (m_open)
                layoutFields();
        });
    }
}

// The base class destructor deletes the editors, which can move the focus at a time when the
// members onFocusChanged reads are already gone. Cutting the connection first keeps that signal
// out.
EntryRow::~EntryRow() { disconnect(qApp, nullptr, this, nullptr); }

// The order of the add calls decides where Enter goes next; column decides only where the editor
// is drawn, so the two orders may differ.
template <class W> W* EntryRow::place(W* widget, const QString& name, int column) {
    widget->setObjectName(name);
    widget->installEventFilter(this);
    m_fields << widget;
    m_columnOf.insert(widget, column);
    return widget;
}

QLineEdit* EntryRow::addText(const QString& name, int column, int maxLength, const QString& inputMask) {
    auto* e = new QLineEdit(this);
    if (!inputMask.isEmpty())
        e->setInputMask(inputMask);
    if (maxLength > 0)
        e->setMaxLength(maxLength);
    return place(e, name, column);
}

QLineEdit* EntryRow::addDate(const QString& name, int column) {
    QLineEdit* e = addText(name, column, 0, QStringLiteral("99/99/9999"));
    m_dates << e;
    return e;
}

QLineEdit* EntryRow::addCode(const QString& name, int column, std::function<void(QLineEdit*)> pick, int maxLength) {
    QLineEdit* e = addText(name, column, maxLength);
    if (pick)
        m_picks.insert(e, std::move(pick));
    return e;
}

QComboBox* EntryRow::addCombo(const QString& name, int column, bool editable) {
    auto* c = new QComboBox(this);
    c->setEditable(editable);
    // Keys typed in an editable combo go to its inner line edit, so that needs the filter too. It
    // is not put in m_fields; eventFilter and onFocusChanged map it back to the combo.
    if (editable && c->lineEdit())
        c->lineEdit()->installEventFilter(this);
    return place(c, name, column);
}

QLabel* EntryRow::addLabel(const QString& name, int column) {
    auto* l = new QLabel(this);
    l->setFrameShape(QFrame::Panel);
    l->setFrameShadow(QFrame::Sunken);
    return place(l, name, column);
}

void EntryRow::setCheck(QWidget* field, std::function<bool()> check) { m_checks.insert(field, std::move(check)); }

void EntryRow::setEnterAction(QWidget* field, std::function<void()> action) {
    m_enterActions.insert(field, std::move(action));
}

bool EntryRow::isEditor(const QWidget* w) const {
    return w && !qobject_cast<const QLabel*>(w) && m_fields.contains(const_cast<QWidget*>(w));
}

void EntryRow::layoutFields() {
    if (!m_list)
        return;
    // Gives the viewport's corner in this frame's own coordinates. With the viewport at x 12 in
    // the parent and the frame at x 10, origin is 2, and a column at 100 starts at 102. mapTo
    // needs the parent widget to be an ancestor of the viewport.
    const QPoint origin = m_list->viewport()->mapTo(parentWidget(), QPoint(0, 0)) - pos();
    QHeaderView* header = m_list->header();
    for (QWidget* w : m_fields) {
        const int column = m_columnOf.value(w);
        // The viewport position already takes horizontal scrolling into account. A column 3 pixels
        // wide still gets a field of 8.
        const int x = origin.x() + header->sectionViewportPosition(column);
        w->setGeometry(x, 0, std::max(header->sectionSize(column), 8), height());
    }
}

void EntryRow::placeAt(int top, int height) {
    QWidget* host = parentWidget();
    const QRect listRect = m_list->geometry();
    const QPoint viewportTopLeft = m_list->viewport()->mapTo(host, QPoint(0, 0));
    int fieldHeight = height;
    for (QWidget* w : m_fields)
        fieldHeight = std::max(fieldHeight, w->sizeHint().height());
    setGeometry(listRect.left(), viewportTopLeft.y() + top, listRect.width(), fieldHeight);
    layoutFields();
}

void EntryRow::openOver(QTreeWidgetItem* row) {
    m_open = true;
    const QRect r = row ? m_list->visualItemRect(row) : QRect(0, 0, 0, m_list->fontMetrics().height() + 4);
    placeAt(r.top(), r.height());
    show();
    raise();
}

void EntryRow::openBelow(QTreeWidgetItem* row) {
    m_open = true;
    int top = 0;
    int height = m_list->fontMetrics().height() + 4;
    if (row) {
        const QRect r = m_list->visualItemRect(row);
        height = r.height();
        // QRect::bottom() is the last pixel inside, so a line at 40 with height 20 gives 60. In a
        // viewport 70 high, 60 + 20 does not fit and the row opens at 40.
        top = r.bottom() + 1;
        // No room below the last line: over the list's last visible line.
        if (top + height > m_list->viewport()->height())
            top = std::max(0, r.top());
    }
    placeAt(top, height);
    show();
    raise();
}

void EntryRow::closeRow() {
    // Cleared before hiding, because hiding moves the focus away and onFocusChanged would
    // otherwise still treat the row as open.
    m_open = false;
    hide();
}

void EntryRow::clearFields() {
    for (QWidget* w : m_fields) {
        if (auto* e = qobject_cast<QLineEdit*>(w))
            e->clear();
        else if (auto* c = qobject_cast<QComboBox*>(w))
            c->setCurrentIndex(c->count() > 0 ? 0 : -1);
        else if (auto* l = qobject_cast<QLabel*>(w))
            l->clear();
    }
}

bool EntryRow::check(QWidget* field) {
    const auto it = m_checks.constFind(field);
    if (it == m_checks.constEnd() || !*it)
        return true;
    // A check may show a message, which moves the focus. The flag makes onFocusChanged ignore
    // those moves, so no second check starts inside the first.
    m_checking = true;
    const bool ok = (*it)();
    m_checking = false;
    return ok;
}

QWidget* EntryRow::nextField(QWidget* field) const {
    // A widget that is not in the list gives -1, so the search then starts at the first field.
    const qsizetype from = m_fields.indexOf(field);
    for (qsizetype i = from + 1; i < m_fields.size(); ++i) {
        QWidget* w = m_fields.at(i);
        // isHidden tells whether the field itself was hidden, so the search also works while the
        // whole row is not shown.
        if (isEditor(w) && w->isEnabled() && !w->isHidden())
            return w;
    }
    return nullptr;
}

void EntryRow::enter(QWidget* field) {
    if (!m_open || !m_fields.contains(field))
        return;
    if (!check(field)) {
        // The check itself may have closed the row or disabled the field, and then the focus is
        // left alone.
        if (m_open && field->isEnabled())
            field->setFocus();
        return;
    }
    // An action replaces both the move to the next field and the save, so an action on the last
    // field has to save by itself if saving is wanted.
    if (const auto it = m_enterActions.constFind(field); it != m_enterActions.constEnd() && *it) {
        (*it)();
        return;
    }
    if (QWidget* next = nextField(field)) {
        next->setFocus();
        return;
    }
    if (onSave)
        onSave();
}

void EntryRow::onFocusChanged(QWidget* old, QWidget* now) {
    // A null now means that the focus left the application's widgets, for instance on switching to
    // another program; nothing is checked then.
    if (!m_open || m_checking || !now)
        return;
    // An editable combo's line edit stands for its combo.
    auto fieldOf = [this](QWidget* w) -> QWidget* {
        for (QWidget* p = w; p && p != this; p = p->parentWidget())
            if (m_fields.contains(p))
                return p;
        return nullptr;
    };
    QWidget* from = fieldOf(old);
    QWidget* to = fieldOf(now);
    if (!to)
        return;
    // Qt sends FocusOut before it emits focusChanged, so the stored reason belongs to this move. A
    // plain setFocus() carries OtherFocusReason, so the moves made by enter, whose check has
    // already run, are not checked twice.
    const bool byUser = leftByUser(m_leaveReason);
    m_leaveReason = Qt::OtherFocusReason;
    if (from && from != to && byUser && !check(from)) {
        // The focus change is still being delivered here, so the return to the failed field waits
        // for the event loop.
        refocusLater(this, from);
        return;
    }
    if (from != to)
        SelectAllText(now);
}

bool EntryRow::eventFilter(QObject* watched, QEvent* event) {
    if (event->type() == QEvent::FocusOut)
        m_leaveReason = static_cast<QFocusEvent*>(event)->reason();
    if (event->type() == QEvent::KeyPress) {
        auto* key = static_cast<QKeyEvent*>(event);
        QWidget* field = qobject_cast<QWidget*>(watched);
        if (field && !m_fields.contains(field) && field->parentWidget() && m_fields.contains(field->parentWidget()))
            field = field->parentWidget();  // an editable combo's line edit
        if (!field || !m_fields.contains(field))
            return QFrame::eventFilter(watched, event);
        switch (key->key()) {
        case Qt::Key_Return:
        case Qt::Key_Enter:
            // The key is consumed even when the row is closed and enter does nothing, so it does
            // not travel on to the parent widgets.
            enter(field);
            return true;
        case Qt::Key_Escape:
            if (m_open && onCancel) {
                onCancel();
                return true;
            }
            return false;
        case Qt::Key_F12: {
            auto* edit = qobject_cast<QLineEdit*>(field);
            if (!edit || !m_open)
                return false;
            // A date box consumes F12 even when no picker is set, while a text box without a pick
            // function lets the key through. Combos, editable or not, fail the cast above and let
            // it through as well.
            if (m_dates.contains(edit)) {
                if (pickDate)
                    pickDate(edit);
                return true;
            }
            if (const auto it = m_picks.constFind(field); it != m_picks.constEnd() && *it) {
                (*it)(edit);
                return true;
            }
            return false;
        }
        default:
            break;
        }
    }
    return QFrame::eventFilter(watched, event);
}

} // namespace quillon::masters
