/*
 * Adds or edits one derivative series in a dialog. In Edit the constructor loads the record named
 * by vRecFilter and locks the fields that identify it; in Add it starts from the context's
 * exchange. Leaving a field by Enter or by moving the focus runs check, which validates it, fills
 * the fields that depend on it and names the next one. A valid exchange symbol leads on to
 * symbolDone, which in Add generates the code and name and can start Save. m_busy keeps focus
 * changes caused by messages from starting another check, and m_closed stops checks and saves once
 * the dialog has ended.
 */
#include "frmScript.h"

#include "MasterList.h"
#include "MasterScreen.h"
#include "Pickers.h"
#include "SharedForms.h"
#include "VB.h"

#include <QAction>
#include <QApplication>
#include <QComboBox>
#include <QFocusEvent>
#include <QFormLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPointer>
#include <QStatusBar>
#include <QTimer>
#include <QToolBar>
#include <QVBoxLayout>

namespace quillon::masters {

// The boxes are filled before the event filters and the focus signal are connected, so nothing set
// here can start a check.
frmScript::frmScript(WorkingContext& ctx, const Services& services, const QString& status, const QString& recFilter,
                     const QString& parentForm, AddProductHook addProduct, QWidget* parent)
    : QDialog(parent, Qt::Dialog | Qt::WindowTitleHint | Qt::WindowCloseButtonHint | Qt::MSWindowsFixedSizeDialogHint),
      vStatus(status), vRecFilter(recFilter), vParentForm(parentForm), m_ctx(ctx), m_s(services),
      m_addProduct(std::move(addProduct)) {
    setUpWindow(this, parent, QStringLiteral("frmScript"), QStringLiteral("Series Entry"));
    m_pick = listPicker(m_ctx, this);
    m_pickDate = datePicker(m_ctx, m_s.clock, this);

    tlbScript = makeToolbar(this, QStringLiteral("tlbScript"), entryButtons(QStringLiteral("Exit")), actions);
    connect(actions.value(QStringLiteral("Save")), &QAction::triggered, this, &frmScript::Save);
    connect(actions.value(QStringLiteral("Exit")), &QAction::triggered, this, &frmScript::Exit);
    const bool editing = vStatus == QLatin1String("Edit");
    createFormHeader(this, editing ? QStringLiteral("SERIES (EDIT)") : QStringLiteral("SERIES (ADD)"));

    // Both helpers also enter the new box in m_fields. That list decides which widgets get the
    // event filter, where Enter confirms and whose loss of focus runs check, so a box created
    // without them would take no part in validation.
    auto line = [this](const QString& name) {
        auto* e = new QLineEdit(this);
        e->setObjectName(name);
        m_fields << e;
        return e;
    };
    auto combo = [this](const QString& name) {
        auto* c = new QComboBox(this);
        c->setObjectName(name);
        m_fields << c;
        return c;
    };
    cmbExchange = combo(QStringLiteral("cmbExchange"));
    mskEqScpCode = line(QStringLiteral("mskEqScpCode"));
    mskEqScpCode->setMaxLength(50);
    lblEqScpName = new QLabel(this);
    lblEqScpName->setObjectName(QStringLiteral("lblEqScpName"));
    cmbType = combo(QStringLiteral("cmbType"));
    cmbOpType = combo(QStringLiteral("cmbOpType"));
    mskMktLot = line(QStringLiteral("mskMktLot"));
    mskMultiplier = line(QStringLiteral("mskMultiplier"));
    mskQuotMultiplier = line(QStringLiteral("mskQuotMultiplier"));
    mskStrikePrice = line(QStringLiteral("mskStrikePrice"));
    mskExpiryDate = line(QStringLiteral("mskExpiryDate"));
    mskExpiryDate->setMaxLength(10);
    mskNseSymbol = line(QStringLiteral("mskNseSymbol"));
    mskNseSymbol->setMaxLength(50);
    mskScpCode = line(QStringLiteral("mskScpCode"));
    mskScpCode->setMaxLength(50);
    mskScpName = line(QStringLiteral("mskScpName"));
    mskScpName->setMaxLength(100);

    QStatusBar* stScript = makeStatusBar(this, QStringLiteral("stScript"), &stScriptPanel1);
    stScriptPanel1->setText(QStringLiteral("F1 - HELP | F3 - SAVE | ESC - RETURN"));

    auto* form = new QFormLayout;
    form->addRow(QStringLiteral("Exchange"), cmbExchange);
    auto* product = new QHBoxLayout;
    product->addWidget(mskEqScpCode);
    product->addWidget(lblEqScpName, 1);
    form->addRow(QStringLiteral("Product"), product);
    form->addRow(QStringLiteral("Type"), cmbType);
    form->addRow(QStringLiteral("Opt. Type"), cmbOpType);
    form->addRow(QStringLiteral("Mkt. Lot"), mskMktLot);
    form->addRow(QStringLiteral("Multiplier"), mskMultiplier);
    form->addRow(QStringLiteral("Quot. Multi."), mskQuotMultiplier);
    form->addRow(QStringLiteral("Strike Price"), mskStrikePrice);
    form->addRow(QStringLiteral("Expiry Date"), mskExpiryDate);
    form->addRow(QStringLiteral("Ex. Symbol"), mskNseSymbol);
    form->addRow(QStringLiteral("Series Code"), mskScpCode);
    form->addRow(QStringLiteral("Series Name"), mskScpName);
    QVBoxLayout* body = masterLayout(this, tlbScript, {8, 4, 8, 4}, stScript, -1);
    body->addLayout(form);

    // On load.
    FillExchangeList(m_ctx, cmbExchange);
    if (editing) {
        const QString ex = vRecFilter.section(QLatin1Char('|'), 0, 0);
        const QString code = vRecFilter.section(QLatin1Char('|'), 1);
        // Stays empty when no database is open, the read fails or no record is found. The boxes
        // then remain blank, and the identifying fields are disabled all the same.
        std::optional<SeriesValues> v;
        try {
            if (m_ctx.vDb)
                v = readSeries(*m_ctx.vDb, ex, code);
        } catch (const DbError& e) {
            m_s.prompter.message(e.text(), Icon::Critical, kAppTitle);
        }
        // Drops any selection left by filling the list, so that a missing record shows no exchange
        // instead of an unrelated one.
        cmbExchange->setCurrentIndex(-1);
        if (v) {
            // An exchange that is no longer in the list is added, because findText could not
            // select it otherwise.
            if (cmbExchange->findText(v->exCode) < 0)
                cmbExchange->addItem(v->exCode);
            cmbExchange->setCurrentIndex(cmbExchange->findText(v->exCode));
            // This has to come before the two type boxes are set, since fillTypes empties both of
            // them.
            fillTypes(v->exCode);
            if (isOptionType(v->scpType))
                cmbOpType->addItems({QStringLiteral("CE"), QStringLiteral("PE")});
            cmbType->setCurrentIndex(cmbType->findText(v->scpType));
            // A stored option type outside the offered ones is added so that it still shows: with
            // CE and PE listed and CA stored, CA becomes index 2 and is selected. An empty one
            // adds nothing and leaves the box unselected.
            if (cmbOpType->findText(v->opType) < 0 && !v->opType.isEmpty())
                cmbOpType->addItem(v->opType);
            cmbOpType->setCurrentIndex(cmbOpType->findText(v->opType));
            mskEqScpCode->setText(v->productCode);
            mskMktLot->setText(v->mktLot);
            mskMultiplier->setText(v->multiplier);
            mskQuotMultiplier->setText(v->quotMultiplier);
            mskStrikePrice->setText(v->strikePrice);
            mskExpiryDate->setText(v->expiryDate);
            mskNseSymbol->setText(v->nseSymbol);
            mskScpCode->setText(v->scpCode);
            mskScpName->setText(v->scpName);
        }
        // What stays open in Edit is the lot, the expiry date and the series name, plus the
        // multipliers where the exchange allows them.
        for (QWidget* w : {static_cast<QWidget*>(cmbExchange), static_cast<QWidget*>(mskScpCode),
                           static_cast<QWidget*>(mskEqScpCode), static_cast<QWidget*>(cmbType),
                           static_cast<QWidget*>(cmbOpType), static_cast<QWidget*>(mskStrikePrice),
                           static_cast<QWidget*>(mskNseSymbol)})
            w->setEnabled(false);
    } else {
        // An exchange missing from the list gives -1, so the box starts unselected. The types are
        // not filled yet; that happens when the exchange is confirmed.
        cmbExchange->setCurrentIndex(cmbExchange->findText(m_ctx.vExCode));
    }
    // afterLot later reads this enabled state to decide whether Enter on the lot goes to the
    // multipliers or past them.
    const bool multipliers = seriesMultipliersEditable(cmbExchange->currentText());
    mskMultiplier->setEnabled(multipliers);
    mskQuotMultiplier->setEnabled(multipliers);
    vHelpMsg = seriesHelpText();

    for (QWidget* w : m_fields) {
        w->installEventFilter(this);
        if (auto* c = qobject_cast<QComboBox*>(w))
            c->setFocusPolicy(Qt::StrongFocus);
    }
    // The signal covers the whole application, so onFocusChanged has to sort out the changes that
    // do not concern this dialog.
    connect(qApp, &QApplication::focusChanged, this, &frmScript::onFocusChanged);
    previewKeys(this, this);
}

// The application object outlives the dialog, and destroying child widgets can still change the
// focus. Disconnecting first keeps onFocusChanged from running on a partly destroyed dialog.
frmScript::~frmScript() { disconnect(qApp, nullptr, this, nullptr); }

void frmScript::setPickList(PickList pick) { m_pick = std::move(pick); }
void frmScript::setPickDate(std::function<void(QLineEdit*)> pick) { m_pickDate = std::move(pick); }

// check returns this result as its own verdict, so refuse has to yield false. Save passes a null
// box when no single field is to blame.
bool frmScript::fail(const QString& message, QWidget* box, Icon icon) {
    return refuse(m_s.prompter, message, box, icon);
}

// The valid types depend on the exchange, so the old type and option type are both dropped, and -1
// makes the user choose a type again.
void frmScript::fillTypes(const QString& exchange) {
    cmbType->clear();
    cmbType->addItems(seriesTypes(exchange));
    cmbType->setCurrentIndex(-1);
    cmbOpType->clear();
}

void frmScript::confirmExchange() { fillTypes(cmbExchange->currentText()); }

// For an option type the choices are rebuilt without a selection and the strike price is opened.
// For other types both boxes are locked and the strike is set to 0, so a strike of 150 entered for
// an option does not stay behind when the type changes.
void frmScript::confirmType() {
    if (isOptionType(cmbType->currentText())) {
        cmbOpType->clear();
        cmbOpType->addItems({QStringLiteral("CE"), QStringLiteral("PE")});
        cmbOpType->setCurrentIndex(-1);
        cmbOpType->setEnabled(true);
        mskStrikePrice->setEnabled(true);
    } else {
        cmbOpType->setEnabled(false);
        mskStrikePrice->setEnabled(false);
        mskStrikePrice->setText(QStringLiteral("0"));
    }
}

// Returns the first enabled box after the lot. With the multipliers locked, an option type goes to
// the strike price and any other type goes to the expiry date.
QWidget* frmScript::afterLot() const {
    if (mskMultiplier->isEnabled())
        return mskMultiplier;
    if (mskStrikePrice->isEnabled())
        return mskStrikePrice;
    return mskExpiryDate;
}

// Line edits are trimmed and combo texts taken as they are. Numbers and dates remain text and
// nothing is validated here, so Save tests the result with seriesComplete.
SeriesValues frmScript::values() const {
    SeriesValues v;
    v.exCode = cmbExchange->currentText();
    v.productCode = mskEqScpCode->text().trimmed();
    v.scpType = cmbType->currentText();
    v.opType = cmbOpType->currentText();
    v.mktLot = mskMktLot->text().trimmed();
    v.multiplier = mskMultiplier->text().trimmed();
    v.quotMultiplier = mskQuotMultiplier->text().trimmed();
    v.strikePrice = mskStrikePrice->text().trimmed();
    v.expiryDate = mskExpiryDate->text().trimmed();
    v.nseSymbol = mskNseSymbol->text().trimmed();
    v.scpCode = mskScpCode->text().trimmed();
    v.scpName = mskScpName->text().trimmed();
    return v;
}

// Returns true when the field may be left. next tells Enter where to go and stays null when there
// is no onward box, as for the exchange symbol; onFocusChanged ignores it, because the user has
// already chosen a target. Besides validating, a check may rewrite other boxes.
bool frmScript::check(QWidget* field, QWidget** next) {
    *next = nullptr;
    // An empty message means the value passed. A reset value, when there is one, replaces the text
    // before the message appears; without it the typed text stays for correction.
    auto numeric = [this](const FieldCheck& c, QLineEdit* box) {
        if (c.message.isEmpty())
            return true;
        if (c.reset)
            box->setText(*c.reset);
        return fail(c.message, box);
    };
    try {
        if (field == cmbExchange) {
            if (cmbExchange->currentIndex() < 0)
                return false;
            // The type list is rebuilt even when the exchange is unchanged, so a type chosen
            // earlier has to be chosen again.
            confirmExchange();
            *next = mskEqScpCode;
        } else if (field == mskEqScpCode) {
            if (mskEqScpCode->text().trimmed().isEmpty()) {
                mskEqScpCode->clear();
                return fail(QStringLiteral("Invalid Scrip Code."), mskEqScpCode);
            }
            // Without an open database the product counts as not found.
            const std::optional<ProductInfo> p =
                m_ctx.vDb ? seriesProduct(*m_ctx.vDb, cmbExchange->currentText(), mskEqScpCode->text())
                          : std::nullopt;
            if (!p) {
                mskEqScpCode->clear();
                return fail(QStringLiteral("Invalid Scrip Code !"), mskEqScpCode, Icon::Exclamation);
            }
            // The product supplies the starting values for the series and overwrites what these
            // boxes held, including multiplier boxes the user cannot edit.
            lblEqScpName->setText(p->name);
            mskMktLot->setText(p->mktLot);
            mskNseSymbol->setText(p->nseSymbol);
            mskMultiplier->setText(p->multiplier);
            mskQuotMultiplier->setText(p->quotMultiplier);
            *next = cmbType;
        } else if (field == cmbType) {
            if (cmbType->currentIndex() < 0) {
                // The first type is selected before the refusal, so pressing Enter again accepts
                // it. With no types listed the box stays at -1 and is refused each time.
                cmbType->setCurrentIndex(cmbType->count() > 0 ? 0 : -1);
                return fail(QStringLiteral("Invalid Type."), cmbType);
            }
            // This must run before the next box is picked, because it decides whether the option
            // type is enabled.
            confirmType();
            *next = cmbOpType->isEnabled() ? static_cast<QWidget*>(cmbOpType) : mskMktLot;
        } else if (field == cmbOpType) {
            if (cmbOpType->currentText().trimmed().isEmpty())
                return fail(QStringLiteral("Invalid Opt. Type."), cmbOpType);
            *next = mskMktLot;
        } else if (field == mskMktLot) {
            if (!numeric(checkSeriesMktLot(mskMktLot->text()), mskMktLot))
                return false;
            *next = afterLot();
        } else if (field == mskMultiplier) {
            if (!numeric(checkSeriesMultiplier(mskMultiplier->text()), mskMultiplier))
                return false;
            *next = mskQuotMultiplier;
        } else if (field == mskQuotMultiplier) {
            if (!numeric(checkSeriesQuotMultiplier(mskQuotMultiplier->text()), mskQuotMultiplier))
                return false;
            *next = mskStrikePrice->isEnabled() ? static_cast<QWidget*>(mskStrikePrice) : mskExpiryDate;
        } else if (field == mskStrikePrice) {
            if (!numeric(checkSeriesStrikePrice(mskStrikePrice->text()), mskStrikePrice))
                return false;
            *next = mskExpiryDate;
        } else if (field == mskExpiryDate) {
            if (!vb::IsDate(mskExpiryDate->text().trimmed())) {
                mskExpiryDate->clear();
                return fail(QStringLiteral("Invalid Date."), mskExpiryDate);
            }
            *next = mskNseSymbol;
        } else if (field == mskNseSymbol) {
            // No next box is named on success: both callers pass this field on to symbolDone
            // instead.
            if (mskNseSymbol->text().trimmed().isEmpty())
                return fail(QStringLiteral("Invalid exchange symbol."), mskNseSymbol);
        } else if (field == mskScpCode) {
            if (mskScpCode->text().trimmed().isEmpty()) {
                mskScpCode->clear();
                return fail(QStringLiteral("Invalid Scrip Code."), mskScpCode);
            }
            // The code box is disabled in Edit, so a record's own code is not reported here as a
            // duplicate of itself.
            if (m_ctx.vDb && seriesCodeExists(*m_ctx.vDb, mskScpCode->text())) {
                mskScpCode->clear();
                return fail(QStringLiteral("Duplicate Scrip Code Found !"), mskScpCode, Icon::Exclamation);
            }
            *next = mskScpName;
        } else if (field == mskScpName) {
            if (mskScpName->text().trimmed().isEmpty()) {
                mskScpName->clear();
                return fail(QStringLiteral("Invalid Series Name."), mskScpName);
            }
            *next = cmbType;
        }
    } catch (const DbError& e) {
        // A database error counts as a failed check, so the user stays on the field that could not
        // be verified.
        return fail(e.text(), field);
    }
    return true;
}

void frmScript::symbolDone() {
    // The code and name come from the rule in Add only (the box is disabled in Edit).
    if (vStatus == QLatin1String("Add")) {
        // A generated pair replaces any code and name already typed; when the rule gives no
        // result, both boxes keep their text.
        if (const auto made = generateSeriesCode(values())) {
            mskScpCode->setText(made->first);
            mskScpName->setText(made->second);
        }
    }
    // With both texts present the entry goes straight on to the save question. If either is empty
    // nothing more happens, and the user fills it in by hand.
    if (!mskScpCode->text().trimmed().isEmpty() && !mskScpName->text().trimmed().isEmpty())
        Save();
}

void frmScript::enter(QWidget* field) {
    if (m_busy || m_closed)
        return;
    // check may show a message box, which takes the focus from the field. While the flag is up,
    // onFocusChanged ignores that and does not run a second check.
    m_busy = true;
    QWidget* next = nullptr;
    const bool ok = check(field, &next);
    m_busy = false;
    if (!ok)
        return;
    if (field == mskNseSymbol) {
        symbolDone();
        return;
    }
    if (next) {
        next->setFocus();
        SelectAllText(next);
    }
}

// A missing old or new widget means the focus came from or went outside the application, which is
// not leaving a field.
void frmScript::onFocusChanged(QWidget* old, QWidget* now) {
    if (m_busy || m_closed || !old || !now || old == now || !m_fields.contains(old))
        return;
    // Moving to another window, such as a picker or a message, does not count as leaving the field
    // either.
    if (now->window() != this)
        return;
    // Qt delivers FocusOut before it emits focusChanged, so eventFilter has already stored the
    // reason for this change. It is reset once read, so that it cannot be taken for the reason of
    // a later change.
    const bool byUser = leftByUser(m_leaveReason);
    m_leaveReason = Qt::OtherFocusReason;
    if (!byUser)
        return;
    m_busy = true;
    QWidget* next = nullptr;
    const bool ok = check(old, &next);
    m_busy = false;
    if (!ok) {
        // The user goes back to the box that failed, not on to the one they picked.
        refocusLater(this, old);
        return;
    }
    if (old == mskNseSymbol) {
        symbolDone();
        return;
    }
    SelectAllText(now);
}

void frmScript::Save() {
    if (m_closed)
        return;
    // The flag stays up through the question, the write, the success message and the list refresh,
    // all of which can move the focus. Each return below has to lower it first, or field checking
    // would stay off while the dialog remains open.
    m_busy = true;
    const Answer a = m_s.prompter.yesNo(QStringLiteral("Are You Sure ?"), Icon::Question, kAppTitle);
    const SeriesValues v = values();
    if (!seriesComplete(v)) {
        m_busy = false;
        fail(QStringLiteral("Incomplete information."), mskMktLot);
        return;
    }
    if (a != Answer::Yes) {
        m_busy = false;
        return;
    }
    try {
        // Thrown so that the catch below reports a missing database like any other database
        // failure and leaves the dialog open with its values.
        if (!m_ctx.vDb)
            throw DbError(QStringLiteral("No database is open."));
        // A duplicate in Add or a billed series in Edit ends the save with a message and keeps the
        // dialog open, so the typed values are not lost.
        if (vStatus == QLatin1String("Add")) {
            if (addSeries(*m_ctx.vDb, v) == SeriesSave::Duplicate) {
                m_busy = false;
                fail(QStringLiteral("Duplicate series found."), nullptr);
                return;
            }
            m_s.prompter.message(QStringLiteral("Series Added Sucessfully."), Icon::Information, kAppTitle);
        } else {
            if (editSeries(*m_ctx.vDb, v) == SeriesSave::Billed) {
                m_busy = false;
                fail(kSeriesBilledMessage, nullptr);
                return;
            }
            m_s.prompter.message(QStringLiteral("Series Updated Sucessfully."), Icon::Information, kAppTitle);
        }
    } catch (const DbError& e) {
        m_busy = false;
        fail(e.text(), nullptr);
        return;
    }
    // Runs after the write, so the list reads the new state, and before accept, while the dialog
    // still exists.
    if (vParentForm == QLatin1String("frmScpMast") && onSaved)
        onSaved();
    // Set before accept because closing moves the focus, and the box being left must not be
    // checked again. Exit keeps the same order.
    m_closed = true;
    m_busy = false;
    accept();
}

void frmScript::Exit() {
    m_closed = true;
    reject();
}

bool frmScript::eventFilter(QObject* watched, QEvent* event) {
    // Only records the reason for onFocusChanged; the event itself carries on to the field.
    if (event->type() == QEvent::FocusOut && m_fields.contains(qobject_cast<QWidget*>(watched)))
        m_leaveReason = static_cast<QFocusEvent*>(event)->reason();
    if (event->type() == QEvent::KeyPress) {
        auto* key = static_cast<QKeyEvent*>(event);
        QWidget* field = qobject_cast<QWidget*>(watched);
        // A key that is dealt with returns true and does not reach the field. A break passes it to
        // the base class, which lets the widget handle it as usual.
        switch (key->key()) {
        case Qt::Key_F1:
            m_s.prompter.message(vHelpMsg, Icon::Information, kAppTitle);
            return true;
        case Qt::Key_F3:
            // A disabled Save button also blocks the key, but F3 is consumed either way. The
            // lookup is dereferenced directly, so the toolbar must contain Save.
            if (actions.value(QStringLiteral("Save"))->isEnabled())
                Save();
            return true;
        case Qt::Key_Escape:
            Exit();
            return true;
        case Qt::Key_Return:
        case Qt::Key_Enter:
            if (m_fields.contains(field)) {
                enter(field);
                return true;
            }
            break;
        case Qt::Key_Tab:
            // Plain Tab on the exchange acts like Enter, so the types are filled and the focus
            // lands on the product. Tab on other fields takes the normal path and is checked
            // through onFocusChanged.
            if (field == cmbExchange && key->modifiers() == Qt::NoModifier) {
                enter(field);
                return true;
            }
            break;
        case Qt::Key_F12:
            if (field == mskEqScpCode) {
                // The list is limited to products of the selected exchange, which is passed as a
                // bound value instead of being written into the SQL text.
                m_pick(QStringLiteral("Product List"),
                       SqlCondition{QStringLiteral("ExCode = ?"), {cmbExchange->currentText()}}, mskEqScpCode);
                if (!mskEqScpCode->text().isEmpty()) {
                    lblEqScpName->setText(m_ctx.vListName);
                    // The extras are read by position: 0 is the lot, 1 the symbol, 2 the
                    // multiplier and 3 the quot. multiplier. The product list has to deliver them
                    // in this order.
                    mskMktLot->setText(m_ctx.vListExtra[0]);
                    mskNseSymbol->setText(m_ctx.vListExtra[1]);
                    mskMultiplier->setText(m_ctx.vListExtra[2]);
                    mskQuotMultiplier->setText(m_ctx.vListExtra[3]);
                }
                // The focus returns to the product box, so a picked code is still validated when
                // the user confirms or leaves it.
                mskEqScpCode->setFocus();
                return true;
            }
            if (field == mskExpiryDate) {
                m_pickDate(mskExpiryDate);
                mskExpiryDate->setFocus();
                return true;
            }
            break;
        case Qt::Key_F9:
            // A product that is not there yet is added in the product entry.
            if (field == mskEqScpCode && m_addProduct) {
                // The product's name and lot are not filled from this call; they appear when check
                // looks up the code. Without a hook, F9 is left to the widget.
                m_addProduct(cmbExchange->currentText(), mskEqScpCode->text().trimmed());
                mskEqScpCode->setFocus();
                return true;
            }
            break;
        default:
            break;
        }
    }
    return QDialog::eventFilter(watched, event);
}

void frmScript::keyPressEvent(QKeyEvent* event) {
    // Receives keys that no child has consumed. Save and Exit are passed as callbacks, so this
    // path ends in the same methods as the toolbar buttons.
    if (!entryFormKey(event, m_s.prompter, vHelpMsg, [this] { Save(); }, [this] { Exit(); }))
        QDialog::keyPressEvent(event);
}

void frmScript::showEvent(QShowEvent* event) {
    QDialog::showEvent(event);
    ShowFormHeader(m_ctx, this, tlbScript);
}

} // namespace quillon::masters
