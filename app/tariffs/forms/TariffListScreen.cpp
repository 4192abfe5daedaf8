/*
 * Shows one tariff table as a filterable list with a toolbar and opens entry dialogs over it. The
 * constructor builds the widgets from a TariffListConfig, and Form_Activate fills the filter bar
 * once the screen is shown. Filtering goes from the bar through tariffFilter to SetDataSource,
 * which builds the query and loads the list. Keys from the child widgets and from the screen
 * itself meet in handleKey. A configuration without a def gives a screen whose filter and load
 * calls do nothing.
 */
#include "TariffListScreen.h"

#include "CmsnMast.h"
#include "KeepScreen.h"
#include "MasterListView.h"
#include "MasterScreen.h"
#include "SharedForms.h"

#include <QAction>
#include <QComboBox>
#include <QDialog>
#include <QFrame>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QPushButton>
#include <QToolBar>
#include <QVBoxLayout>

namespace quillon::tariffs {

using masters::MasterListView;
using masters::ToolButton;

// The first text of a button is its key in actions, which the constructor and handleKey look up. A
// changed key would leave its button without effect.
QList<ToolButton> standardListButtons() {
    return {{QStringLiteral("Add"), QStringLiteral("Add"), QStringLiteral("Add (F9)")},
            {QStringLiteral("Edit"), QStringLiteral("Edit"), QStringLiteral("Edit (F5)")},
            {QStringLiteral("Delete"), QStringLiteral("Del"), QStringLiteral("Delete (Alt+D)")},
            {},
            {QStringLiteral("Print"), QStringLiteral("Print"), QStringLiteral("Print (Alt+P)")},
            {},
            {QStringLiteral("Return"), QStringLiteral("Rtrn"), QStringLiteral("Return (Alt+R)")}};
}

TariffListScreen::TariffListScreen(WorkingContext& ctx, const Services& services, const TariffListConfig& config,
                                   QWidget* parent)
    : QWidget(parent), m_ctx(ctx), m_s(services), m_runEntry([](QDialog& d) { d.exec(); }), m_config(config) {
    setObjectName(config.form);
    setWindowTitle(config.caption);
    if (parent)
        setWindowIcon(parent->window()->windowIcon());
    const QList<ToolButton> buttons = config.buttons.isEmpty() ? standardListButtons() : config.buttons;
    toolbar = masters::makeToolbar(this, config.toolbar, buttons, actions);
    // A configuration may bring its own buttons, so an action that is not on the toolbar is passed
    // over instead of connected.
    auto hook = [this](const char* key, void (TariffListScreen::*slot)()) {
        if (QAction* a = actions.value(QString::fromLatin1(key)))
            connect(a, &QAction::triggered, this, [this, slot] { (this->*slot)(); });
    };
    hook("Add", &TariffListScreen::Add);
    hook("Edit", &TariffListScreen::Edit);
    hook("Delete", &TariffListScreen::Delete);
    hook("Print", &TariffListScreen::Print);
    hook("Return", &TariffListScreen::Exit);
    createFormHeader(this, config.heading);

    Frame1 = new QFrame(this);
    Frame1->setObjectName(QStringLiteral("Frame1"));
    Frame1->setFrameShape(QFrame::StyledPanel);
    cmbExchange = new QComboBox(Frame1);
    cmbExchange->setObjectName(QStringLiteral("cmbExchange"));
    cmbFields = new QComboBox(Frame1);
    cmbFields->setObjectName(QStringLiteral("cmbFields"));
    mskFilter = new QLineEdit(Frame1);
    mskFilter->setObjectName(QStringLiteral("mskFilter"));
    mskFilter->setMaxLength(200);
    cmdFilter = new QPushButton(QStringLiteral("Filter"), Frame1);
    cmdFilter->setObjectName(QStringLiteral("cmdFilter"));
    connect(cmdFilter, &QPushButton::clicked, this, &TariffListScreen::cmdFilter_Click);
    auto* filterRow = new QHBoxLayout(Frame1);
    filterRow->setContentsMargins(6, 4, 6, 4);
    filterRow->addWidget(new QLabel(QStringLiteral("Exchange"), Frame1));
    filterRow->addWidget(cmbExchange);
    filterRow->addSpacing(12);
    filterRow->addWidget(new QLabel(QStringLiteral("Filter"), Frame1));
    filterRow->addWidget(cmbFields);
    filterRow->addWidget(mskFilter, 1);
    filterRow->addWidget(cmdFilter);

    list = new MasterListView(config.list, this);
    // Without a def there are no columns to set, and the list stays as its constructor left it.
    if (config.def)
        list->setColumns(config.def->list.columns);

    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(2);
    layout->addWidget(toolbar);
    auto* body = new QVBoxLayout;
    body->setContentsMargins(8, 0, 8, 8);
    body->addWidget(Frame1);
    body->addWidget(list, 1);
    layout->addLayout(body, 1);
    resize(masters::twipsToPixels(13000), masters::twipsToPixels(7000));
    // Comes last, when the filter widgets and the list exist, so that their keys are previewed
    // too.
    masters::previewKeys(this, this);
}

void TariffListScreen::error(const QString& text) { m_s.prompter.message(text, Icon::Critical, kAppTitle); }

void TariffListScreen::Form_Activate() {
    FillExchangeList(m_ctx, cmbExchange);
    // "ALL" is added after the exchanges, which makes the last index the one to select.
    // tariffFilter knows this exact text and leaves out the exchange condition for it.
    cmbExchange->addItem(QStringLiteral("ALL"));
    cmbExchange->setCurrentIndex(cmbExchange->count() - 1);
    cmbFields->clear();
    if (m_config.def)
        for (const FilterField& f : m_config.def->filterFields)
            cmbFields->addItem(f.caption);
    // With no field chosen the combo's text is empty, and tariffFilter then ignores whatever
    // stands in the filter box until the user picks a field.
    cmbFields->setCurrentIndex(-1);
    cmbExchange->setFocus();
    ShowFormHeader(m_ctx, this, toolbar);
}

// The text applies to the first filter field, and no exchange is given: "AB" looks for values
// there that begin with AB, in all exchanges. Blank text leaves the condition empty, which loads
// every row.
void TariffListScreen::SetDataSource(const QString& filter) {
    SqlCondition c;
    if (m_config.def && !filter.trimmed().isEmpty() && !m_config.def->filterFields.isEmpty())
        c = tariffFilter(*m_config.def, {}, m_config.def->filterFields.first().caption, filter);
    SetDataSource(c);
}

void TariffListScreen::SetDataSource(const SqlCondition& filter) {
    if (!m_config.def)
        return;
    m_s.prompter.setBusy(true);
    // A failed load comes back as text, so the busy state is ended before the error is shown and
    // does not stay on behind the message.
    const QString err = list->load(m_ctx.vDb.get(), m_config.def->list, tariffListQuery(*m_config.def, filter));
    m_s.prompter.setBusy(false);
    if (!err.isEmpty())
        error(err);
    else if (list->isEnabled() && isVisible())
        list->setFocus();
}

void TariffListScreen::cmdFilter_Click() {
    if (!m_config.def)
        return;
    SetDataSource(tariffFilter(*m_config.def, cmbExchange->currentText(), cmbFields->currentText(),
                               mskFilter->text()));
}

void TariffListScreen::Print() { m_s.prompter.message(kUnderConstruction, Icon::Information, kAppTitle); }

// Inside an MDI area the parent is the sub-window that frames the screen, so that is what gets
// closed; elsewhere the screen closes itself.
void TariffListScreen::Exit() {
    if (auto* sub = qobject_cast<QMdiSubWindow*>(parentWidget()))
        sub->close();
    else
        close();
}

// The current item is tested first, so a list without a current row gives an empty id.
QString TariffListScreen::currentId() const { return list->currentItem() ? list->currentKey() : QString(); }

// Returns true when the key is used up, which stops both callers from passing it on. The toolbar
// keys are tried before the Enter steps of the filter bar.
bool TariffListScreen::handleKey(QObject* watched, QKeyEvent* key) {
    const Qt::KeyboardModifiers mods =
        key->modifiers() & (Qt::ShiftModifier | Qt::ControlModifier | Qt::AltModifier | Qt::MetaModifier);
    // Most list toolbars have no Save, so F3 is turned away before masterKey can treat it as one.
    if (key->key() == Qt::Key_F3 && !actions.contains(QStringLiteral("Save")))
        return false;
    if (masters::masterKey(key, actions, QStringLiteral("Return")))
        return true;
    if (key->key() == Qt::Key_P && mods == Qt::AltModifier) {
        if (QAction* print = actions.value(QStringLiteral("Print")); print && print->isEnabled())
            print->trigger();
        // Alt+P is consumed even when Print is missing or disabled.
        return true;
    }
    if (key->key() == Qt::Key_Escape)
        return true;  // no action on a list screen
    // Enter walks the filter bar from exchange to field, text and button, and on the button it
    // runs the filter. On any other widget, such as the list, it is not taken here and keeps its
    // normal effect.
    if (key->key() == Qt::Key_Return || key->key() == Qt::Key_Enter) {
        if (watched == cmbExchange) {
            cmbFields->setFocus();
            return true;
        }
        if (watched == cmbFields) {
            mskFilter->setFocus();
            return true;
        }
        if (watched == mskFilter) {
            cmdFilter->setFocus();
            return true;
        }
        if (watched == cmdFilter) {
            cmdFilter->click();
            return true;
        }
    }
    return false;
}

bool TariffListScreen::eventFilter(QObject* watched, QEvent* event) {
    if (event->type() == QEvent::KeyPress && handleKey(watched, static_cast<QKeyEvent*>(event)))
        return true;
    return QWidget::eventFilter(watched, event);
}

void TariffListScreen::keyPressEvent(QKeyEvent* event) {
    // The screen passes itself as the watched object, so none of the Enter steps apply to a key
    // that arrives this way.
    if (handleKey(this, event))
        return;
    QWidget::keyPressEvent(event);
}

void TariffListScreen::showEvent(QShowEvent* event) {
    QWidget::showEvent(event);
    // Form_Activate is handed over as a callback, so activateOnShow decides when the filter bar is
    // filled.
    masters::activateOnShow(this, m_watchingArea, m_activated, [this] { Form_Activate(); });
}

void TariffListScreen::editGroup(
    const std::function<std::optional<std::pair<QString, QString>>(Database&, qint64)>& groupOf,
    const std::function<void(const QString& exchange, const QString& code)>& open) {
    // Text that is empty or not a number converts to 0, so 0 stands for no usable row and a stored
    // id must not be 0.
    const qint64 id = list->currentTag().toLongLong();
    if (!id || !m_ctx.vDb)
        return;
    // The lookup and the opening share one try, so a DbError thrown while the entry is being
    // opened is also shown here. An empty group means the row was deleted after the list was
    // loaded.
    try {
        const auto group = groupOf(*m_ctx.vDb, id);
        if (!group) {
            error(kRowGone);
            return;
        }
        // The exchange and code are held in a local copy, so they stay valid even if the list is
        // reloaded while the entry is open.
        open(group->first, group->second);
    } catch (const DbError& e) {
        error(e.text());
    }
}

bool TariffListScreen::runEntry(QDialog& entry) {
    // Must exist before the dialog runs: a modal dialog still processes events, and the screen can
    // be closed during them. A false result tells the caller not to touch the screen again, for
    // instance to reload its list.
    KeepScreen keep(this);
    if (m_runEntry)
        m_runEntry(entry);
    return !keep.closed();
}

} // namespace quillon::tariffs
