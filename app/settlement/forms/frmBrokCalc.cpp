/*
 * Puts a processing dialog on top of a ValanUtility object, which holds the field values and makes
 * the decisions. A field check, a step tick and a run all take the same round: toRules copies the
 * widgets into the rules' fields, one rule runs, fromRules writes the fields back, and the focus
 * goes to the field the rule named. m_filling is set while code fills the widgets, so that this is
 * not taken for user input. A rule can open nested dialogs in which the screen gets closed, so
 * KeepScreen is asked before the widgets are touched again.
 */
#include "frmBrokCalc.h"

#include "KeepScreen.h"
#include "MasterScreen.h"
#include "SharedForms.h"
#include "frmProgressMeter.h"

#include <QAction>
#include <QCheckBox>
#include <QComboBox>
#include <QEvent>
#include <QFocusEvent>
#include <QGridLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QMdiSubWindow>
#include <QToolBar>

namespace quillon::settlement {

namespace {

QLabel* valueLabel(QWidget* parent, const QString& name) {
    auto* label = new QLabel(parent);
    label->setObjectName(name);
    label->setFrameShape(QFrame::Panel);
    label->setFrameShadow(QFrame::Sunken);
    label->setMinimumWidth(90);
    return label;
}

QComboBox* typingList(QWidget* parent, const QString& name) {
    auto* box = new QComboBox(parent);
    box->setObjectName(name);
    box->setEditable(true);
    box->setInsertPolicy(QComboBox::NoInsert);
    return box;
}

// The text is set last because clear() wipes it and the first item added to an empty list becomes
// current. The text need not be among the codes: with rows 101 and 102 and the text 99, the box
// shows 99.
void fillCodes(QComboBox* box, const std::vector<SettlementRow>& rows, const QString& text) {
    box->clear();
    for (const SettlementRow& r : rows)
        box->addItem(r.code);
    box->setEditText(text);
}

} // namespace

frmBrokCalc::frmBrokCalc(WorkingContext& ctx, const Services& services, SettlementSteps steps, QWidget* parent)
    : QWidget(parent), m_ctx(ctx), m_s(services) {
    masters::setUpWindow(this, parent, QStringLiteral("frmBrokCalc"), QStringLiteral("Valan Utility"));
    // The meter has to exist before the rules, whose constructor takes it by reference.
    m_progress = new frmProgressMeter(this);
    m_rules = std::make_unique<ValanUtility>(m_ctx, m_s.prompter, *m_progress, m_s.clock, std::move(steps));
    m_pickDate = masters::datePicker(m_ctx, m_s.clock, this);

    tlbBrokCalc = masters::makeToolbar(
        this, QStringLiteral("tlbBrokCalc"),
        {{QStringLiteral("Process"), QStringLiteral("Process"), QStringLiteral("Process (Alt+P)")},
         {},
         masters::returnButton()},
        actions);
    // The names looked up here must match the keys of the toolbar buttons; an unknown key gives a
    // null action and the connection fails.
    connect(actions.value(QStringLiteral("Process")), &QAction::triggered, this, &frmBrokCalc::RunProcess);
    connect(actions.value(QStringLiteral("Return")), &QAction::triggered, this, &frmBrokCalc::Return);
    createFormHeader(this, QStringLiteral("VALAN UTILITY"));

    auto* grid = new QGridLayout;
    // The grid has four columns: captions stand in 0 and 2, their fields in 1 and 3. The step
    // boxes carry their own text and span two columns.
    const auto caption = [&](const QString& text, int row, int column) {
        grid->addWidget(new QLabel(text, this), row, column);
    };
    caption(QStringLiteral("Exchange"), 0, 0);
    cmbExchange = new QComboBox(this);
    cmbExchange->setObjectName(QStringLiteral("cmbExchange"));
    grid->addWidget(cmbExchange, 0, 1);
    caption(QStringLiteral("Sett. No."), 0, 2);
    cmbSettCode = typingList(this, QStringLiteral("cmbSettCode"));
    grid->addWidget(cmbSettCode, 0, 3);

    caption(QStringLiteral("Date From"), 1, 0);
    mskDtFrom = new QLineEdit(this);
    mskDtFrom->setObjectName(QStringLiteral("mskDtFrom"));
    mskDtFrom->setMaxLength(10);
    grid->addWidget(mskDtFrom, 1, 1);
    caption(QStringLiteral("To"), 1, 2);
    mskDtTo = new QLineEdit(this);
    mskDtTo->setObjectName(QStringLiteral("mskDtTo"));
    mskDtTo->setMaxLength(10);
    grid->addWidget(mskDtTo, 1, 3);

    caption(QStringLiteral("Bill Date"), 2, 0);
    lblBillDt = valueLabel(this, QStringLiteral("lblBillDt"));
    grid->addWidget(lblBillDt, 2, 1);

    // The boxes listen to clicked, not toggled: setChecked does not emit clicked, so fromRules can
    // set the ticks without starting stepClicked again.
    const auto tick = [this](const QString& name, const QString& text) {
        auto* box = new QCheckBox(text, this);
        box->setObjectName(name);
        connect(box, &QCheckBox::clicked, this, [this, box] { stepClicked(box); });
        return box;
    };
    chkCf = tick(QStringLiteral("chkCf"), kStepCf);
    chkBrok = tick(QStringLiteral("chkBrok"), kStepBrok);
    chkBill = tick(QStringLiteral("chkBill"), kStepBill);
    chkBillDelete = tick(QStringLiteral("chkBillDelete"), kStepBillDelete);
    grid->addWidget(chkCf, 3, 0, 1, 2);
    grid->addWidget(chkBrok, 3, 2, 1, 2);
    grid->addWidget(chkBill, 4, 0, 1, 2);
    grid->addWidget(chkBillDelete, 4, 2, 1, 2);

    caption(QStringLiteral("Year"), 5, 0);
    cmbYear = new QComboBox(this);
    cmbYear->setObjectName(QStringLiteral("cmbYear"));
    grid->addWidget(cmbYear, 5, 1);
    caption(QStringLiteral("Next Sett. No."), 5, 2);
    cmbNextSett = typingList(this, QStringLiteral("cmbNextSett"));
    grid->addWidget(cmbNextSett, 5, 3);
    caption(QStringLiteral("Date From"), 6, 0);
    lblNextDtFrom = valueLabel(this, QStringLiteral("lblNextDtFrom"));
    grid->addWidget(lblNextDtFrom, 6, 1);
    caption(QStringLiteral("To"), 6, 2);
    lblNextDtTo = valueLabel(this, QStringLiteral("lblNextDtTo"));
    grid->addWidget(lblNextDtTo, 6, 3);

    QVBoxLayout* body = masters::masterLayout(this, tlbBrokCalc, QMargins(8, 8, 8, 8));
    body->addLayout(grid);

    // Both typing lists are watched together with their inner line edits, since an event can
    // arrive at either; controlOf brings the two back to one control. All the widgets must have
    // been created by now.
    for (QWidget* w : {static_cast<QWidget*>(cmbExchange), static_cast<QWidget*>(cmbSettCode),
                       static_cast<QWidget*>(cmbNextSett), static_cast<QWidget*>(cmbSettCode->lineEdit()),
                       static_cast<QWidget*>(mskDtFrom), static_cast<QWidget*>(mskDtTo),
                       static_cast<QWidget*>(cmbYear), static_cast<QWidget*>(cmbNextSett->lineEdit()),
                       static_cast<QWidget*>(chkCf), static_cast<QWidget*>(chkBrok), static_cast<QWidget*>(chkBill),
                       static_cast<QWidget*>(chkBillDelete)})
        w->installEventFilter(this);
    installEventFilter(this);

    // Opening: the current exchange and settlement, nothing ticked.
    m_filling = true;
    // Filling a list changes its current row and text, so m_filling stays on until the exchanges
    // and years are in.
    FillExchangeList(m_ctx, cmbExchange);
    m_rules->init();
    cmbYear->addItems(m_rules->years());
    m_filling = false;
    // fromRules sets m_filling and clears it again itself, so it must not be called inside another
    // filling block: the rest of that block would run with the flag off.
    fromRules();
    setFixedSize(sizeHint());
}

frmBrokCalc::~frmBrokCalc() = default;

void frmBrokCalc::setPickDate(std::function<void(QLineEdit*)> pick) { m_pickDate = std::move(pick); }

// Copies what the user can enter. The bill date and the two dates of the next settlement are
// missing on purpose: they are labels and travel only from the rules to the screen.
void frmBrokCalc::toRules() {
    ValanUtility::Fields& f = m_rules->fields;
    f.exchange = cmbExchange->currentText();
    f.settlement = cmbSettCode->currentText();
    f.dateFrom = mskDtFrom->text();
    f.dateTo = mskDtTo->text();
    f.cf = chkCf->isChecked();
    f.brok = chkBrok->isChecked();
    f.bill = chkBill->isChecked();
    f.billDelete = chkBillDelete->isChecked();
    f.yearCode = cmbYear->currentText();
    f.nextSettlement = cmbNextSett->currentText();
}

// Overwrites every field on the screen, so anything typed since the last toRules is lost. An
// exchange or year that is not in its list gives index -1, which leaves the box with nothing
// selected.
void frmBrokCalc::fromRules() {
    const ValanUtility::Fields& f = m_rules->fields;
    m_filling = true;
    cmbExchange->setCurrentIndex(cmbExchange->findText(f.exchange));
    // The settlement list is rebuilt only when its length or its first code differs from the
    // rules' rows; 12 items against 13 rows is enough. Otherwise the items stay and only the text
    // is set.
    if (cmbSettCode->count() != int(m_rules->settlements().size()) ||
        (cmbSettCode->count() > 0 && cmbSettCode->itemText(0) != m_rules->settlements().front().code))
        fillCodes(cmbSettCode, m_rules->settlements(), f.settlement);
    cmbSettCode->setEditText(f.settlement);
    mskDtFrom->setText(f.dateFrom);
    mskDtTo->setText(f.dateTo);
    lblBillDt->setText(f.billDate);
    chkCf->setChecked(f.cf);
    chkBrok->setChecked(f.brok);
    chkBill->setChecked(f.bill);
    chkBillDelete->setChecked(f.billDelete);
    cmbYear->setCurrentIndex(cmbYear->findText(f.yearCode));
    fillCodes(cmbNextSett, m_rules->nextSettlements(), f.nextSettlement);
    lblNextDtFrom->setText(f.nextDateFrom);
    lblNextDtTo->setText(f.nextDateTo);
    // Year and next settlement belong to the carry forward, so they open and close with its tick.
    // focus() relies on this, as it passes over a disabled field.
    cmbYear->setEnabled(f.cf);
    cmbNextSett->setEnabled(f.cf);
    paintTicks();
    m_filling = false;
}

void frmBrokCalc::paintTicks() {
    for (QCheckBox* box : {chkCf, chkBrok, chkBill, chkBillDelete})
        box->setStyleSheet(box->isChecked() ? QStringLiteral("color: red;") : QStringLiteral("color: black;"));
}

// Translates the rules' answer into a widget. Stay has no target and leaves the focus where it is,
// and so does a field that is disabled at the moment.
void frmBrokCalc::focus(ValanUtility::Field field) {
    using F = ValanUtility::Field;
    QWidget* target = nullptr;
    switch (field) {
    case F::Exchange: target = cmbExchange; break;
    case F::Settlement: target = cmbSettCode; break;
    case F::DateFrom: target = mskDtFrom; break;
    case F::DateTo: target = mskDtTo; break;
    case F::Brokerage: target = chkBrok; break;
    case F::NextSettlement: target = cmbNextSett; break;
    case F::Year: target = cmbYear; break;
    case F::Stay: break;
    }
    if (target && target->isEnabled())
        target->setFocus();
}

// Locks the three other steps and clears them in the rules as well. toRules comes first because
// the closing fromRules rewrites the whole screen and would otherwise drop typed values. The carry
// forward keeps the tick it had.
void frmBrokCalc::yearSaudaCf() {
    chkBill->setEnabled(false);
    chkBillDelete->setEnabled(false);
    chkBrok->setEnabled(false);
    chkCf->setEnabled(true);
    // A box that cannot be unticked must not run.
    toRules();
    m_rules->toggleBrok(false);
    m_rules->fields.bill = false;
    m_rules->fields.billDelete = false;
    fromRules();
}

// Only unlocks the boxes; their ticks stay as they are, so steps cleared by yearSaudaCf do not
// come back.
void frmBrokCalc::allSteps() {
    for (QCheckBox* box : {chkCf, chkBrok, chkBill, chkBillDelete})
        box->setEnabled(true);
}

// The rules may change other fields in answer to one tick, so the whole screen is refreshed
// afterwards and not just the clicked box. Only toggleCf names a field to go to; the other toggles
// leave the focus alone.
void frmBrokCalc::stepClicked(QCheckBox* box) {
    if (m_filling)
        return;
    KeepScreen keep(this);
    toRules();
    ValanUtility::Field next = ValanUtility::Field::Stay;
    if (box == chkCf)
        next = m_rules->toggleCf(box->isChecked());
    else if (box == chkBrok)
        m_rules->toggleBrok(box->isChecked());
    else if (box == chkBill)
        m_rules->toggleBill(box->isChecked());
    else if (box == chkBillDelete)
        m_rules->toggleBillDelete(box->isChecked());
    if (keep.closed())
        return;
    fromRules();
    focus(next);
}

bool frmBrokCalc::validate(QWidget* control) { return check(control, false); }

// Runs the rule of one field. The rule answers with the field to go to next, and naming its own
// field means that it refused the value. Controls without a rule, such as the step boxes, pass at
// once.
bool frmBrokCalc::check(QWidget* control, bool leaving) {
    using F = ValanUtility::Field;
    KeepScreen keep(this);  // a refusal is told in a nested dialog
    toRules();
    F next = F::Stay;
    F self = F::Stay;
    if (control == cmbExchange) {
        self = F::Exchange;
        next = m_rules->validateExchange();
    } else if (control == cmbSettCode) {
        self = F::Settlement;
        next = m_rules->validateSettlement();
    } else if (control == mskDtFrom) {
        self = F::DateFrom;
        next = m_rules->validateDateFrom();
    } else if (control == mskDtTo) {
        self = F::DateTo;
        next = m_rules->validateDateTo();
    } else if (control == cmbNextSett) {
        // This rule gives no answer, so next remains Stay and the focus does not move.
        m_rules->validateNextSettlement();
    } else if (control == cmbYear) {
        self = F::Year;
        next = m_rules->chooseYear();
    } else {
        return true;
    }
    if (keep.closed())
        return true;
    fromRules();
    // Left by Tab or a click, the focus goes where the user sent it, unless
    // the field refused its value.
    if (!leaving || (next == self && self != F::Stay))
        focus(next);
    // For example, validateDateFrom answering DateTo gives true, while answering DateFrom gives
    // false and puts the focus back in the box, even if the user was leaving it.
    return next != self;
}

void frmBrokCalc::RunProcess() {
    // The steps ask and report through nested dialogs: closed meanwhile, the
    // utility stays whole until the run has returned and shows nothing.
    KeepScreen keep(this);
    // The rules work on their own fields, so the screen must be copied in before the run and the
    // results copied out after it.
    toRules();
    const ValanUtility::Field next = m_rules->process();
    if (keep.closed())
        return;
    fromRules();
    focus(next);
}

void frmBrokCalc::Return() { masters::closeScreen(this); }

// Lets the handlers compare against the lists alone. An object that is not a widget gives null,
// which matches no control.
QWidget* frmBrokCalc::controlOf(QObject* watched) const {
    if (watched == cmbSettCode->lineEdit())
        return cmbSettCode;
    if (watched == cmbNextSett->lineEdit())
        return cmbNextSett;
    return qobject_cast<QWidget*>(watched);
}

bool frmBrokCalc::eventFilter(QObject* watched, QEvent* event) {
    if (event->type() == QEvent::KeyPress) {
        auto* key = static_cast<QKeyEvent*>(event);
        // The comparison is exact, so Alt with a further modifier does not count. The key is
        // swallowed even when the action is disabled, so it cannot reach the field and act there.
        if (key->modifiers() == Qt::AltModifier && (key->key() == Qt::Key_P || key->key() == Qt::Key_R)) {
            QAction* a = actions.value(key->key() == Qt::Key_P ? QStringLiteral("Process") : QStringLiteral("Return"));
            if (a && a->isEnabled())
                a->trigger();
            return true;
        }
        if (key->key() == Qt::Key_Escape)
            return true;  // the utility ignores Esc
        QWidget* control = controlOf(watched);
        if (key->key() == Qt::Key_Return || key->key() == Qt::Key_Enter) {
            validate(control);
            return true;
        }
        if (key->key() == Qt::Key_F12 && (control == mskDtFrom || control == mskDtTo)) {
            if (m_pickDate)
                m_pickDate(static_cast<QLineEdit*>(control));
            return true;
        }
    } else if (event->type() == QEvent::FocusOut) {
        // The check is queued because the focus is still moving while this event is delivered, and
        // a rule that opens a dialog or sets the focus would cut into that. By the time it runs,
        // the new field has the focus.
        QWidget* control = controlOf(watched);
        auto* why = static_cast<QFocusEvent*>(event);
        // An editable list's own line edit and the list both lose the focus: check once.
        if (!m_filling && watched == control && masters::leftByUser(why->reason()) &&
            (control == cmbExchange || control == cmbSettCode || control == mskDtFrom || control == mskDtTo ||
             control == cmbNextSett || control == cmbYear))
            QMetaObject::invokeMethod(this, [this, control] { check(control, true); }, Qt::QueuedConnection);
    } else if (event->type() == QEvent::FocusIn) {
        // Selecting is queued too: when a click brought the focus, the mouse press that follows
        // would place the cursor and drop a selection made right now.
        QWidget* control = controlOf(watched);
        if (control == mskDtFrom || control == mskDtTo)
            QMetaObject::invokeMethod(this, [control] { SelectAllText(control); }, Qt::QueuedConnection);
    }
    return QWidget::eventFilter(watched, event);
}

void frmBrokCalc::showEvent(QShowEvent* event) {
    QWidget::showEvent(event);
    ShowFormHeader(m_ctx, this, tlbBrokCalc);
}

// The pointer is good only until the user closes the window, so a caller that keeps it must notice
// the closing.
frmBrokCalc* createBrokCalc(WorkingContext& ctx, const Services& services, SettlementSteps steps, QWidget* parent) {
    return masters::deleteOnClose(new frmBrokCalc(ctx, services, std::move(steps), parent));
}

} // namespace quillon::settlement
