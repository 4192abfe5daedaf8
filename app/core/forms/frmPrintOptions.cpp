/*
 * Builds a modal dialog whose controls are copied into the shared m_ctx.request when it ends.
 * Child widgets send their key and focus events through eventFilter: keys go on to handleKey, and
 * leaving the exchange or settlement box queues the matching Validate method through
 * validateLater. The dialog ends through cmdOk_Click, cmdCancel_Click or reject, and m_finished
 * lets only the first of them write the request. printOptionsAccepted runs the dialog and judges
 * the outcome from the request, not from the dialog's result code.
 */
#include "frmPrintOptions.h"

#include "KeepScreen.h"
#include "Pickers.h"
#include "PrintOptions.h"
#include "SharedForms.h"
#include "SharedProcs.h"

#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRegularExpressionValidator>
#include <QScreen>
#include <QTimer>

namespace quillon {

namespace {

const QColor kDisabledBack(0xC0, 0xC0, 0xC0);

QLabel* label(const QString& text, QWidget* parent, const char* name = nullptr) {
    auto* l = new QLabel(text, parent);
    if (name) l->setObjectName(QString::fromLatin1(name));
    return l;
}

QComboBox* dropDown(const char* name, QWidget* parent, const QStringList& items = {}) {
    auto* c = new QComboBox(parent);
    c->setObjectName(QString::fromLatin1(name));
    c->addItems(items);
    return c;
}

// An empty pattern or a maxLength of 0 sets no such limit. The validator is a child of the edit
// and is deleted with it; it restrains what the user types, while text set by code with setText is
// not checked against it.
QLineEdit* box(const char* name, QWidget* parent, const QString& pattern = {}, int maxLength = 0) {
    auto* e = new QLineEdit(parent);
    e->setObjectName(QString::fromLatin1(name));
    if (!pattern.isEmpty()) e->setValidator(new QRegularExpressionValidator(QRegularExpression(pattern), e));
    if (maxLength > 0) e->setMaxLength(maxLength);
    return e;
}

// Matches the whole text regardless of case, so "half" selects "Half". A text that is not in the
// list gives index -1, which leaves nothing selected; cmdOk_Click relies on this for cmbFormat.
void selectCombo(QComboBox* combo, const QString& text) {
    combo->setCurrentIndex(combo->findText(text, Qt::MatchFixedString));
}

// Sets all three colour groups because a disabled widget draws from the Disabled group. Base is
// the background of edit boxes, Button that of combo boxes, so one call serves both kinds.
void paintBackground(QWidget* w, const QColor& colour) {
    QPalette pal = w->palette();
    for (auto group : {QPalette::Active, QPalette::Inactive, QPalette::Disabled}) {
        pal.setColor(group, QPalette::Base, colour);
        pal.setColor(group, QPalette::Button, colour);
    }
    w->setPalette(pal);
}

// Key_Return is the main key, Key_Enter the one on the keypad.
bool isEnter(int key) { return key == Qt::Key_Return || key == Qt::Key_Enter; }

} // namespace

// The order matters: build() creates the controls that the rest of the constructor fills, and the
// event filter goes on last so that findChildren reaches every control, including the edit inside
// cmbSettCode. A child widget added later needs its own installEventFilter call, or its Enter, Esc
// and F12 are not seen first.
frmPrintOptions::frmPrintOptions(WorkingContext& ctx, Prompter& prompter, const Clock& clock, QWidget* parent)
    : QDialog(parent, Qt::Dialog | Qt::WindowTitleHint | Qt::WindowSystemMenuHint | Qt::WindowCloseButtonHint),
      m_ctx(ctx), m_prompter(prompter), m_clock(clock) {
    setObjectName(QStringLiteral("frmPrintOptions"));
    setWindowTitle(QStringLiteral("Print Options"));
    setModal(true);
    build();

    m_pick.list = [this](const QString& caption, const SqlCondition& filter, QLineEdit* code, QLineEdit* name) {
        PickFromList(m_ctx, caption, filter, code, name, this);
    };
    m_pick.date = [this](QLineEdit* control) { PickDate(m_ctx, m_clock, control, this); };

    // On load: the exchanges, then the defaults.
    FillExchangeList(m_ctx, cmbExchange);
    selectCombo(cmbType, QStringLiteral("Preview"));
    selectCombo(cmbPageSize, QStringLiteral("Half"));
    selectCombo(cmbPtyGrp, QStringLiteral("Party"));
    mskCopies->setText(QStringLiteral("1"));
    cmbFormat->clear();
    cmbFormat->addItems({QStringLiteral("Old"), QStringLiteral("New")});
    selectCombo(cmbFormat, m_ctx.vReportFormat);

    // The form sees every key first.
    for (QWidget* w : findChildren<QWidget*>()) w->installEventFilter(this);
}

void frmPrintOptions::build() {
    cmbExchange = dropDown("cmbExchange", this);
    lblSettNo = label(QStringLiteral("Settl. No."), this, "lblSettNo");
    cmbSettCode = dropDown("cmbSettCode", this);
    // The settlement can be typed as well as chosen. NoInsert keeps typed text out of the list, so
    // currentText may be a code the list does not hold, which cmbSettCode_Validate looks up.
    cmbSettCode->setEditable(true);
    cmbSettCode->setInsertPolicy(QComboBox::NoInsert);
    mskDtFrom = box("mskDtFrom", this, QStringLiteral("[0-9/]{0,10}"), 10);
    mskDtTo = box("mskDtTo", this, QStringLiteral("[0-9/]{0,10}"), 10);
    cmbPtyGrp = dropDown("cmbPtyGrp", this, {QStringLiteral("Party"), QStringLiteral("Group")});
    mskPtyFilt = box("mskPtyFilt", this);
    lblSeries = label(QStringLiteral("Series"), this, "lblSeries");
    mskISINFilt = box("mskISINFilt", this);
    Label10 = label(QString(), this, "Label10");
    cmbType = dropDown("cmbType", this, {QStringLiteral("Preview"), QStringLiteral("Printer")});
    cmbFormat = dropDown("cmbFormat", this);
    cmbPageSize = dropDown("cmbPageSize", this, {QStringLiteral("1/3 Page"), QStringLiteral("Full"),
                                                 QStringLiteral("Half")});
    // Up to three digits can be typed, so 999 is the largest entry; an empty box also satisfies
    // the pattern. The text goes into the request unconverted.
    mskCopies = box("mskCopies", this, QStringLiteral("[0-9]{0,3}"), 3);
    lblRptFormat = label(QStringLiteral("Report Format"), this, "lblRptFormat");
    lblRptFormat->setVisible(false);
    cmbRptFormat = dropDown("cmbRptFormat", this);
    // The enabled state doubles as a flag: cmdOk_Click writes RptFormat only when
    // offerReportFormats has enabled this list.
    cmbRptFormat->setEnabled(false);
    chkNewPage = new QCheckBox(QStringLiteral("New Page For Each"), this);
    chkNewPage->setObjectName(QStringLiteral("chkNewPage"));
    cmdOk = new QPushButton(QStringLiteral("Generate"), this);
    cmdOk->setObjectName(QStringLiteral("cmdOk"));
    cmdCancel = new QPushButton(QStringLiteral("Cancel"), this);
    cmdCancel->setObjectName(QStringLiteral("cmdCancel"));
    // Enter is the form's, whichever control has the focus.
    cmdOk->setAutoDefault(false);
    cmdCancel->setAutoDefault(false);

    auto* grid = new QGridLayout;
    int row = 0;
    grid->addWidget(label(QStringLiteral("Exchange"), this), row, 0);
    grid->addWidget(cmbExchange, row, 1);
    grid->addWidget(lblSettNo, row, 2);
    grid->addWidget(cmbSettCode, row, 3);
    ++row;
    grid->addWidget(label(QStringLiteral("Date From"), this), row, 0);
    grid->addWidget(mskDtFrom, row, 1);
    grid->addWidget(label(QStringLiteral("To"), this), row, 2);
    grid->addWidget(mskDtTo, row, 3);
    ++row;
    grid->addWidget(label(QStringLiteral("A/c. Filter"), this), row, 0);
    grid->addWidget(cmbPtyGrp, row, 1);
    grid->addWidget(label(QStringLiteral("A/c. Code"), this), row, 2);
    grid->addWidget(mskPtyFilt, row, 3);
    ++row;
    grid->addWidget(lblSeries, row, 0);
    grid->addWidget(mskISINFilt, row, 1);
    grid->addWidget(Label10, row, 2, 1, 2);
    ++row;
    grid->addWidget(label(QStringLiteral("Output To"), this), row, 0);
    grid->addWidget(cmbType, row, 1);
    grid->addWidget(label(QStringLiteral("Rpt Style"), this), row, 2);
    grid->addWidget(cmbFormat, row, 3);
    ++row;
    grid->addWidget(label(QStringLiteral("Page Size"), this), row, 0);
    grid->addWidget(cmbPageSize, row, 1);
    grid->addWidget(label(QStringLiteral("Copies"), this), row, 2);
    grid->addWidget(mskCopies, row, 3);
    ++row;
    grid->addWidget(lblRptFormat, row, 0);
    grid->addWidget(cmbRptFormat, row, 1);
    grid->addWidget(chkNewPage, row, 2, 1, 2);

    auto* buttons = new QHBoxLayout;
    buttons->addStretch();
    buttons->addWidget(cmdOk);
    buttons->addWidget(cmdCancel);

    auto* outer = new QVBoxLayout(this);
    outer->addLayout(grid);
    outer->addLayout(buttons);
    // Holds the dialog at its layout's preferred size: the user cannot resize it, and it grows by
    // itself when offerReportFormats shows the hidden label.
    outer->setSizeConstraint(QLayout::SetFixedSize);

    connect(cmdOk, &QPushButton::clicked, this, &frmPrintOptions::cmdOk_Click);
    connect(cmdCancel, &QPushButton::clicked, this, &frmPrintOptions::cmdCancel_Click);
    // toggled also fires when code changes the tick, so a caller's preset turns the text red just
    // as a click does.
    connect(chkNewPage, &QCheckBox::toggled, this, [this](bool ticked) {
        QPalette pal = chkNewPage->palette();
        pal.setColor(QPalette::WindowText, ticked ? QColor(Qt::red) : QColor(Qt::black));
        chkNewPage->setPalette(pal);
    });
}

// An empty function leaves the present picker in place, so both members of m_pick stay callable
// and handleKey can call them without a check.
void frmPrintOptions::setPickerCalls(PickerCalls calls) {
    if (calls.list) m_pick.list = std::move(calls.list);
    if (calls.date) m_pick.date = std::move(calls.date);
}

// The sort compares text, not numbers: "Format 10" comes before "Format 2". "Format 1" is
// therefore selected by its text rather than by position; without such an entry nothing is
// selected and Generate writes an empty RptFormat.
void frmPrintOptions::offerReportFormats(const QStringList& formats) {
    QStringList sorted = formats;
    sorted.sort();
    cmbRptFormat->clear();
    cmbRptFormat->addItems(sorted);
    selectCombo(cmbRptFormat, QStringLiteral("Format 1"));
    cmbRptFormat->setEnabled(true);
    lblRptFormat->setVisible(true);
}

void frmPrintOptions::fillSettlements() {
    cmbSettCode->clear();
    cmbSettCode->addItems(settlementCodes(m_ctx.vDb.get(), cmbExchange->currentText()));
    if (cmbSettCode->count() > 0) cmbSettCode->setCurrentIndex(0);
}

// A refusal selects the first exchange but does not load its settlements; that happens at the next
// check. A valid exchange reloads the list even if it has not changed, which puts the settlement
// back to the first entry, and then takes the focus to cmbSettCode wherever the user was heading.
void frmPrintOptions::cmbExchange_Validate(bool& Cancel) {
    if (cmbExchange->currentText().isEmpty()) {
        m_prompter.message(QStringLiteral("Invalid exchange."), Icon::Critical, kAppTitle);
        cmbExchange->setFocus();
        if (cmbExchange->count() > 0) cmbExchange->setCurrentIndex(0);
        Cancel = true;
        return;
    }
    fillSettlements();
    cmbSettCode->setFocus();
}

// An empty settlement counts as unknown without a lookup. A refusal leaves the date boxes as they
// were; a known settlement overwrites them, including dates typed by hand.
void frmPrintOptions::cmbSettCode_Validate(bool& /*Cancel*/) {
    const QString sett = cmbSettCode->currentText();
    const auto period =
        sett.isEmpty() ? std::nullopt : settlementPeriod(m_ctx.vDb.get(), cmbExchange->currentText(), sett);
    if (!period) {
        m_prompter.message(QStringLiteral("Invalid settlement."), Icon::Critical, kAppTitle);
        cmbSettCode->setFocus();
        return;
    }
    mskDtFrom->setText(period->from);
    mskDtTo->setText(period->to);
}

// A refused group returns with m_finished still false, so the dialog stays open for a correction.
void frmPrintOptions::cmdOk_Click() {
    if (m_finished) return;
    ReportRequest& r = m_ctx.request;
    r.ExCode = cmbExchange->currentText();
    r.SettCode = cmbSettCode->currentText();
    r.DtFrom = mskDtFrom->text();
    r.DtTo = mskDtTo->text();
    // With "Group" chosen, mskPtyFilt holds a family code, which is replaced by the codes of its
    // parties: " AB " is trimmed to "AB" and looked up. An empty family skips the lookup and
    // leaves the filter empty, meaning every party.
    if (cmbPtyGrp->currentText() == QLatin1String("Group")) {
        const QString family = mskPtyFilt->text().trimmed();
        const QString members = family.isEmpty() || !m_ctx.vDb
                                    ? QString()
                                    : GetSubGroupPartyCodes(*m_ctx.vDb, m_prompter, family);
        // A family that no party belongs to would leave the filter empty,
        // which the reports read as every party: refuse it instead.
        if (!family.isEmpty() && members.isEmpty()) {
            m_prompter.message(QStringLiteral("No party belongs to the group '%1'.").arg(family), Icon::Critical,
                               kAppTitle);
            mskPtyFilt->setFocus();
            return;
        }
        r.PtyFilt = members;
    } else {
        r.PtyFilt = mskPtyFilt->text();
    }
    r.ScpFilt = mskISINFilt->text();
    r.PrnTo = cmbType->currentText();
    r.PrnPageSize = cmbPageSize->currentText();
    r.PrnPageCopies = mskCopies->text();
    r.PrnNewPage = chkNewPage->isChecked() ? 1 : 0;
    // A style the list does not hold (nothing selected) keeps the run's style.
    if (!cmbFormat->currentText().isEmpty()) m_ctx.vReportFormat = cmbFormat->currentText();
    if (cmbRptFormat->isEnabled()) r.RptFormat = cmbRptFormat->currentText();
    // Set before accept() so that a validation still queued by validateLater finds the dialog
    // finished and shows no message.
    m_finished = true;
    QDialog::accept();
}

// Resets more than reject() does: exchange and dates are emptied, and output, page size and new
// page return to fixed values. PrnPageCopies, RptFormat and vReportFormat keep what they held.
void frmPrintOptions::cmdCancel_Click() {
    if (m_finished) return;
    ReportRequest& r = m_ctx.request;
    r.ExCode.clear();
    r.SettCode = ReportRequest::kCancel;
    r.DtFrom.clear();
    r.DtTo.clear();
    r.PtyFilt = ReportRequest::kCancel;
    r.ScpFilt = ReportRequest::kCancel;
    r.PrnPageSize = QStringLiteral("Half");
    r.PrnTo = QStringLiteral("Preview");
    r.PrnNewPage = 1;
    m_finished = true;
    // The qualified call goes straight to the base class and bypasses this class's own reject().
    QDialog::reject();
}

// Esc does not come this way, since handleKey turns it into cmdCancel_Click. The m_finished test
// keeps a later reject() from putting the cancel mark over a request that Generate has filled.
void frmPrintOptions::reject() {
    if (!m_finished) {
        ReportRequest& r = m_ctx.request;
        r.PtyFilt = ReportRequest::kCancel;
        r.ScpFilt = ReportRequest::kCancel;
        r.SettCode = ReportRequest::kCancel;
        m_finished = true;
    }
    QDialog::reject();
}

// The greying waits for the first show because callers enable or disable boxes after construction.
// A box disabled after that is not repainted here.
void frmPrintOptions::showEvent(QShowEvent* event) {
    QDialog::showEvent(event);
    if (m_shownOnce) return;
    m_shownOnce = true;
    for (QWidget* w : {static_cast<QWidget*>(mskPtyFilt), static_cast<QWidget*>(mskISINFilt),
                       static_cast<QWidget*>(cmbSettCode)})
        if (!w->isEnabled()) paintBackground(w, kDisabledBack);
    if (mskPtyFilt->isEnabled()) mskPtyFilt->setFocus();
    // Centres on the area free of taskbars. For an area of 1920 by 1040 at the origin and a dialog
    // of 400 by 300, the centres are (959, 519) and (199, 149), so it moves to (760, 370).
    if (QScreen* screen = this->screen()) move(screen->availableGeometry().center() - rect().center());
}

// Receives keys sent to the dialog itself or passed up by a child that ignored them. With the
// dialog as watched no box matches, so F12 does nothing here.
void frmPrintOptions::keyPressEvent(QKeyEvent* event) {
    if (handleKey(this, event)) return;
    QDialog::keyPressEvent(event);
}

// Returns true when the key is used up. Enter generates even while cmdCancel has the focus; Space
// is the key that presses that button.
bool frmPrintOptions::handleKey(QObject* watched, QKeyEvent* key) {
    if (isEnter(key->key())) {
        cmdOk_Click();
        return true;
    }
    if (key->key() == Qt::Key_Escape) {
        cmdCancel_Click();
        return true;
    }
    if (key->key() != Qt::Key_F12) return false;
    if (watched == mskDtFrom || watched == mskDtTo) {
        m_pick.date(static_cast<QLineEdit*>(watched));
        return true;
    }
    if (watched == mskPtyFilt) {
        // The picker's list depends on Party or Group and on Tag. Once it returns, the box is set
        // to vListCode in capitals, whatever the picker itself wrote there.
        const PickerChoice choice = partyPicker(cmbPtyGrp->currentText(), Tag);
        m_pick.list(choice.caption, choice.filter, mskPtyFilt, nullptr);
        mskPtyFilt->setText(m_ctx.vListCode.toUpper());
        return true;
    }
    if (watched == mskISINFilt) {
        // The label's text is an input to the choice of list, not just a caption, so a caller who
        // changes lblSeries also changes what is passed to seriesPicker. Here the code is left to
        // the picker, and only the name is shown, in Label10.
        const PickerChoice choice = seriesPicker(lblSeries->text(), Tag, cmbExchange->currentText());
        m_pick.list(choice.caption, choice.filter, mskISINFilt, nullptr);
        Label10->setText(m_ctx.vListName);
        return true;
    }
    return false;
}

// The zero timer lets the focus change finish first; the check may open a message or move the
// focus, which would interfere with a change still under way. The dialog may end in between, hence
// the second look at m_finished. The cancel result is dropped because the Validate methods set the
// focus themselves.
void frmPrintOptions::validateLater(bool exchange) {
    QTimer::singleShot(0, this, [this, exchange] {
        if (m_finished) return;
        bool cancel = false;
        if (exchange) cmbExchange_Validate(cancel);
        else cmbSettCode_Validate(cancel);
    });
}

bool frmPrintOptions::eventFilter(QObject* watched, QEvent* event) {
    switch (event->type()) {
    case QEvent::KeyPress: {
        // An open drop-down list keeps its own keys.
        auto* widget = qobject_cast<QWidget*>(watched);
        // A drop-down list opens in a window of its own, so window() differs from this and Enter
        // there picks an entry instead of generating the report.
        if (widget && widget != this && widget->window() == this &&
            handleKey(watched, static_cast<QKeyEvent*>(event)))
            return true;
        break;
    }
    case QEvent::FocusIn: {
        auto* edit = qobject_cast<QLineEdit*>(watched);
        // An editable combo box takes the focus on behalf of its inner edit, so the event is
        // mapped to the edit whose text is to be selected.
        if (watched == cmbSettCode) edit = cmbSettCode->lineEdit();
        // The selection is delayed because the mouse press that gave the focus is still to be
        // handled by the edit and would clear it. With edit as the context, the call is dropped if
        // the edit is deleted first.
        if (edit && (edit == mskPtyFilt || edit == mskISINFilt || edit == mskDtFrom || edit == mskDtTo ||
                     edit == mskCopies || edit == cmbSettCode->lineEdit()))
            QTimer::singleShot(0, edit, [edit] { SelectAllText(edit); });
        break;
    }
    case QEvent::FocusOut: {
        if (watched != cmbExchange && watched != cmbSettCode) break;
        // Validated when the focus moves on to another control of the
        // dialog; not when it goes to Cancel or leaves the window.
        QWidget* next = QApplication::focusWidget();
        if (!next || next == cmdCancel || next->window() != this) break;
        // Moving between the settlement combo and its own inner edit is not leaving the control.
        if (next == watched || (watched == cmbSettCode && next == cmbSettCode->lineEdit())) break;
        validateLater(watched == cmbExchange);
        break;
    }
    default:
        break;
    }
    // Only a key that was handled is swallowed; focus events are merely watched and still reach
    // their control.
    return QDialog::eventFilter(watched, event);
}

// ctx must be the context d was built with, as the answer is read from the request d writes. keep
// is created before the dialog runs so that it covers the whole run, and closed() is asked
// afterwards.
bool printOptionsAccepted(WorkingContext& ctx, frmPrintOptions& d, const std::function<void(frmPrintOptions&)>& run) {
    const KeepScreen keep(d.parentWidget());
    if (run)
        run(d);
    else
        d.exec();
    return !keep.closed() && !ctx.request.cancelled();
}

} // namespace quillon
