/*
 * Answers the form's questions about a state, key or field from fixed tables and conditions, and
 * holds no state of its own. The state text drives most of it: it selects the panel and titles,
 * the account lookup, the print command and whether a line can open a ledger. Two paths carry
 * values between panels: a trial-balance line becomes the criteria of a ledger, and the fields of
 * a panel become print settings. Only the date check acts on its surroundings, by prompting the
 * user and rewriting the text it is given.
 */
#include "FinanceWindow.h"

#include "VB.h"

namespace quillon::finance {

// State texts are compared exactly, including case, and the print and drill-down rules below rely
// on these same groupings.
bool isLedgerState(const QString& s) { return s == kStatePartyLedger || s == kStateGeneralLedger; }
bool isTrialBalanceState(const QString& s) { return s == kStatePartyTrialBalance || s == kStateGeneralTrialBalance; }
bool isDisplayState(const QString& s) { return isLedgerState(s) || isTrialBalanceState(s) || s == kStateVoucherRegister; }

std::optional<StateView> stateView(const QString& s) {
    if (s == kStatePartyTrialBalance)
        return StateView{QStringLiteral("picLdgr"), QStringLiteral("PARTY LEDGER TRIAL BALANCE"),
                         QStringLiteral("Finance - Party Ledger Trial Balance")};
    if (s == kStateGeneralTrialBalance)
        return StateView{QStringLiteral("picLdgr"), QStringLiteral("GENERAL LEDGER TRIAL BALANCE"),
                         QStringLiteral("Finance - General Ledger Trial Balance")};
    if (s == kStatePartyLedger)
        return StateView{QStringLiteral("picDisp"), QStringLiteral("PARTY LEDGER"), QStringLiteral("Finance - Party Ledger")};
    if (s == kStateGeneralLedger)
        return StateView{QStringLiteral("picDisp"), QStringLiteral("GENERAL LEDGER"),
                         QStringLiteral("Finance - General Ledger")};
    if (s == kStateVoucherRegister)
        return StateView{QStringLiteral("picVchrReg"), QStringLiteral("VOUCHER REGISTER"),
                         QStringLiteral("Finance - Voucher Register")};
    // The three entry states share one panel and leave the window caption unchanged; the last
    // value enables the panel, so the detail state shows a voucher without opening it for input.
    if (s == kStateAdd) return StateView{QStringLiteral("picEntry"), QStringLiteral("VOUCHER ENTRY (ADD)"), {}, true};
    if (s == kStateEdit) return StateView{QStringLiteral("picEntry"), QStringLiteral("VOUCHER ENTRY (EDIT)"), {}, true};
    if (s == kStateVoucherDetail) return StateView{QStringLiteral("picEntry"), QStringLiteral("VOUCHER DETAIL"), {}, false};
    // The empty state is valid and yields a view with no panel, whereas an unknown text yields no
    // view at all. Callers must test the optional before reading the panel.
    if (s.isEmpty()) return StateView{};
    return std::nullopt;
}

const QList<ButtonDef>& toolbarButtons() {
    // The last value of each row agrees with buttonEnabled when nothing is being entered: Save
    // starts disabled and the others enabled. Change both together.
    static const QList<ButtonDef> buttons = {
        {Button::Add, QStringLiteral("Add"), QStringLiteral("Add"), QStringLiteral("Add"), QStringLiteral("Add (F9)"), true},
        {Button::Edit, QStringLiteral("Edit"), QStringLiteral("Edit"), QStringLiteral("Edit"), QStringLiteral("Edit (F5)"), true},
        {Button::Delete, QStringLiteral("Delete"), QStringLiteral("Del"), QStringLiteral("Delete"),
         QStringLiteral("Delete (Alt+D)"), true},
        {Button::Save, QStringLiteral("Save"), QStringLiteral("Save"), QStringLiteral("Save"), QStringLiteral("Save (F3)"), false},
        {Button::Display, QStringLiteral("Display"), QStringLiteral("Disp"), QStringLiteral("Display"), QString(), true},
        {Button::Print, QStringLiteral("Print"), QStringLiteral("Prnt"), QStringLiteral("Print"), QStringLiteral("Print (Alt+P)"),
         true},
        {Button::Exit, QStringLiteral("Exit"), QStringLiteral("Rtrn"), QStringLiteral("Return"), QStringLiteral("Return (Alt+R)"),
         true},
    };
    return buttons;
}

bool buttonEnabled(Button button, bool entering) { return entering ? button == Button::Save : button != Button::Save; }

std::optional<Button> buttonForKey(int key, Qt::KeyboardModifiers modifiers) {
    // Function keys are settled before the modifiers are examined, so Shift+F5 still means Edit.
    switch (key) {
    case Qt::Key_F3: return Button::Save;
    case Qt::Key_F5: return Button::Edit;
    case Qt::Key_F7: return Button::Display;
    case Qt::Key_F9: return Button::Add;
    default: break;
    }
    // Other modifier flags, such as the keypad's, are masked out before the comparison.
    // Alt+Shift+D leaves two flags set and so presses nothing.
    const Qt::KeyboardModifiers mods = modifiers & (Qt::AltModifier | Qt::ShiftModifier | Qt::ControlModifier);
    if (mods != Qt::AltModifier) return std::nullopt;
    switch (key) {
    case Qt::Key_D: return Button::Delete;
    case Qt::Key_P: return Button::Print;
    case Qt::Key_R: return Button::Exit;
    default: return std::nullopt;
    }
}

// The two closing flags of each Lookup are nameToLabel and then clearWhenNone. A field without a
// list gives nothing, as does the ledger account field outside the two ledger states.
std::optional<Lookup> lookupFor(const QString& field, const QString& state, const QString& voucherType) {
    auto cond = [](const QString& sql) { return SqlCondition{sql, {}}; };
    if (field == QLatin1String("mskLdgr_PtyFr") || field == QLatin1String("mskLdgr_PtyTo"))
        return Lookup{QStringLiteral("Party List"), cond(QStringLiteral("Type = 'CUSTOMER'")), false, true};
    if (field == QLatin1String("mskVReg_PtyFrom") || field == QLatin1String("mskVReg_PtyTo"))
        return Lookup{QStringLiteral("Ledger Party List"), {}, false, false};
    if (field == QLatin1String("mskDisp_PtyCode")) {
        if (state == kStatePartyLedger)
            return Lookup{QStringLiteral("Ledger Party List"), cond(QStringLiteral("Party.Type = 'CUSTOMER'")), true, false};
        if (state == kStateGeneralLedger)
            return Lookup{QStringLiteral("Book List"),
                          cond(QStringLiteral("COALESCE(Type, '') NOT IN ('CUSTOMER', 'GROUP', 'BOOK')")), true, false};
        return std::nullopt;
    }
    if (field == QLatin1String("mskHeadAc")) {
        // The head account depends on the voucher type: a journal takes books of the journal
        // subtype, while any other text, even an empty one, gets the cash and bank accounts.
        if (voucherType == QLatin1String("Jrnl"))
            return Lookup{QStringLiteral("Book List"), cond(QStringLiteral("upper(trim(COALESCE(SubType, ''))) = 'JOURNAL'")),
                          true, false};
        return Lookup{QStringLiteral("Book List"),
                      cond(QStringLiteral("upper(trim(COALESCE(Type, ''))) IN ('CASH', 'BANK', 'BANK OVERDRAFT')")), true,
                      false};
    }
    if (field == QLatin1String("mskPtyCode"))
        return Lookup{QStringLiteral("Party List"), cond(QStringLiteral("COALESCE(Type, '') <> 'GROUP'")), true, true};
    return std::nullopt;
}

// A state with no branch here, such as an entry state, returns the command with Kind::None and
// empty fields.
PrintCommand printCommand(const QString& vState, const PrintFields& f, const WorkingContext& ctx) {
    PrintCommand c;
    if (isLedgerState(vState)) {
        c.kind = PrintCommand::Kind::Dialog;
        c.caption = QStringLiteral("Print Option -> Ledger");
        c.partyFilter = f.ledgerAccount.trimmed();
        c.dateFrom = f.ledgerFrom;
        c.dateTo = f.ledgerTo;
        c.requestKey = QStringLiteral("PtyLdgr");
    } else if (isTrialBalanceState(vState)) {
        c.kind = PrintCommand::Kind::Dialog;
        c.caption = QStringLiteral("Print Option -> ") +
                    (vState == kStatePartyTrialBalance ? QStringLiteral("Party ") : QStringLiteral("General ")) +
                    QStringLiteral("Ledger Trial Balance");
        const QString from = f.tbFrom.trimmed(), to = f.tbTo.trimmed();
        // The range needs both ends: "A01" and "A09" give "A01-A09", but "A01" with a blank end
        // gives an empty filter instead of half a range.
        c.partyFilter = !from.isEmpty() && !to.isEmpty() ? from + QLatin1Char('-') + to : QString();
        // The trial balance has only an as-on date, so the printed period starts at the first day
        // of the financial year.
        c.dateFrom = ctx.vYearStart;
        c.dateTo = f.tbAsOn;
        c.requestKey = QStringLiteral("TrailBal");
    } else if (vState == kStateVoucherRegister) {
        c.kind = PrintCommand::Kind::FinancePrintMenu;
    }
    return c;
}

BillPrint billPrint(const QString& bookCell, const QString& settCell, const QString& account) {
    // The caption, formats and request key come from the struct's defaults. Only the account is
    // trimmed; both cell texts pass through as they stand.
    BillPrint b;
    b.exchange = bookCell;
    b.settlement = settCell;
    b.partyFilter = account.trimmed();
    return b;
}

bool checkYearDate(const WorkingContext& ctx, Prompter& prompter, QString& text) {
    const QString t = text.trimmed();
    // Blank text is rejected before any parsing, and a text that passes IsDate but yields no date
    // ends in the same message.
    const std::optional<QDate> date = t.isEmpty() || !vb::IsDate(t) ? std::nullopt : vb::parseDate(t);
    if (!date) {
        prompter.message(QStringLiteral("Invalid Date."), Icon::Critical);
        return false;
    }
    const std::optional<QDate> first = vb::parseDate(ctx.vYearStart), last = vb::parseDate(ctx.vYearEnd);
    // Both ends of the year are allowed. A year bound that cannot be parsed also refuses the date,
    // since the range cannot be checked without it.
    if (!first || !last || *date < *first || *date > *last) {
        prompter.message(QStringLiteral("Date must be in between ") + ctx.vYearStart + QStringLiteral(" and ") +
                             ctx.vYearEnd,
                         Icon::Information);
        return false;
    }
    // The caller's text changes only on success; after either message it still holds what was
    // typed.
    text = vb::dateText(*date);
    return true;
}

std::optional<DrillDown> drillDown(const QString& vState, const TrialBalanceLine& line, const QString& asOn,
                                   const QString& filter, bool runningBalance, const WorkingContext& ctx) {
    if (!isTrialBalanceState(vState)) return std::nullopt;
    DrillDown d;
    d.returnState = vState;
    const bool general = vState == kStateGeneralTrialBalance;
    d.state = general ? kStateGeneralLedger : kStatePartyLedger;
    d.name = line.name;
    // Values follow the member order of LedgerCriteria, so reordering that struct would silently
    // swap texts here. The year start appears twice: first as the ledger's from date, and last as
    // the year start itself. For a year starting 01/04/2020 and an as-on date of 30/09/2020, the
    // ledger runs from 01/04/2020 to 30/09/2020.
    d.criteria = LedgerCriteria{general, line.code, ctx.vYearStart, asOn, filter, runningBalance, ctx.vYearStart};
    return d;
}

} // namespace quillon::finance
