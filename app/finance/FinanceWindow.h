#pragma once
// The frame of the finance window without widgets: what each state shows,
// the toolbar's buttons and keys, the lookup lists of its code fields and
// the print commands. The form (frmFinance) implements FinanceWindowState
// (app/core/ScreenStates.h) and follows these tables.

#include "Context.h"
#include "FinanceDisplay.h"
#include "Seams.h"
#include "FinanceTypes.h"
#include "SqlText.h"

#include <QString>
#include <QStringList>
#include <optional>

namespace quillon::finance {

inline const QString kFinanceCaption = QStringLiteral("Financial Accounting");

// What a state shows: the one visible panel, its title label's text and the
// window caption (empty: unchanged), and whether the entry panel is enabled.
struct StateView {
    QString panel;     // "picLdgr", "picDisp", "picVchrReg", "picEntry"; empty for none
    QString title;     // empty: unchanged
    QString caption;   // empty: unchanged
    bool entryEnabled = false;
};
// Nothing for a text that is no state; the empty state shows no panel.
std::optional<StateView> stateView(const QString& vState);
bool isDisplayState(const QString& vState);
bool isLedgerState(const QString& vState);        // "Disp_PtyLdgr", "Disp_GnrLdgr"
bool isTrialBalanceState(const QString& vState);  // "Disp_PtyLdgrSumm", "Disp_GnrLdgrSumm"

// Toolbar tlbFinance.
enum class Button { Add, Edit, Delete, Save, Display, Print, Exit };
struct ButtonDef {
    Button button;
    QString key, caption, image, tooltip;
    bool enabledAtLoad;
};
const QList<ButtonDef>& toolbarButtons();
// While a voucher is added or edited only "Save" is enabled; otherwise every
// button but "Save".
bool buttonEnabled(Button button, bool entering);

// The button a key presses: F3, F5, F7, F9 whatever the modifiers; Alt+D,
// Alt+P, Alt+R with Alt alone. Nothing for other keys.
std::optional<Button> buttonForKey(int key, Qt::KeyboardModifiers modifiers);

// F12 lookup lists (frmList captions and conditions over Party / Ledger).
struct Lookup {
    QString caption;
    SqlCondition filter;
    bool nameToLabel = false;  // the name (upper-cased) goes into the field's name label
    bool clearWhenNone = false;  // nothing chosen empties the field (else it stays)
};
// field: the control's objectName; state: vState; voucherType: cmbType's text.
std::optional<Lookup> lookupFor(const QString& field, const QString& state, const QString& voucherType);

// Print commands ("Print", Alt+P) by state.
struct PrintCommand {
    enum class Kind { None, Dialog, FinancePrintMenu } kind = Kind::None;
    QString caption;       // frmPrintOptions' caption
    QString partyFilter;   // mskPtyFilt
    QString dateFrom, dateTo;
    QString requestKey;    // RunReport's key
    // Series filter and settlement are disabled in both dialogs.
};
struct PrintFields {
    QString ledgerAccount, ledgerFrom, ledgerTo;  // mskDisp_PtyCode, mskDisp_DtFr, mskDisp_DtTo
    QString tbFrom, tbTo, tbAsOn;                 // mskLdgr_PtyFr, mskLdgr_PtyTo, mskLdgr_DtTo
};
PrintCommand printCommand(const QString& vState, const PrintFields& fields, const WorkingContext& ctx);

// The detailed bill of a "Bill" ledger line: caption "Print Option -> Detail
// Bill", exchange := the Book cell, settlement := the Sett cell, party filter
// := the displayed account; report formats "Format 1".."Format 4".
struct BillPrint {
    QString caption = QStringLiteral("Print Option -> Detail Bill");
    QString exchange, settlement, partyFilter;
    QStringList formats = {QStringLiteral("Format 1"), QStringLiteral("Format 2"), QStringLiteral("Format 3"),
                           QStringLiteral("Format 4")};
    QString requestKey = QStringLiteral("Bill");
};
BillPrint billPrint(const QString& bookCell, const QString& settCell, const QString& account);

// The date check of the display panels' date fields (and the entry's
// date): "Invalid Date." (critical) when the text is not a date, "Date must
// be in between <first> and <last>" (information) outside the financial
// year; false keeps the focus in the field. A valid date is rewritten
// "dd/mm/yyyy".
bool checkYearDate(const WorkingContext& ctx, Prompter& prompter, QString& text);

// Enter on a trial-balance line: the state to open, the state to return to
// with Esc, and the ledger's fields (closed for input): the line's code and
// name, from the year's first day to the trial balance's "As On Date".
struct DrillDown {
    QString state;        // "Disp_PtyLdgr" or "Disp_GnrLdgr"
    QString returnState;  // the trial balance's state
    QString name;         // lblDisp_PtyName
    LedgerCriteria criteria;
};
std::optional<DrillDown> drillDown(const QString& vState, const TrialBalanceLine& line, const QString& asOn,
                                   const QString& filter, bool runningBalance, const WorkingContext& ctx);

// The status bar texts of the entry panel.
inline const QString kEntryListLegend = QStringLiteral("Double click to edit particular entry.");
inline const QString kNarrationLegend = QStringLiteral("Press 'Enter' to save entry.");

} // namespace quillon::finance
