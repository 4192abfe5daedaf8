/*
 * Previews a split of one series' positions in a settlement and then carries it out. The input
 * boxes are checked in order, on Enter or when the user leaves them, and a passed check can fill
 * the box after it. Display reads all the boxes afresh, works out the rows and keeps them with
 * their inputs in m_run. Process writes that kept run, not the boxes, so a display must come first
 * and later edits have no effect until the next one. The busy and closed flags stop focus changes
 * from starting checks during a message or while the form closes.
 */
#include "frmSeriesSplit.h"

#include "MasterListView.h"
#include "MasterScreen.h"
#include "Pickers.h"
#include "SharedForms.h"
#include "VB.h"

#include <QAction>
#include <QApplication>
#include <QComboBox>
#include <QFocusEvent>
#include <QGridLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPointer>
#include <QPushButton>
#include <QTimer>
#include <QToolBar>
#include <QVBoxLayout>

namespace quillon::masters {

namespace {

// The grid rows are filled from SplitRow::texts(), so a change of column order here must be
// matched there.
QList<MasterColumn> splitColumns() {
    return {{QStringLiteral("PtyCode"), QStringLiteral("Code"), 600, Qt::AlignLeft, {}, {}},
            {QStringLiteral("PtyName"), QStringLiteral("Name"), 2016, Qt::AlignLeft, {}, {}},
            {QStringLiteral("B/S"), QStringLiteral("B/S"), 500, Qt::AlignHCenter, {}, {}},
            {QStringLiteral("BfQty"), QStringLiteral("Bfr.Qty"), 700, Qt::AlignRight, {}, QStringLiteral("Number")},
            {QStringLiteral("BfPrice"), QStringLiteral("Bfr.Price"), 900, Qt::AlignRight, {}, QStringLiteral("Number")},
            {QStringLiteral("AfQty"), QStringLiteral("Aft.Qty"), 700, Qt::AlignRight, {}, QStringLiteral("Number")},
            {QStringLiteral("AfPrice"), QStringLiteral("Aft.Price"), 900, Qt::AlignRight, {}, QStringLiteral("Number")}};
}

} // namespace

frmSeriesSplit::frmSeriesSplit(WorkingContext& ctx, const Services& services, const QString& exchange,
                               QWidget* parent)
    : QDialog(parent, Qt::Dialog | Qt::WindowTitleHint | Qt::WindowCloseButtonHint | Qt::MSWindowsFixedSizeDialogHint),
      m_ctx(ctx), m_s(services) {
    setUpWindow(this, parent, QStringLiteral("frmSeriesSplit"), QStringLiteral("Series Split Process"));
    // Default pickers for F12; setPickList() and setPickDate() can replace them before use.
    m_pick = listPicker(m_ctx, this);
    m_pickDate = datePicker(m_ctx, m_s.clock, this);

    tlbSSplit = makeToolbar(this, QStringLiteral("tlbSSplit"),
                            {{QStringLiteral("Process"), QStringLiteral("Prcs"), QStringLiteral("Process (Alt+P)")},
                             {},
                             returnButton()},
                            actions);
    connect(actions.value(QStringLiteral("Process")), &QAction::triggered, this, &frmSeriesSplit::Process);
    connect(actions.value(QStringLiteral("Return")), &QAction::triggered, this, &frmSeriesSplit::Return);
    createFormHeader(this, QStringLiteral("SERIES SPLIT PROCESS"));

    // Names an input and adds it to m_fields, which marks the widgets that get Enter handling and
    // checks on leaving. It returns the same pointer, so casting back to the type just created is
    // valid.
    auto field = [this](QWidget* w, const QString& name) {
        w->setObjectName(name);
        m_fields << w;
        return w;
    };
    cmbExchange = static_cast<QComboBox*>(field(new QComboBox(this), QStringLiteral("cmbExchange")));
    cmbSettNo = static_cast<QComboBox*>(field(new QComboBox(this), QStringLiteral("cmbSettNo")));
    // An editable combo box holds an inner line edit, and that child is what gets the focus and
    // the keys. This is why several places below compare parentWidget() with cmbSettNo. NoInsert
    // keeps typed text from becoming a list entry.
    cmbSettNo->setEditable(true);
    cmbSettNo->setInsertPolicy(QComboBox::NoInsert);
    mskDate = static_cast<QLineEdit*>(field(new QLineEdit(this), QStringLiteral("mskDate")));
    mskDate->setMaxLength(10);
    mskSeries = static_cast<QLineEdit*>(field(new QLineEdit(this), QStringLiteral("mskSeries")));
    mskSeries->setMaxLength(50);
    lblSeriesName = new QLabel(this);
    lblSeriesName->setObjectName(QStringLiteral("lblSeriesName"));
    cmbMethod = static_cast<QComboBox*>(field(new QComboBox(this), QStringLiteral("cmbMethod")));
    cmbMethod->addItems(splitMethodNames());
    // Starts with no method chosen, so the user has to pick one before Display accepts the form.
    cmbMethod->setCurrentIndex(-1);
    mskTimes = static_cast<QLineEdit*>(field(new QLineEdit(this), QStringLiteral("mskTimes")));
    cmdDisplay = new QPushButton(QStringLiteral("&Display"), this);
    cmdDisplay->setObjectName(QStringLiteral("cmdDisplay"));
    // Keeps Enter in another box from pressing Display through the dialog's default button.
    cmdDisplay->setAutoDefault(false);
    connect(cmdDisplay, &QPushButton::clicked, this, &frmSeriesSplit::cmdDisplay_Click);
    lvwDisp = new MasterListView(QStringLiteral("lvwDisp"), this);
    lvwDisp->setColumns(splitColumns());

    auto* grid = new QGridLayout;
    grid->addWidget(new QLabel(QStringLiteral("Exchange"), this), 0, 0);
    grid->addWidget(cmbExchange, 0, 1);
    grid->addWidget(new QLabel(QStringLiteral("Sett. No."), this), 0, 2);
    grid->addWidget(cmbSettNo, 0, 3);
    grid->addWidget(new QLabel(QStringLiteral("Date"), this), 0, 4);
    grid->addWidget(mskDate, 0, 5);
    grid->addWidget(new QLabel(QStringLiteral("Series"), this), 1, 0);
    grid->addWidget(mskSeries, 1, 1);
    grid->addWidget(lblSeriesName, 1, 2, 1, 4);
    grid->addWidget(new QLabel(QStringLiteral("What to do ?"), this), 2, 0);
    grid->addWidget(cmbMethod, 2, 1, 1, 3);
    grid->addWidget(mskTimes, 2, 4);
    grid->addWidget(new QLabel(QStringLiteral("times."), this), 2, 5);
    grid->addWidget(cmdDisplay, 2, 6);
    QVBoxLayout* body = masterLayout(this, tlbSSplit, {8, 4, 8, 8}, nullptr, -1);
    body->addLayout(grid);
    body->addWidget(lvwDisp, 1);

    FillExchangeList(m_ctx, cmbExchange);
    // An exchange that is not listed gives index -1, and the exchange check then refuses it. The
    // settlements are loaded next because they depend on this choice.
    cmbExchange->setCurrentIndex(cmbExchange->findText(exchange));
    fillSettlements();
    // Shows the period of the settlement as its number is typed or picked. Text that matches no
    // settlement leaves the last tip in place.
    connect(cmbSettNo, &QComboBox::currentTextChanged, this, [this] {
        if (const SplitSettlement* s = settlement())
            cmbSettNo->setToolTip(QStringLiteral("Start Date : ") + s->dtFrom + QStringLiteral(", End Date : ") +
                                  s->dtTo);
    });

    for (QWidget* w : m_fields)
        w->installEventFilter(this);
    // This signal covers the whole application, so the handler itself sorts out the changes that
    // belong to this window.
    connect(qApp, &QApplication::focusChanged, this, &frmSeriesSplit::onFocusChanged);
    resize(twipsToPixels(9000), twipsToPixels(6500));
    previewKeys(this, this);
}

// The child widgets are destroyed after this body has run, and losing them can move the focus.
// Cutting the connection first keeps onFocusChanged from being called on a half-destroyed form.
frmSeriesSplit::~frmSeriesSplit() { disconnect(qApp, nullptr, this, nullptr); }

void frmSeriesSplit::setPickList(PickList pick) { m_pick = std::move(pick); }
void frmSeriesSplit::setPickDate(std::function<void(QLineEdit*)> pick) { m_pickDate = std::move(pick); }

bool frmSeriesSplit::fail(const QString& message, QWidget* box) { return refuse(m_s.prompter, message, box); }

// Reloads the settlements of the chosen exchange. The list is cleared first, so a closed database
// or a failed read leaves it empty and not filled with another exchange's entries.
void frmSeriesSplit::fillSettlements() {
    m_settlements.clear();
    try {
        if (m_ctx.vDb)
            m_settlements = splitSettlements(*m_ctx.vDb, cmbExchange->currentText());
    } catch (const DbError& e) {
        m_s.prompter.message(e.text(), Icon::Critical, kAppTitle);
    }
    // Signals stay blocked to the end of the function, so the tooltip handler does not run for the
    // steps in between.
    const QSignalBlocker block(cmbSettNo);
    cmbSettNo->clear();
    for (const SplitSettlement& s : m_settlements)
        cmbSettNo->addItem(s.code);
    // Adding to an empty combo box selects its first entry, so the selection and the text are
    // cleared again to make the user choose.
    cmbSettNo->setCurrentIndex(-1);
    cmbSettNo->setEditText(QString());
}

// Matches the whole text exactly, capitals included. The pointer refers into m_settlements and is
// good only until fillSettlements() runs again.
const SplitSettlement* frmSeriesSplit::settlement() const {
    const QString text = cmbSettNo->currentText();
    for (const SplitSettlement& s : m_settlements)
        if (s.code == text)
            return &s;
    return nullptr;
}

// Checks one box and, on success, names the one to visit next. A widget without a rule here passes
// with next left null, so the focus stays put. Database errors are reported as a failure of the
// box being checked.
bool frmSeriesSplit::check(QWidget* field, QWidget** next) {
    *next = nullptr;
    try {
        if (field == cmbExchange) {
            // The first exchange is put in for the user, but the check still fails, so the choice
            // has to be confirmed by leaving the box again.
            if (cmbExchange->currentIndex() < 0) {
                cmbExchange->setCurrentIndex(cmbExchange->count() > 0 ? 0 : -1);
                return fail(QStringLiteral("Invalid exchange."), cmbExchange);
            }
            // Passing this check empties the settlement box even if the exchange did not change,
            // so the settlement has to be entered after it.
            fillSettlements();
            *next = cmbSettNo;
        } else if (field == cmbSettNo) {
            const SplitSettlement* s = settlement();
            if (!s) {
                cmbSettNo->setEditText(QString());
                return fail(QStringLiteral("Invalid Settlement No."), cmbSettNo);
            }
            // The date is set to the end of the settlement on each pass, replacing a date typed
            // earlier.
            mskDate->setText(s->dtTo);
            *next = mskDate;
        } else if (field == mskDate) {
            if (!vb::IsDate(mskDate->text().trimmed())) {
                const SplitSettlement* s = settlement();
                mskDate->setText(s ? s->dtTo : QString());
                return fail(QStringLiteral("Invalid Date."), mskDate);
            }
            *next = mskSeries;
        } else if (field == mskSeries) {
            // A closed database gives no series and so ends in the same message as an unknown
            // code.
            m_series = m_ctx.vDb ? splitSeries(*m_ctx.vDb, cmbExchange->currentText(), mskSeries->text())
                                 : std::nullopt;
            if (!m_series) {
                mskSeries->clear();
                lblSeriesName->clear();
                return fail(QStringLiteral("Invalid Series Code."), mskSeries);
            }
            lblSeriesName->setText(m_series->scpName);
            *next = cmbMethod;
        } else if (field == cmbMethod) {
            if (cmbMethod->currentIndex() < 0)
                return fail(QStringLiteral("Method can not be blank."), cmbMethod);
            *next = mskTimes;
        } else if (field == mskTimes) {
            // The factor must be a number above zero: 0 and -2 are both refused.
            if (!vb::IsNumeric(mskTimes->text().trimmed()) || vb::Val(mskTimes->text().trimmed()) <= 0)
                return fail(QStringLiteral("Invalid Value."), mskTimes);
            *next = cmdDisplay;
        }
    } catch (const DbError& e) {
        return fail(e.text(), field);
    }
    return true;
}

void frmSeriesSplit::enter(QWidget* field) {
    if (m_busy || m_closed)
        return;
    m_busy = true;
    QWidget* next = nullptr;
    const bool ok = check(field, &next);
    // Cleared before the focus moves, so onFocusChanged still sees the move and can drop the kept
    // series when the series box is next.
    m_busy = false;
    if (ok && next) {
        next->setFocus();
        SelectAllText(next);
    }
}

// Checks the box the user has just left. Moves to another window, or to no widget at all, are
// ignored, so switching applications does not bring up a message.
void frmSeriesSplit::onFocusChanged(QWidget* old, QWidget* now) {
    if (m_busy || m_closed || !old || !now || old == now || now->window() != this)
        return;
    QWidget* from = m_fields.contains(old) ? old : (old->parentWidget() == cmbSettNo ? cmbSettNo : nullptr);
    if (now == mskSeries) {
        // The kept series values go whenever the series box gets the focus.
        m_series.reset();
    }
    // The signal carries no reason, so the event filter has stored it from the focus-out event. It
    // is used once and reset, so that an old click does not count for a later move made by code.
    const bool byUser = leftByUser(m_leaveReason);
    m_leaveReason = Qt::OtherFocusReason;
    // Moving between the settlement box and its own inner line edit is not leaving it.
    if (!from || !byUser || now->parentWidget() == from)
        return;
    m_busy = true;
    // The suggested next box is ignored here, because the user has already chosen where to go.
    QWidget* next = nullptr;
    const bool ok = check(from, &next);
    m_busy = false;
    if (!ok) {
        refocusLater(this, from);
    }
}

// Builds the preview from the boxes as they stand and does not rely on earlier field checks, since
// a box may have been changed or never visited.
void frmSeriesSplit::cmdDisplay_Click() {
    const SplitSettlement* s = settlement();
    const std::optional<QDate> date = vb::parseDate(mskDate->text().trimmed());
    const QString times = mskTimes->text().trimmed();
    std::optional<SplitSeries> series;
    // A failed read is not reported on its own: the series stays empty and the test below answers
    // with the general message.
    try {
        if (m_ctx.vDb)
            series = splitSeries(*m_ctx.vDb, cmbExchange->currentText(), mskSeries->text());
    } catch (const DbError&) {
    }
    // A factor of zero or below would divide by zero or turn positions round.
    if (!s || !date || mskSeries->text().trimmed().isEmpty() || !series || cmbMethod->currentIndex() < 0 ||
        !vb::IsNumeric(times) || vb::Val(times) <= 0) {
        fail(QStringLiteral("Incomplete Information."), cmbSettNo);
        return;
    }
    m_series = series;
    lblSeriesName->setText(series->scpName);
    // The series is written under its stored code.
    m_run = SplitRun{cmbExchange->currentText(), s->code, vb::dateText(*date), series->scpCode, *series, {}};
    m_s.prompter.setBusy(true);
    lvwDisp->setColumns(splitColumns());
    try {
        // The method is the index in the combo box, so splitMethodNames() must list its names in
        // the order of the SplitMethod values. The database is known to be open here, since the
        // series could not have been found without it.
        m_run.rows = splitPositions(*m_ctx.vDb, m_run.exCode, m_run.settCode, *date, m_run.scpCode,
                                    SplitMethod(cmbMethod->currentIndex()), vb::Val(times));
    } catch (const DbError& e) {
        // Emptying the rows also disarms Process, which does nothing without them.
        m_run.rows.clear();
        m_s.prompter.setBusy(false);
        fail(e.text(), nullptr);
        return;
    }
    QList<MasterRow> rows;
    for (const SplitRow& r : m_run.rows)
        rows << MasterRow{r.ptyCode, {}, r.texts()};
    lvwDisp->setRows(rows);
    m_s.prompter.setBusy(false);
    lvwDisp->setFocus();
}

// Writes the run kept by the last successful display, after a confirmation. Without rows both in
// the run and on the screen it returns silently.
void frmSeriesSplit::Process() {
    if (m_run.rows.isEmpty() || lvwDisp->topLevelItemCount() == 0)
        return;
    if (m_s.prompter.yesNo(QStringLiteral("Are You Sure ?"), Icon::Question, kAppTitle) != Answer::Yes)
        return;
    m_s.prompter.setBusy(true);
    try {
        if (!m_ctx.vDb)
            throw DbError(QStringLiteral("No database is open."));
        // A billed result or a database error leaves the form open, with the preview still in
        // m_run. The busy state is ended before each message, so the user can answer it normally.
        if (processSplit(*m_ctx.vDb, m_run, m_ctx.vCfCode) == SplitProcess::Billed) {
            m_s.prompter.setBusy(false);
            fail(kSplitBilledMessage, nullptr);
            return;
        }
    } catch (const DbError& e) {
        m_s.prompter.setBusy(false);
        fail(e.text(), nullptr);
        return;
    }
    m_s.prompter.setBusy(false);
    m_s.prompter.message(QStringLiteral("Process Completed Sucessfully."), Icon::Critical, kAppTitle);
    // Set before closing, because the focus changes caused by closing would otherwise check the
    // box being left.
    m_closed = true;
    accept();
}

void frmSeriesSplit::Return() {
    m_closed = true;
    reject();
}

bool frmSeriesSplit::eventFilter(QObject* watched, QEvent* event) {
    // Stores why the focus left, which onFocusChanged reads when the application reports the same
    // move.
    if (event->type() == QEvent::FocusOut) {
        if (auto* w = qobject_cast<QWidget*>(watched); w && (m_fields.contains(w) || w->parentWidget() == cmbSettNo))
            m_leaveReason = static_cast<QFocusEvent*>(event)->reason();
    }
    if (event->type() == QEvent::KeyPress) {
        auto* key = static_cast<QKeyEvent*>(event);
        const bool alt = key->modifiers() & Qt::AltModifier;
        if (alt && key->key() == Qt::Key_P) {
            if (actions.value(QStringLiteral("Process"))->isEnabled())
                Process();
            // The shortcut is consumed even when its action is disabled, so it does not reach the
            // box as typing.
            return true;
        }
        if (alt && key->key() == Qt::Key_R) {
            if (actions.value(QStringLiteral("Return"))->isEnabled())
                Return();
            return true;
        }
        QWidget* field = qobject_cast<QWidget*>(watched);
        // Keys typed in the settlement box arrive from its inner line edit, so they are credited
        // to the combo box that m_fields knows.
        if (field && field->parentWidget() == cmbSettNo)
            field = cmbSettNo;
        if ((key->key() == Qt::Key_Return || key->key() == Qt::Key_Enter) && m_fields.contains(field)) {
            enter(field);
            return true;
        }
        if (key->key() == Qt::Key_F12 && field == mskDate) {
            m_pickDate(mskDate);
            mskDate->setFocus();
            return true;
        }
        if (key->key() == Qt::Key_F12 && field == mskSeries) {
            // Year and month are joined into six digits, so comparing them as text follows time
            // order. A date of 15 March 2024 gives 202403: a series whose expiry gives 202403 or
            // 202501 is listed, one giving 202402 is not.
            const std::optional<QDate> d = vb::parseDate(mskDate->text().trimmed());
            // The exchange's series expiring in the month of the date or later.
            SqlCondition filter{QStringLiteral("ExCode = ? AND substr(CDate(ExpiryDate), 1, 4) || "
                                               "substr(CDate(ExpiryDate), 6, 2) >= ?"),
                                {cmbExchange->currentText(), d ? d->toString(QStringLiteral("yyyyMM")) : QString()}};
            m_pick(QStringLiteral("Scrip List"), filter, mskSeries);
            // The name comes from the context, where the picker leaves it; an empty series box
            // clears the label.
            lblSeriesName->setText(mskSeries->text().isEmpty() ? QString() : m_ctx.vListName);
            mskSeries->setFocus();
            return true;
        }
    }
    return QDialog::eventFilter(watched, event);
}

// Handles the same two shortcuts when the key reaches the dialog itself. Process still asks first
// and does nothing without a displayed run.
void frmSeriesSplit::keyPressEvent(QKeyEvent* event) {
    if (event->modifiers() & Qt::AltModifier) {
        if (event->key() == Qt::Key_P) {
            Process();
            return;
        }
        if (event->key() == Qt::Key_R) {
            Return();
            return;
        }
    }
    // Esc does nothing here, and Enter presses no default button.
    if (swallowDialogKeys(event))
        return;
    QDialog::keyPressEvent(event);
}

void frmSeriesSplit::showEvent(QShowEvent* event) {
    QDialog::showEvent(event);
    ShowFormHeader(m_ctx, this, tlbSSplit);
}

// The caller learns the outcome from the dialog result: accepted after a completed process,
// rejected through Return.
QDialog* createSeriesSplit(WorkingContext& ctx, const Services& services, const QString& exchange, QWidget* parent) {
    return deleteOnClose(new frmSeriesSplit(ctx, services, exchange, parent));
}

} // namespace quillon::masters
