/*
 * Shows a modal dialog that adds one equity product or edits an existing one. The constructor
 * makes the boxes and then fills them. After that the event filter drives the form: Enter checks a
 * box and moves on, and a click or Tab away checks the box left behind. Both ways end in Save once
 * the ISIN box passes. Save asks, checks the whole entry, rechecks the number boxes and only then
 * writes to the database. Three flags (checking, saving, saved) keep the focus changes caused by
 * messages from starting further checks.
 */
#include "frmScriptEq.h"

#include "MasterList.h"
#include "MasterScreen.h"
#include "ScriptEq.h"
#include "SharedForms.h"

#include <QAction>
#include <QComboBox>
#include <QFocusEvent>
#include <QGridLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPointer>
#include <QScopeGuard>
#include <QStatusBar>
#include <QTimer>
#include <QToolBar>
#include <QVBoxLayout>

namespace quillon::masters {

namespace {
const QString kLegend = QStringLiteral("F1 - HELP | F3 - SAVE | ESC - RETURN");
} // namespace

frmScriptEq::frmScriptEq(WorkingContext& ctx, const Services& services, const QString& status,
                         const QString& parentForm, const QString& recFilter, QWidget* parent)
    : QDialog(parent, Qt::Dialog | Qt::WindowTitleHint | Qt::WindowCloseButtonHint | Qt::MSWindowsFixedSizeDialogHint),
      vStatus(status), vRecFilter(recFilter), vParentForm(parentForm), m_ctx(ctx), m_s(services) {
    setUpWindow(this, parent, QStringLiteral("frmScriptEq"), QStringLiteral("Product Entry"));
    // The order matters: load() writes into the boxes that build() creates.
    build();
    load();
}

void frmScriptEq::build() {
    tlbScript = makeToolbar(this, QStringLiteral("tlbScript"), entryButtons(QStringLiteral("Exit")), actions);
    connect(actions.value(QStringLiteral("Save")), &QAction::triggered, this, &frmScriptEq::Save);
    connect(actions.value(QStringLiteral("Exit")), &QAction::triggered, this, &frmScriptEq::Exit);
    createFormHeader(this, QString());

    auto* grid = new QGridLayout;
    grid->setContentsMargins(12, 8, 12, 8);
    int row = 0;
    // Places one caption and box on the next grid row and registers the box. The order of these
    // calls is the order of m_fields, which decides where Enter goes next and which box gets the
    // focus first. A box that skips this helper gets no Enter, focus or key handling from the
    // event filter.
    auto addRow = [&](const QString& caption, QWidget* box) {
        auto* label = new QLabel(caption, this);
        label->setBuddy(box);
        grid->addWidget(label, row, 0);
        grid->addWidget(box, row, 1);
        ++row;
        m_fields << box;
        box->installEventFilter(this);
    };
    auto line = [this](const char* name, int maxLength) {
        auto* e = new QLineEdit(this);
        e->setObjectName(QString::fromLatin1(name));
        e->setMaxLength(maxLength);
        return e;
    };
    cmbExchange = new QComboBox(this);
    cmbExchange->setObjectName(QStringLiteral("cmbExchange"));
    mskScpCode = line("mskScpCode", 50);
    mskScpName = line("mskScpName", 200);
    mskMktLot = line("mskMktLot", 20);
    mskMultiplier = line("mskMultiplier", 20);
    mskQuotMultiplier = line("mskQuotMultiplier", 20);
    mskNseSymbol = line("mskNseSymbol", 50);
    mskNseShort = line("mskNseShort", 50);
    mskISIN = line("mskISIN", 50);
    addRow(QStringLiteral("Exchange"), cmbExchange);
    addRow(QStringLiteral("Code"), mskScpCode);
    addRow(QStringLiteral("Name"), mskScpName);
    addRow(QStringLiteral("Market Lot"), mskMktLot);
    addRow(QStringLiteral("Multiplier"), mskMultiplier);
    addRow(QStringLiteral("Quot. Mplier"), mskQuotMultiplier);
    addRow(QStringLiteral("Ex. Symbol"), mskNseSymbol);
    addRow(QStringLiteral("Ex. Short"), mskNseShort);
    addRow(QStringLiteral("ISIN"), mskISIN);

    QStatusBar* status = makeStatusBar(this, QStringLiteral("stScriptEq"), &m_panel1);
    m_panel1->setText(kLegend);

    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(2);
    layout->addWidget(tlbScript);
    layout->addLayout(grid, 1);
    layout->addWidget(status);
    setFixedSize(twipsToPixels(6200), twipsToPixels(5400));
}

// Fills the boxes for the mode. Edit reads the stored product named by vRecFilter, and any other
// status is treated as Add, starting from the context's exchange.
void frmScriptEq::load() {
    FillExchangeList(m_ctx, cmbExchange);
    auto* head = findChild<QLabel*>(QStringLiteral("lblHead"));
    if (vStatus == QLatin1String("Edit")) {
        if (head)
            head->setText(QStringLiteral("PRODUCT ENTRY (EDIT)"));
        const QString ex = vRecFilter.section(QLatin1Char('|'), 0, 0);
        // Takes everything after the first bar, so a code may itself hold a bar: "X|AB|C" gives
        // exchange "X" and code "AB|C".
        const QString code = vRecFilter.section(QLatin1Char('|'), 1);
        std::optional<ProductEntry> p;
        // A closed database is thrown as a DbError too, so it takes the same message path as a
        // failed read. Either way p stays empty and the form opens with empty boxes.
        try {
            if (!m_ctx.vDb)
                throw DbError(QStringLiteral("No database is open."));
            p = loadProduct(*m_ctx.vDb, ex, code);
        } catch (const DbError& e) {
            m_s.prompter.message(e.text(), Icon::Critical, kAppTitle);
        }
        if (p) {
            setExchange(p->exCode);
            mskScpCode->setText(p->scpCode);
            mskScpName->setText(p->scpName);
            mskMktLot->setText(p->mktLot);
            mskMultiplier->setText(p->multiplier);
            mskQuotMultiplier->setText(p->quotMultiplier);
            mskNseSymbol->setText(p->nseSymbol);
            mskNseShort->setText(p->nseShort);
            mskISIN->setText(p->isin);
        } else {
            // No such product: empty boxes; a save is refused as incomplete.
            cmbExchange->setCurrentIndex(-1);
            applyExchange();
        }
        // Exchange and code say which product is edited, so they are fixed here. Being disabled,
        // they are also passed over when the first focus is chosen.
        cmbExchange->setEnabled(false);
        mskScpCode->setEnabled(false);
    } else {
        if (head)
            head->setText(QStringLiteral("PRODUCT ENTRY (ADD)"));
        // The match ignores case. An exchange that is not listed gives index -1, which leaves the
        // box with nothing selected.
        cmbExchange->setCurrentIndex(cmbExchange->findText(m_ctx.vExCode, Qt::MatchFixedString));
        mskMultiplier->setText(QStringLiteral("1"));
        mskQuotMultiplier->setText(QStringLiteral("1"));
        applyExchange();
    }
}

QString frmScriptEq::legend() const { return m_panel1->text(); }

// Selects without regard to case, so a listed exchange is not added twice for a difference in
// capitals. An empty code adds nothing and clears the selection.
void frmScriptEq::setExchange(const QString& exCode) {
    int i = cmbExchange->findText(exCode, Qt::MatchFixedString);
    if (i < 0 && !exCode.isEmpty()) {
        cmbExchange->addItem(exCode);
        i = cmbExchange->count() - 1;
    }
    cmbExchange->setCurrentIndex(i);
    applyExchange();
}

// Only opens or closes the two boxes; their text stays. entry() reads closed boxes as well, so the
// values in them still reach the save.
void frmScriptEq::applyExchange() {
    const bool on = multipliersEnabled(cmbExchange->currentText());
    mskMultiplier->setEnabled(on);
    mskQuotMultiplier->setEnabled(on);
}

// Turns a check result into what the user sees: the message first, then the replacement text if
// the check gives one, then the focus. A disabled box cannot take the focus, so that step is
// skipped for it.
bool frmScriptEq::report(const FieldCheck& check, QLineEdit* box) {
    if (check.passed())
        return true;
    m_s.prompter.message(check.message, check.icon, kAppTitle);
    if (box && check.reset)
        box->setText(*check.reset);
    if (box && box->isEnabled())
        box->setFocus();
    return false;
}

// The one place where each box is matched to its rule; Enter, leaving a box and Save all come
// through here. It may show a message and move the focus, so callers set m_checking or m_saving
// around it.
bool frmScriptEq::checkField(QWidget* field) {
    const QString ex = cmbExchange->currentText();
    if (field == cmbExchange) {
        // Handled without report(), which takes a line edit and not a combo box. A pass also opens
        // or closes the multiplier boxes, since the exchange may have changed.
        const FieldCheck c = checkProductExchange(ex);
        if (!c.passed()) {
            m_s.prompter.message(c.message, c.icon, kAppTitle);
            cmbExchange->setFocus();
            return false;
        }
        applyExchange();
        return true;
    }
    if (field == mskScpCode) {
        FieldCheck c;
        try {
            if (!m_ctx.vDb)
                throw DbError(QStringLiteral("No database is open."));
            c = checkProductCode(*m_ctx.vDb, ex, mskScpCode->text());
        } catch (const DbError& e) {
            // A database error becomes a failed check with no reset text, so the typed code stays
            // in the box while the message is shown.
            c = FieldCheck{e.text(), std::nullopt, Icon::Critical};
        }
        return report(c, mskScpCode);
    }
    if (field == mskScpName)
        return report(checkProductName(mskScpName->text()), mskScpName);
    if (field == mskMktLot)
        return report(checkMarketLot(mskMktLot->text()), mskMktLot);
    if (field == mskMultiplier)
        return report(checkMultiplier(mskMultiplier->text()), mskMultiplier);
    if (field == mskQuotMultiplier)
        return report(checkQuotMultiplier(mskQuotMultiplier->text()), mskQuotMultiplier);
    if (field == mskNseSymbol)
        return report(checkSymbol(mskNseSymbol->text()), mskNseSymbol);
    if (field == mskNseShort)
        return report(checkShort(mskNseShort->text()), mskNseShort);
    if (field == mskISIN)
        return report(checkIsin(ex, mskISIN->text()), mskISIN);
    return true;
}

// Finds the next enabled box in row order. With the multipliers closed, leaving Market Lot (index
// 3) passes over 4 and 5 and gives Ex. Symbol at 6. Null means that no open box follows.
QWidget* frmScriptEq::nextField(QWidget* field) const {
    for (qsizetype i = m_fields.indexOf(field) + 1; i < m_fields.size(); ++i)
        if (m_fields.at(i)->isEnabled())
            return m_fields.at(i);
    return nullptr;
}

void frmScriptEq::enter(QWidget* field) {
    // Held during the check because its message box takes the focus from the field, and that loss
    // would otherwise queue a second check of the same field.
    m_checking = true;
    const bool ok = checkField(field);
    m_checking = false;
    if (!ok)
        return;
    if (field == mskISIN) {
        Save();
        return;
    }
    if (QWidget* next = nextField(field))
        next->setFocus();
}

// Gives the name box for None as well as Name, so the result is never null and Save can use it
// directly.
QWidget* frmScriptEq::focusBox(ProductFocus focus) const {
    switch (focus) {
    case ProductFocus::Exchange: return cmbExchange;
    case ProductFocus::Code: return mskScpCode;
    case ProductFocus::MarketLot: return mskMktLot;
    case ProductFocus::Multiplier: return mskMultiplier;
    case ProductFocus::QuotMultiplier: return mskQuotMultiplier;
    case ProductFocus::Symbol: return mskNseSymbol;
    case ProductFocus::Short: return mskNseShort;
    case ProductFocus::Isin: return mskISIN;
    case ProductFocus::None:
    case ProductFocus::Name: break;
    }
    return mskScpName;
}

// The values are given by position and must follow the member order of ProductEntry. The texts go
// in exactly as typed.
ProductEntry frmScriptEq::entry() const {
    return ProductEntry{cmbExchange->currentText(), mskScpCode->text(),   mskScpName->text(),
                        mskMktLot->text(),          mskMultiplier->text(), mskQuotMultiplier->text(),
                        mskNseSymbol->text(),       mskNseShort->text(),   mskISIN->text()};
}

void frmScriptEq::Save() {
    // Messages run their own event loop, so a second Save could arrive while the question is open.
    // After a successful save the form writes nothing more.
    if (m_saving || m_saved)
        return;
    m_saving = true;
    // Clears the flag on every way out, including the early returns, so that a refused save can be
    // tried again.
    const auto done = qScopeGuard([this] { m_saving = false; });
    if (m_s.prompter.yesNo(QStringLiteral("Are you sure ?"), Icon::Question, kAppTitle) != Answer::Yes)
        return;
    const ProductEntry e = entry();
    const SaveCheck check = checkProductSave(e);
    if (!check.passed()) {
        m_s.prompter.message(check.message, Icon::Critical, kAppTitle);
        focusBox(check.focus)->setFocus();
        return;
    }
    // A number left at zero or below without its box being checked is
    // refused with the box's own message.
    for (QLineEdit* box : {mskMktLot, mskMultiplier, mskQuotMultiplier}) {
        // Closed boxes are left out, since the user could not correct them.
        if (box->isEnabled() && !checkField(box))
            return;
    }
    try {
        if (!m_ctx.vDb)
            throw DbError(QStringLiteral("No database is open."));
        if (vStatus == QLatin1String("Edit")) {
            editProduct(*m_ctx.vDb, e);
        } else if (addProduct(*m_ctx.vDb, e) == ProductSave::Duplicate) {
            // A duplicate leaves the form open with its text, so the user can change the code and
            // save again.
            m_s.prompter.message(kDuplicateProduct, Icon::Critical, kAppTitle);
            return;
        }
    } catch (const DbError& err) {
        m_s.prompter.message(err.text(), Icon::Critical, kAppTitle);
        return;
    }
    // Set before the message and kept after m_saving is cleared, so a field check still waiting in
    // the event queue finds the form finished. It is also what saved() reports.
    m_saved = true;
    m_s.prompter.message(vStatus == QLatin1String("Edit") ? kProductUpdated : kProductAdded, Icon::Information,
                         kAppTitle);
    // The list is refreshed only when it was the opener and has supplied its callback.
    if (vParentForm == QLatin1String("frmScpMastEq") && refreshParentList)
        refreshParentList();
    accept();
}

void frmScriptEq::Exit() { reject(); }

bool frmScriptEq::eventFilter(QObject* watched, QEvent* event) {
    auto* field = qobject_cast<QWidget*>(watched);
    if (event->type() == QEvent::KeyPress && field && m_fields.contains(field)) {
        auto* key = static_cast<QKeyEvent*>(event);
        // Consumed here, so Enter does not go on to the dialog, where it could press a default
        // button.
        if (key->key() == Qt::Key_Return || key->key() == Qt::Key_Enter) {
            enter(field);
            return true;
        }
        // Passed straight to the form's own key handling and then consumed, so the box does not
        // act on the key too.
        if (key->key() == Qt::Key_F1 || key->key() == Qt::Key_F3 || key->key() == Qt::Key_Escape) {
            keyPressEvent(key);
            return true;
        }
    }
    if (event->type() == QEvent::FocusIn && field && m_fields.contains(field))
        SelectAllText(field);
    if (event->type() == QEvent::FocusOut && field && m_fields.contains(field) && !m_checking && !m_saving &&
        !m_saved) {
        // Only the user's moves (a click, Tab) check the field left.
        const Qt::FocusReason why = static_cast<QFocusEvent*>(event)->reason();
        if (leftByUser(why)) {
            // The check waits for the next turn of the event loop, when the focus has settled in
            // its new place. The box is held by a guarded pointer, and the flags are tested again,
            // because the form may have been saved or hidden by then.
            QPointer<QWidget> left(field);
            QTimer::singleShot(0, this, [this, left] {
                if (!left || m_saving || m_saved || !isVisible())
                    return;
                m_checking = true;
                const bool ok = checkField(left);
                m_checking = false;
                // A failed check brings the user back to the box. A passed one leaves the focus
                // where the user put it, except that leaving the ISIN box starts the save, as
                // Enter does there.
                if (!ok)
                    left->setFocus();
                else if (left == mskISIN)
                    Save();
            });
        }
    }
    return QDialog::eventFilter(watched, event);
}

void frmScriptEq::keyPressEvent(QKeyEvent* event) {
    // The key follows the toolbar: with the Save action disabled it does nothing.
    const auto save = [this] {
        if (actions.value(QStringLiteral("Save"))->isEnabled())
            Save();
    };
    if (!entryFormKey(event, m_s.prompter, vHelpMsg, save, [this] { Exit(); }))
        QDialog::keyPressEvent(event);
}

void frmScriptEq::showEvent(QShowEvent* event) {
    QDialog::showEvent(event);
    ShowFormHeader(m_ctx, this, tlbScript);
    // The first open box takes the focus (the exchange, or the code when a
    // caller fixed the exchange).
    for (QWidget* field : m_fields) {
        if (field->isEnabled()) {
            field->setFocus();
            break;
        }
    }
    // Centres the form on the parent's window, frame included. An 800 by 600 frame at (100, 100)
    // has its centre at (499, 399); a 400 by 300 form has (199, 149), so it moves to (300, 250).
    if (parentWidget()) {
        const QRect outer = parentWidget()->window()->frameGeometry();
        move(outer.center() - rect().center());
    }
}

// The returned function keeps a reference to ctx, which must outlive it, and its own copy of
// services. The parent is held by a guarded pointer: if it is gone by the time of the call, the
// form opens without one.
AddProductHook productEntryHook(WorkingContext& ctx, const Services& services, QWidget* parent) {
    QPointer<QWidget> owner(parent);
    return [&ctx, services, owner](const QString& exCode, const QString& symbol) {
        frmScriptEq form(ctx, services, QStringLiteral("Add"), QStringLiteral("Module"), {}, owner.data());
        // The presets come after construction, because loading in Add mode selects the context's
        // exchange and would replace an earlier choice.
        form.setExchange(exCode);
        form.cmbExchange->setEnabled(false);
        form.mskNseSymbol->setText(symbol);
        form.exec();
    };
}

} // namespace quillon::masters
