/*
 * Lets the user edit the working options in a dialog with two pages, only one of which is shown at
 * a time. The constructor builds the widgets and fills them from loadOptions; from then on the
 * edits live in the widgets until updateClick gathers them into an OptionValues and hands it to
 * saveOptions. The event filter turns Enter into a check of the current field, and a passed check
 * moves the focus on. Exchange rows are edited through a strip of controls laid over the list:
 * OpenRowEditor copies the row into it and CommitRowEditor copies it back.
 */
#include "frmSetting.h"

#include "SharedForms.h"
#include "SharedProcs.h"

#include <QAction>
#include <QCheckBox>
#include <QComboBox>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QStatusBar>
#include <QToolBar>
#include <QTreeWidget>
#include <QVBoxLayout>

namespace quillon {

namespace {
// Truncates to whole pixels: a width of 734 twips becomes 48, not 49.
int px(int twips) { return twips / 15; }

// The parent owns the box. With items given, Qt makes the first one current, so a box is blank
// only when its list is empty or selectText finds no match.
QComboBox* list(QWidget* parent, const QString& name, const QStringList& items = {}) {
    auto* box = new QComboBox(parent);
    box->setObjectName(name);
    box->addItems(items);
    return box;
}

QLineEdit* edit(QWidget* parent, const QString& name) {
    auto* box = new QLineEdit(parent);
    box->setObjectName(name);
    return box;
}

// Matches the whole text without regard to case, so " netos " picks NetOS. A value that isn't in
// the list gives index -1, which leaves the box blank; the field checks rely on that, as they
// refuse an empty currentText.
void selectText(QComboBox* box, const QString& value) {
    box->setCurrentIndex(box->findText(value.trimmed(), Qt::MatchFixedString));
}

// A ticked box is shown in red. The colour follows the toggled signal alone, which is enough
// because a new box starts unticked and setChecked(true) during loading emits the signal.
QCheckBox* check(QWidget* parent, const QString& name, const QString& caption) {
    auto* box = new QCheckBox(caption, parent);
    box->setObjectName(name);
    auto colour = [box] { box->setStyleSheet(box->isChecked() ? QStringLiteral("color: red;") : QString()); };
    QObject::connect(box, &QCheckBox::toggled, box, colour);
    return box;
}

// Column numbers of lvwExSetup. The headers, the widths, rowControls, the values in
// CommitRowEditor and the fields of ExchangeOptions all follow this order, so a new or moved
// column has to be changed in each of them.
enum Column { ColExchange, ColBrkg, ColBroker, ColTrdImp, ColMethod, ColUcc, ColMrgn, ColCash, ColShare, ColBase };
} // namespace

// Builds the whole form before loading any values, since loading writes straight into the widgets.
// ctx is kept by reference and must outlive the dialog; openYear may be empty, in which case
// updateClick skips reopening.
frmSetting::frmSetting(WorkingContext& ctx, Services services, YearOpener openYear, QWidget* parent)
    : QDialog(parent), m_ctx(ctx), m_s(services), m_openYear(std::move(openYear)) {
    setObjectName(QStringLiteral("frmSetting"));
    setWindowTitle(QStringLiteral("Master Option"));
    setWindowFlags(Qt::Dialog | Qt::MSWindowsFixedSizeDialogHint | Qt::WindowTitleHint | Qt::WindowCloseButtonHint);
    auto* layout = new QVBoxLayout(this);

    auto* head = new QHBoxLayout;
    tlbSetup = new QToolBar(this);
    tlbSetup->setObjectName(QStringLiteral("tlbSetup"));
    tlbSetup->setToolButtonStyle(Qt::ToolButtonTextUnderIcon);
    auto button = [&](const QString& key, const QString& caption, const QString& tip) {
        auto* a = tlbSetup->addAction(caption);
        a->setObjectName(key);
        a->setToolTip(tip);
        return a;
    };
    actUpdate = button(QStringLiteral("Update"), QStringLiteral("Updt"), QStringLiteral("Update (F3)"));
    tlbSetup->addSeparator();
    actReturn = button(QStringLiteral("Return"), QStringLiteral("Rtrn"), QStringLiteral("Return (Alt+R)"));
    tlbSetup->addSeparator();
    actHelp = button(QStringLiteral("Help"), QStringLiteral("Help"), QStringLiteral("Help (F1)"));
    connect(actUpdate, &QAction::triggered, this, &frmSetting::updateClick);
    connect(actReturn, &QAction::triggered, this, &frmSetting::returnClick);
    head->addWidget(tlbSetup);
    auto* titles = new QVBoxLayout;
    lblHead = new QLabel(QStringLiteral("MASTER OPTION"), this);
    lblHead->setObjectName(QStringLiteral("lblHead"));
    lblCurrYear = new QLabel(GetYearPeriodText(ctx), this);
    lblCurrYear->setObjectName(QStringLiteral("lblCurrYear"));
    titles->addWidget(lblHead);
    titles->addWidget(lblCurrYear);
    head->addLayout(titles);
    layout->addLayout(head);

    auto* pages = new QHBoxLayout;
    cmdGeneral = new QPushButton(QStringLiteral("&General"), this);
    cmdGeneral->setObjectName(QStringLiteral("cmdGeneral"));
    cmdReport = new QPushButton(QStringLiteral("R&eport"), this);
    cmdReport->setObjectName(QStringLiteral("cmdReport"));
    // Push buttons in a QDialog are auto-default, so without this an Enter that the event filter
    // doesn't take, as in txtRemark, would click one of them and switch the page.
    for (auto* b : {cmdGeneral, cmdReport}) b->setAutoDefault(false);
    pages->addWidget(cmdGeneral);
    pages->addWidget(cmdReport);
    pages->addStretch();
    layout->addLayout(pages);

    // General options.
    frGeneral = new QGroupBox(QStringLiteral("General Options"), this);
    frGeneral->setObjectName(QStringLiteral("frGeneral"));
    auto* g = new QGridLayout(frGeneral);
    cmbYearCd = list(frGeneral, QStringLiteral("cmbYearCd"));
    cmbExchange = list(frGeneral, QStringLiteral("cmbExchange"));
    cmbSettCode = list(frGeneral, QStringLiteral("cmbSettCode"));
    cmbDefBrokSlab = list(frGeneral, QStringLiteral("cmbDefBrokSlab"));
    g->addWidget(new QLabel(QStringLiteral("Year"), frGeneral), 0, 0);
    g->addWidget(cmbYearCd, 0, 1);
    g->addWidget(new QLabel(QStringLiteral("Exchange"), frGeneral), 0, 2);
    g->addWidget(cmbExchange, 0, 3);
    g->addWidget(new QLabel(QStringLiteral("Sett. No."), frGeneral), 0, 4);
    g->addWidget(cmbSettCode, 0, 5);
    g->addWidget(new QLabel(QStringLiteral("Brkg."), frGeneral), 0, 6);
    g->addWidget(cmbDefBrokSlab, 0, 7);
    lvwExSetup = new QTreeWidget(frGeneral);
    lvwExSetup->setObjectName(QStringLiteral("lvwExSetup"));
    lvwExSetup->setRootIsDecorated(false);
    const QStringList headers = {QStringLiteral("Exchange"), QStringLiteral("Brkg."), QStringLiteral("Broker"),
                                 QStringLiteral("Trd.Import"), QStringLiteral("Mrgn Method"), QStringLiteral("Mrgn UCC"),
                                 QStringLiteral("Mrgn(%)"), QStringLiteral("CashR"), QStringLiteral("ShareR"),
                                 QStringLiteral("InterPort")};
    lvwExSetup->setHeaderLabels(headers);
    const int widths[] = {900, 734, 696, 899, 1154, 945, 810, 720, 720, 800};
    // The bound has to equal the number of entries in widths and headers.
    for (int c = 0; c < 10; ++c) lvwExSetup->setColumnWidth(c, px(widths[c]));
    g->addWidget(lvwExSetup, 1, 0, 1, 8);
    layout->addWidget(frGeneral);

    // The row editor: a strip laid over the selected row.
    rowEditor = new QWidget(lvwExSetup->viewport());
    rowEditor->setObjectName(QStringLiteral("rowEditor"));
    rowEditor->setStyleSheet(QStringLiteral("QLineEdit, QComboBox, QLabel { background: cyan; }"));
    lblE_Exchange = new QLabel(rowEditor);
    lblE_Exchange->setObjectName(QStringLiteral("lblE_Exchange"));
    mskBrkgCode = edit(rowEditor, QStringLiteral("mskBrkgCode"));
    mskDefBroker = edit(rowEditor, QStringLiteral("mskDefBroker"));
    cmbTrdImp = list(rowEditor, QStringLiteral("cmbTrdImp"), {QStringLiteral("Ftp"), QStringLiteral("Online")});
    cmbMrgnMethod = list(rowEditor, QStringLiteral("cmbMrgnMethod"),
                         {QStringLiteral("NetOS"), QStringLiteral("M2MValue"), QStringLiteral("Exch")});
    cmbMrgnUcc = list(rowEditor, QStringLiteral("cmbMrgnUcc"), {QStringLiteral("Yes"), QStringLiteral("No")});
    mskMrgnPrcntg = edit(rowEditor, QStringLiteral("mskMrgnPrcntg"));
    mskCashRatio = edit(rowEditor, QStringLiteral("mskCashRatio"));
    mskShareRatio = edit(rowEditor, QStringLiteral("mskShareRatio"));
    cmbBaseExchange = list(rowEditor, QStringLiteral("cmbBaseExchange"), {QStringLiteral("Yes"), QStringLiteral("No")});
    // Needs the controls to exist already, as rowControls returns the current member pointers.
    for (QWidget* w : rowControls()) w->installEventFilter(this);
    rowEditor->hide();
    lvwExSetup->installEventFilter(this);

    // Report options.
    frReport = new QGroupBox(QStringLiteral("Report Options"), this);
    frReport->setObjectName(QStringLiteral("frReport"));
    auto* r = new QGridLayout(frReport);
    mskPageSize = edit(frReport, QStringLiteral("mskPageSize"));
    // Two digits, a slash and two digits, with the first digit of each pair optional. The slash
    // belongs to the mask, so text() returns "/" even when nothing has been typed.
    mskPageSize->setInputMask(QStringLiteral("09/09;_"));
    cmbRptMode = list(frReport, QStringLiteral("cmbRptMode"), {QStringLiteral("Notepad"), QStringLiteral("InBuilt")});
    cmbReportFormat = list(frReport, QStringLiteral("cmbReportFormat"), {QStringLiteral("Old"), QStringLiteral("New")});
    txtRemark = edit(frReport, QStringLiteral("txtRemark"));
    txtRemark->setMaxLength(50);
    chkPrnHeader = check(frReport, QStringLiteral("chkPrnHeader"), QStringLiteral("Print Header"));
    chkPrnFooter = check(frReport, QStringLiteral("chkPrnFooter"), QStringLiteral("Print Footer"));
    chkRptDtTime = check(frReport, QStringLiteral("chkRptDtTime"), QStringLiteral("Print Rpt Date Time"));
    chkRptBillFinBal = check(frReport, QStringLiteral("chkRptBillFinBal"), QStringLiteral("Print Fin. Bal On Bill"));
    r->addWidget(new QLabel(QStringLiteral("Page Length"), frReport), 0, 0);
    r->addWidget(mskPageSize, 0, 1);
    r->addWidget(new QLabel(QStringLiteral("Preview Mode"), frReport), 1, 0);
    r->addWidget(cmbRptMode, 1, 1);
    r->addWidget(new QLabel(QStringLiteral("Report Format"), frReport), 2, 0);
    r->addWidget(cmbReportFormat, 2, 1);
    r->addWidget(new QLabel(QStringLiteral("Remark (50 Char. Only)"), frReport), 3, 0);
    r->addWidget(txtRemark, 3, 1);
    r->addWidget(chkPrnHeader, 4, 0);
    r->addWidget(chkPrnFooter, 4, 1);
    r->addWidget(chkRptDtTime, 5, 0);
    r->addWidget(chkRptBillFinBal, 5, 1);
    layout->addWidget(frReport);
    frReport->hide();
    connect(cmdGeneral, &QPushButton::clicked, this, [this] {
        frReport->hide();
        frGeneral->show();
    });
    connect(cmdReport, &QPushButton::clicked, this, [this] {
        frGeneral->hide();
        frReport->show();
    });

    stSetting = new QStatusBar(this);
    stSetting->setObjectName(QStringLiteral("stSetting"));
    stSetting->setSizeGripEnabled(false);
    stSetting->showMessage(kLegend);
    layout->addWidget(stSetting);

    // Load.
    const OptionValues v = loadOptions(ctx);
    FillExchangeList(ctx, cmbExchange);
    mskPageSize->setText(v.pageSize);
    selectText(cmbRptMode, v.rptMode);
    selectText(cmbReportFormat, v.reportFormat);
    txtRemark->setText(v.remark);
    try {
        if (ctx.vDb) {
            cmbDefBrokSlab->addItems(brokerageSlabChoices(*ctx.vDb));
            selectText(cmbDefBrokSlab, v.brokSlab);
            // Has to come before the settlements are read, as they are looked up by the exchange
            // now shown in the box.
            selectText(cmbExchange, v.exCode);
            cmbSettCode->addItems(settlementChoices(*ctx.vDb, cmbExchange->currentText(), true));
            selectText(cmbSettCode, v.settCode);
        }
        if (ctx.vSetupDb) {
            cmbYearCd->addItems(yearChoices(ctx));
            selectText(cmbYearCd, v.year);
        }
    } catch (const DbError&) {
        // A list that cannot be read shows empty.
    }
    chkPrnHeader->setChecked(v.prnHeader);
    chkPrnFooter->setChecked(v.prnFooter);
    chkRptDtTime->setChecked(v.prnDtTime);
    chkRptBillFinBal->setChecked(v.prnFinBal);
    // The tree takes ownership of each item through the constructor. The texts are given in Column
    // order.
    for (const ExchangeOptions& e : v.exchanges)
        new QTreeWidgetItem(lvwExSetup, {e.exchange, e.brkgAc, e.brkCd, e.trdImp, e.mrgnMethod, e.mrgnUcc, e.mrgnPrcnt,
                                         e.cashR, e.shareR, e.baseEx});
    // OpenRowEditor works on the current item, so the first row is made current to let Enter in
    // the list open it at once.
    if (lvwExSetup->topLevelItemCount() > 0) lvwExSetup->setCurrentItem(lvwExSetup->topLevelItem(0));

    // Installed last, after loading. These four boxes get their Enter handling from checkGeneral,
    // the strip's controls from checkRowField.
    for (QComboBox* box : {cmbYearCd, cmbExchange, cmbSettCode, cmbDefBrokSlab}) box->installEventFilter(this);
}

// The strip's controls in column order, starting at ColBrkg: entry i belongs to column i + 1. The
// exchange column is left out because it is shown in a label and can't be edited.
QList<QWidget*> frmSetting::rowControls() const {
    return {mskBrkgCode,   mskDefBroker, cmbTrdImp,     cmbMrgnMethod, cmbMrgnUcc,
            mskMrgnPrcntg, mskCashRatio, mskShareRatio, cmbBaseExchange};
}

// Asks for isHidden rather than isVisible, which would also be false while the dialog or the
// General page isn't on screen.
bool frmSetting::rowEditorOpen() const { return !rowEditor->isHidden(); }

// Handles the form's shortcuts, which reach it when the focused widget hasn't used the key itself.
void frmSetting::keyPressEvent(QKeyEvent* event) {
    // Drops other modifier bits, such as the keypad one, so that they don't spoil the exact
    // comparisons below.
    const Qt::KeyboardModifiers mods = event->modifiers() & (Qt::ShiftModifier | Qt::ControlModifier | Qt::AltModifier);
    if (mods == Qt::NoModifier && event->key() == Qt::Key_F3) {
        updateClick();
        return;
    }
    if (mods == Qt::AltModifier && event->key() == Qt::Key_R) {
        returnClick();
        return;
    }
    // QDialog would reject on Escape and lose the edits; swallowing the key keeps the form open.
    if (event->key() == Qt::Key_Escape) return;
    QDialog::keyPressEvent(event);
}

// Sees events before the watched widget does. Returning true for Enter keeps it from the widget
// and from QDialog, so the key does nothing but run the check; the result of the check isn't
// needed here, as the check methods place the focus themselves.
bool frmSetting::eventFilter(QObject* watched, QEvent* event) {
    if (event->type() == QEvent::KeyPress) {
        auto* key = static_cast<QKeyEvent*>(event);
        const bool enter = key->key() == Qt::Key_Return || key->key() == Qt::Key_Enter;
        if (enter && watched == lvwExSetup) {
            OpenRowEditor();
            return true;
        }
        auto* w = qobject_cast<QWidget*>(watched);
        if (enter && w && rowControls().contains(w)) {
            checkRowField(w);
            return true;
        }
        if (enter && w && (w == cmbYearCd || w == cmbExchange || w == cmbSettCode || w == cmbDefBrokSlab)) {
            checkGeneral(w);
            return true;
        }
    }
    // Entering one of these fields selects its text, so typing replaces the old value. The event
    // isn't consumed, since the widget still has to process its own focus change.
    if (event->type() == QEvent::FocusIn) {
        if (auto* w = qobject_cast<QWidget*>(watched); w && (qobject_cast<QLineEdit*>(w) || w == cmbMrgnMethod ||
                                                              w == cmbMrgnUcc || w == cmbBaseExchange))
            SelectAllText(w);
    }
    return QDialog::eventFilter(watched, event);
}

// Reports a refused value and returns the focus to its field. The message comes first so that the
// focus is set after the prompt has been answered.
void frmSetting::fail(QWidget* field, const QString& message, bool firstEntry) {
    m_s.prompter.message(message, Icon::Critical);
    // With firstEntry a combo box falls back to its first choice, so the next Enter finds a filled
    // box. Line edits and empty lists are left as they are.
    if (auto* box = qobject_cast<QComboBox*>(field); box && firstEntry && box->count() > 0) box->setCurrentIndex(0);
    field->setFocus();
}

// Rebuilds the settlement list for the exchange now shown. The old entries are cleared before the
// read, so a DbError leaves an empty list instead of the previous exchange's settlements.
void frmSetting::exchangeChanged() {
    cmbSettCode->clear();
    try {
        if (m_ctx.vDb) cmbSettCode->addItems(settlementChoices(*m_ctx.vDb, cmbExchange->currentText(), false));
    } catch (const DbError&) {
    }
    // Tries to keep the context's settlement. If the new exchange doesn't list it, the box goes
    // blank and checkGeneral refuses it until one is chosen.
    selectText(cmbSettCode, m_ctx.vSettCode);
    cmbSettCode->setFocus();
}

// Walks year, exchange, settlement, slab and then the exchange list. Returns false only when a
// value was refused, with the focus put back on that field; the year is passed on without a check,
// and a widget not handled here returns true.
bool frmSetting::checkGeneral(QWidget* field) {
    if (field == cmbYearCd) {
        cmbExchange->setFocus();
        return true;
    }
    if (field == cmbExchange) {
        if (cmbExchange->currentText().isEmpty()) {
            fail(cmbExchange, QStringLiteral("Invalid exchange."), true);
            return false;
        }
        // Refills the settlements and also moves the focus to them, so no setFocus is needed here.
        exchangeChanged();
        return true;
    }
    if (field == cmbSettCode) {
        if (cmbSettCode->currentText().isEmpty()) {
            fail(cmbSettCode, QStringLiteral("Invalid Sett Code."), false);
            return false;
        }
        cmbDefBrokSlab->setFocus();
        return true;
    }
    if (field == cmbDefBrokSlab) {
        if (cmbDefBrokSlab->currentText().isEmpty()) {
            fail(cmbDefBrokSlab, QStringLiteral("Invalid Brokerage Slab."), false);
            return false;
        }
        lvwExSetup->setFocus();
        return true;
    }
    return true;
}

// Fits the strip to the current row and copies the row's texts into it. Does nothing when the list
// has no current row.
void frmSetting::OpenRowEditor() {
    QTreeWidgetItem* item = lvwExSetup->currentItem();
    if (!item) return;
    const QRect row = lvwExSetup->visualItemRect(item);
    // The strip is slightly taller than the row: a row at 34 with height 17 gives a strip at 36
    // with height 20.
    rowEditor->setGeometry(1, row.top() + 2, lvwExSetup->viewport()->width() - 1, row.height() + 3);
    // With the label put in front, cells[c] lies over column c, which the loop below depends on.
    QList<QWidget*> cells = {lblE_Exchange};
    cells << rowControls();
    int left = 0;
    for (int c = 0; c < cells.size(); ++c) {
        // Only the last control is widened, by 10 pixels. left advances by the plain column width,
        // so the columns stay aligned: at the initial widths the first control starts at 60 and
        // the second at 60 + 48 = 108.
        const int width = lvwExSetup->columnWidth(c) + (cells[c] == cmbBaseExchange ? px(150) : 0);
        cells[c]->setGeometry(left, 0, width, row.height() + 3);
        left += lvwExSetup->columnWidth(c);
    }
    lblE_Exchange->setText(item->text(ColExchange));
    mskBrkgCode->setText(item->text(ColBrkg));
    mskDefBroker->setText(item->text(ColBroker));
    selectText(cmbTrdImp, item->text(ColTrdImp));
    selectText(cmbMrgnMethod, item->text(ColMethod));
    selectText(cmbMrgnUcc, item->text(ColUcc));
    mskMrgnPrcntg->setText(item->text(ColMrgn));
    mskCashRatio->setText(item->text(ColCash));
    mskShareRatio->setText(item->text(ColShare));
    selectText(cmbBaseExchange, item->text(ColBase));
    rowEditor->show();
    rowEditor->raise();
    lvwExSetup->setEnabled(false);
    rowEditor->setEnabled(true);
    mskBrkgCode->setFocus();
}

// Checks one control and moves the focus to the next. Returns false when the value was refused,
// and true otherwise, also for a widget that isn't in the strip. Texts and choices must not be
// blank; the three rates are judged by helpers that return a message, where an empty one means
// accepted.
bool frmSetting::checkRowField(QWidget* field) {
    // Unlike fail, this overwrites the refused rate with "0", so the field holds a number again
    // when the user returns to it.
    auto refuseRate = [&](QLineEdit* box, const QString& message) {
        m_s.prompter.message(message, Icon::Critical);
        box->setText(QStringLiteral("0"));
        box->setFocus();
        return false;
    };
    if (field == mskBrkgCode) {
        if (mskBrkgCode->text().trimmed().isEmpty()) {
            fail(mskBrkgCode, QStringLiteral("Brokerage Code can not be blank."), false);
            return false;
        }
        mskDefBroker->setFocus();
    } else if (field == mskDefBroker) {
        if (mskDefBroker->text().trimmed().isEmpty()) {
            fail(mskDefBroker, QStringLiteral("Broker code is empty."), false);
            return false;
        }
        cmbTrdImp->setFocus();
    } else if (field == cmbTrdImp) {
        if (cmbTrdImp->currentText().isEmpty()) {
            fail(cmbTrdImp, QStringLiteral("Invalid trade import method."), true);
            return false;
        }
        cmbMrgnMethod->setFocus();
    } else if (field == cmbMrgnMethod) {
        if (cmbMrgnMethod->currentText().isEmpty()) {
            fail(cmbMrgnMethod, QStringLiteral("Invalid margin calculation method."), true);
            return false;
        }
        cmbMrgnUcc->setFocus();
    } else if (field == cmbMrgnUcc) {
        if (cmbMrgnUcc->currentText().isEmpty()) {
            fail(cmbMrgnUcc, QStringLiteral("Invalid margin ucc option."), true);
            return false;
        }
        mskMrgnPrcntg->setFocus();
    } else if (field == mskMrgnPrcntg) {
        const QString m = checkMarginPercent(mskMrgnPrcntg->text());
        if (!m.isEmpty()) return refuseRate(mskMrgnPrcntg, m);
        mskCashRatio->setFocus();
    } else if (field == mskCashRatio) {
        QString share;
        const QString m = checkCashRatio(mskCashRatio->text(), &share);
        if (!m.isEmpty()) return refuseRate(mskCashRatio, m);
        // The share ratio comes out of the cash ratio's check, so the focus skips its field. A
        // share ratio typed by hand goes through its own branch below.
        mskShareRatio->setText(share);
        cmbBaseExchange->setFocus();
    } else if (field == mskShareRatio) {
        const QString m = checkShareRatio(mskShareRatio->text());
        if (!m.isEmpty()) return refuseRate(mskShareRatio, m);
        cmbBaseExchange->setFocus();
    } else if (field == cmbBaseExchange) {
        if (cmbBaseExchange->currentText().isEmpty()) {
            fail(cmbBaseExchange, QStringLiteral("Pl. select valid exchange."), true);
            return false;
        }
        // Reached only once the last control has passed its check.
        CommitRowEditor();
    }
    return true;
}

// Writes the strip back to the current row and closes it, without checking anything itself. The
// row is looked up again here, so the current item must still be the one OpenRowEditor loaded.
// With no current row the values are dropped and the strip still closes.
void frmSetting::CommitRowEditor() {
    QTreeWidgetItem* item = lvwExSetup->currentItem();
    if (item) {
        const QStringList values = {mskBrkgCode->text(),   mskDefBroker->text(),        cmbTrdImp->currentText(),
                                    cmbMrgnMethod->currentText(), cmbMrgnUcc->currentText(), mskMrgnPrcntg->text(),
                                    mskCashRatio->text(),  mskShareRatio->text(),       cmbBaseExchange->currentText()};
        // The + 1 steps over the exchange column: values[0], the brokerage code, goes to column 1.
        for (int c = 0; c < values.size(); ++c) item->setText(c + 1, values[c].trimmed());
    }
    rowEditor->hide();
    lvwExSetup->setEnabled(true);
    lvwExSetup->setFocus();
}

// Closes without saving; edits exist only in the widgets, so nothing has to be undone.
void frmSetting::returnClick() { reject(); }

// Asks, checks the page length, gathers the widgets and saves. Answering anything but Yes closes
// the form and drops the edits, while a blank page length or a failed save leaves it open with
// everything still entered.
void frmSetting::updateClick() {
    if (m_s.prompter.yesNo(QStringLiteral("Save Setting ?"), Icon::Question) != Answer::Yes) {
        reject();
        return;
    }
    // Works on a copy because remove changes the string. An untouched mask reads "/", which
    // becomes empty here, while "60/72" becomes "6072" and passes; the saved value is read from
    // the field again, slash included.
    QString pageSize = mskPageSize->text();
    if (pageSize.remove(QLatin1Char('/')).trimmed().isEmpty()) {
        m_s.prompter.message(QStringLiteral("Page Length can not be blank."), Icon::Critical);
        // The field may be on the hidden page, which must be shown before it can take the focus.
        frReport->show();
        frGeneral->hide();
        mskPageSize->setFocus();
        return;
    }
    OptionValues v;
    v.year = cmbYearCd->currentText();
    v.exCode = cmbExchange->currentText();
    v.settCode = cmbSettCode->currentText();
    v.brokSlab = cmbDefBrokSlab->currentText();
    v.pageSize = mskPageSize->text();
    v.rptMode = cmbRptMode->currentText();
    v.reportFormat = cmbReportFormat->currentText();
    v.remark = txtRemark->text();
    v.prnHeader = chkPrnHeader->isChecked();
    v.prnFooter = chkPrnFooter->isChecked();
    v.prnDtTime = chkRptDtTime->isChecked();
    v.prnFinBal = chkRptBillFinBal->isChecked();
    // Reads the rows from the list, not from the strip, so row edits count only after
    // CommitRowEditor has written them back.
    for (int i = 0; i < lvwExSetup->topLevelItemCount(); ++i) {
        const QTreeWidgetItem* it = lvwExSetup->topLevelItem(i);
        v.exchanges << ExchangeOptions{it->text(0), it->text(1), it->text(2), it->text(3), it->text(4),
                                       it->text(5), it->text(6), it->text(7), it->text(8), it->text(9)};
    }
    const SaveOutcome out = saveOptions(m_ctx, v);
    if (!out.ok) {
        // Config.ini and the working context are as they were; the form stays.
        m_s.prompter.message(QStringLiteral("The settings could not be saved.\r\n") + out.error, Icon::Critical);
        return;
    }
    // The databases are reopened only after a successful save that changed the year. If that fails
    // the dialog ends as rejected although the settings are already saved, so a caller can't take
    // a rejected result to mean that nothing was written.
    if (out.yearChanged && m_openYear && !m_openYear()) {
        reject();
        return;
    }
    accept();
}

} // namespace quillon
