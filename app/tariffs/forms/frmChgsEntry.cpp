/*
 * Builds the dialog for one charge, loads a record or a fresh default into it, and writes it back
 * through the rule functions of ChgsMast. The constructor sets the pickers, then build() makes the
 * widgets and ties a check to most fields, then load() fills them through showEntry().
 * SaveCharge() goes the other way: entry() gathers the widgets into a ChargeEntry, which is
 * checked as a whole and then added or edited. vStatus decides between the two modes, and m_loaded
 * and m_closing block a save that must not run.
 */
#include "frmChgsEntry.h"

#include "MasterList.h"
#include "Pickers.h"
#include "SharedForms.h"

#include <QComboBox>
#include <QGridLayout>
#include <QLabel>
#include <QLineEdit>
#include <QStatusBar>
#include <QToolBar>
#include <QVBoxLayout>

namespace quillon::tariffs {

frmChgsEntry::frmChgsEntry(WorkingContext& ctx, const Services& services, const QString& status,
                           const QString& chrgId, QWidget* parent)
    : TariffEntryDialog(ctx, services, QStringLiteral("frmChgsEntry"), QStringLiteral("Charges Entry"),
                        QStringLiteral("CHARGES ENTRY"), kEntryLegend, parent),
      vStatus(status), vFilter(chrgId) {
    // The pickers are plain function members, and the field handlers call them through this object
    // when a pick is made. A caller can therefore replace them after construction and the new one
    // is used.
    pickList = [this](const QString& caption, const SqlCondition& c, QLineEdit* code) {
        PickFromList(m_ctx, caption, c, code, nullptr, this);
    };
    pickDate = [this](QLineEdit* box) { PickDate(m_ctx, m_s.clock, box, this); };
    // The order matters: load() writes into widgets that build() creates.
    build();
    load();
}

void frmChgsEntry::ChargeOnList(const QString& action, QComboBox* list, const QString& code) {
    if (action == QLatin1String("Fill")) {
        // Fill appends to what the list already holds, so it is meant for an empty list and is
        // called once, from build().
        list->addItems(chargeOnTexts());
    } else if (action == QLatin1String("Get")) {
        // An unknown code gives an empty text and leaves the current choice alone. A known text
        // that is not in the list makes findText return -1, which clears the choice.
        const QString text = chargeOnText(code);
        if (!text.isEmpty())
            list->setCurrentIndex(list->findText(text));
    }
}

// Makes the widgets first, then registers checks and pickers on them, then lays them out. The
// checks are lambdas that read the widgets when they run, so they see what is on the screen at
// that moment.
void frmChgsEntry::build() {
    mskCode = lineEdit(QStringLiteral("mskCode"), 50);
    cmbExchange = combo(QStringLiteral("cmbExchange"), {});
    FillExchangeList(m_ctx, cmbExchange);
    cmbTrdType = combo(QStringLiteral("cmbTrdType"),
                       {QStringLiteral("B"), QStringLiteral("T"), QStringLiteral("E"), QStringLiteral("C")});
    // The first item is empty so that a charge can be kept without a type here; the field has no
    // check of its own.
    cmbScpType = combo(QStringLiteral("cmbScpType"), {QString(), QStringLiteral("FUT"), QStringLiteral("OPT")});
    cmbRPFlag = combo(QStringLiteral("cmbRPFlag"), {QStringLiteral("Yes"), QStringLiteral("No")});
    mskAcCode = lineEdit(QStringLiteral("mskAcCode"), 50);
    lblAcName = new QLabel(this);
    lblAcName->setObjectName(QStringLiteral("lblAcName"));
    mskStartDt = dateEdit(QStringLiteral("mskStartDt"));
    mskEndDt = dateEdit(QStringLiteral("mskEndDt"));
    cmbChargeOn = combo(QStringLiteral("cmbChargeOn"), {});
    ChargeOnList(QStringLiteral("Fill"), cmbChargeOn);
    cmbExemption = combo(QStringLiteral("cmbExemption"), {QStringLiteral("Yes"), QStringLiteral("No")});
    mskScpCode = lineEdit(QStringLiteral("mskScpCode"), 200);
    lblScpName = new QLabel(this);
    lblScpName->setObjectName(QStringLiteral("lblScpName"));
    mskMinRate = lineEdit(QStringLiteral("mskMinRate"), 20);
    mskChrgAmt = lineEdit(QStringLiteral("mskChrgAmt"), 20);
    mskAmtPer = lineEdit(QStringLiteral("mskAmtPer"), 20);
    mskRndAmt = lineEdit(QStringLiteral("mskRndAmt"), 1);
    cmbRndTo = combo(QStringLiteral("cmbRndTo"), {QStringLiteral("Actual"), QStringLiteral("Next")});

    addField(mskCode, [this] { return report(checkChargeCode(mskCode->text()), mskCode); });
    addField(cmbExchange, [this] { return report(checkExchange(cmbExchange->currentText()), cmbExchange); });
    addField(cmbTrdType, [this] { return report(checkTradeType(cmbTrdType->currentText()), cmbTrdType); });
    addField(cmbScpType);
    addField(cmbRPFlag);
    // The account check also looks up the account's name. A database error is turned into a failed
    // FieldCheck, so it is shown by the same report() call as a wrong code instead of leaving the
    // handler as an exception.
    addField(mskAcCode, [this] {
        QString name;
        FieldCheck c;
        try {
            c = checkIncomeAccount(*m_ctx.vDb, mskAcCode->text(), &name);
        } catch (const DbError& e) {
            c = FieldCheck{e.text(), std::nullopt, Icon::Critical, false};
        }
        // Set after a failure too: if the lookup threw before giving a name, the label is emptied
        // and no longer shows the previous account's name.
        lblAcName->setText(name);
        return report(c, mskAcCode);
    });
    // Offers INCOME accounts only. The name is read from the shared vListName straight after the
    // pick, before another pick can overwrite it.
    setPick(mskAcCode, [this] {
        pickList(QStringLiteral("Ledger A/c List"), SqlCondition{QStringLiteral("Type = 'INCOME'"), {}}, mskAcCode);
        lblAcName->setText(m_ctx.vListName.trimmed().toUpper());
    });
    addField(mskStartDt, [this] { return report(checkStartDate(m_ctx, mskStartDt->text()), mskStartDt); });
    // The end date is checked against the start date on the screen, so both texts are passed.
    // Changing the start date later does not rerun this check until the save.
    addField(mskEndDt,
             [this] { return report(checkEndDate(m_ctx, mskStartDt->text(), mskEndDt->text()), mskEndDt); });
    setPick(mskStartDt, [this] { pickDate(mskStartDt); });
    setPick(mskEndDt, [this] { pickDate(mskEndDt); });
    addField(cmbChargeOn, [this] { return report(checkChargeOn(cmbChargeOn->currentText()), cmbChargeOn); });
    // An empty choice is replaced by "No" and the check fails this once, so the user sees the
    // value that was put in. The next run finds "No" there and passes.
    addField(cmbExemption, [this] {
        if (cmbExemption->currentText().isEmpty()) {
            setComboText(cmbExemption, QStringLiteral("No"));
            return false;
        }
        return true;
    });
    // The product is optional, so this check passes whatever is typed. It only clears the name
    // when the code is blank, or the old name would stay beside an empty box.
    addField(mskScpCode, [this] {
        if (mskScpCode->text().trimmed().isEmpty())
            lblScpName->clear();
        return true;
    });
    // Lists the products of the exchange chosen at the moment of the pick. The exchange is passed
    // as a bound value for the question mark, not pasted into the SQL text.
    setPick(mskScpCode, [this] {
        pickList(QStringLiteral("Product List"),
                 SqlCondition{QStringLiteral("ExCode = ?"), {cmbExchange->currentText()}}, mskScpCode);
        lblScpName->setText(m_ctx.vListName);
    });
    addField(mskMinRate, [this] { return report(checkChargeMinRate(mskMinRate->text()), mskMinRate); });
    addField(mskChrgAmt, [this] { return report(checkChargeAmount(mskChrgAmt->text()), mskChrgAmt); });
    addField(mskAmtPer, [this] { return report(checkAmountPer(mskAmtPer->text()), mskAmtPer); });
    addField(mskRndAmt, [this] { return report(checkChargeRndAmt(mskRndAmt->text()), mskRndAmt); });
    addField(cmbRndTo, [this] { return report(checkChargeRndTo(cmbRndTo->currentText()), cmbRndTo); });
    // Enter on the last field starts the save, the same method the Save override calls.
    setEnterAction(cmbRndTo, [this] { SaveCharge(); });

    auto* grid = new QGridLayout;
    grid->setContentsMargins(10, 6, 10, 6);
    int row = 0;
    // Puts one caption and its box on the next grid row; row is captured by reference and moves on
    // with each call. Code lands on row 0, and A/c Code, the sixth call, on row 5 with its name
    // label in column 2. The order of the calls below is the order on the screen.
    auto put = [&](const QString& caption, QWidget* w, QWidget* beside = nullptr) {
        auto* l = new QLabel(caption, this);
        l->setBuddy(w);
        grid->addWidget(l, row, 0);
        grid->addWidget(w, row, 1);
        if (beside)
            grid->addWidget(beside, row, 2);
        ++row;
    };
    put(QStringLiteral("Code"), mskCode);
    put(QStringLiteral("Exchange"), cmbExchange);
    put(QStringLiteral("Trn Type"), cmbTrdType);
    put(QStringLiteral("Scp. Type"), cmbScpType);
    put(QStringLiteral("RP Flag"), cmbRPFlag);
    put(QStringLiteral("A/c Code"), mskAcCode, lblAcName);
    put(QStringLiteral("Start Date"), mskStartDt);
    put(QStringLiteral("End Date"), mskEndDt);
    put(QStringLiteral("Charge Type"), cmbChargeOn);
    put(QStringLiteral("Exemption"), cmbExemption);
    put(QStringLiteral("Product"), mskScpCode, lblScpName);
    put(QStringLiteral("Min. Rate"), mskMinRate);
    put(QStringLiteral("Chrg Amt"), mskChrgAmt);
    put(QStringLiteral("Amount Per"), mskAmtPer);
    put(QStringLiteral("Rnd Amt."), mskRndAmt);
    put(QStringLiteral("Round To"), cmbRndTo);

    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(2);
    layout->addWidget(toolbar);
    // The stretch of 1 gives spare height to the grid, so the toolbar and status bar keep their
    // own height.
    layout->addLayout(grid, 1);
    layout->addWidget(statusBar);
    // The size is given in twips, 1440 to the inch: 7800 is about 5.4 inches wide and 8400 about
    // 5.8 high.
    setFixedSize(masters::twipsToPixels(7800), masters::twipsToPixels(8400));
    QPalette pal = palette();
    pal.setColor(QPalette::Window, QColor(0xDC, 0xE4, 0xF0));
    setPalette(pal);
    setAutoFillBackground(true);
    watchKeys();
}

// The counterpart of entry(): a field added to one must be added to the other, or its stored value
// is lost on the next save.
void frmChgsEntry::showEntry(const ChargeEntry& e) {
    mskCode->setText(e.chrgCd);
    // A stored exchange that is no longer in the list is added to it. Without this findText would
    // give -1, the box would be blank, and saving the record would write an empty exchange over
    // the stored one.
    if (!e.exCode.isEmpty() && cmbExchange->findText(e.exCode) < 0)
        cmbExchange->addItem(e.exCode);
    cmbExchange->setCurrentIndex(cmbExchange->findText(e.exCode));
    setComboText(cmbTrdType, e.tradeType);
    setComboText(cmbScpType, e.scpType);
    setComboText(cmbRPFlag, e.rpFlag);
    mskAcCode->setText(e.glCode);
    lblAcName->setText(e.glName);
    mskStartDt->setText(e.startDt);
    mskEndDt->setText(e.endDt);
    setComboText(cmbChargeOn, e.chargeOn);
    setComboText(cmbExemption, e.exmpFlag);
    mskScpCode->setText(e.scpCode);
    lblScpName->setText(e.scpName);
    mskMinRate->setText(e.minRate);
    mskChrgAmt->setText(e.chrgAmt);
    mskAmtPer->setText(e.amtPer);
    mskRndAmt->setText(e.rndAmt);
    setComboText(cmbRndTo, e.rndTo);
}

void frmChgsEntry::load() {
    // Every status other than "Edit" is treated as a new charge and starts from the defaults of
    // newCharge().
    if (vStatus != QLatin1String("Edit")) {
        showEntry(newCharge(m_ctx));
        return;
    }
    // The code of an existing charge cannot be changed here. showEvent() also reads this enabled
    // state to choose the first field.
    mskCode->setEnabled(false);
    std::optional<ChargeEntry> e;
    try {
        // A missing connection is thrown as a DbError so that it takes the same path as a failed
        // query.
        if (!m_ctx.vDb)
            throw DbError(QStringLiteral("No database is open."));
        e = loadCharge(*m_ctx.vDb, vFilter);
    } catch (const DbError& err) {
        message(err.text(), Icon::Critical);
    }
    if (!e) {
        // The record is gone: said at once, and nothing can be saved.
        m_loaded = false;
        message(rowVanishedMessage(vFilter), Icon::Critical);
        // Disabling the button is not enough, as Enter on the last field also calls SaveCharge().
        // That way in is stopped by m_loaded.
        actions.value(QStringLiteral("Save"))->setEnabled(false);
        return;
    }
    showEntry(*e);
}

// Takes a snapshot of the screen. Only the charge code and the account code are trimmed; the other
// texts go on as typed, and numbers and dates stay text for the rules to check.
ChargeEntry frmChgsEntry::entry() const {
    ChargeEntry e;
    e.chrgCd = mskCode->text().trimmed();
    e.exCode = cmbExchange->currentText();
    e.tradeType = cmbTrdType->currentText();
    e.scpType = cmbScpType->currentText();
    e.rpFlag = cmbRPFlag->currentText();
    e.glCode = mskAcCode->text().trimmed();
    e.glName = lblAcName->text();
    e.startDt = mskStartDt->text();
    e.endDt = mskEndDt->text();
    e.chargeOn = cmbChargeOn->currentText();
    e.exmpFlag = cmbExemption->currentText();
    e.scpCode = mskScpCode->text();
    e.scpName = lblScpName->text();
    e.minRate = mskMinRate->text();
    e.chrgAmt = mskChrgAmt->text();
    e.amtPer = mskAmtPer->text();
    e.rndAmt = mskRndAmt->text();
    e.rndTo = cmbRndTo->currentText();
    return e;
}

// Finds the box to focus when the check of the whole record fails. A field listed here must be one
// the user can reach.
QWidget* frmChgsEntry::widgetOf(ChargeField f) const {
    switch (f) {
    case ChargeField::Code: return mskCode;
    case ChargeField::Exchange: return cmbExchange;
    case ChargeField::TradeType: return cmbTrdType;
    case ChargeField::Account: return mskAcCode;
    case ChargeField::StartDate: return mskStartDt;
    case ChargeField::EndDate: return mskEndDt;
    case ChargeField::ChargeOn: return cmbChargeOn;
    case ChargeField::MinRate: return mskMinRate;
    case ChargeField::ChrgAmt: return mskChrgAmt;
    case ChargeField::AmtPer: return mskAmtPer;
    case ChargeField::RndAmt: return mskRndAmt;
    case ChargeField::RndTo: return cmbRndTo;
    // The switch has no default, so a compiler that warns about unhandled enum values can point
    // here when a field is added.
    case ChargeField::None: break;
    }
    return nullptr;
}

void frmChgsEntry::SaveCharge() {
    // Stops a second save while the dialog is closing, and a save in Edit when no record was
    // loaded.
    if (m_closing || !m_loaded)
        return;
    const bool editing = vStatus == QLatin1String("Edit");
    // Tested before the question, so the user is not asked to confirm values that cannot be saved.
    // The focus goes to the minimum rate even if the charge amount is the one at fault.
    if (!minAndChargeAreNumbers(entry())) {
        message(kMinChargeNotNumbers, Icon::Critical);
        mskMinRate->setFocus();
        return;
    }
    // Yes goes on to save, No closes the dialog without saving, and any other answer returns to
    // the fields.
    const Answer a = m_s.prompter.yesNoCancel(kSaveEntryQuestion, Icon::Question, kAppTitle);
    if (a == Answer::No) {
        m_closing = true;
        reject();
        return;
    }
    // The focus returns to the first field that can be edited: the exchange in Edit, where the
    // code is disabled, and the code otherwise. The cast gives both branches of the conditional
    // one pointer type.
    if (a != Answer::Yes) {
        (editing ? static_cast<QWidget*>(cmbExchange) : mskCode)->setFocus();
        return;
    }
    // The same snapshot is checked and then stored, so what is written is what passed the checks.
    const ChargeEntry e = entry();
    try {
        if (!m_ctx.vDb)
            throw DbError(QStringLiteral("No database is open."));
        // F3 saves from any field: every check runs again first.
        const ChargeCheck c = checkChargeSave(m_ctx, *m_ctx.vDb, e, !editing);
        if (!c.check.passed()) {
            // A check may allow the user to go on from a field, but not to save. The copy, needed
            // because c is const, turns that permission off before the message is shown.
            FieldCheck stop = c.check;
            stop.goesOn = false;
            report(stop, widgetOf(c.field));
            return;
        }
        m_s.prompter.setBusy(true);
        // An edit is addressed by vFilter, the id given at opening, and not by anything on the
        // screen.
        if (editing)
            editCharge(*m_ctx.vDb, vFilter, e);
        else
            addCharge(*m_ctx.vDb, e);
        m_s.prompter.setBusy(false);
    } catch (const DbError& err) {
        // The exception may have come before or after busy was switched on, so it is switched off
        // in either case; otherwise a failed write would leave the dialog busy.
        m_s.prompter.setBusy(false);
        message(err.text(), Icon::Critical);
        // The exchange is enabled in both modes, unlike the code, so it can always take the focus
        // here.
        cmbExchange->setFocus();
        return;
    }
    // Set before the message, the refresh and accept(), so a save request that arrives during any
    // of them returns at the top.
    m_closing = true;
    message(kEntryUpdated, Icon::Information);
    // The callback is optional, and calling an empty std::function would throw.
    if (refreshList)
        refreshList();
    accept();
}

// The base class handles the event first, then the focus is placed, so that the choice made here
// is the last one.
void frmChgsEntry::showEvent(QShowEvent* event) {
    TariffEntryDialog::showEvent(event);
    (mskCode->isEnabled() ? static_cast<QWidget*>(mskCode) : cmbExchange)->setFocus();
}

} // namespace quillon::tariffs
