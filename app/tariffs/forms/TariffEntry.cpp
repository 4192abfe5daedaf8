/*
 * Runs the keyboard and focus handling of a tariff entry form and converts between GroupRow values
 * and the rows of its list. A derived dialog builds its fields, registers them with addField in
 * the order Enter should visit them, and then calls watchKeys. From there eventFilter routes keys
 * and focus changes to check, enter, the pickers and Save, while report turns a FieldCheck into a
 * message, a reset and a focus move. In a group list, the text of column 0 and the row's hidden
 * tag together carry the state that saveGroupRows later acts on.
 */
#include "TariffEntry.h"

#include "MasterListView.h"
#include "MasterScreen.h"
#include "SharedForms.h"

#include <QAction>
#include <QComboBox>
#include <QFocusEvent>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPointer>
#include <QStatusBar>
#include <QTimer>
#include <QToolBar>

namespace quillon::tariffs {

using masters::MasterListView;

// The context is held by reference and must outlive the dialog, while the services are copied. The
// Save action is looked up again by its key on each F3, so disabling it also turns the key off.
TariffEntryDialog::TariffEntryDialog(WorkingContext& ctx, const Services& services, const QString& objectName,
                                     const QString& caption, const QString& heading, const QString& legend,
                                     QWidget* parent)
    : QDialog(parent, Qt::Dialog | Qt::WindowTitleHint | Qt::WindowCloseButtonHint | Qt::MSWindowsFixedSizeDialogHint),
      m_ctx(ctx), m_s(services) {
    setObjectName(objectName);
    setWindowTitle(caption);
    if (parent)
        setWindowIcon(parent->window()->windowIcon());
    toolbar = masters::makeToolbar(this, QStringLiteral("tlbEntry"),
                                   {{QStringLiteral("Save"), QStringLiteral("Save"), QStringLiteral("Save (F3)")},
                                    {},
                                    {QStringLiteral("Return"), QStringLiteral("Rtrn"), QStringLiteral("Return (Alt+R)")}},
                                   actions);
    connect(actions.value(QStringLiteral("Save")), &QAction::triggered, this, [this] { Save(); });
    connect(actions.value(QStringLiteral("Return")), &QAction::triggered, this, &TariffEntryDialog::Exit);
    createFormHeader(this, heading);
    // makeStatusBar fills m_panel1 through the pointer, so the legend can be set only after this
    // call.
    statusBar = masters::makeStatusBar(this, QStringLiteral("StatusBar1"), &m_panel1);
    m_panel1->setText(legend);
}

QString TariffEntryDialog::legend() const { return m_panel1 ? m_panel1->text() : QString(); }

// Only remembers the wish; showEvent does the move, because the dialog's frame height is needed
// for it. The window must still exist at that time.
void TariffEntryDialog::placeOver(QWidget* window, int leftTwips) {
    m_placeOver = window;
    m_placeLeft = leftTwips;
}

void TariffEntryDialog::message(const QString& text, Icon icon) { m_s.prompter.message(text, icon, kAppTitle); }

QLineEdit* TariffEntryDialog::lineEdit(const QString& name, int maxLength) {
    auto* e = new QLineEdit(this);
    e->setObjectName(name);
    // Zero leaves the widget's own limit in place, as dateEdit wants, where the mask fixes the
    // length.
    if (maxLength > 0)
        e->setMaxLength(maxLength);
    return e;
}

QLineEdit* TariffEntryDialog::dateEdit(const QString& name) {
    QLineEdit* e = lineEdit(name, 0);
    // With a mask the slashes stay in the text even when nothing is typed, so an untouched date
    // reads as "//" and not as an empty string.
    e->setInputMask(QStringLiteral("99/99/9999"));
    return e;
}

QComboBox* TariffEntryDialog::combo(const QString& name, const QStringList& items) {
    auto* c = new QComboBox(this);
    c->setObjectName(name);
    c->addItems(items);
    return c;
}

void setComboText(QComboBox* box, const QString& text) {
    const int i = box->findText(text);
    // The match is exact and case-sensitive. Index -1 is kept for a combo without entries, where 0
    // would not exist.
    box->setCurrentIndex(i >= 0 ? i : (box->count() > 0 ? 0 : -1));
}

// The order of these calls is the order in which Enter walks the form.
void TariffEntryDialog::addField(QWidget* field, std::function<bool()> check) {
    m_chain << field;
    if (check)
        m_checks.insert(field, std::move(check));
}

// The action runs only after the field's check has passed, and it replaces the move to the next
// field. A second call for the same field replaces the first action.
void TariffEntryDialog::setEnterAction(QWidget* field, std::function<void()> action) {
    m_enterActions.insert(field, std::move(action));
}

void TariffEntryDialog::setPick(QWidget* field, std::function<void()> pick) { m_picks.insert(field, std::move(pick)); }

void TariffEntryDialog::watchKeys() { masters::previewKeys(this, this); }

// The message comes first, so the user still sees the rejected value behind it; the reset and the
// focus follow. With goesOn the result is true despite the message, and enter then moves on.
bool TariffEntryDialog::report(const FieldCheck& c, QWidget* box) {
    if (c.passed())
        return true;
    message(c.message, c.icon);
    if (c.reset && box) {
        if (auto* e = qobject_cast<QLineEdit*>(box))
            e->setText(*c.reset);
        else if (auto* cb = qobject_cast<QComboBox*>(box))
            setComboText(cb, *c.reset);
    }
    if (c.goesOn)
        return true;
    if (box && box->isEnabled())
        box->setFocus();
    return false;
}

bool TariffEntryDialog::check(QWidget* field) {
    const auto it = m_checks.constFind(field);
    if (it == m_checks.constEnd() || !*it)
        return true;
    // A check may show a message or move the focus itself. While the flag is set, eventFilter
    // ignores the resulting FocusOut, which would otherwise queue another check.
    m_checking = true;
    const bool ok = (*it)();
    m_checking = false;
    return ok;
}

// With A, B, C in the chain and B disabled, the field after A is C. A widget that is not in the
// chain has index -1, so the search then starts at the first field. isHidden is true only for a
// field hidden on purpose, so the walk also works before the dialog is shown.
QWidget* TariffEntryDialog::nextField(QWidget* field) const {
    for (qsizetype i = m_chain.indexOf(field) + 1; i < m_chain.size(); ++i)
        if (m_chain.at(i)->isEnabled() && !m_chain.at(i)->isHidden())
            return m_chain.at(i);
    return nullptr;
}

void TariffEntryDialog::enter(QWidget* field) {
    if (!check(field))
        return;
    if (const auto it = m_enterActions.constFind(field); it != m_enterActions.constEnd() && *it) {
        (*it)();
        return;
    }
    if (QWidget* next = nextField(field))
        next->setFocus();
}

bool TariffEntryDialog::eventFilter(QObject* watched, QEvent* event) {
    auto* w = qobject_cast<QWidget*>(watched);
    // An editable combo's line edit stands for its combo.
    QWidget* field = w && m_chain.contains(w) ? w
                     : (w && w->parentWidget() && m_chain.contains(w->parentWidget())) ? w->parentWidget()
                                                                                        : nullptr;
    if (event->type() == QEvent::KeyPress) {
        auto* key = static_cast<QKeyEvent*>(event);
        const Qt::KeyboardModifiers mods =
            key->modifiers() & (Qt::ShiftModifier | Qt::ControlModifier | Qt::AltModifier | Qt::MetaModifier);
        // The key is consumed even when Save is disabled, so it does not travel on to the field.
        if (key->key() == Qt::Key_F3) {
            if (QAction* save = actions.value(QStringLiteral("Save")); save && save->isEnabled())
                Save();
            return true;
        }
        if (key->key() == Qt::Key_Escape) {
            escape();
            return true;
        }
        if (key->key() == Qt::Key_R && mods == Qt::AltModifier) {
            Exit();
            return true;
        }
        // Enter has to stop here: passed on, it could reach QDialog and press a default button.
        if (field && (key->key() == Qt::Key_Return || key->key() == Qt::Key_Enter)) {
            enter(field);
            return true;
        }
        if (field && key->key() == Qt::Key_F12) {
            if (const auto it = m_picks.constFind(field); it != m_picks.constEnd() && *it) {
                (*it)();
                return true;
            }
        }
    }
    // The text is selected in w, the widget that got the focus, which for an editable combo is its
    // inner line edit.
    if (field && event->type() == QEvent::FocusIn)
        SelectAllText(w);
    if (field && event->type() == QEvent::FocusOut && !m_checking && !m_closing) {
        const Qt::FocusReason why = static_cast<QFocusEvent*>(event)->reason();
        // Only a click or Tab counts as leaving. A setFocus call from code carries another reason,
        // so a field that enter has just checked is not checked twice.
        if (why == Qt::MouseFocusReason || why == Qt::TabFocusReason || why == Qt::BacktabFocusReason) {
            QPointer<QWidget> left(field);
            // The check waits until the focus change is finished, since setting the focus back in
            // the middle of it would be overridden. By then the field may be deleted or the dialog
            // hidden, hence the guarded pointer and the tests.
            QTimer::singleShot(0, this, [this, left] {
                if (!left || m_closing || !isVisible())
                    return;
                if (!check(left))
                    left->setFocus();
            });
        }
    }
    return QDialog::eventFilter(watched, event);
}

// Serves keys that reach the dialog itself. What saveExitKey does not take goes to QDialog, whose
// own Esc handling rejects without asking escape().
void TariffEntryDialog::keyPressEvent(QKeyEvent* event) {
    const auto save = [this] {
        if (QAction* save = actions.value(QStringLiteral("Save")); save && save->isEnabled())
            Save();
    };
    if (!masters::saveExitKey(event, save, [this] { escape(); }))
        QDialog::keyPressEvent(event);
}

void TariffEntryDialog::showEvent(QShowEvent* event) {
    QDialog::showEvent(event);
    ShowFormHeader(m_ctx, this, toolbar);
    if (m_placeOver) {
        const QRect outer = m_placeOver->frameGeometry();
        // A window with a parent, such as an MDI child, reports its frame in the parent's
        // coordinates, so it is mapped to the screen first. The bottoms are then aligned: an outer
        // top of 100 and height of 600 with a dialog 200 high give a top of 500.
        const QPoint topLeft = m_placeOver->parentWidget()
                                   ? m_placeOver->parentWidget()->mapToGlobal(outer.topLeft())
                                   : outer.topLeft();
        move(topLeft.x() + masters::twipsToPixels(m_placeLeft), topLeft.y() + outer.height() - frameGeometry().height());
    }
}

// The group rows list.

void setGroupRows(MasterListView* list, const QList<GroupRow>& rows) {
    QList<masters::MasterRow> out;
    for (const GroupRow& r : rows) {
        masters::MasterRow m;
        // Deletion is tested first, so a row both added and marked shows "Del". Its tag stays
        // empty, and that is how groupRowsOf still knows it was never stored.
        m.cells << (r.deleted ? kDeletedId : r.added ? kAddedId : r.id);
        for (const QString& c : r.cells)
            m.cells << c;
        m.tag = r.added ? QString() : r.id;
        out << m;
    }
    list->setRows(out);
}

QList<GroupRow> groupRowsOf(const MasterListView* list) {
    QList<GroupRow> rows;
    for (int i = 0; i < list->topLevelItemCount(); ++i) {
        const QTreeWidgetItem* item = list->topLevelItem(i);
        GroupRow r;
        const QString id = item->text(0);
        r.id = MasterListView::tagOf(item);
        r.deleted = id == kDeletedId;
        // Taken from the empty tag and not from the "Add" text, because markRowDeleted overwrites
        // that text.
        r.added = r.id.isEmpty();
        r.cells = rowCells(item);
        rows << r;
    }
    return rows;
}

// No tag is set, which is what makes groupRowsOf report the row as added.
QTreeWidgetItem* appendAddedRow(MasterListView* list, const QStringList& cells) {
    masters::MasterRow m;
    m.cells << kAddedId;
    for (const QString& c : cells)
        m.cells << c.trimmed();
    QTreeWidgetItem* item = list->addRow(m);
    list->selectRow(item);
    return item;
}

void markRowDeleted(QTreeWidgetItem* row) {
    if (!row || row->text(0) == kDeletedId)
        return;
    row->setText(0, kDeletedId);
}

// Cell 0 goes to column 1, the same shift as in rowCells. Surplus cells are dropped: with three
// columns and four cells, only the first two are written.
void setRowCells(QTreeWidgetItem* row, const QStringList& cells) {
    for (int i = 0; i < cells.size() && i + 1 < row->columnCount(); ++i)
        row->setText(i + 1, cells.at(i).trimmed());
}

QStringList rowCells(const QTreeWidgetItem* row) {
    QStringList out;
    for (int i = 1; i < row->columnCount(); ++i)
        out << row->text(i);
    return out;
}

} // namespace quillon::tariffs
