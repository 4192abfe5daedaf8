/*
 * Builds the finance window and connects its widgets to the voucher entry and the display loaders.
 * One state string, m_vState, decides which of four panels is visible, which loader fillDisplay()
 * runs and what the toolbar commands act on. Keys and focus changes arrive in eventFilter(), which
 * passes them to onEnter(), onLeave(), onF12() and onEscape(). Voucher steps run as a cycle:
 * toEntry() copies the widgets into m_entry.fields, m_entry does the step, fromEntry() shows the
 * result and focusField() moves the focus. Actions started by toolbar commands and keys run inside
 * guarded(), which turns exceptions into messages.
 */
#include "frmFinance.h"

#include "FinanceListModel.h"
#include "MasterScreen.h"
#include "Pickers.h"
#include "ReportBridge.h"
#include "VB.h"
#include "frmPrintOptions.h"

#include <QAction>
#include <QCheckBox>
#include <QComboBox>
#include <QFrame>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QFocusEvent>
#include <QIcon>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QToolBar>
#include <QTreeView>
#include <QVBoxLayout>

namespace quillon::finance {

namespace {

// Colours are written as six hex digits padded with zeros: a tone value of 0x80 becomes #000080.
// Without the padding it would be #80, which a style sheet does not read as that colour.
QString sheet(Tone back, Tone fore) {
    return QStringLiteral("background-color: #%1; color: #%2;")
        .arg(toneRgb(back), 6, 16, QLatin1Char('0'))
        .arg(toneRgb(fore), 6, 16, QLatin1Char('0'));
}

QLabel* label(QWidget* parent, const QString& name, const QString& text = {}) {
    auto* l = new QLabel(text, parent);
    if (!name.isEmpty()) l->setObjectName(name);
    return l;
}

QLineEdit* edit(QWidget* parent, const QString& name) {
    auto* e = new QLineEdit(parent);
    e->setObjectName(name);
    return e;
}

QComboBox* combo(QWidget* parent, const QString& name, const QStringList& items, bool editable = false) {
    auto* c = new QComboBox(parent);
    c->setObjectName(name);
    c->setEditable(editable);
    c->addItems(items);
    return c;
}

// The model must be a FinanceListModel: the header sorting, selectedRowId() and selectedCell()
// cast the view's model back to it without a check.
QTreeView* list(QWidget* parent, const QString& name, FinanceListModel* model) {
    auto* v = new QTreeView(parent);
    v->setObjectName(name);
    v->setRootIsDecorated(false);
    // With equal row heights the view measures one row instead of each, which keeps long lists
    // quick to lay out.
    v->setUniformRowHeights(true);
    v->setAllColumnsShowFocus(true);
    v->setSelectionBehavior(QAbstractItemView::SelectRows);
    v->setSelectionMode(QAbstractItemView::SingleSelection);
    v->setEditTriggers(QAbstractItemView::NoEditTriggers);
    v->setModel(model);
    return v;
}

QWidget* title(QWidget* parent, QLabel* l) {
    l->setParent(parent);
    l->setAlignment(Qt::AlignCenter);
    l->setStyleSheet(sheet(Tone::Navy, Tone::White));
    QFont f(QStringLiteral("Century Gothic"));
    f.setPointSizeF(9.75);
    f.setBold(true);
    l->setFont(f);
    return l;
}

QFrame* totalsRow(QWidget* parent, const QString& name) {
    auto* f = new QFrame(parent);
    f->setObjectName(name);
    // The selector names the frame because QLabel is a QFrame as well; a plain QFrame rule would
    // also apply to the labels placed inside the row.
    f->setStyleSheet(QStringLiteral("QFrame#%1 { background-color: #c0c0ff; }").arg(name));
    f->setAutoFillBackground(true);
    return f;
}

void setWidths(QTreeView* v, const QList<DisplayColumn>& cols) {
    for (int i = 0; i < cols.size(); ++i) v->setColumnWidth(i, twipsToPixels(cols.at(i).width));
}

// The order must match EntryLine::cells(), as the model pairs cells and columns by position.
// Widths are in twips and go through setWidths(), so the 1440 of the account name becomes 96
// pixels.
const QList<DisplayColumn>& entryColumns() {
    static const QList<DisplayColumn> cols = {
        {QStringLiteral("SrNo"), QStringLiteral("SrNo"), 527, Qt::AlignLeft, {}},
        {QStringLiteral("PtyCode"), QStringLiteral("A/c"), 708, Qt::AlignLeft, {}},
        {QStringLiteral("PtyName"), QStringLiteral("A/c Name"), 1440, Qt::AlignLeft, {}},
        {QStringLiteral("DAmt"), QStringLiteral("Debit"), 1000, Qt::AlignRight, {}},
        {QStringLiteral("CAmt"), QStringLiteral("Credit"), 1000, Qt::AlignRight, {}},
        {QStringLiteral("Desc"), QStringLiteral("Description"), 2016, Qt::AlignLeft, {}},
        {QStringLiteral("ChqNo"), QStringLiteral("Chq No."), 864, Qt::AlignLeft, {}},
        {QStringLiteral("Bank"), QStringLiteral("Bank"), 1860, Qt::AlignLeft, {}},
        {QStringLiteral("Branch"), QStringLiteral("Branch"), 1440, Qt::AlignLeft, {}},
    };
    return cols;
}

} // namespace

frmFinance::frmFinance(WorkingContext& ctx, Services services, QWidget* parent)
    : QWidget(parent), m_ctx(ctx), m_s(services), m_entry(ctx, services.prompter, services.clock) {
    setObjectName(QStringLiteral("frmFinance"));
    // Closing the window also deletes it, so no pointer to it may be used after close().
    setAttribute(Qt::WA_DeleteOnClose);
    QFont f(QStringLiteral("Arial"));
    f.setPointSizeF(8.25);
    setFont(f);
    // The four models must exist before build(), which sets their columns and attaches the views
    // to them. As children of the window they are deleted with it.
    m_ldgr = new FinanceListModel(this);
    m_disp = new FinanceListModel(this);
    m_vreg = new FinanceListModel(this);
    m_entryList = new FinanceListModel(this);
    build();
    setWindowTitle(kFinanceCaption);
    lblHead->setText(kFinanceCaption.toUpper());
    masters::previewKeys(this, this);
    installEventFilter(this);
    SetGridLayOut();
    // No panel has an empty object name, so this hides all four until applyPreset() or setState()
    // shows one.
    showPanel({});
}

frmFinance::~frmFinance() = default;

frmFinance* createFinance(WorkingContext& ctx, const Services& services, QWidget* parent) {
    return new frmFinance(ctx, services, parent);
}

void frmFinance::build() {
    auto* root = new QVBoxLayout(this);
    root->setContentsMargins(0, 0, 0, 0);
    root->setSpacing(0);
    QList<masters::ToolButton> tb;
    for (const ButtonDef& b : toolbarButtons()) {
        // An entry without a key goes in ahead of Save, Display and Exit. It has no action of its
        // own to look up, as the code below goes through toolbarButtons() only.
        if (b.button == Button::Save || b.button == Button::Display || b.button == Button::Exit) tb << masters::ToolButton{};
        tb << masters::ToolButton{b.key, b.caption, b.tooltip};
    }
    auto* top = new QHBoxLayout;
    // makeToolbar() gets m_actions to fill, with one action per button key. The enabling on the
    // next line and the connections further down use the looked-up actions without a null check,
    // so each key of toolbarButtons() must be in the map by then.
    tlbFinance = masters::makeToolbar(this, QStringLiteral("tlbFinance"), tb, m_actions);
    for (const ButtonDef& b : toolbarButtons()) m_actions.value(b.key)->setEnabled(b.enabledAtLoad);
    top->addWidget(tlbFinance, 1);
    auto* picHead = new QWidget(this);
    picHead->setObjectName(QStringLiteral("picHead"));
    auto* headLay = new QVBoxLayout(picHead);
    headLay->setContentsMargins(0, 0, 4, 0);
    lblHead = label(picHead, QStringLiteral("lblHead"));
    lblHead->setAlignment(Qt::AlignRight);
    lblHead->setStyleSheet(QStringLiteral("color: blue; font-size: 15pt; font-weight: bold;"));
    lblCurrYear = label(picHead, QStringLiteral("lblCurrYear"), m_ctx.vYearStart + QStringLiteral(" - ") + m_ctx.vYearEnd);
    lblCurrYear->setAlignment(Qt::AlignRight);
    lblCurrYear->setStyleSheet(QStringLiteral("color: red; font-weight: bold;"));
    headLay->addWidget(lblHead);
    headLay->addWidget(lblCurrYear);
    top->addWidget(picHead);
    root->addLayout(top);

    connect(m_actions.value(QStringLiteral("Add")), &QAction::triggered, this, [this] { guarded([this] { addVoucher(); }); });
    connect(m_actions.value(QStringLiteral("Edit")), &QAction::triggered, this, [this] { guarded([this] { editVoucher(); }); });
    connect(m_actions.value(QStringLiteral("Delete")), &QAction::triggered, this,
            [this] { guarded([this] { deleteVoucher(); }); });
    connect(m_actions.value(QStringLiteral("Save")), &QAction::triggered, this, [this] { guarded([this] { saveVoucher(); }); });
    connect(m_actions.value(QStringLiteral("Display")), &QAction::triggered, this, [this] {
        if (m_displayMenu) m_displayMenu(tlbFinance->mapToGlobal(tlbFinance->rect().center()));
    });
    connect(m_actions.value(QStringLiteral("Print")), &QAction::triggered, this, [this] { guarded([this] { printCommand(); }); });
    // Inside the main window the form sits in an MDI sub window, and that frame is what must
    // close; closing just the form would leave the frame behind. Standing alone, the form closes
    // itself.
    connect(m_actions.value(QStringLiteral("Exit")), &QAction::triggered, this, [this] {
        if (auto* sub = parentWidget(); sub && sub->inherits("QMdiSubWindow")) sub->close();
        else close();
    });

    // Trial balance panel.
    picLdgr = new QWidget(this);
    picLdgr->setObjectName(QStringLiteral("picLdgr"));
    {
        auto* v = new QVBoxLayout(picLdgr);
        lblLdgr_Title = label(picLdgr, QStringLiteral("lblLdgr_Title"));
        v->addWidget(title(picLdgr, lblLdgr_Title));
        auto* row = new QHBoxLayout;
        mskLdgr_PtyFr = edit(picLdgr, QStringLiteral("mskLdgr_PtyFr"));
        mskLdgr_PtyTo = edit(picLdgr, QStringLiteral("mskLdgr_PtyTo"));
        mskLdgr_DtTo = edit(picLdgr, QStringLiteral("mskLdgr_DtTo"));
        cmbBalanceType = combo(picLdgr, QStringLiteral("cmbBalanceType"), balanceTypeEntries());
        // The starting choice agrees with the NonZero fallback that fillTrialBalance() uses for a
        // text balanceTypeOf() does not know.
        cmbBalanceType->setCurrentText(QStringLiteral("Account (Non-Zero)"));
        cmdLdgr_Disp = new QPushButton(QStringLiteral("Display"), picLdgr);
        cmdLdgr_Disp->setObjectName(QStringLiteral("cmdLdgr_Disp"));
        row->addWidget(label(picLdgr, {}, QStringLiteral("A/c. From")));
        row->addWidget(mskLdgr_PtyFr);
        row->addWidget(label(picLdgr, {}, QStringLiteral("A/c. To")));
        row->addWidget(mskLdgr_PtyTo);
        row->addWidget(label(picLdgr, {}, QStringLiteral("As On Date")));
        row->addWidget(mskLdgr_DtTo);
        row->addWidget(label(picLdgr, {}, QStringLiteral("Balance Type")));
        row->addWidget(cmbBalanceType);
        row->addWidget(cmdLdgr_Disp);
        v->addLayout(row);
        m_ldgr->setColumns(trialBalanceColumns());
        lvwLdgr = list(picLdgr, QStringLiteral("lvwLdgr"), m_ldgr);
        v->addWidget(lvwLdgr, 1);
        frLdgr_Total = totalsRow(picLdgr, QStringLiteral("frLdgr_Total"));
        auto* t = new QHBoxLayout(frLdgr_Total);
        lblLdgr_TDebit = label(frLdgr_Total, QStringLiteral("lblLdgr_TDebit"));
        lblLdgr_TCredit = label(frLdgr_Total, QStringLiteral("lblLdgr_TCredit"));
        lblLdgr_TDebit->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
        lblLdgr_TCredit->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
        t->addWidget(label(frLdgr_Total, {}, QStringLiteral("Net Total")));
        t->addStretch(1);
        t->addWidget(lblLdgr_TDebit);
        t->addWidget(lblLdgr_TCredit);
        // The totals stay hidden until fillTrialBalance() has amounts to put in them.
        frLdgr_Total->hide();
        v->addWidget(frLdgr_Total);
        connect(cmdLdgr_Disp, &QPushButton::clicked, this, [this] { guarded([this] { fillDisplay(); }); });
    }
    root->addWidget(picLdgr, 1);

    // Ledger panel.
    picDisp = new QWidget(this);
    picDisp->setObjectName(QStringLiteral("picDisp"));
    {
        auto* v = new QVBoxLayout(picDisp);
        lblDisp_Title = label(picDisp, QStringLiteral("lblDisp_Title"));
        v->addWidget(title(picDisp, lblDisp_Title));
        auto* row = new QHBoxLayout;
        mskDisp_PtyCode = edit(picDisp, QStringLiteral("mskDisp_PtyCode"));
        lblDisp_PtyName = label(picDisp, QStringLiteral("lblDisp_PtyName"));
        cmbDispFilter = combo(picDisp, QStringLiteral("cmbDispFilter"), ledgerFilterEntries());
        cmbDispFilter->setStyleSheet(QStringLiteral("color: red;"));
        mskDisp_DtFr = edit(picDisp, QStringLiteral("mskDisp_DtFr"));
        mskDisp_DtTo = edit(picDisp, QStringLiteral("mskDisp_DtTo"));
        chkDisp_RunBal = new QCheckBox(QStringLiteral("Running Balance"), picDisp);
        chkDisp_RunBal->setObjectName(QStringLiteral("chkDisp_RunBal"));
        row->addWidget(label(picDisp, {}, QStringLiteral("A/c.")));
        row->addWidget(mskDisp_PtyCode);
        row->addWidget(lblDisp_PtyName, 1);
        row->addWidget(label(picDisp, {}, QStringLiteral("Filter")));
        row->addWidget(cmbDispFilter);
        row->addWidget(label(picDisp, {}, QStringLiteral("Date From")));
        row->addWidget(mskDisp_DtFr);
        row->addWidget(label(picDisp, {}, QStringLiteral("Date To")));
        row->addWidget(mskDisp_DtTo);
        row->addWidget(chkDisp_RunBal);
        v->addLayout(row);
        frDisp_Opng = totalsRow(picDisp, QStringLiteral("frDisp_Opng"));
        auto* o = new QHBoxLayout(frDisp_Opng);
        lblDisp_OpDr = label(frDisp_Opng, QStringLiteral("lblDisp_OpDr"));
        lblDisp_OpCr = label(frDisp_Opng, QStringLiteral("lblDisp_OpCr"));
        o->addWidget(label(frDisp_Opng, {}, QStringLiteral("Opening Balance")));
        o->addStretch(1);
        o->addWidget(lblDisp_OpDr);
        o->addWidget(lblDisp_OpCr);
        v->addWidget(frDisp_Opng);
        // These columns only serve until the first fill; fillLedger() sets them anew to suit the
        // running balance box.
        m_disp->setColumns(ledgerColumns(false));
        lvwDisp = list(picDisp, QStringLiteral("lvwDisp"), m_disp);
        v->addWidget(lvwDisp, 1);
        frDisp_Balance = totalsRow(picDisp, QStringLiteral("frDisp_Balance"));
        auto* b = new QHBoxLayout(frDisp_Balance);
        lblOpBal = label(frDisp_Balance, QStringLiteral("lblOpBal"));
        lblDebit = label(frDisp_Balance, QStringLiteral("lblDebit"));
        lblCredit = label(frDisp_Balance, QStringLiteral("lblCredit"));
        lblNetBal = label(frDisp_Balance, QStringLiteral("lblNetBal"));
        b->addWidget(label(frDisp_Balance, {}, QStringLiteral("Net Total")));
        b->addStretch(1);
        for (QLabel* l : {lblOpBal, lblDebit, lblCredit, lblNetBal}) {
            l->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
            b->addWidget(l);
        }
        v->addWidget(frDisp_Balance);
        // A toggle adjusts widths only. The columns and rows follow the box at the next
        // fillLedger(), which reads it when it loads.
        connect(chkDisp_RunBal, &QCheckBox::toggled, this, [this] { SetGridLayOut(); });
    }
    root->addWidget(picDisp, 1);

    // Voucher register panel.
    picVchrReg = new QWidget(this);
    picVchrReg->setObjectName(QStringLiteral("picVchrReg"));
    {
        auto* v = new QVBoxLayout(picVchrReg);
        lblVRegTitle = label(picVchrReg, QStringLiteral("lblVRegTitle"), QStringLiteral("VOUCHER REGISTER"));
        v->addWidget(title(picVchrReg, lblVRegTitle));
        auto* row = new QHBoxLayout;
        // The list is left empty here; applyPreset() puts the types in when the preset asks for
        // them.
        cmbVReg_Type = combo(picVchrReg, QStringLiteral("cmbVReg_Type"), {});
        mskVReg_DtFrom = edit(picVchrReg, QStringLiteral("mskVReg_DtFrom"));
        mskVReg_DtTo = edit(picVchrReg, QStringLiteral("mskVReg_DtTo"));
        mskVReg_PtyFrom = edit(picVchrReg, QStringLiteral("mskVReg_PtyFrom"));
        mskVReg_PtyTo = edit(picVchrReg, QStringLiteral("mskVReg_PtyTo"));
        cmdVReg_Disp = new QPushButton(QStringLiteral("Display"), picVchrReg);
        cmdVReg_Disp->setObjectName(QStringLiteral("cmdVReg_Disp"));
        row->addWidget(label(picVchrReg, {}, QStringLiteral("V. Type")));
        row->addWidget(cmbVReg_Type);
        row->addWidget(label(picVchrReg, {}, QStringLiteral("Date From")));
        row->addWidget(mskVReg_DtFrom);
        row->addWidget(label(picVchrReg, {}, QStringLiteral("Date To")));
        row->addWidget(mskVReg_DtTo);
        row->addWidget(label(picVchrReg, {}, QStringLiteral("A/c. From")));
        row->addWidget(mskVReg_PtyFrom);
        row->addWidget(label(picVchrReg, {}, QStringLiteral("A/c. To")));
        row->addWidget(mskVReg_PtyTo);
        row->addWidget(cmdVReg_Disp);
        v->addLayout(row);
        m_vreg->setColumns(registerColumns());
        lvwVReg_Display = list(picVchrReg, QStringLiteral("lvwVReg_Display"), m_vreg);
        v->addWidget(lvwVReg_Display, 1);
        connect(cmdVReg_Disp, &QPushButton::clicked, this, [this] { guarded([this] { fillDisplay(); }); });
    }
    root->addWidget(picVchrReg, 1);

    // Entry panel.
    picEntry = new QWidget(this);
    picEntry->setObjectName(QStringLiteral("picEntry"));
    {
        auto* v = new QVBoxLayout(picEntry);
        lblEntry_Title = label(picEntry, QStringLiteral("lblEntry_Title"), QStringLiteral("VOUCHER ENTRY"));
        v->addWidget(title(picEntry, lblEntry_Title));
        frVchrEntry = new QFrame(picEntry);
        frVchrEntry->setObjectName(QStringLiteral("frVchrEntry"));
        auto* h = new QHBoxLayout(frVchrEntry);
        QStringList codes;
        for (const VoucherType& t : voucherTypes()) codes << t.code;
        cmbType = combo(frVchrEntry, QStringLiteral("cmbType"), codes);
        lblTypeName = label(frVchrEntry, QStringLiteral("lblTypeName"));
        mskHeadAc = edit(frVchrEntry, QStringLiteral("mskHeadAc"));
        lblHeadAcName = label(frVchrEntry, QStringLiteral("lblHeadAcName"));
        mskDate = edit(frVchrEntry, QStringLiteral("mskDate"));
        lblDay = label(frVchrEntry, QStringLiteral("lblDay"));
        mskSrNo = edit(frVchrEntry, QStringLiteral("mskSrNo"));
        h->addWidget(label(frVchrEntry, {}, QStringLiteral("Type")));
        h->addWidget(cmbType);
        h->addWidget(lblTypeName);
        h->addWidget(label(frVchrEntry, {}, QStringLiteral("Book")));
        h->addWidget(mskHeadAc);
        h->addWidget(lblHeadAcName, 1);
        h->addWidget(label(frVchrEntry, {}, QStringLiteral("Date")));
        h->addWidget(mskDate);
        h->addWidget(lblDay);
        h->addWidget(label(frVchrEntry, {}, QStringLiteral("Serial No.")));
        h->addWidget(mskSrNo);
        v->addWidget(frVchrEntry);
        frNarration = new QFrame(picEntry);
        frNarration->setObjectName(QStringLiteral("frNarration"));
        auto* g = new QGridLayout(frNarration);
        mskPtyCode = edit(frNarration, QStringLiteral("mskPtyCode"));
        lblPtyName = label(frNarration, QStringLiteral("lblPtyName"));
        mskDebit = edit(frNarration, QStringLiteral("mskDebit"));
        mskCredit = edit(frNarration, QStringLiteral("mskCredit"));
        mskChqNo = edit(frNarration, QStringLiteral("mskChqNo"));
        // Bank and branch are editable, so a name that no stored voucher has yet can be typed. The
        // lists below only offer the known ones.
        cmbBankName = combo(frNarration, QStringLiteral("cmbBankName"), {}, true);
        cmbBranch = combo(frNarration, QStringLiteral("cmbBranch"), {}, true);
        txtNarrarion = edit(frNarration, QStringLiteral("txtNarrarion"));
        txtNarrarion->setMaxLength(kNarrationLength);
        // Position in this list is the grid column: captions go to row 0 and fields to row 1. The
        // account name has an empty caption but still takes a column, which keeps the captions
        // after it above their fields.
        const QList<QPair<QString, QWidget*>> cells = {
            {QStringLiteral("A/c."), mskPtyCode}, {QString(), lblPtyName},         {QStringLiteral("Debit"), mskDebit},
            {QStringLiteral("Credit"), mskCredit}, {QStringLiteral("Chq. No."), mskChqNo},
            {QStringLiteral("Bank"), cmbBankName}, {QStringLiteral("Branch"), cmbBranch},
            {QStringLiteral("Desc"), txtNarrarion}};
        for (int i = 0; i < cells.size(); ++i) {
            g->addWidget(label(frNarration, {}, cells.at(i).first), 0, i);
            g->addWidget(cells.at(i).second, 1, i);
        }
        v->addWidget(frNarration);
        m_entryList->setColumns(entryColumns());
        lvwEntry = list(picEntry, QStringLiteral("lvwEntry"), m_entryList);
        v->addWidget(lvwEntry, 1);
        frEntryTotal = totalsRow(picEntry, QStringLiteral("frEntryTotal"));
        auto* t = new QHBoxLayout(frEntryTotal);
        lblEntry_Debit = label(frEntryTotal, QStringLiteral("lblEntry_Debit"));
        lblEntry_Credit = label(frEntryTotal, QStringLiteral("lblEntry_Credit"));
        lblEntry_Net = label(frEntryTotal, QStringLiteral("lblEntry_Net"));
        t->addWidget(label(frEntryTotal, {}, QStringLiteral("Total")));
        t->addStretch(1);
        for (QLabel* l : {lblEntry_Debit, lblEntry_Credit, lblEntry_Net}) {
            l->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
            l->setFixedWidth(twipsToPixels(1000));
            t->addWidget(l);
        }
        v->addWidget(frEntryTotal);
        // currentTextChanged also fires when code sets the text, so fromEntry() blocks the signal
        // while it does so. The Field that leaveType() returns is dropped here: scrolling through
        // the types applies each one but leaves the focus in the box. Enter, handled in onEnter(),
        // is what moves on.
        connect(cmbType, &QComboBox::currentTextChanged, this, [this] {
            if (!m_entry.editable()) return;
            toEntry();
            m_entry.leaveType();
            fromEntry();
        });
        connect(lvwEntry, &QTreeView::doubleClicked, this, [this](const QModelIndex& i) {
            guarded([this, i] {
                // The typed texts are saved first because fromEntry() overwrites the widgets with
                // the fields. Without this, a declined question would bring back older values in
                // place of what the user had typed.
                toEntry();
                const Field f = m_entry.editEntryLine(i.row());
                fromEntry();
                focusField(f);
            });
        });
    }
    root->addWidget(picEntry, 1);

    // Bank and branch lists.
    if (m_ctx.vDb) {
        QStringList banks, branches;
        // The pairs are distinct, but a bank with two branches appears in two of them, so each
        // list checks for duplicates itself: (A, X) and (A, Y) give the bank A once and the
        // branches X and Y.
        for (const auto& p : VoucherEntry::bankBranchPairs(*m_ctx.vDb)) {
            if (!p.first.isEmpty() && !banks.contains(p.first)) banks << p.first;
            if (!p.second.isEmpty() && !branches.contains(p.second)) branches << p.second;
        }
        cmbBankName->addItems(banks);
        cmbBranch->addItems(branches);
        // Adding items to an empty combo box selects the first one. Index -1 clears that, so a new
        // line does not start with a bank nobody chose.
        cmbBankName->setCurrentIndex(-1);
        cmbBranch->setCurrentIndex(-1);
    }
    lvwLdgr->setSortingEnabled(false);
    // The entry list is left out on purpose of order: its view row is passed to editEntryLine()
    // and deleteEntryLine() as the index into lines(), and sorting the view would make the two
    // differ.
    for (QTreeView* v : {lvwLdgr, lvwDisp, lvwVReg_Display}) {
        v->header()->setSectionsClickable(true);
        v->header()->setSortIndicatorShown(true);
        // A click on a header flips its sort indicator: ascending and
        // descending in turn.
        connect(v->header(), &QHeaderView::sortIndicatorChanged, v, [v](int section, Qt::SortOrder order) {
            // The model is sorted directly, as the views' own sorting is not switched on. The sort
            // covers the whole fill, not just the rows fetched so far.
            static_cast<FinanceListModel*>(v->model())->sort(section, order);
        });
    }
}

// Icons can come at any time after construction, since the actions already exist by then. The
// style with text under the icon is set only here, so a window that gets no images keeps the style
// the toolbar was made with.
void frmFinance::setImages(const std::function<QIcon(const QString&)>& image) {
    for (const ButtonDef& b : toolbarButtons())
        if (QAction* a = m_actions.value(b.key)) a->setIcon(image(b.image));
    tlbFinance->setToolButtonStyle(Qt::ToolButtonTextUnderIcon);
}

QAction* frmFinance::button(Button b) const {
    for (const ButtonDef& s : toolbarButtons())
        if (s.button == b) return m_actions.value(s.key);
    // A button without an entry in toolbarButtons() has no action; runButton() treats the null
    // like a disabled button.
    return nullptr;
}

// Wraps an action started by the user, because an exception must not travel out through Qt's event
// handling. Anything derived from std::exception becomes a message, and the window goes on in
// whatever state the action had reached. Other types are not caught.
void frmFinance::guarded(const std::function<void()>& action) {
    try {
        action();
    } catch (const std::exception& e) {
        // The action may have thrown between switching the busy state on and off, so it is ended
        // before the message appears.
        m_s.prompter.setBusy(false);
        m_s.prompter.message(QString::fromUtf8(e.what()), Icon::Critical);
    }
}

// --- state ------------------------------------------------------------------

void frmFinance::showPanel(const QString& panel) {
    // Panels are compared by object name, so at most one is visible. A name that matches none
    // hides them all.
    for (QWidget* p : {picLdgr, picDisp, picVchrReg, picEntry}) p->setVisible(p->objectName() == panel);
}

void frmFinance::setState(const QString& state) {
    // Stored before the lookup: a state without a view, for instance the one left when an entry
    // closes with no display behind it, still becomes current while the panel on screen stays.
    m_vState = state;
    const auto view = stateView(state);
    if (!view) return;
    showPanel(view->panel);
    // An empty caption or title leaves the present text, which lets a view change the panel
    // without renaming the window.
    if (!view->caption.isEmpty()) {
        setWindowTitle(view->caption);
        lblHead->setText(view->caption.toUpper());
    }
    if (!view->title.isEmpty()) {
        if (view->panel == QLatin1String("picLdgr")) lblLdgr_Title->setText(view->title);
        else if (view->panel == QLatin1String("picDisp")) lblDisp_Title->setText(view->title);
        else if (view->panel == QLatin1String("picEntry")) lblEntry_Title->setText(view->title);
    }
    if (view->panel == QLatin1String("picEntry")) {
        frVchrEntry->setEnabled(view->entryEnabled);
        // Must agree with the frame: a disabled frame keeps its children closed whatever their own
        // flags say, so the header fields open only when both the frame and enableHeader() allow
        // it.
        enableHeader();
        frNarration->setEnabled(view->entryEnabled);
        // The list stays usable in the read-only detail as well, so its lines can be scrolled and
        // it can hold the focus that Esc is handled from.
        lvwEntry->setEnabled(true);
    }
}

// Resets each button from the rule for entering or displaying. It takes no account of whether a
// list has lines; fillLedger() and fillRegister() switch Edit and Delete on afterwards when there
// are some.
void frmFinance::enableButtons(bool entering) {
    for (const ButtonDef& b : toolbarButtons()) m_actions.value(b.key)->setEnabled(buttonEnabled(b.button, entering));
}

void frmFinance::applyPreset(const FinancePreset& preset) {
    // The one finance window takes every display mode; an entry in progress
    // keeps the window until Save's question ends it.
    if (!m_entry.leaveForDisplay()) return;
    // Sets the state without setState(), as the preset brings its own caption, title and panel.
    // The rows of the panel are cleared further down and nothing is loaded until the user asks for
    // the display.
    m_vState = preset.state;
    setWindowTitle(preset.caption);
    lblHead->setText(preset.caption.toUpper());
    if (preset.titleLabel == QLatin1String("lblDisp_Title")) lblDisp_Title->setText(preset.title);
    else if (preset.titleLabel == QLatin1String("lblLdgr_Title")) lblLdgr_Title->setText(preset.title);
    showPanel(preset.panel);
    if (preset.panel == QLatin1String("picDisp")) {
        m_disp->clear();
        frDisp_Opng->setVisible(!preset.hideBalance);
        frDisp_Balance->setVisible(!preset.hideBalance);
        // drillDown() makes these three boxes read-only. A display opened by command takes its
        // account and dates from the user, so they are opened again here.
        for (QLineEdit* e : {mskDisp_PtyCode, mskDisp_DtFr, mskDisp_DtTo}) e->setReadOnly(false);
    } else if (preset.panel == QLatin1String("picLdgr")) {
        m_ldgr->clear();
    } else if (preset.panel == QLatin1String("picVchrReg")) {
        m_vreg->clear();
    }
    if (preset.fillVoucherTypes) {
        // Cleared first, since a window that takes a second preset would otherwise list the types
        // twice.
        cmbVReg_Type->clear();
        cmbVReg_Type->addItems(voucherRegisterTypes());
        cmbVReg_Type->setCurrentIndex(0);
    }
    // The preset names its targets by object name, so renaming a widget breaks the link without a
    // compile error. Line edits and labels take the text; a name that is not found, or belongs to
    // another kind of widget, is passed over.
    for (const auto& box : preset.boxes) {
        QWidget* w = findChild<QWidget*>(box.first);
        if (auto* e = qobject_cast<QLineEdit*>(w)) e->setText(box.second);
        else if (auto* l = qobject_cast<QLabel*>(w)) l->setText(box.second);
    }
    SetGridLayOut();
    if (QWidget* w = findChild<QWidget*>(preset.focus)) w->setFocus();
}

// Widths come from each model's present columns, so this must run again whenever the columns
// change, and after resizing. The fills call it once their rows are in.
void frmFinance::SetGridLayOut() {
    setWidths(lvwLdgr, m_ldgr->columns());
    setWidths(lvwDisp, m_disp->columns());
    setWidths(lvwVReg_Display, m_vreg->columns());
    setWidths(lvwEntry, m_entryList->columns());
    // Totals under their columns: debit, credit and the net (running
    // balance column's width, or 1500 twips).
    const auto& cols = m_disp->columns();
    // Only the Debit column is searched for, by caption. The next one is taken as Credit and the
    // one after it as the running balance, so these three must stay side by side in
    // ledgerColumns().
    for (int i = 0; i < cols.size(); ++i) {
        if (cols.at(i).caption != QLatin1String("Debit")) continue;
        const int dw = twipsToPixels(cols.at(i).width);
        // If Debit were the last column, the credit total would take the debit width rather than
        // read past the end of the list.
        const int cw = i + 1 < cols.size() ? twipsToPixels(cols.at(i + 1).width) : dw;
        // Without a running balance column the net amount gets 1500 twips, which is 100 pixels.
        const int nw = chkDisp_RunBal->isChecked() && i + 2 < cols.size() ? twipsToPixels(cols.at(i + 2).width)
                                                                         : twipsToPixels(1500);
        lblDebit->setFixedWidth(dw);
        lblOpBal->setFixedWidth(dw);
        lblDisp_OpDr->setFixedWidth(dw);
        lblCredit->setFixedWidth(cw);
        lblDisp_OpCr->setFixedWidth(cw);
        lblNetBal->setFixedWidth(nw);
        break;
    }
    // The trial balance uses the width of its Debit column for both totals.
    for (const DisplayColumn& c : m_ldgr->columns())
        if (c.caption == QLatin1String("Debit")) {
            lblLdgr_TDebit->setFixedWidth(twipsToPixels(c.width));
            lblLdgr_TCredit->setFixedWidth(twipsToPixels(c.width));
            break;
        }
}

void frmFinance::resizeEvent(QResizeEvent* event) {
    QWidget::resizeEvent(event);
    SetGridLayOut();
}

// --- FinanceWindowState readers --------------------------------------------------

QString frmFinance::voucherType() const { return cmbVReg_Type->currentText(); }
QString frmFinance::voucherDateFrom() const { return mskVReg_DtFrom->text(); }
QString frmFinance::voucherDateTo() const { return mskVReg_DtTo->text(); }

// Gives the register line the user has selected, or nothing. A view can have a current line that
// is not selected, so both are tested.
std::optional<VoucherRow> frmFinance::selectedVoucher() const {
    const QModelIndex i = lvwVReg_Display->currentIndex();
    if (!i.isValid() || !lvwVReg_Display->selectionModel()->isRowSelected(i.row(), {})) return std::nullopt;
    // The view row can index allRows() directly: the loaded rows are its first m_loaded entries,
    // and sorting reorders that same list.
    const auto& rows = m_vreg->allRows();
    const auto& lines = rows.at(i.row());
    // Cells: Date, Type, Book, SrNo, Party, ...; the book code rides with the row.
    VoucherRow r;
    // value() gives an empty text for a cell the row does not have, where at() would stop the
    // program.
    r.type = lines.cells.value(1);
    r.serialNo = lines.cells.value(3);
    r.partyCode = lines.cells.value(4);
    r.bookCode = lines.tag;
    return r;
}

// Three answers are kept apart: no value when the list is empty, an empty text when it has lines
// but none is selected, and otherwise the Type cell of the selected line.
std::optional<QString> frmFinance::selectedVoucherType(bool ledger) const {
    const QTreeView* v = ledger ? lvwDisp : lvwVReg_Display;
    const FinanceListModel* m = ledger ? m_disp : m_vreg;
    if (m->allRows().isEmpty()) return std::nullopt;
    const QModelIndex i = v->currentIndex();
    if (!i.isValid() || !v->selectionModel()->isRowSelected(i.row(), {})) return QString();
    return m->allRows().at(i.row()).cells.value(1);
}

void frmFinance::takeFocus() { setFocus(); }

// --- entry fields ------------------------------------------------------------------

void frmFinance::toEntry() {
    // Reads the boxes a user can type in. The book name, account name, their tooltips and the
    // weekday are left alone, because m_entry works them out and the widgets merely show them.
    // Each step on m_entry that ends in fromEntry() needs this call first, or the typed text is
    // lost.
    EntryFields& f = m_entry.fields;
    f.type = cmbType->currentText();
    f.book = mskHeadAc->text();
    f.date = mskDate->text();
    f.serial = mskSrNo->text();
    f.account = mskPtyCode->text();
    f.debit = mskDebit->text();
    f.credit = mskCredit->text();
    f.chequeNo = mskChqNo->text();
    f.bank = cmbBankName->currentText();
    f.branch = cmbBranch->currentText();
    f.narration = txtNarrarion->text();
}

void frmFinance::fromEntry() {
    const EntryFields& f = m_entry.fields;
    {
        // Without the blocker, setting the type would fire currentTextChanged, whose handler runs
        // toEntry(). That would read the other boxes before they are refreshed here and overwrite
        // the new fields with their old texts.
        const QSignalBlocker block(cmbType);
        cmbType->setCurrentText(f.type);
    }
    mskHeadAc->setText(f.book);
    lblHeadAcName->setText(f.bookName);
    lblHeadAcName->setToolTip(f.bookTip);
    mskDate->setText(f.date);
    lblDay->setText(f.weekday);
    lblDay->setStyleSheet(QStringLiteral("background-color: #%1;").arg(toneRgb(f.weekdayBack), 6, 16, QLatin1Char('0')));
    mskSrNo->setText(f.serial);
    mskPtyCode->setText(f.account);
    lblPtyName->setText(f.accountName);
    lblPtyName->setToolTip(f.accountTip);
    mskDebit->setText(f.debit);
    mskCredit->setText(f.credit);
    mskChqNo->setText(f.chequeNo);
    // Both boxes are editable, so the text is taken even when it is not in their lists.
    cmbBankName->setCurrentText(f.bank);
    cmbBranch->setCurrentText(f.branch);
    txtNarrarion->setText(f.narration);
    // The type decides which amounts and cheque fields are open, and only while the entry is
    // editable; in the detail they are all closed. With an unknown type the name, colour and open
    // fields stay as they were.
    if (const VoucherType* t = m_entry.currentType()) {
        lblTypeName->setText(t->name);
        lblTypeName->setStyleSheet(sheet(t->colour, Tone::White));
        const bool on = m_entry.editable();
        mskDebit->setEnabled(on && t->debitOpen);
        mskCredit->setEnabled(on && t->creditOpen);
        for (QWidget* w : std::initializer_list<QWidget*>{mskChqNo, cmbBankName, cmbBranch}) w->setEnabled(on && t->chequeOpen);
    }
    QList<FinanceListModel::Row> rows;
    // Entry lines carry the row id 0 since they are shown from memory, by their place in lines(),
    // and not by a stored row.
    for (const EntryLine& l : m_entry.lines()) rows << FinanceListModel::Row{l.cells(), 0, {}, {}};
    while (m_entryList->canFetchMore({})) m_entryList->fetchMore({});
    // setRows() announces at most 200 rows and the loop below fetches the rest at once: 450 lines
    // go in as 200, 400 and 450. After it each line is known to the view without scrolling.
    m_entryList->setRows(rows);
    while (m_entryList->canFetchMore({})) m_entryList->fetchMore({});
    lblEntry_Debit->setText(m_entry.debitTotal());
    lblEntry_Credit->setText(m_entry.creditTotal());
    lblEntry_Net->setText(m_entry.netTotal());
    lblEntry_Title->setText(m_entry.title());
    // The step just run may have opened or closed the header, so type and book are set again from
    // headerOpen().
    if (m_entry.editable()) enableHeader();
}

// Type and book are open while a voucher is added; in an edit only the date
// and the serial can change.
void frmFinance::enableHeader() {
    for (QWidget* w : std::initializer_list<QWidget*>{cmbType, mskHeadAc}) w->setEnabled(m_entry.headerOpen());
    // These two are set open without a condition; where they must not be used, it is the disabled
    // frame around them that keeps them closed.
    for (QWidget* w : std::initializer_list<QWidget*>{mskDate, mskSrNo}) w->setEnabled(true);
}

void frmFinance::focusField(Field f) {
    QWidget* w = nullptr;
    switch (f) {
    // The focus is left where it is, and the text is not selected either, so the cursor keeps its
    // place.
    case Field::Stay: return;
    case Field::Type: w = cmbType; break;
    case Field::Book: w = mskHeadAc; break;
    case Field::Date: w = mskDate; break;
    case Field::Serial: w = mskSrNo; break;
    case Field::Account: w = mskPtyCode; break;
    case Field::Debit: w = mskDebit; break;
    case Field::Credit: w = mskCredit; break;
    case Field::ChequeNo: w = mskChqNo; break;
    case Field::Bank: w = cmbBankName; break;
    case Field::Branch: w = cmbBranch; break;
    case Field::Narration: w = txtNarrarion; break;
    case Field::List: w = lvwEntry; break;
    // Not a widget but a command: Enter on an empty account field ends the voucher. saveVoucher()
    // may call back here with the field that was refused, and it never passes Save, so the two
    // cannot call each other without end.
    case Field::Save: saveVoucher(); return;
    }
    if (w) {
        w->setFocus();
        // Selecting the text lets the next key replace the old value.
        if (auto* e = qobject_cast<QLineEdit*>(w)) e->selectAll();
    }
}

// --- toolbar actions --------------------------------------------------------------

void frmFinance::addVoucher() {
    toEntry();
    // m_entry must get the display state before setState() overwrites m_vState with the adding
    // state, because that is where the closed entry returns to.
    const Field f = m_entry.addVoucher(m_vState);
    setState(kStateAdd);
    enableButtons(true);
    // Comes after setState(), so the title and the open fields that m_entry decides have the last
    // word over the general ones of the view.
    fromEntry();
    frVchrEntry->setEnabled(true);
    focusField(f);
}

void frmFinance::entryClosed() {
    m_s.prompter.setBusy(false);
    // Must come before fillDisplay(), which may switch Edit and Delete on for a list with lines;
    // in the other order they would be reset.
    enableButtons(false);
    // save() has already moved m_entry to the state to return to: the display the entry was
    // started from, or an empty text if there was none.
    const QString back = m_entry.state();
    m_vState = back;
    setState(back);
    // Loaded again after a discarded entry too. With an empty state there is no list to fill.
    if (isDisplayState(back)) fillDisplay();
}

void frmFinance::saveVoucher() {
    // Also reached from focusField(), so the state is tested here and not left to the toolbar
    // button alone.
    if (!m_entry.editable()) return;
    toEntry();
    Field focus = Field::Stay;
    const VoucherEntry::SaveResult r = m_entry.save(&focus);
    // The entry is still open after Cancel, a refused check or a failure. Its fields are shown
    // again, as the checks may have changed them, and the focus goes to the field save() named.
    // Save is turned into Stay so that a refusal cannot start the next save.
    if (r == VoucherEntry::SaveResult::Stay) {
        fromEntry();
        focusField(focus == Field::Save ? Field::Stay : focus);
        return;
    }
    entryClosed();
}

// Only the ledger and the voucher register have lines that lead to a voucher. For other states the
// null list makes selectedRowId() return nothing, and edit and delete then end without a message.
QTreeView* frmFinance::currentList() const {
    if (isLedgerState(m_vState)) return lvwDisp;
    if (m_vState == kStateVoucherRegister) return lvwVReg_Display;
    return nullptr;
}

// Goes by the current line and, unlike selectedVoucher(), does not ask whether it is selected.
std::optional<qint64> frmFinance::selectedRowId(QTreeView* list) const {
    if (!list) return std::nullopt;
    const QModelIndex i = list->currentIndex();
    if (!i.isValid()) return std::nullopt;
    return static_cast<FinanceListModel*>(list->model())->allRows().at(i.row()).rowId;
}

// A missing list, no current line and a row with too few cells all give an empty text, so callers
// can pass the result on without testing it.
QString frmFinance::selectedCell(QTreeView* list, int column) const {
    const QModelIndex i = list ? list->currentIndex() : QModelIndex();
    if (!i.isValid()) return {};
    return static_cast<FinanceListModel*>(list->model())->allRows().at(i.row()).cells.value(column);
}

void frmFinance::editVoucher() {
    bool opened = false;
    // In the detail the voucher is the one m_entry already shows. From a list it is found by the
    // row's id and the Type cell, which is column 1 in both the ledger and the register.
    if (m_vState == kStateVoucherDetail) {
        opened = m_entry.editVoucher(m_vState);
    } else {
        QTreeView* l = currentList();
        const auto id = selectedRowId(l);
        if (!id) return;
        opened = m_entry.editVoucher(m_vState, *id, selectedCell(l, 1));
    }
    if (!opened) {
        // A refused edit (a locked voucher, an undo copy that could not be
        // made) leaves its voucher's detail on screen, from which Esc leads
        // back to the list.
        if (m_entry.state() == kStateVoucherDetail && m_vState != kStateVoucherDetail) showDetail();
        return;
    }
    // The window changes over only once m_entry has opened the voucher. Until then m_vState is
    // still the display state, which the test above relies on to tell a list from a detail already
    // on screen.
    setState(kStateEdit);
    enableButtons(true);
    fromEntry();
    focusField(Field::List);
}

void frmFinance::deleteVoucher() {
    VoucherEntry::DeleteResult r;
    if (m_vState == kStateVoucherDetail) {
        // Deletes the voucher on screen, not the list's current line. On success m_entry has left
        // the detail, so its state is taken over before the list is loaded again; any other result
        // leaves the detail as it is.
        r = m_entry.deleteShownVoucher();
        if (r == VoucherEntry::DeleteResult::Deleted) {
            setState(m_entry.state());
            fillDisplay();
        }
        return;
    }
    QTreeView* l = currentList();
    const auto id = selectedRowId(l);
    if (!id) return;
    r = m_entry.deleteVoucher(*id, selectedCell(l, 1));
    // Only a real deletion reloads the list. After a locked or declined one the rows and the
    // current line stay in place.
    if (r == VoucherEntry::DeleteResult::Deleted) fillDisplay();
}

// Enter on a ledger or register line. m_entry decides from the type what the line leads to: the
// voucher's detail, the print of a bill, or nothing.
void frmFinance::openDetail(QTreeView* list) {
    const auto id = selectedRowId(list);
    if (!id) return;
    const QString type = selectedCell(list, 1);
    switch (m_entry.showDetail(m_vState, *id, type)) {
    case VoucherEntry::DetailResult::Nothing: return;
    case VoucherEntry::DetailResult::BillPrint: {
        // Book column 2, Sett column 3 of the ledger list.
        const BillPrint b = billPrint(selectedCell(list, 2), selectedCell(list, 3), mskDisp_PtyCode->text());
        frmPrintOptions d(m_ctx, m_s.prompter, m_s.clock, this);
        d.setWindowTitle(b.caption);
        bool cancel = false;
        d.cmbExchange->setCurrentText(b.exchange);
        // Setting the text from code does not leave the box, so the check that belongs to leaving
        // it is called by hand, here for the exchange and below for the settlement.
        d.cmbExchange_Validate(cancel);
        d.cmbSettCode->setCurrentText(b.settlement);
        d.cmbSettCode_Validate(cancel);
        d.mskPtyFilt->setText(b.partyFilter);
        // The bill is chosen by exchange, settlement and party, so the dates and the ISIN filter
        // are closed to input.
        d.mskDtFrom->setEnabled(false);
        d.mskDtTo->setEnabled(false);
        d.mskISINFilt->setEnabled(false);
        d.offerReportFormats(b.formats);
        if (!printOptionsAccepted(m_ctx, d, m_dialogRunner)) return;
        // A runner that has been set takes the place of RunReport() and gets just the request key;
        // printCommand() makes the same choice.
        if (m_reportRunner) m_reportRunner(b.requestKey);
        else RunReport(b.requestKey, m_ctx, m_s);
        return;
    }
    case VoucherEntry::DetailResult::Shown:
        showDetail();
        return;
    }
}

void frmFinance::showDetail() {
    // The state comes first because it shows the entry panel, and the list focused at the end lies
    // on that panel.
    setState(kStateVoucherDetail);
    fromEntry();
    lvwEntry->setFocus();
}

void frmFinance::printCommand() {
    // Gathers the boxes of the ledger and the trial balance alike; the state passed along tells
    // which of them apply.
    PrintFields f{mskDisp_PtyCode->text(), mskDisp_DtFr->text(), mskDisp_DtTo->text(),
                  mskLdgr_PtyFr->text(),  mskLdgr_PtyTo->text(), mskLdgr_DtTo->text()};
    // The namespace is needed: inside the class the plain name would find this member function and
    // not the free one. drillDown() has the same need.
    const PrintCommand c = finance::printCommand(m_vState, f, m_ctx);
    if (c.kind == PrintCommand::Kind::None) return;
    // In this case the user picks the report from a popup menu, so no options dialog opens here.
    if (c.kind == PrintCommand::Kind::FinancePrintMenu) {
        if (m_printMenu) m_printMenu(tlbFinance->mapToGlobal(tlbFinance->rect().center()));
        return;
    }
    frmPrintOptions d(m_ctx, m_s.prompter, m_s.clock, this);
    d.setWindowTitle(c.caption);
    d.mskPtyFilt->setText(c.partyFilter);
    d.mskDtFrom->setText(c.dateFrom);
    d.mskDtTo->setText(c.dateTo);
    d.mskISINFilt->setEnabled(false);
    d.cmbSettCode->setEnabled(false);
    if (!printOptionsAccepted(m_ctx, d, m_dialogRunner)) return;
    // Set after the dialog is accepted, so a cancelled print leaves the request alone, and before
    // the report starts, which is handed the same context.
    m_ctx.request.RptState = m_vState;
    if (m_reportRunner) m_reportRunner(c.requestKey);
    else RunReport(c.requestKey, m_ctx, m_s);
}

// --- displays -------------------------------------------------------------------------

void frmFinance::fillDisplay() {
    // Without an open database the request is dropped and the rows on screen stay.
    if (!m_ctx.vDb) return;
    try {
        // The state alone selects the loader, so callers must set m_vState first. States outside
        // these three kinds, such as adding or the detail, load nothing.
        if (isTrialBalanceState(m_vState)) fillTrialBalance();
        else if (isLedgerState(m_vState)) fillLedger();
        else if (m_vState == kStateVoucherRegister) fillRegister();
    } catch (const DbError& e) {
        // Database errors end here with their own text, so the caller carries on after the failed
        // fill. Other exceptions go up to guarded().
        m_s.prompter.setBusy(false);
        m_s.prompter.message(e.text(), Icon::Critical);
    }
}

void frmFinance::fillTrialBalance() {
    TrialBalanceCriteria c;
    c.general = m_vState == kStateGeneralTrialBalance;
    c.accountFrom = mskLdgr_PtyFr->text();
    c.accountTo = mskLdgr_PtyTo->text();
    c.asOn = mskLdgr_DtTo->text();
    // A text that is not one of the known balance types is treated as non-zero accounts only.
    c.balanceType = balanceTypeOf(cmbBalanceType->currentText()).value_or(BalanceType::NonZero);
    const TrialBalance tb = loadTrialBalance(*m_ctx.vDb, c);
    QList<FinanceListModel::Row> rows;
    rows.reserve(tb.lines.size());
    // A trial balance line stands for an account and not for a voucher row, hence the id 0.
    for (const TrialBalanceLine& l : tb.lines) rows << FinanceListModel::Row{l.cells(), 0, {}, {}};
    m_ldgrLines = tb.lines;
    m_ldgr->setRows(std::move(rows));
    lblLdgr_TDebit->setText(tb.totalDebitText());
    lblLdgr_TCredit->setText(tb.totalCreditText());
    // Shown only now, when the totals are filled in; build() left the frame hidden.
    frLdgr_Total->show();
    SetGridLayOut();
    lvwLdgr->setFocus();
    if (m_ldgr->rowCount() > 0) lvwLdgr->setCurrentIndex(m_ldgr->index(0, 0));
}

void frmFinance::fillLedger() {
    // A ledger needs an account. Without one the cursor goes to its box and the former rows stay
    // on screen.
    if (mskDisp_PtyCode->text().trimmed().isEmpty()) {
        mskDisp_PtyCode->setFocus();
        return;
    }
    LedgerCriteria c;
    c.general = m_vState == kStateGeneralLedger;
    c.account = mskDisp_PtyCode->text();
    c.dateFrom = mskDisp_DtFr->text();
    c.dateTo = mskDisp_DtTo->text();
    c.filter = cmbDispFilter->currentText();
    c.runningBalance = chkDisp_RunBal->isChecked();
    c.yearStart = m_ctx.vYearStart;
    const Ledger l = loadLedger(*m_ctx.vDb, c);
    // Must come before setRows(), because setColumns() clears the rows. It also makes the list
    // match the running balance choice used for this very load.
    m_disp->setColumns(ledgerColumns(c.runningBalance));
    QList<FinanceListModel::Row> rows;
    rows.reserve(l.lines.size());
    for (const LedgerLine& line : l.lines) {
        FinanceListModel::Row r{line.cells(), line.rowId, {}, {}};
        // Tones are keyed by column: 1 is the type, 8 the running balance. Tone::Default gives no
        // colour of its own, and a tone for a column the model does not have at the moment is
        // never asked for.
        r.tones.insert(1, line.typeTone);
        r.tones.insert(8, line.runningTone);
        rows << r;
    }
    m_disp->setRows(std::move(rows));
    m_ledgerAccount = c.account;
    lblDisp_OpDr->setText(l.openingDebit);
    lblDisp_OpCr->setText(l.openingCredit);
    lblOpBal->setText(l.openingText);
    lblDebit->setText(amountText(l.totalDebit));
    lblCredit->setText(amountText(l.totalCredit));
    lblNetBal->setText(l.closingText);
    // The closing balance has its own colour, and as it is set on each fill the previous account's
    // colour cannot remain.
    lblNetBal->setStyleSheet(QStringLiteral("color: #%1;").arg(toneRgb(l.closingTone), 6, 16, QLatin1Char('0')));
    frDisp_Opng->show();
    frDisp_Balance->show();
    SetGridLayOut();
    // Edit and Delete need a line to act on. The first line becomes current so that Enter, Edit
    // and Delete work straight after the fill.
    if (!l.lines.isEmpty()) {
        m_actions.value(QStringLiteral("Edit"))->setEnabled(true);
        m_actions.value(QStringLiteral("Delete"))->setEnabled(true);
        lvwDisp->setCurrentIndex(m_disp->index(0, 0));
    }
    lvwDisp->setFocus();
}

void frmFinance::fillRegister() {
    RegisterCriteria c;
    c.voucherType = cmbVReg_Type->currentText();
    c.dateFrom = mskVReg_DtFrom->text();
    c.dateTo = mskVReg_DtTo->text();
    c.accountFrom = mskVReg_PtyFrom->text();
    c.accountTo = mskVReg_PtyTo->text();
    QList<RegisterLine> lines;
    try {
        lines = loadVoucherRegister(*m_ctx.vDb, c);
    } catch (const std::invalid_argument&) {
        m_s.prompter.message(kInvalidVoucherType, Icon::Critical);
        cmbVReg_Type->setFocus();
        return;
    }
    QList<FinanceListModel::Row> rows;
    rows.reserve(lines.size());
    for (const RegisterLine& line : lines) {
        // The book code travels as the row's tag because selectedVoucher() needs it and reads it
        // from there rather than from the Book cell.
        FinanceListModel::Row r{line.cells(), line.rowId, {}, line.bookCode};
        r.tones.insert(1, line.typeTone);
        rows << r;
    }
    m_vreg->setRows(std::move(rows));
    SetGridLayOut();
    if (!lines.isEmpty()) {
        m_actions.value(QStringLiteral("Edit"))->setEnabled(true);
        m_actions.value(QStringLiteral("Delete"))->setEnabled(true);
        lvwVReg_Display->setCurrentIndex(m_vreg->index(0, 0));
    }
    lvwVReg_Display->setFocus();
}

void frmFinance::drillDown() {
    const QModelIndex i = lvwLdgr->currentIndex();
    if (!i.isValid() || i.row() >= m_ldgrLines.size()) return;
    // Builds the ledger request for the account on the line, with the trial balance's date and the
    // ledger panel's present filter and running balance choice.
    const auto d = finance::drillDown(m_vState, m_ldgrLines.at(i.row()), mskLdgr_DtTo->text(),
                                      cmbDispFilter->currentText(), chkDisp_RunBal->isChecked(), m_ctx);
    if (!d) return;
    // Remembered for onEscape(), which uses it to get back from the ledger to the list the user
    // came from.
    m_returnState = d->returnState;
    mskDisp_PtyCode->setText(d->criteria.account);
    lblDisp_PtyName->setText(d->name);
    mskDisp_DtFr->setText(d->criteria.dateFrom);
    mskDisp_DtTo->setText(d->criteria.dateTo);
    // Account and dates come from the line that was opened, so they are shown but locked.
    // checksOnLeave() passes over read-only boxes, and applyPreset() unlocks them.
    for (QLineEdit* e : {mskDisp_PtyCode, mskDisp_DtFr, mskDisp_DtTo}) e->setReadOnly(true);
    // The order matters: fillDisplay() picks its loader by the state, and fillLedger() reads the
    // boxes filled just above.
    setState(d->state);
    fillDisplay();
}

// --- keys ---------------------------------------------------------------------------

void frmFinance::setLegend(const QString& text) {
    // The text is kept even while no receiver is set.
    m_legendText = text;
    if (m_legend) m_legend(text);
}

bool frmFinance::runButton(Button b) {
    QAction* a = button(b);
    // A key obeys the same rule as a click: if the button is disabled or has no action, nothing
    // runs.
    if (!a || !a->isEnabled()) return false;
    a->trigger();
    return true;
}

void frmFinance::onEnter(QWidget* w) {
    const QString n = w->objectName();
    // Its destructor notes the field's text on each way out of this function, the early returns
    // and exceptions included, and does so after the step has changed the text. Leaving the field
    // later with the same text then does not run the check a second time in onLeave().
    struct Remember {
        frmFinance* form;
        QWidget* w;
        ~Remember() {
            if (auto* e = qobject_cast<QLineEdit*>(w)) form->m_checked.insert(w, e->text());
        }
    } remember{this, w};
    // The common cycle of the voucher fields. The step is passed as a member function pointer and
    // its result says where the focus goes, so the order of the fields is decided in VoucherEntry
    // and not here.
    auto entryStep = [this](Field (VoucherEntry::*step)()) {
        toEntry();
        const Field f = (m_entry.*step)();
        fromEntry();
        focusField(f);
    };
    auto dateStep = [this](QLineEdit* e, QWidget* next) {
        QString t = e->text();
        // The check works on a copy, which is written back only when the date is accepted; a
        // refused date stays as typed, with the focus still on it.
        if (!checkYearDate(m_ctx, m_s.prompter, t)) {
            e->setFocus();
            return false;
        }
        e->setText(t);
        // A null `next` means the caller decides what follows, as the ledger's last date does by
        // filling the display.
        if (next) next->setFocus();
        return true;
    };
    if (w == cmbType) entryStep(&VoucherEntry::leaveType);
    else if (w == mskHeadAc) entryStep(&VoucherEntry::checkBook);
    else if (w == mskDate) entryStep(&VoucherEntry::checkDate);
    else if (w == mskSrNo) entryStep(&VoucherEntry::checkSerial);
    else if (w == mskPtyCode) entryStep(&VoucherEntry::checkAccount);
    else if (w == mskDebit) entryStep(&VoucherEntry::checkDebit);
    else if (w == mskCredit) entryStep(&VoucherEntry::checkCredit);
    else if (w == mskChqNo) focusField(m_entry.nextFromCheque());
    else if (w == cmbBankName) focusField(m_entry.nextFromBank());
    else if (w == cmbBranch) focusField(m_entry.nextFromBranch());
    else if (w == txtNarrarion) entryStep(&VoucherEntry::addEntryLine);
    else if (w == lvwEntry) {
        // In the read-only detail Enter on a line does nothing, and without a current line there
        // is no index to pass.
        if (!m_entry.editable() || !lvwEntry->currentIndex().isValid()) return;
        toEntry();
        const Field f = m_entry.editEntryLine(lvwEntry->currentIndex().row());
        fromEntry();
        focusField(f);
    } else if (w == mskLdgr_PtyFr) mskLdgr_PtyTo->setFocus();
    else if (w == mskLdgr_PtyTo) mskLdgr_DtTo->setFocus();
    else if (w == mskLdgr_DtTo) dateStep(mskLdgr_DtTo, cmdLdgr_Disp);
    else if (w == cmdLdgr_Disp || w == cmdVReg_Disp) fillDisplay();
    else if (w == mskDisp_PtyCode) {
        const auto name = ledgerAccountName(*m_ctx.vDb, m_vState == kStateGeneralLedger, mskDisp_PtyCode->text());
        // An unknown account empties both the box and the name, so the name of an earlier account
        // cannot stand beside a wrong code. The focus stays for another try.
        if (!name) {
            mskDisp_PtyCode->clear();
            lblDisp_PtyName->clear();
            return;
        }
        lblDisp_PtyName->setText(*name);
        cmbDispFilter->setFocus();
    } else if (w == cmbDispFilter) mskDisp_DtFr->setFocus();
    else if (w == mskDisp_DtFr) dateStep(mskDisp_DtFr, mskDisp_DtTo);
    else if (w == mskDisp_DtTo) {
        // The last field of the ledger's row: an accepted date loads the ledger at once, a refused
        // one does not.
        if (dateStep(mskDisp_DtTo, nullptr)) fillDisplay();
    } else if (w == cmbVReg_Type) {
        // The text must be one of the register's types; otherwise the message appears and the
        // focus does not move on.
        if (cmbVReg_Type->currentIndex() < 0 || !voucherRegisterTypes().contains(cmbVReg_Type->currentText()))
            m_s.prompter.message(kInvalidVoucherType, Icon::Critical);
        else mskVReg_DtFrom->setFocus();
    } else if (w == mskVReg_DtFrom) dateStep(mskVReg_DtFrom, mskVReg_DtTo);
    else if (w == mskVReg_DtTo) dateStep(mskVReg_DtTo, mskVReg_PtyFrom);
    else if (w == mskVReg_PtyFrom) mskVReg_PtyTo->setFocus();
    else if (w == mskVReg_PtyTo) cmdVReg_Disp->setFocus();
    else if (w == lvwLdgr) drillDown();
    else if (w == lvwDisp || w == lvwVReg_Display) openDetail(static_cast<QTreeView*>(w));
    Q_UNUSED(n);
}

void frmFinance::onF12(QWidget* w) {
    auto* e = qobject_cast<QLineEdit*>(w);
    if (!e) return;
    // Date boxes open the calendar. The other boxes go through lookupFor(), which uses the object
    // name, the state and the voucher type to find the list to offer; where it has none, F12 does
    // nothing.
    if (e == mskDate || e == mskLdgr_DtTo || e == mskDisp_DtFr || e == mskDisp_DtTo || e == mskVReg_DtFrom ||
        e == mskVReg_DtTo) {
        PickDate(m_ctx, m_s.clock, e, this);
        return;
    }
    const auto look = lookupFor(e->objectName(), m_vState, cmbType->currentText());
    if (!look) return;
    const QString before = e->text();
    // Only the ledger account, the book and the line's account have a label beside them for the
    // name.
    QLabel* nameLabel = e == mskDisp_PtyCode ? lblDisp_PtyName : e == mskHeadAc ? lblHeadAcName
                                                              : e == mskPtyCode ? lblPtyName : nullptr;
    // A box that is never shown: it catches the name that belongs to the picked code, which is
    // then put on the label in capitals.
    QLineEdit name;
    PickFromList(m_ctx, look->caption, look->filter, e, look->nameToLabel ? &name : nullptr, this);
    // An empty box means nothing was picked. Depending on the lookup, the code from before comes
    // back, or the box stays empty and the label beside it is cleared to match.
    if (e->text().isEmpty()) {
        if (!look->clearWhenNone) e->setText(before);
        else if (nameLabel) nameLabel->clear();
    } else {
        e->setText(e->text().toUpper());
        if (nameLabel) nameLabel->setText(name.text().toUpper());
    }
    e->setFocus();
}

// Says which boxes are checked when the user leaves them without Enter. The panel must be visible,
// since a box on a hidden panel has no business raising messages, and the voucher header also
// needs an entry in progress. Account, amounts, cheque fields and narration are absent: they are
// checked on Enter only.
bool frmFinance::checksOnLeave(QWidget* w) const {
    if (w == mskHeadAc || w == mskDate || w == mskSrNo) return m_entry.editable() && picEntry->isVisible();
    if (w == mskLdgr_DtTo) return picLdgr->isVisible();
    if (w == mskDisp_DtFr || w == mskDisp_DtTo || w == mskDisp_PtyCode)
        return picDisp->isVisible() && !static_cast<QLineEdit*>(w)->isReadOnly();
    if (w == mskVReg_DtFrom || w == mskVReg_DtTo) return picVchrReg->isVisible();
    return false;
}

// Leaving a header field, a date field or the ledger's account runs the
// field's check as Enter does, when its text changed since the last check;
// a refused field takes the focus back.
void frmFinance::onLeave(QWidget* w) {
    auto* e = qobject_cast<QLineEdit*>(w);
    // A box that was never checked has an empty text on record, so passing through one that is
    // still empty raises no message.
    if (!e || !checksOnLeave(w) || m_checked.value(w) == e->text()) return;
    // Recorded before the check runs, so that leaving the box again during it, for instance while
    // a message is open, does not start the same check twice.
    m_checked.insert(w, e->text());
    QString t = e->text();
    bool refused = false;
    if (w == mskHeadAc || w == mskDate || w == mskSrNo) {
        toEntry();
        const Field f = w == mskHeadAc ? m_entry.checkBook() : w == mskDate ? m_entry.checkDate() : m_entry.checkSerial();
        fromEntry();
        // A check refuses by returning Stay or the field it was called for. Any other Field means
        // success; it is not followed here, as the user has already chosen where to go by Tab or
        // mouse.
        refused = f == Field::Stay || (w == mskHeadAc && f == Field::Book) || (w == mskDate && f == Field::Date) ||
                  (w == mskSrNo && f == Field::Serial);
        // For the serial, being sent back to the type counts as a refusal too, and the focus
        // returns to the serial box.
        if (w == mskSrNo && f == Field::Type) refused = true;
    } else if (w == mskDisp_PtyCode) {
        // An empty account may be left without a message; fillLedger() asks for it when the ledger
        // is loaded.
        if (t.trimmed().isEmpty()) return;
        const auto name = ledgerAccountName(*m_ctx.vDb, m_vState == kStateGeneralLedger, t);
        if (name) lblDisp_PtyName->setText(*name);
        else {
            mskDisp_PtyCode->clear();
            lblDisp_PtyName->clear();
            refused = true;
        }
    } else {
        refused = !checkYearDate(m_ctx, m_s.prompter, t);
        if (!refused) e->setText(t);
    }
    // Recorded once more because the check may have rewritten or cleared the text. With only the
    // first record, the next leave would see a change the user never made.
    m_checked.insert(w, e->text());
    // Queued because this runs in the middle of a focus change; the call waits until the new
    // widget has its focus and then takes it back. With the box as context object, the call is
    // dropped if the box is deleted first.
    if (refused) QMetaObject::invokeMethod(e, [e] { e->setFocus(); }, Qt::QueuedConnection);
}

void frmFinance::onEscape(QWidget* w) {
    if (m_vState == kStateVoucherDetail) {
        // m_entry knows which display the detail was opened from. The list there still holds its
        // rows, so nothing is loaded and the user finds the same line.
        const QString back = m_entry.leaveDetail();
        setState(back);
        if (isLedgerState(back)) lvwDisp->setFocus();
        else {
            showPanel(QStringLiteral("picVchrReg"));
            lvwVReg_Display->setFocus();
        }
        return;
    }
    // Esc leaves a ledger opened from the trial balance only when its list has the focus. The
    // trial balance's rows are still in place, so going back needs no fill.
    if (w == lvwDisp && !m_returnState.isEmpty() && isLedgerState(m_vState)) {
        setState(m_returnState);
        lvwLdgr->setFocus();
    }
}

// Sees focus and key events of the watched widgets. Returning true consumes a key; focus events
// are only observed and continue to the widget.
bool frmFinance::eventFilter(QObject* watched, QEvent* event) {
    auto* w = qobject_cast<QWidget*>(watched);
    if (w && event->type() == QEvent::FocusIn) {
        if (w == lvwEntry) setLegend(kEntryListLegend);
        else if (w == txtNarrarion) setLegend(kNarrationLegend);
        if (auto* e = qobject_cast<QLineEdit*>(w))
            QMetaObject::invokeMethod(e, [e] { e->selectAll(); }, Qt::QueuedConnection);
    } else if (w && event->type() == QEvent::FocusOut) {
        if (w == lvwEntry || w == txtNarrarion) setLegend(QString());
        const Qt::FocusReason reason = static_cast<QFocusEvent*>(event)->reason();
        // Only a leave by Tab, Shift+Tab or mouse is checked. The setFocus() calls in this class
        // carry another reason, so the program's own moves after a finished step do not start a
        // check, nor does switching to another window.
        if (reason == Qt::TabFocusReason || reason == Qt::BacktabFocusReason || reason == Qt::MouseFocusReason)
            guarded([&] { onLeave(w); });
    }
    if (!w || event->type() != QEvent::KeyPress) return QWidget::eventFilter(watched, event);
    auto* k = static_cast<QKeyEvent*>(event);
    // Tested before the field keys, so the toolbar's shortcuts work from any watched widget. The
    // key is used up even if its button is disabled and nothing runs.
    if (const auto b = buttonForKey(k->key(), k->modifiers())) {
        guarded([&] { runButton(*b); });
        return true;
    }
    // Keys of the list views' viewports come through the view itself.
    QWidget* target = w;
    // A list's viewport is a child of the view. Mapping it to the view lets the handlers compare
    // against lvwEntry, lvwDisp and the others directly.
    if (auto* view = qobject_cast<QTreeView*>(w->parentWidget()); view && view->viewport() == w) target = view;
    switch (k->key()) {
    case Qt::Key_Return:
    case Qt::Key_Enter:
        guarded([&] { onEnter(target); });
        return true;
    case Qt::Key_F12:
        guarded([&] { onF12(target); });
        return true;
    case Qt::Key_Escape:
        guarded([&] { onEscape(target); });
        return true;
    case Qt::Key_Delete:
        // Delete removes a line only from the entry list of an open entry. Elsewhere it is not
        // consumed, so in a text box it still deletes a character.
        if (target == lvwEntry && m_entry.editable() && lvwEntry->currentIndex().isValid()) {
            guarded([&] {
                toEntry();
                const Field f = m_entry.deleteEntryLine(lvwEntry->currentIndex().row());
                fromEntry();
                focusField(f);
            });
            return true;
        }
        break;
    default: break;
    }
    return QWidget::eventFilter(watched, event);
}

} // namespace quillon::finance
