/*
 * Builds a dialog with two panels that take turns, a year list with an entry frame and a
 * carry-forward panel, and drives both from toolbar actions and function keys. m_mode holds the
 * entry state: empty while idle, "New" or "Edit" while the frame is open; openFrame and resetForm
 * switch it together with the buttons. In the frame, Enter leads from code to start date to end
 * date and on to saveClick, which writes the year and reloads the list. cfClick swaps the panels
 * and fills m_carry, targetChosen sets m_target, and processClick needs both before it runs the
 * carry.
 */
#include "frmYearManager.h"

#include "NewYear.h"
#include "SetupData.h"
#include "YearManager.h"

#include <QAction>
#include <QApplication>
#include <QComboBox>
#include <QFileInfo>
#include <QGroupBox>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QMovie>
#include <QPushButton>
#include <QStatusBar>
#include <QTimer>
#include <QToolBar>
#include <QTreeWidget>
#include <QVBoxLayout>

namespace quillon {

namespace {
// Twips to pixels at the usual 15 twips a pixel.
int px(int twips) { return twips / 15; }

// An empty mask leaves the box free text. With a mask, QLineEdit sends returnPressed only once the
// mask is filled, so a half-typed date does not reach its check by Enter. The slashes stay in
// text() even when no digit is typed, so a blank date must be tested with isDateText and not with
// isEmpty().
QLineEdit* masked(QWidget* parent, const QString& name, const QString& mask) {
    auto* box = new QLineEdit(parent);
    box->setObjectName(name);
    if (!mask.isEmpty()) box->setInputMask(mask);
    return box;
}

// Keeps the busy state on for the length of a scope. The destructor turns it off, so neither an
// early return nor an exception in saveClick or processClick can leave it on. Only a reference is
// held, so the prompter must outlive the object.
struct BusyPointer {
    explicit BusyPointer(Prompter& p) : prompter(p) { prompter.setBusy(true); }
    ~BusyPointer() { prompter.setBusy(false); }
    Prompter& prompter;
};
} // namespace

// Creates the widgets once and hands them to Qt parents, which delete them with the dialog. Later
// methods show, hide, enable and fill these same widgets, so the pointers stay valid for the life
// of the form.
frmYearManager::frmYearManager(WorkingContext& ctx, Services services, BalanceSheetSource balances, QWidget* parent)
    : QDialog(parent), m_ctx(ctx), m_s(services), m_balances(std::move(balances)) {
    setObjectName(QStringLiteral("frmYearManager"));
    setWindowTitle(QStringLiteral("Year Managar"));
    setWindowFlags(Qt::Dialog | Qt::MSWindowsFixedSizeDialogHint | Qt::WindowTitleHint | Qt::WindowCloseButtonHint);
    auto* layout = new QVBoxLayout(this);

    auto* head = new QWidget(this);
    head->setObjectName(QStringLiteral("picHead"));
    auto* headLayout = new QHBoxLayout(head);
    headLayout->setContentsMargins(0, 0, 0, 0);
    tlbYear = new QToolBar(head);
    tlbYear->setObjectName(QStringLiteral("tlbYear"));
    tlbYear->setToolButtonStyle(Qt::ToolButtonTextUnderIcon);
    // The key sequence is stored as the action's data and not as its shortcut, so Qt does not fire
    // it. keyPressEvent has its own table of keys; a changed key must be changed there, here and
    // in the tooltip.
    auto button = [&](const QString& key, const QString& caption, const QString& tip, const QKeySequence& keys) {
        auto* a = tlbYear->addAction(caption);
        a->setObjectName(key);
        a->setToolTip(tip);
        a->setData(keys);
        return a;
    };
    actAdd = button(QStringLiteral("Add"), QStringLiteral("Add"), QStringLiteral("Add (F9)"), Qt::Key_F9);
    actEdit = button(QStringLiteral("Edit"), QStringLiteral("Edit"), QStringLiteral("Edit (F5)"), Qt::Key_F5);
    tlbYear->addSeparator();
    actSave = button(QStringLiteral("Save"), QStringLiteral("Save"), QStringLiteral("Save (F3)"), Qt::Key_F3);
    tlbYear->addSeparator();
    actCf = button(QStringLiteral("Cf"), QStringLiteral("C/f"), QStringLiteral("Year C/f Process (F8)"), Qt::Key_F8);
    tlbYear->addSeparator();
    actReturn = button(QStringLiteral("Return"), QStringLiteral("Rtrn"), QStringLiteral("Return (Alt+R)"),
                       QKeySequence(Qt::ALT | Qt::Key_R));
    headLayout->addWidget(tlbYear);
    auto* title = new QLabel(QStringLiteral("Y E A R   M A N A G E R"), head);
    title->setObjectName(QStringLiteral("lblTitle"));
    headLayout->addWidget(title, 0, Qt::AlignRight);
    layout->addWidget(head);
    connect(actAdd, &QAction::triggered, this, &frmYearManager::addClick);
    connect(actEdit, &QAction::triggered, this, &frmYearManager::editClick);
    connect(actSave, &QAction::triggered, this, &frmYearManager::saveClick);
    connect(actCf, &QAction::triggered, this, &frmYearManager::cfClick);
    connect(actReturn, &QAction::triggered, this, &frmYearManager::returnClick);

    // The list and the year frame.
    picYearEntry = new QWidget(this);
    picYearEntry->setObjectName(QStringLiteral("picYearEntry"));
    auto* entry = new QVBoxLayout(picYearEntry);
    entry->setContentsMargins(0, 0, 0, 0);
    lvwYear = new QTreeWidget(picYearEntry);
    lvwYear->setObjectName(QStringLiteral("lvwYear"));
    lvwYear->setRootIsDecorated(false);
    lvwYear->setHeaderLabels({QStringLiteral("Year"), QStringLiteral("Date From"), QStringLiteral("Date To"),
                              QStringLiteral("C/f"), QStringLiteral("Database")});
    // The widths are in twips: 1000 becomes 66 pixels and 1400 becomes 93, as px divides whole
    // numbers. There must be one entry for each of the five header labels.
    const int widths[] = {1000, 1000, 1000, 1000, 1400};
    for (int c = 0; c < 5; ++c) lvwYear->setColumnWidth(c, px(widths[c]));
    entry->addWidget(lvwYear);
    frNewYear = new QGroupBox(QStringLiteral("Year Information"), picYearEntry);
    frNewYear->setObjectName(QStringLiteral("frNewYear"));
    auto* grid = new QGridLayout(frNewYear);
    mskYearCode = masked(frNewYear, QStringLiteral("mskYearCode"), QString());
    mskYearCode->setMaxLength(9);
    mskStartDt = masked(frNewYear, QStringLiteral("mskStartDt"), QStringLiteral("99/99/9999"));
    mskEndDt = masked(frNewYear, QStringLiteral("mskEndDt"), QStringLiteral("99/99/9999"));
    mskYearDb = masked(frNewYear, QStringLiteral("mskYearDb"), QString());
    // The database is shown, not typed: checkEndDate derives it for a new year and editClick
    // copies it from the list.
    mskYearDb->setReadOnly(true);
    grid->addWidget(new QLabel(QStringLiteral("Year Code"), frNewYear), 0, 0);
    grid->addWidget(mskYearCode, 0, 1);
    grid->addWidget(new QLabel(QStringLiteral("Start Date"), frNewYear), 0, 2);
    grid->addWidget(mskStartDt, 0, 3);
    grid->addWidget(new QLabel(QStringLiteral("End Date"), frNewYear), 0, 4);
    grid->addWidget(mskEndDt, 0, 5);
    grid->addWidget(new QLabel(QStringLiteral("Database Path"), frNewYear), 1, 0);
    grid->addWidget(mskYearDb, 1, 1, 1, 5);
    entry->addWidget(frNewYear);
    layout->addWidget(picYearEntry);
    connect(mskYearCode, &QLineEdit::returnPressed, this, &frmYearManager::checkYearCode);
    connect(mskStartDt, &QLineEdit::returnPressed, this, &frmYearManager::checkStartDate);
    connect(mskEndDt, &QLineEdit::returnPressed, this, &frmYearManager::checkEndDate);

    // The carry-forward panel.
    picCf = new QWidget(this);
    picCf->setObjectName(QStringLiteral("picCf"));
    auto* cf = new QGridLayout(picCf);
    auto* cfTitle = new QLabel(QStringLiteral("C  /  F     P  R  O  C  E  S  S"), picCf);
    cf->addWidget(cfTitle, 0, 0, 1, 3);
    imgCfProcess = new QLabel(picCf);
    imgCfProcess->setObjectName(QStringLiteral("imgCfProcess"));
    cf->addWidget(imgCfProcess, 1, 0, 4, 1);
    cf->addWidget(new QLabel(QStringLiteral("Select Source Year Here"), picCf), 1, 1);
    cmbSYear = new QComboBox(picCf);
    cmbSYear->setObjectName(QStringLiteral("cmbSYear"));
    // The source is fixed: cfClick puts the working year in as the one entry, so there is nothing
    // to choose.
    cmbSYear->setEnabled(false);
    cf->addWidget(cmbSYear, 1, 2);
    lblSPath = new QLabel(picCf);
    lblSPath->setObjectName(QStringLiteral("lblSPath"));
    cf->addWidget(lblSPath, 2, 1, 1, 2);
    cf->addWidget(new QLabel(QStringLiteral("Select Target Year Here"), picCf), 3, 1);
    cmbTYear = new QComboBox(picCf);
    cmbTYear->setObjectName(QStringLiteral("cmbTYear"));
    cf->addWidget(cmbTYear, 3, 2);
    lblTPath = new QLabel(picCf);
    lblTPath->setObjectName(QStringLiteral("lblTPath"));
    cf->addWidget(lblTPath, 4, 1, 1, 2);
    lblCfNotes = new QLabel(QStringLiteral("Notes :"), picCf);
    lblCfNotes->setObjectName(QStringLiteral("lblCfNotes"));
    cf->addWidget(lblCfNotes, 5, 0, 1, 3);
    cmdProcess = new QPushButton(QStringLiteral("Process"), picCf);
    cmdProcess->setObjectName(QStringLiteral("cmdProcess"));
    cmdCancel = new QPushButton(QStringLiteral("Cancel"), picCf);
    cmdCancel->setObjectName(QStringLiteral("cmdCancel"));
    // A push button in a QDialog is auto-default unless told otherwise, and Enter in another
    // control could then press it and start the carry.
    cmdProcess->setAutoDefault(false);
    cmdCancel->setAutoDefault(false);
    cf->addWidget(cmdProcess, 6, 1);
    cf->addWidget(cmdCancel, 6, 2);
    picCfMeter = new QWidget(picCf);
    picCfMeter->setObjectName(QStringLiteral("picCfMeter"));
    picCfMeter->setStyleSheet(QStringLiteral("background: black;"));
    auto* meter = new QHBoxLayout(picCfMeter);
    DXAnimatedGIF1 = new QLabel(picCfMeter);
    DXAnimatedGIF1->setObjectName(QStringLiteral("DXAnimatedGIF1"));
    meter->addWidget(DXAnimatedGIF1);
    auto* processing = new QLabel(QStringLiteral("Processing . . ."), picCfMeter);
    processing->setStyleSheet(QStringLiteral("color: red;"));
    meter->addWidget(processing);
    cf->addWidget(picCfMeter, 7, 0, 1, 3);
    picCfMeter->hide();
    layout->addWidget(picCf);
    picCf->hide();
    Timer1 = new QTimer(this);
    Timer1->setObjectName(QStringLiteral("Timer1"));
    Timer1->setInterval(1000);
    // Rewinds the animation to its first frame at each tick. m_movie stays null until processClick
    // has found the GIF, hence the test.
    connect(Timer1, &QTimer::timeout, this, [this] {
        if (m_movie) m_movie->jumpToFrame(0);
    });
    connect(cmdProcess, &QPushButton::clicked, this, &frmYearManager::processClick);
    connect(cmdCancel, &QPushButton::clicked, this, &frmYearManager::cancelClick);
    connect(cmbTYear, &QComboBox::currentIndexChanged, this, &frmYearManager::targetChosen);

    stbYear = new QStatusBar(this);
    stbYear->setObjectName(QStringLiteral("stbYear"));
    stbYear->setSizeGripEnabled(false);
    layout->addWidget(stbYear);

    // Both calls need the finished widgets, so they come last. resetForm goes first to set the
    // idle state before loadList, which can already put up messages.
    resetForm();
    loadList();
}

void frmYearManager::showEvent(QShowEvent* event) {
    QDialog::showEvent(event);
    lvwYear->setFocus();
    setLegend(kLegend);
}

void frmYearManager::keyPressEvent(QKeyEvent* event) {
    // The form's keys act only while their button is enabled; Alt+D does nothing here.
    const Qt::KeyboardModifiers mods = event->modifiers() & (Qt::ShiftModifier | Qt::ControlModifier | Qt::AltModifier);
    QAction* act = nullptr;
    // Only Shift, Ctrl and Alt are compared, so Shift+F9 does nothing while other modifier bits,
    // such as the keypad's, do not get in the way.
    if (mods == Qt::NoModifier) {
        switch (event->key()) {
        case Qt::Key_F9: act = actAdd; break;
        case Qt::Key_F5: act = actEdit; break;
        case Qt::Key_F3: act = actSave; break;
        case Qt::Key_F8: act = actCf; break;
        default: break;
        }
    } else if (mods == Qt::AltModifier && event->key() == Qt::Key_R) {
        act = actReturn;
    }
    if (act) {
        // A known key is accepted even when its button is disabled, so that it does not travel on
        // to QDialog. Going through trigger() gives the key the same path as a click.
        if (act->isEnabled()) act->trigger();
        event->accept();
        return;
    }
    if (event->key() == Qt::Key_Escape) return;  // no Esc on this form
    QDialog::keyPressEvent(event);
}

// Shown without a timeout, so the text stays until the next call replaces it.
void frmYearManager::setLegend(const QString& text) { stbYear->showMessage(text); }

// Rebuilds the list from the setup database. A failure to finish an interrupted year is reported,
// but the years are still listed.
void frmYearManager::loadList() {
    lvwYear->clear();
    // A new year interrupted by a crash is finished or cleared away first.
    if (const QString error = finishInterruptedNewYears(m_ctx); !error.isEmpty())
        m_s.prompter.message(error, Icon::Critical);
    try {
        // loadYears returns the whole list before the loop starts, so a DbError from it leaves the
        // list empty and not half filled.
        for (const YearRow& r : loadYears(*m_ctx.vSetupDb, m_ctx.vCompanyCode)) {
            auto* item = new QTreeWidgetItem(lvwYear, {r.yearCode.toUpper(), r.startDate.toUpper(), r.endDate.toUpper(),
                                                       r.cfYear.toUpper(), r.yearDatabase.toUpper()});
            // The columns are upper-cased for display; the code as stored is kept here behind an
            // "A".
            item->setData(0, Qt::UserRole, QStringLiteral("A") + r.yearCode);
            for (int c = 1; c <= 3; ++c) item->setTextAlignment(c, Qt::AlignCenter);
        }
    } catch (const DbError& e) {
        m_s.prompter.message(e.text(), Icon::Critical);
    }
    // Selecting the first row gives editClick a current item to work on without a click in the
    // list.
    if (lvwYear->topLevelItemCount() > 0 && !lvwYear->currentItem()) lvwYear->setCurrentItem(lvwYear->topLevelItem(0));
}

// Save is the opposite of the other four: it is on only while a year is being entered. The carry
// panel needs all five off, so cfClick does not use this method.
void frmYearManager::setIdleButtons(bool idle) {
    actAdd->setEnabled(idle);
    actEdit->setEnabled(idle);
    actCf->setEnabled(idle);
    actReturn->setEnabled(idle);
    actSave->setEnabled(!idle);
}

// The way back to idle from a saved or abandoned entry and from the carry panel. Clearing m_mode
// makes saveClick and checkEndDate return at once, so a stray call cannot save the hidden frame.
void frmYearManager::resetForm() {
    m_mode.clear();
    setIdleButtons(true);
    frNewYear->hide();
    frNewYear->setEnabled(false);
    mskYearCode->clear();
    mskYearDb->clear();
    const QString today = m_s.clock.today().toString(QStringLiteral("dd/MM/yyyy"));
    mskStartDt->setText(today);
    mskEndDt->setText(today);
    lvwYear->setEnabled(true);
    setLegend(kLegend);
}

// The list is locked while the frame is open, so the selected row cannot change under an edit. The
// caller fills the boxes and sets whether the code may be typed.
void frmYearManager::openFrame(const QString& mode) {
    m_mode = mode;
    setIdleButtons(false);
    frNewYear->show();
    frNewYear->setEnabled(true);
    lvwYear->setEnabled(false);
    setLegend(QStringLiteral("F1 - HELP | F3 - SAVE"));
}

// The method is public and can be called without the toolbar, so it tests the button itself. Code
// and dates are proposals: the code is taken from today's date and the dates from the code, and
// the code is selected so that typing replaces it.
void frmYearManager::addClick() {
    if (!actAdd->isEnabled()) return;
    openFrame(QStringLiteral("New"));
    mskYearCode->setReadOnly(false);
    mskYearCode->setEnabled(true);
    mskYearDb->clear();
    const QString code = proposedYearCode(m_s.clock.today());
    mskYearCode->setText(code);
    mskStartDt->setText(proposedStartDate(code));
    mskEndDt->setText(proposedEndDate(code));
    mskYearCode->setFocus();
    mskYearCode->selectAll();
}

// Fills the frame from the texts of the selected row; with no row it leaves the form idle. The
// code is read-only because updateYearDates is given it together with the new dates, and focus
// starts on the first value that can change.
void frmYearManager::editClick() {
    if (!actEdit->isEnabled()) return;
    QTreeWidgetItem* item = lvwYear->currentItem();
    if (!item) return;
    openFrame(QStringLiteral("Edit"));
    mskYearCode->setText(item->text(0));
    mskStartDt->setText(item->text(1));
    mskEndDt->setText(item->text(2));
    mskYearDb->setText(item->text(4));
    mskYearCode->setReadOnly(true);
    mskStartDt->setFocus();
}

// Checks a new code against the setup database and then locks it. In "Edit", or once the code is
// locked, there is nothing to check, so it passes and moves on.
bool frmYearManager::checkYearCode() {
    if (m_mode != QLatin1String("New") || mskYearCode->isReadOnly()) {
        mskStartDt->setFocus();
        return true;
    }
    YearCodeCheck check;
    try {
        check = checkNewYearCode(*m_ctx.vSetupDb, m_ctx.vCompanyCode, mskYearCode->text());
    } catch (const DbError& e) {
        check.message = e.text();
    }
    // An empty message means that the code passed. A database error is put in the same field, so
    // both failures leave by this one branch with the focus back on the code.
    if (!check.message.isEmpty()) {
        m_s.prompter.message(check.message, check.duplicate ? Icon::Exclamation : Icon::Critical);
        mskYearCode->setFocus();
        return false;
    }
    const QString code = mskYearCode->text().trimmed();
    mskYearCode->setText(code);
    // Locking marks the code as checked: a second Enter and saveClick both read this flag and skip
    // the query. It also keeps the code in step with the database name built from it. addClick
    // unlocks it for the next new year.
    mskYearCode->setReadOnly(true);
    // The user may have replaced the proposed code, so the dates are worked out again from the
    // accepted one.
    mskStartDt->setText(proposedStartDate(code));
    mskEndDt->setText(proposedEndDate(code));
    mskStartDt->setFocus();
    return true;
}

bool frmYearManager::checkStartDate() {
    if (!isDateText(mskStartDt->text())) {
        m_s.prompter.message(QStringLiteral("Invalid date."), Icon::Critical);
        mskStartDt->setFocus();
        return false;
    }
    mskEndDt->setFocus();
    return true;
}

// The last stop of the Enter chain: a valid date leads straight to the save question. True means
// that the date passed, not that the year was saved, as the user may still answer No or Cancel.
bool frmYearManager::checkEndDate() {
    if (m_mode.isEmpty()) return false;
    if (!isDateText(mskEndDt->text())) {
        m_s.prompter.message(QStringLiteral("Invalid date."), Icon::Critical);
        mskEndDt->setFocus();
        return false;
    }
    if (m_mode == QLatin1String("New"))
        mskYearDb->setText(yearDatabaseName(m_ctx.vCompanyNo, mskYearCode->text().trimmed()));
    saveClick();
    return true;
}

// Cancel keeps the frame and its values, No drops them, and Yes goes on to the checks. An error
// returns with the frame still open, so the user can correct the values and save again.
void frmYearManager::saveClick() {
    if (m_mode.isEmpty()) return;
    const Answer answer = m_s.prompter.yesNoCancel(QStringLiteral("Save Year ?"), Icon::Question);
    if (answer == Answer::Cancel) {
        mskStartDt->setFocus();
        return;
    }
    if (answer == Answer::No) {
        resetForm();
        return;
    }
    const QString code = mskYearCode->text().trimmed();
    // Save can be reached by button or F3 without Enter in the boxes, so code and dates are tested
    // here whatever the single checks have done.
    if (code.isEmpty() || !isDateText(mskStartDt->text()) || !isDateText(mskEndDt->text())) {
        m_s.prompter.message(QStringLiteral("Incomplete information."), Icon::Critical);
        mskStartDt->setFocus();
        return;
    }
    BusyPointer busy(m_s.prompter);
    if (m_mode == QLatin1String("New")) {
        // Save may come without Enter in the code: the code is checked here too.
        if (!mskYearCode->isReadOnly() && !checkYearCode()) return;
        // The database name is derived again from the code and not read from mskYearDb, which is
        // still empty when Save comes before Enter in the end date.
        const NewYearResult r = createNewYear(
            m_ctx, {code, mskStartDt->text(), mskEndDt->text(), yearDatabaseName(m_ctx.vCompanyNo, code)});
        if (!r.ok) {
            // The frame stays open in "New".
            m_s.prompter.message(r.message, Icon::Critical);
            return;
        }
        resetForm();
        m_s.prompter.message(r.message, Icon::Information);
    } else {
        try {
            updateYearDates(m_ctx, code, mskStartDt->text(), mskEndDt->text());
        } catch (const DbError& e) {
            m_s.prompter.message(e.text(), Icon::Critical);
            return;
        }
        resetForm();
        m_s.prompter.message(QStringLiteral("Year Updated Sucessfully."), Icon::Information);
    }
    // Both branches arrive here after a successful write, and the reload shows the new or changed
    // row.
    loadList();
    lvwYear->setFocus();
    m_mode.clear();
}

void frmYearManager::returnClick() {
    if (!actReturn->isEnabled()) return;
    accept();
}

// Opens the carry panel. carrySetup runs before anything is hidden, so a database error leaves the
// year list as it was.
void frmYearManager::cfClick() {
    if (!actCf->isEnabled()) return;
    try {
        m_carry = carrySetup(m_ctx);
    } catch (const DbError& e) {
        m_s.prompter.message(e.text(), Icon::Critical);
        return;
    }
    picYearEntry->hide();
    picCf->show();
    picCfMeter->hide();
    imgCfProcess->show();
    // All five actions go off, so while the panel is open its own two buttons are the way on or
    // back. cancelClick turns them on again through resetForm.
    actAdd->setEnabled(false);
    actEdit->setEnabled(false);
    actSave->setEnabled(false);
    actReturn->setEnabled(false);
    actCf->setEnabled(false);
    m_target.reset();
    cmbSYear->clear();
    cmbSYear->addItem(m_ctx.vYearCode);
    lblSPath->setText(m_carry.source.yearCode.isEmpty() ? QString() : yearPeriodLabel(m_carry.source));
    {
        // Filling the box would otherwise fire targetChosen, which reads the years again. Index -1
        // leaves nothing chosen, in line with the m_target just reset.
        const QSignalBlocker block(cmbTYear);
        cmbTYear->clear();
        for (const YearRow& y : m_carry.targets) cmbTYear->addItem(y.yearCode);
        cmbTYear->setCurrentIndex(-1);
    }
    lblTPath->clear();
    if (m_carry.fixedTarget) {
        const QSignalBlocker block(cmbTYear);
        // The match ignores case but needs the whole code. A fixed target that is not among the
        // listed ones is added, so the locked box can still show it.
        int at = cmbTYear->findText(m_carry.fixedTarget->yearCode, Qt::MatchFixedString);
        if (at < 0) {
            cmbTYear->addItem(m_carry.fixedTarget->yearCode);
            at = cmbTYear->count() - 1;
        }
        cmbTYear->setCurrentIndex(at);
        cmbTYear->setEnabled(false);
        // targetChosen did not run because the signals are blocked, so the target and its label
        // are set by hand here.
        m_target = m_carry.fixedTarget;
        lblTPath->setText(yearPeriodLabel(*m_target));
        cmdProcess->setFocus();
    } else {
        cmbTYear->setEnabled(true);
        cmbTYear->setFocus();
    }
}

// Drops the old target before looking up the new one, so an empty choice, an unknown code or a
// database error leaves m_target empty and processClick refuses to start. The row is read afresh
// and not taken from m_carry.targets.
void frmYearManager::targetChosen() {
    m_target.reset();
    lblTPath->clear();
    const QString code = cmbTYear->currentText();
    if (code.isEmpty()) return;
    try {
        for (const YearRow& y : loadYears(*m_ctx.vSetupDb, m_ctx.vCompanyCode))
            if (y.yearCode.compare(code, Qt::CaseInsensitive) == 0) m_target = y;
    } catch (const DbError& e) {
        m_s.prompter.message(e.text(), Icon::Critical);
        return;
    }
    if (m_target) lblTPath->setText(yearPeriodLabel(*m_target));
}

// Used for the button and also by processClick after a successful carry. resetForm brings back the
// idle buttons and legend that cfClick took away.
void frmYearManager::cancelClick() {
    picCf->hide();
    picYearEntry->show();
    resetForm();
    lvwYear->setFocus();
}

// Runs the carry from m_carry.source to m_target, after up to two questions. All refusals come
// before the busy state and the meter, so they leave the panel unchanged.
void frmYearManager::processClick() {
    if (m_carry.source.yearCode.isEmpty() || !m_target || yearDatabasePath(m_ctx, *m_target).isEmpty()) {
        m_s.prompter.message(QStringLiteral("Source Year And Target Year can not be empty."), Icon::Critical);
        cmbTYear->setFocus();
        return;
    }
    if (m_s.prompter.yesNo(QStringLiteral("Are You Sure ?"), Icon::Question) != Answer::Yes) return;
    // A filled cfYear on the source means a carry was recorded before, so a second consent is
    // needed to repeat it.
    if (!m_carry.source.cfYear.isEmpty() && m_s.prompter.yesNo(kCarryAlreadyDone, Icon::Question) != Answer::Yes) return;

    BusyPointer busy(m_s.prompter);
    imgCfProcess->hide();
    picCfMeter->show();
    const QString gif = m_ctx.programFolder + QStringLiteral("/Cf.gif");
    if (QFileInfo::exists(gif)) {
        // The movie is made once and reused on later runs. Without the GIF the meter still shows
        // its "Processing" text.
        if (!m_movie) m_movie = new QMovie(gif, QByteArray(), this);
        DXAnimatedGIF1->setMovie(m_movie);
        m_movie->start();
    }
    Timer1->start();
    // The carry is called on this same thread, so the meter needs one pass of the event loop to be
    // drawn first. User input is held back, so that a second click cannot enter processClick
    // again.
    QApplication::processEvents(QEventLoop::ExcludeUserInputEvents);
    const CarryResult r = runCarryForward(m_ctx, m_carry.source, *m_target, m_balances, m_s.prompter);
    // Timer, movie and meter are put back before the result is looked at, so success and failure
    // leave the same panel behind.
    Timer1->stop();
    if (m_movie) m_movie->stop();
    picCfMeter->hide();
    imgCfProcess->show();
    if (!r.ok) {
        // The panel stays open; "Cancel" returns to the list.
        if (!r.declined) m_s.prompter.message(r.message, Icon::Critical);
        return;
    }
    m_s.prompter.message(r.message, Icon::Information);
    // Goes back to the list first and then reloads it, so the rows are read again after the carry.
    cancelClick();
    loadList();
}

} // namespace quillon
