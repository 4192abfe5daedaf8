/*
 * Runs one modal dialog that adds trades to an exchange or edits a stored one. The constructor
 * builds the boxes, loads the settlements and lists, then presents a blank entry or the stored
 * row. Enter in a box and leaving it by hand both run check, which tests that one value, fills the
 * labels that depend on it and tells where the focus goes. Save gathers the boxes and labels with
 * values, hands them to saveTradeEntry and puts a refusal back on the box it names. m_busy keeps
 * focus moves caused by questions and pick lists from starting checks, and m_closed marks an exit
 * already agreed to.
 */
#include "frmTradeEntry.h"

#include "SharedForms.h"
#include "TradeSave.h"
#include "VB.h"
#include "frmParty.h"
#include "frmScript.h"
#include "frmScriptEq.h"

#include <QApplication>
#include <QComboBox>
#include <QFocusEvent>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QScreen>
#include <QStatusBar>
#include <QVBoxLayout>

namespace quillon::trades {

namespace {

QLabel* caption(QWidget* parent, const QString& text) {
    auto* l = new QLabel(text, parent);
    return l;
}

} // namespace

// The trimmed exchange and the request are stored first, because the title, the lists and the
// first fill below depend on them. A row that cannot be loaded leaves the dialog built but not
// loaded, so the opener has to ask loaded() before showing it.
frmTradeEntry::frmTradeEntry(WorkingContext& ctx, const Services& services, const TradeEntryRequest& request,
                             QWidget* parent)
    : QDialog(parent, Qt::Dialog | Qt::WindowTitleHint | Qt::WindowCloseButtonHint | Qt::MSWindowsFixedSizeDialogHint),
      vStatus(request.status), vRecFilt(request.tradeId), m_ctx(ctx), m_s(services), m_request(request),
      m_exchange(request.exchange.trimmed()) {
    masters::setUpWindow(this, parent, QStringLiteral("frmTradeEntry"),
                         QStringLiteral("Trade Entry (") + m_exchange + QStringLiteral(")"));
    setModal(true);
    // These defaults open the real lists and entry forms; the setters further down replace them
    // with other functions.
    m_pick = masters::listPicker(m_ctx, this);
    m_pickDate = masters::datePicker(m_ctx, m_s.clock, this);
    m_newSeries = [this](const QString& exchange, const QString& typed) {
        if (isCashSegment(exchange)) {
            // A cash segment's series box looks in the products: the product entry adds one.
            masters::productEntryHook(m_ctx, m_s, this)(exchange, typed);
            return;
        }
        masters::frmScript entry(m_ctx, m_s, QStringLiteral("Add"), {}, QStringLiteral("frmTradeEntry"),
                                 masters::productEntryHook(m_ctx, m_s, this), this);
        entry.exec();
    };
    m_newParty = [this] {
        masters::frmParty entry(m_ctx, m_s, QStringLiteral("AddNew"), {}, this);
        if (entry.loaded())
            entry.exec();
    };

    // Boxes made by line and combo go into m_fields, and that membership is what makes Enter and
    // focus changes run check on them. A box created without these helpers would be accepted
    // unchecked.
    auto line = [this](const QString& name, int maxLength) {
        auto* e = new QLineEdit(this);
        e->setObjectName(name);
        e->setMaxLength(maxLength);
        m_fields << e;
        return e;
    };
    auto combo = [this](const QString& name, bool editable) {
        auto* c = new QComboBox(this);
        c->setObjectName(name);
        c->setEditable(editable);
        // Focus comes by Tab or click but not by the mouse wheel, so scrolling over a list does
        // not pull the focus out of the box being typed in.
        c->setFocusPolicy(Qt::StrongFocus);
        m_fields << c;
        return c;
    };
    auto label = [this](const QString& name) {
        auto* l = new QLabel(this);
        l->setObjectName(name);
        l->setFrameShape(QFrame::StyledPanel);
        return l;
    };

    cmbSettCode = combo(QStringLiteral("cmbSettCode"), true);
    // Typed text must not become a list entry, or an unknown settlement would appear among the
    // real ones.
    cmbSettCode->setInsertPolicy(QComboBox::NoInsert);
    mskTradeDate = line(QStringLiteral("mskTradeDate"), 10);
    // With this mask an untouched box reads as "//" and not as an empty string, so code that tests
    // for a missing date cannot rely on isEmpty.
    mskTradeDate->setInputMask(QStringLiteral("99/99/9999"));
    cmbTrdFlag = combo(QStringLiteral("cmbTrdFlag"), false);
    cmbTrdType = combo(QStringLiteral("cmbTrdType"), false);
    cmbCallPut = combo(QStringLiteral("cmbCallPut"), false);
    mskScpCode = line(QStringLiteral("mskScpCode"), 50);
    mskScpCode->setToolTip(QStringLiteral("Press F9 for new script"));
    lblScpName = label(QStringLiteral("lblScpName"));
    lblExpiryDate = label(QStringLiteral("lblExpiryDate"));
    lblMktLot = label(QStringLiteral("lblMktLot"));
    lblMultiplier = label(QStringLiteral("lblMultiplier"));
    mskQty = line(QStringLiteral("mskQty"), 15);
    mskPrice = line(QStringLiteral("mskPrice"), 15);
    mskSeller = line(QStringLiteral("mskSeller"), 15);
    mskSeller->setToolTip(QStringLiteral("Press F9 for new party"));
    lblSellerName = label(QStringLiteral("lblSellerName"));
    mskBuyer = line(QStringLiteral("mskBuyer"), 15);
    mskBuyer->setToolTip(QStringLiteral("Press F9 for new party"));
    lblBuyerName = label(QStringLiteral("lblBuyerName"));
    lblSellerPrice = label(QStringLiteral("lblSellerPrice"));
    // This label and the buyer's one stay hidden. They carry the price of each side from check or
    // loadRow to values, which reads them for the save.
    lblSellerPrice->setVisible(false);
    lblBuyerPrice = label(QStringLiteral("lblBuyerPrice"));
    lblBuyerPrice->setVisible(false);
    cmdSave = new QPushButton(QStringLiteral("&Save"), this);
    cmdSave->setObjectName(QStringLiteral("cmdSave"));
    // Auto-default buttons in a dialog react to Enter pressed in another box; with this off, Enter
    // belongs to eventFilter alone.
    cmdSave->setAutoDefault(false);
    cmdCancel = new QPushButton(QStringLiteral("Cancel"), this);
    cmdCancel->setObjectName(QStringLiteral("cmdCancel"));
    cmdCancel->setAutoDefault(false);
    connect(cmdSave, &QPushButton::clicked, this, &frmTradeEntry::Save);
    connect(cmdCancel, &QPushButton::clicked, this, &frmTradeEntry::Cancel);

    QStatusBar* stTradeEntry = masters::makeStatusBar(this, QStringLiteral("stTradeEntry"), &stTradeEntryPanel1);

    auto* grid = new QGridLayout;
    int row = 0;
    grid->addWidget(caption(this, QStringLiteral("Sett. No.")), row, 0);
    grid->addWidget(cmbSettCode, row, 1);
    grid->addWidget(caption(this, QStringLiteral("Trade Date")), row, 2);
    grid->addWidget(mskTradeDate, row, 3);
    ++row;
    grid->addWidget(caption(this, QStringLiteral("Flag")), row, 0);
    grid->addWidget(cmbTrdFlag, row, 1);
    grid->addWidget(caption(this, QStringLiteral("Trade Type")), row, 2);
    grid->addWidget(cmbTrdType, row, 3);
    grid->addWidget(caption(this, QStringLiteral("Call / Put")), row, 4);
    grid->addWidget(cmbCallPut, row, 5);
    ++row;
    grid->addWidget(caption(this, QStringLiteral("Series")), row, 0);
    grid->addWidget(mskScpCode, row, 1);
    grid->addWidget(lblScpName, row, 2, 1, 4);
    ++row;
    grid->addWidget(caption(this, QStringLiteral("Expiry Date")), row, 0);
    grid->addWidget(lblExpiryDate, row, 1);
    grid->addWidget(caption(this, QStringLiteral("Mkt Lot")), row, 2);
    grid->addWidget(lblMktLot, row, 3);
    grid->addWidget(caption(this, QStringLiteral("M.plier")), row, 4);
    grid->addWidget(lblMultiplier, row, 5);
    ++row;
    grid->addWidget(caption(this, QStringLiteral("Quantity")), row, 0);
    grid->addWidget(mskQty, row, 1);
    grid->addWidget(caption(this, QStringLiteral("Price")), row, 2);
    grid->addWidget(mskPrice, row, 3);
    ++row;
    grid->addWidget(caption(this, QStringLiteral("Bought From")), row, 0);
    grid->addWidget(mskSeller, row, 1);
    grid->addWidget(lblSellerName, row, 2, 1, 4);
    ++row;
    grid->addWidget(caption(this, QStringLiteral("Sold To")), row, 0);
    grid->addWidget(mskBuyer, row, 1);
    grid->addWidget(lblBuyerName, row, 2, 1, 4);
    grid->addWidget(lblSellerPrice, row, 6);
    grid->addWidget(lblBuyerPrice, row, 7);
    auto* buttons = new QHBoxLayout;
    buttons->addStretch(1);
    buttons->addWidget(cmdSave);
    buttons->addWidget(cmdCancel);
    auto* outer = new QVBoxLayout(this);
    outer->setContentsMargins(0, 0, 0, 0);
    auto* body = new QVBoxLayout;
    body->setContentsMargins(8, 8, 8, 4);
    body->addLayout(grid);
    body->addLayout(buttons);
    outer->addLayout(body);
    outer->addWidget(stTradeEntry);

    // On load.
    loadSettlements();
    // The lists must be filled before the boxes are set, since both branches below look their
    // values up in them.
    fillLists();
    if (adding())
        ClearTradeEntry();
    else
        loadRow();

    for (QWidget* w : m_fields)
        w->installEventFilter(this);
    // The editable combo has a line edit of its own that can receive the events instead of the
    // combo. eventFilter and onFocusChanged translate it back to cmbSettCode.
    if (cmbSettCode->lineEdit())
        cmbSettCode->lineEdit()->installEventFilter(this);
    cmdSave->installEventFilter(this);
    cmdCancel->installEventFilter(this);
    // The signal reports focus changes of the whole application, so the handler has to sort out
    // those that concern this window.
    connect(qApp, &QApplication::focusChanged, this, &frmTradeEntry::onFocusChanged);
}

// The child boxes are deleted later, by the base class, and losing the focus then can emit
// focusChanged. Disconnecting first keeps onFocusChanged from running on an object whose own
// members are already gone.
frmTradeEntry::~frmTradeEntry() { disconnect(qApp, nullptr, this, nullptr); }

// The two pick functions are called without a test and must be callable. The F9 functions may be
// empty, and then F9 gets no special treatment.
void frmTradeEntry::setPickList(masters::PickList pick) { m_pick = std::move(pick); }
void frmTradeEntry::setPickDate(std::function<void(QLineEdit*)> pick) { m_pickDate = std::move(pick); }
void frmTradeEntry::setNewSeries(NewSeries open) { m_newSeries = std::move(open); }
void frmTradeEntry::setNewParty(std::function<void()> open) { m_newParty = std::move(open); }

bool frmTradeEntry::cash() const { return isCashSegment(m_exchange); }

// A database error is shown and the dialog carries on with an empty list, as it does when no
// database is open.
void frmTradeEntry::loadSettlements() {
    m_settlements.clear();
    try {
        if (m_ctx.vDb)
            m_settlements = entrySettlements(*m_ctx.vDb, m_exchange);
    } catch (const DbError& e) {
        m_s.prompter.message(e.text(), Icon::Critical, kAppTitle);
    }
    cmbSettCode->clear();
    for (const EntrySettlement& s : m_settlements)
        cmbSettCode->addItem(s.code);
}

// Filling an empty combo selects its first entry, so each index is set back to -1 to leave the
// choice to the user or to the loaded row. Call/Put stays disabled until an option trade type is
// accepted or loaded.
void frmTradeEntry::fillLists() {
    cmbTrdType->clear();
    cmbTrdType->addItems(entryTradeTypes(m_exchange));
    cmbTrdType->setCurrentIndex(-1);
    cmbCallPut->clear();
    cmbCallPut->addItems(entryCallPut(m_exchange));
    cmbCallPut->setCurrentIndex(-1);
    cmbCallPut->setEnabled(false);
    cmbTrdFlag->clear();
    cmbTrdFlag->addItems(entryFlags());
    cmbTrdFlag->setCurrentIndex(-1);
}

// A readable date is rewritten in the application's own format; text that does not parse is shown
// as it came, so that the user can see and correct it.
void frmTradeEntry::setTradeDate(const QString& text) {
    const auto d = vb::parseDate(text.trimmed());
    mskTradeDate->setText(d ? vb::dateText(*d) : text.trimmed());
}

// The search ignores case, so "eq" selects "EQ". Without keepUnlisted, or with blank text, a value
// not found gives index -1 and clears the selection. With it, an unknown value added to a list of
// three becomes entry 3.
void frmTradeEntry::setCombo(QComboBox* box, const QString& text, bool keepUnlisted) {
    int i = box->findText(text.trimmed(), Qt::MatchFixedString);
    if (i < 0 && keepUnlisted && !text.trimmed().isEmpty()) {
        // A stored value the list does not hold is shown (and saved) as it is.
        box->addItem(text.trimmed());
        i = box->count() - 1;
    }
    box->setCurrentIndex(i);
}

// The two dates kept here are the limits for the later checks of the trade date and flag, so a
// settlement has to be accepted before those checks mean anything.
void frmTradeEntry::acceptSettlement(const EntrySettlement& s) {
    m_settDtFrom = s.from;
    m_settDtTo = s.to;
    cmbSettCode->setToolTip(settlementTip(s));
}

// Used for the first blank entry and again after each added trade. The settlement and date return
// to those of the request, not to those of the trade just saved. Outside the cash segments the
// trade type and option type are not touched, so they carry over to the next trade.
void frmTradeEntry::ClearTradeEntry() {
    cmbSettCode->setCurrentIndex(cmbSettCode->findText(m_request.settlement.trimmed(), Qt::MatchFixedString));
    // Setting the index to -1 empties the text, so the requested code is written afterwards and
    // shows even when the list lacks it.
    cmbSettCode->setEditText(m_request.settlement.trimmed());
    if (const auto s = matchSettlement(m_settlements, m_request.settlement))
        acceptSettlement(*s);
    mskTradeDate->setText(m_request.firstDate.isValid() ? vb::dateText(m_request.firstDate) : QString());
    cmbTrdFlag->setCurrentIndex(cmbTrdFlag->findText(QStringLiteral("T")));
    if (cash())
        cmbTrdType->setCurrentIndex(cmbTrdType->findText(QStringLiteral("EQ")));
    mskScpCode->clear();
    lblScpName->clear();
    lblExpiryDate->clear();
    lblMktLot->clear();
    mskQty->setText(QStringLiteral("0"));
    mskPrice->setText(QStringLiteral("0"));
    mskSeller->clear();
    lblSellerName->clear();
    mskBuyer->clear();
    lblBuyerName->clear();
    lblSellerPrice->clear();
    lblBuyerPrice->clear();
    // No quantity has been accepted for the new trade yet, so Save will apply the market lot test
    // to whatever is typed.
    m_qtyAccepted.clear();
}

// Reads the row being edited into m_original, which also goes to the save later. No database, a
// database error and a row that no longer exists all end with m_loaded false, which makes Save do
// nothing and openTradeEntry skip the dialog.
void frmTradeEntry::loadRow() {
    try {
        if (m_ctx.vDb)
            m_original = loadTrade(*m_ctx.vDb, m_exchange, vRecFilt);
    } catch (const DbError& e) {
        m_s.prompter.message(e.text(), Icon::Critical, kAppTitle);
    }
    if (!m_original) {
        m_loaded = false;
        m_s.prompter.message(kTradeGone, Icon::Critical, kAppTitle);
        return;
    }
    const TradeEntryValues& v = m_original->values;
    cmbSettCode->setCurrentIndex(cmbSettCode->findText(v.settlement.trimmed(), Qt::MatchFixedString));
    cmbSettCode->setEditText(v.settlement);
    if (const auto s = matchSettlement(m_settlements, v.settlement))
        acceptSettlement(*s);
    setTradeDate(v.tradeDate);
    setCombo(cmbTrdFlag, v.flag, true);
    setCombo(cmbTrdType, v.tradeType, true);
    // A cash segment has no option type, so the box keeps its empty, disabled state. Elsewhere the
    // stored value is shown, but the box opens only for an option trade type.
    if (!cash()) {
        setCombo(cmbCallPut, v.callPut, true);
        cmbCallPut->setEnabled(isOptionTradeType(v.tradeType));
    }
    mskScpCode->setText(v.scpCode);
    lblScpName->setText(v.scpName);
    lblExpiryDate->setText(m_original->expiry);
    lblMktLot->setText(v.mktLot);
    lblMultiplier->setText(v.multiplier);
    mskQty->setText(v.qty);
    // The stored quantity counts as accepted: a row loaded with 75 and saved with 75 does not
    // raise the market lot question, while 80 is tested again.
    m_qtyAccepted = v.qty;
    mskPrice->setText(v.price);
    mskSeller->setText(v.seller);
    lblSellerName->setText(m_original->sellerName);
    lblSellerPrice->setText(v.sellerPrice);
    mskBuyer->setText(v.buyer);
    lblBuyerName->setText(m_original->buyerName);
    lblBuyerPrice->setText(v.buyerPrice);
}

// The result is returned straight from check as its refusal. A null box means there is no box to
// send the user back to.
bool frmTradeEntry::fail(const QString& message, QWidget* box, Icon icon) {
    return masters::refuse(m_s.prompter, message, box, icon);
}

void frmTradeEntry::showSeries(const SeriesInfo& s) {
    lblScpName->setText(s.name);
    lblExpiryDate->setText(s.expiry);
    lblMktLot->setText(s.mktLot);
    lblMultiplier->setText(s.multiplier);
}

// Removes what the last series left behind, so a refused code cannot stand beside another series'
// name or expiry. The callers pass "0" as the lot.
void frmTradeEntry::clearSeries(const QString& lot) {
    mskScpCode->clear();
    lblScpName->clear();
    lblExpiryDate->clear();
    lblMktLot->setText(lot);
}

// There are three outcomes. True accepts the value and next names the following box. False with
// next null holds the focus in the field. False with next set means the user must first fill
// another box. Callers have to look at both results.
bool frmTradeEntry::check(QWidget* field, QWidget** next) {
    *next = nullptr;
    try {
        // This may be null. The look-ups below then count as not found and the code is refused.
        Database* db = m_ctx.vDb.get();
        if (field == cmbSettCode) {
            const auto s = matchSettlement(m_settlements, cmbSettCode->currentText());
            if (!s)
                return fail(kInvalidSettlement, cmbSettCode);
            // The typed text is replaced by the code of the matching entry, so the save sees the
            // settlement's own spelling.
            cmbSettCode->setEditText(s->code);
            acceptSettlement(*s);
            *next = mskTradeDate;
        } else if (field == mskTradeDate) {
            // The limits are those of the settlement accepted last, which is why the settlement
            // box comes first.
            if (const QString m = checkTradeDate(mskTradeDate->text(), m_settDtFrom, m_settDtTo); !m.isEmpty())
                return fail(m, mskTradeDate);
            *next = cmbTrdFlag;
        } else if (field == cmbTrdFlag) {
            const QString m = checkTradeFlag(cmbTrdFlag->currentText(), mskTradeDate->text(), m_settDtFrom, m_settDtTo);
            if (!m.isEmpty()) {
                // A refused flag falls back to "T", the same flag a new entry starts with.
                cmbTrdFlag->setCurrentIndex(cmbTrdFlag->findText(QStringLiteral("T")));
                return fail(m, cmbTrdFlag);
            }
            *next = cmbTrdType;
        } else if (field == cmbTrdType) {
            const QString type = cmbTrdType->currentText();
            if (type.trimmed().isEmpty())
                return fail(kInvalidTradeType, cmbTrdType);
            if (isOptionTradeType(type) && !cash()) {
                // The text must be read before clear() empties the box, since editing puts it back
                // after the refill.
                const QString shown = cmbCallPut->currentText();
                cmbCallPut->clear();
                cmbCallPut->addItems(entryCallPut(m_exchange));
                // In "Edit" the option type shown stays, even one the list lacks.
                if (adding())
                    cmbCallPut->setCurrentIndex(-1);
                else
                    setCombo(cmbCallPut, shown, true);
                cmbCallPut->setEnabled(true);
                *next = cmbCallPut;
            } else {
                cmbCallPut->setEnabled(false);
                *next = mskScpCode;
            }
        } else if (field == cmbCallPut) {
            if (cmbCallPut->currentText().trimmed().isEmpty())
                return fail(kInvalidOptType, cmbCallPut);
            *next = mskScpCode;
        } else if (field == mskScpCode) {
            if (mskScpCode->text().trimmed().isEmpty()) {
                clearSeries(QStringLiteral("0"));
                return fail(kInvalidCode, mskScpCode);
            }
            // Outside the cash segments the series look-up depends on the trade type, so that must
            // be chosen first.
            if (!cash() && cmbTrdType->currentText().trimmed().isEmpty()) {
                // Not held: the user is sent to the trade type.
                m_s.prompter.message(kSelectTradeType, Icon::Information, kAppTitle);
                *next = cmbTrdType;
                return false;
            }
            const auto s = db ? lookupSeries(*db, m_exchange, mskScpCode->text(), cmbTrdType->currentText(),
                                             cmbCallPut->currentText())
                              : std::nullopt;
            if (!s) {
                clearSeries(QStringLiteral("0"));
                return fail(kInvalidCode, mskScpCode);
            }
            showSeries(*s);
            *next = mskQty;
        } else if (field == mskQty) {
            const masters::FieldCheck c = checkQuantity(mskQty->text());
            if (!c.passed()) {
                // A failed check brings along the text to put back, which is why reset is read
                // without a test.
                mskQty->setText(*c.reset);
                return fail(c.message, mskQty);
            }
            // A quantity that does not fit the lot is allowed when the user confirms it. Any
            // answer but Yes sets the box to 0 and keeps the focus there.
            if (!quantityFitsLot(mskQty->text(), lblMktLot->text()) &&
                m_s.prompter.yesNo(kQtyLotQuestion, Icon::Question, kAppTitle) != Answer::Yes) {
                mskQty->setText(QStringLiteral("0"));
                mskQty->setFocus();
                return false;
            }
            // Remembering the exact text lets Save skip the lot question for a quantity already
            // agreed to here.
            m_qtyAccepted = mskQty->text();
            *next = mskPrice;
        } else if (field == mskPrice) {
            const masters::FieldCheck c = checkPrice(mskPrice->text());
            if (!c.passed()) {
                mskPrice->setText(*c.reset);
                return fail(c.message, mskPrice);
            }
            // One typed price serves both sides. When editing, accepting the price box therefore
            // replaces the separate seller and buyer prices loaded from the row.
            lblSellerPrice->setText(mskPrice->text().trimmed());
            lblBuyerPrice->setText(mskPrice->text().trimmed());
            *next = mskSeller;
        } else if (field == mskSeller) {
            const auto p = db ? lookupParty(*db, mskSeller->text()) : std::nullopt;
            if (!p) {
                mskSeller->clear();
                lblSellerName->clear();
                return fail(kInvalidCode, mskSeller);
            }
            lblSellerName->setText(p->name);
            // Only a new trade gets a buyer proposed from its seller; in an edit the stored buyer
            // must survive a pass through this box. A proposed code that is not found stays in the
            // box with an empty name.
            if (adding()) {
                mskBuyer->setText(buyerForSeller(m_ctx, m_exchange, *p));
                const auto b = db ? lookupParty(*db, mskBuyer->text()) : std::nullopt;
                lblBuyerName->setText(b ? b->name : QString());
            }
            *next = mskBuyer;
        } else if (field == mskBuyer) {
            const auto p = db ? lookupParty(*db, mskBuyer->text()) : std::nullopt;
            if (!p) {
                mskBuyer->clear();
                lblBuyerName->clear();
                return fail(kInvalidCode, mskBuyer);
            }
            lblBuyerName->setText(p->name);
            *next = cmdSave;
        }
    } catch (const DbError& e) {
        // A failing look-up counts as a refusal, so the value is not passed on unchecked.
        return fail(e.text(), field);
    }
    return true;
}

// Handles Enter. m_busy is held only during the check, because a message shown there moves the
// focus and would otherwise make onFocusChanged check the same field again.
void frmTradeEntry::enter(QWidget* field) {
    if (m_busy || m_closed)
        return;
    m_busy = true;
    QWidget* next = nullptr;
    const bool ok = check(field, &next);
    m_busy = false;
    // A refusal that names another box falls through, so that the user is taken there.
    if (!ok && !next)
        return;
    if (next) {
        next->setFocus();
        SelectAllText(next);
    }
}

// Handles leaving a box by hand. A null widget on either side means the focus came from or went
// outside the application's widgets, which is no step between boxes and is not checked.
void frmTradeEntry::onFocusChanged(QWidget* old, QWidget* now) {
    if (m_busy || m_closed || !old || !now || old == now)
        return;
    QWidget* field = old;
    if (cmbSettCode->lineEdit() && old == cmbSettCode->lineEdit())
        field = cmbSettCode;
    // Moves to another window, such as a pick list or a message, do not count as leaving the
    // field.
    if (!m_fields.contains(field) || now->window() != this)
        return;
    // The combo and its inner line edit are one field, so a move between them is not a departure.
    if (now == field || (field == cmbSettCode && now == cmbSettCode->lineEdit()))
        return;
    const bool byUser = masters::leftByUser(m_leaveReason);
    // The reason is used once. Resetting it keeps an old Tab or click from being credited to a
    // later move made by the program.
    m_leaveReason = Qt::OtherFocusReason;
    // Cancel can be reached even with an invalid value in the box just left.
    if (!byUser || now == cmdCancel)
        return;
    m_busy = true;
    QWidget* next = nullptr;
    const bool ok = check(field, &next);
    m_busy = false;
    if (!ok) {
        // The focus change is still being reported here, so the return to the box is put off. The
        // box named by check takes precedence, as when a series is entered without a trade type.
        masters::refocusLater(this, next ? next : field);
        return;
    }
    // On success the user's own choice of box stands; the next box suggested by check matters only
    // for Enter.
    SelectAllText(now);
}

// Takes the entry as it stands on screen, including the labels that earlier look-ups filled.
// Nothing is validated here; the tests are made by check and by the save.
TradeEntryValues frmTradeEntry::values() const {
    TradeEntryValues v;
    v.settlement = cmbSettCode->currentText().trimmed();
    v.tradeDate = mskTradeDate->text().trimmed();
    v.flag = cmbTrdFlag->currentText();
    v.tradeType = cmbTrdType->currentText();
    v.callPut = cmbCallPut->currentText();
    v.scpCode = mskScpCode->text().trimmed();
    v.scpName = lblScpName->text();
    v.mktLot = lblMktLot->text();
    v.multiplier = lblMultiplier->text();
    v.qty = mskQty->text().trimmed();
    v.price = mskPrice->text().trimmed();
    v.seller = mskSeller->text().trimmed();
    v.sellerPrice = lblSellerPrice->text();
    v.buyer = mskBuyer->text().trimmed();
    v.buyerPrice = lblBuyerPrice->text();
    return v;
}

// Turns the field named by a refused save into its box. None gives a null pointer, and the message
// then appears without moving the focus.
QWidget* frmTradeEntry::fieldOf(EntryField f) const {
    switch (f) {
    case EntryField::Settlement: return cmbSettCode;
    case EntryField::TradeDate: return mskTradeDate;
    case EntryField::Flag: return cmbTrdFlag;
    case EntryField::TradeType: return cmbTrdType;
    case EntryField::CallPut: return cmbCallPut;
    case EntryField::Series: return mskScpCode;
    case EntryField::Qty: return mskQty;
    case EntryField::Price: return mskPrice;
    case EntryField::Seller: return mskSeller;
    case EntryField::Buyer: return mskBuyer;
    case EntryField::None: break;
    }
    return nullptr;
}

// Reached from the button, F3 and Enter on the button. The busy flag also blocks a second save
// while a question of the first one is open.
void frmTradeEntry::Save() {
    if (m_busy || m_closed || !m_loaded)
        return;
    m_busy = true;
    // Clears the flag on every way out of the function, including the early returns after a
    // refusal.
    struct Unbusy {
        bool& b;
        ~Unbusy() { b = false; }
    } unbusy{m_busy};
    if (m_s.prompter.yesNo(kEntrySaveQuestion, Icon::Question, kAppTitle) != Answer::Yes)
        return;
    // A series typed and saved without leaving its box: its labels, and so
    // the market lot of the question below, come from the look-up.
    try {
        if (m_ctx.vDb)
            if (const auto found = lookupSeries(*m_ctx.vDb, m_exchange, mskScpCode->text(), cmbTrdType->currentText(),
                                                cmbCallPut->currentText()))
                showSeries(*found);
    } catch (const DbError&) {
        // The save below reports the database's text.
    }
    // A quantity typed and saved without leaving its box has not met the
    // market lot question yet.
    if (mskQty->text() != m_qtyAccepted && checkQuantity(mskQty->text()).passed() &&
        !quantityFitsLot(mskQty->text(), lblMktLot->text()) &&
        m_s.prompter.yesNo(kQtyLotQuestion, Icon::Question, kAppTitle) != Answer::Yes) {
        mskQty->setText(QStringLiteral("0"));
        mskQty->setFocus();
        return;
    }
    if (!m_ctx.vDb) {
        fail(QStringLiteral("No database is open."), nullptr);
        return;
    }
    m_s.prompter.setBusy(true);
    // m_original is empty for a new trade and holds the row as loaded for an edit.
    const EntrySaveResult r = saveTradeEntry(*m_ctx.vDb, m_exchange, values(), m_original);
    m_s.prompter.setBusy(false);
    if (!r.saved) {
        QWidget* box = fieldOf(r.field);
        // A disabled box cannot take the focus, as with Call/Put for a trade type without options,
        // so its message is shown on its own.
        if (box && box->isEnabled())
            fail(r.message, box);
        else
            fail(r.message, nullptr);
        return;
    }
    m_qtyAccepted = mskQty->text();
    m_s.prompter.message(adding() ? kTradeSaved : kTradeUpdated, Icon::Information, kAppTitle);
    // The opener's callback is optional. It runs after each successful save, so the opener can
    // refresh while the dialog stays open for more trades.
    if (m_request.reload)
        m_request.reload();
    // Adding goes on with a blank entry; only an edit closes the dialog after saving.
    if (adding()) {
        ClearTradeEntry();
        cmbSettCode->setFocus();
        SelectAllText(cmbSettCode);
        return;
    }
    // Set before accept, so that focus changes and a close event during the closing neither check
    // a field nor ask about leaving.
    m_closed = true;
    accept();
}

// The question comes even when nothing was changed. m_closed is set only on Yes, and closeEvent
// reads it to learn the answer.
void frmTradeEntry::Cancel() {
    if (m_closed)
        return;
    m_busy = true;
    const Answer a = m_s.prompter.yesNo(kEntryExitQuestion, Icon::Question, kAppTitle);
    m_busy = false;
    if (a != Answer::Yes)
        return;
    m_closed = true;
    reject();
}

// The list offered depends on the trade type, option type and trade date, so without a usable
// choice the user is sent to the trade type instead.
void frmTradeEntry::pickSeries() {
    const auto pick = seriesPick(m_exchange, cmbTrdType->currentText(), cmbCallPut->currentText(),
                                 mskTradeDate->text());
    if (!pick) {
        m_s.prompter.message(kSelectTradeType, Icon::Information, kAppTitle);
        cmbTrdType->setFocus();
        return;
    }
    // The list takes the focus away from the series box, and the flag keeps that from being
    // checked as a departure.
    m_busy = true;
    m_pick(pick->caption, pick->filter, mskScpCode);
    m_busy = false;
    activateWindow();
    if (!mskScpCode->text().isEmpty()) {
        lblScpName->setText(m_ctx.vListName);
        // The extra columns differ by segment. Cash has the lot in column 0 and no expiry; the
        // others have the expiry in 0 and the lot in 1. The multiplier is in column 2 for both,
        // and a change to the pick's columns must be followed here.
        if (cash()) {
            lblExpiryDate->clear();
            lblMktLot->setText(m_ctx.vListExtra[0]);
            lblMultiplier->setText(m_ctx.vListExtra[2]);
        } else {
            lblExpiryDate->setText(m_ctx.vListExtra[0]);
            lblMktLot->setText(m_ctx.vListExtra[1]);
            lblMultiplier->setText(m_ctx.vListExtra[2]);
        }
    }
    mskScpCode->setFocus();
}

// Serves both seller and buyer: the list writes the code into the given box and leaves the name in
// the context. The code still passes check when the user moves on.
void frmTradeEntry::pickParty(QLineEdit* box, QLabel* name) {
    const EntryPick pick = partyPick();
    m_busy = true;
    m_pick(pick.caption, pick.filter, box);
    m_busy = false;
    activateWindow();
    if (!box->text().isEmpty())
        name->setText(m_ctx.vListName);
    box->setFocus();
}

bool frmTradeEntry::eventFilter(QObject* watched, QEvent* event) {
    QWidget* field = qobject_cast<QWidget*>(watched);
    if (cmbSettCode->lineEdit() && field == cmbSettCode->lineEdit())
        field = cmbSettCode;
    // Qt delivers this event before it emits focusChanged, so the reason is ready when
    // onFocusChanged asks whether the user left the box.
    if (event->type() == QEvent::FocusOut && m_fields.contains(field))
        m_leaveReason = static_cast<QFocusEvent*>(event)->reason();
    if (event->type() == QEvent::FocusIn && qobject_cast<QLineEdit*>(watched) && m_fields.contains(field))
        SelectAllText(field);
    if (event->type() == QEvent::KeyPress) {
        auto* key = static_cast<QKeyEvent*>(event);
        switch (key->key()) {
        // Returning true ends the handling here; otherwise the dialog would see the same key too
        // and could act on it a second time.
        case Qt::Key_F3:
            Save();
            return true;
        case Qt::Key_Escape:
            Cancel();
            return true;
        case Qt::Key_Return:
        case Qt::Key_Enter:
            // Enter confirms a box instead of saving; only on the two buttons does it act as a
            // click.
            if (m_fields.contains(field)) {
                enter(field);
                return true;
            }
            if (field == cmdSave) {
                Save();
                return true;
            }
            if (field == cmdCancel) {
                Cancel();
                return true;
            }
            break;
        // F12 opens the list or calendar belonging to the box. In other boxes the key goes on to
        // the normal handling.
        case Qt::Key_F12:
            if (field == mskTradeDate) {
                m_busy = true;
                m_pickDate(mskTradeDate);
                m_busy = false;
                activateWindow();
                mskTradeDate->setFocus();
                return true;
            }
            if (field == mskScpCode) {
                pickSeries();
                return true;
            }
            if (field == mskSeller) {
                pickParty(mskSeller, lblSellerName);
                return true;
            }
            if (field == mskBuyer) {
                pickParty(mskBuyer, lblBuyerName);
                return true;
            }
            break;
        case Qt::Key_F9:
            // The typed text goes along to the entry form. Nothing is read back afterwards: the
            // focus returns to the box, and the code is looked up when the user confirms it.
            if (field == mskScpCode && m_newSeries) {
                m_busy = true;
                m_newSeries(m_exchange, mskScpCode->text().trimmed());
                m_busy = false;
                activateWindow();
                mskScpCode->setFocus();
                return true;
            }
            if ((field == mskSeller || field == mskBuyer) && m_newParty) {
                m_busy = true;
                m_newParty();
                m_busy = false;
                activateWindow();
                field->setFocus();
                return true;
            }
            break;
        default:
            break;
        }
    }
    return QDialog::eventFilter(watched, event);
}

// Catches the save and exit keys when they reach the dialog itself and not one of the filtered
// boxes.
void frmTradeEntry::keyPressEvent(QKeyEvent* event) {
    if (!masters::saveExitKey(event, [this] { Save(); }, [this] { Cancel(); }))
        QDialog::keyPressEvent(event);
}

void frmTradeEntry::closeEvent(QCloseEvent* event) {
    // The close box asks as Cancel does.
    if (!m_closed) {
        Cancel();
        // Still open means the user did not answer Yes, so the close request is dropped and the
        // entry stays as it was.
        if (!m_closed) {
            event->ignore();
            return;
        }
    }
    QDialog::closeEvent(event);
}

// Puts the dialog at the lower left of its parent. With the parent's top at 100, its height 600
// and a dialog 350 high, y is 350. A dialog 800 high would give -100, which is raised to 0 to keep
// its title on the screen.
void frmTradeEntry::place() {
    QWidget* workspace = parentWidget();
    if (!workspace)
        return;
    // The height is used below, so the dialog has to take its final size first.
    adjustSize();
    const QPoint topLeft = workspace->mapToGlobal(QPoint(0, 0));
    move(topLeft.x(), qMax(0, topLeft.y() + workspace->height() - frameGeometry().height()));
}

void frmTradeEntry::showEvent(QShowEvent* event) {
    QDialog::showEvent(event);
    // Placed after the base class has handled the show event, and so on each showing, not just
    // once at construction.
    place();
    stTradeEntryPanel1->setText(kTradeEntryLegend);
    if (!m_closed) {
        cmbSettCode->setFocus();
        SelectAllText(cmbSettCode);
    }
}

// Blocks until the dialog is closed. When the trade to edit could not be loaded, the constructor
// has already told the user, so this returns without showing anything.
void openTradeEntry(WorkingContext& ctx, const Services& services, QWidget* parent, const TradeEntryRequest& request) {
    frmTradeEntry form(ctx, services, request, parent);
    if (!form.loaded())
        return;
    form.exec();
}

} // namespace quillon::trades
