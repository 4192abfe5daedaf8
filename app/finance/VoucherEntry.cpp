/*
 * Runs the entry, display, editing and deletion of one voucher as a small state machine. The check
 * functions validate the header and line fields and return the field that gets the focus next;
 * addEntryLine then gathers the line fields into m_lines, with amounts in whole paise, and save
 * writes those lines as Ledger rows in one transaction. Showing a voucher fills the same fields
 * and lines and records its key and rowids, which editing and deleting rely on. m_previous
 * remembers the display to return to, and m_editing the stored identity of a voucher under edit,
 * which may differ from the header by the time it is saved.
 */
#include "VoucherEntry.h"

#include "FinanceWindow.h"
#include "SharedProcs.h"
#include "VB.h"

#include <QSet>

namespace quillon::finance {

namespace {

const QString kFinBalance = QStringLiteral("Fin. Balance : ");

const char* kWeekdays[] = {"MONDAY", "TUESDAY", "WEDNESDAY", "THURSDAY", "FRIDAY", "SATURDAY", "SUNDAY"};

// A typed date in the masked field; nothing when it is not a date.
std::optional<QDate> typedDate(const QString& text) {
    const QString t = text.trimmed();
    if (t.isEmpty() || !vb::IsDate(t)) return std::nullopt;
    return vb::parseDate(t);
}

// An amount field's value; nothing when it is not a number.
std::optional<double> typedAmount(const QString& text) {
    return vb::numericValue(text);
}

QString lockedMessage(const QString& action) {
    return QStringLiteral("You can not %1 this voucher.").arg(action) + QStringLiteral("\n\n") +
           QStringLiteral("Voucher is locked by software.");
}

// Sets the prompter busy for the length of a scope. The destructor clears it again, so the early
// returns and exceptions in save, editVoucher and deleteKey need no clearing of their own.
class Busy {
public:
    explicit Busy(Prompter& p) : m_p(p) { m_p.setBusy(true); }
    ~Busy() { m_p.setBusy(false); }

private:
    Prompter& m_p;
};

} // namespace

QStringList EntryLine::cells() const {
    return {QString::number(number), account, name, amountText(fromPaise(debit)), amountText(fromPaise(credit)),
            narration, chequeNo, bank, branch};
}

VoucherEntry::VoucherEntry(WorkingContext& ctx, Prompter& prompter, Clock& clock)
    : m_ctx(ctx), m_prompter(prompter), m_clock(clock) {}

QString VoucherEntry::title() const {
    if (m_state == kStateAdd) return QStringLiteral("VOUCHER ENTRY (ADD)");
    if (m_state == kStateEdit) return QStringLiteral("VOUCHER ENTRY (EDIT)");
    if (m_state == kStateVoucherDetail) return QStringLiteral("VOUCHER DETAIL");
    return QStringLiteral("VOUCHER ENTRY");
}

// Until recomputeTotals has run on a new or freshly cleared voucher, the three totals show a plain
// "0" instead of a formatted amount.
QString VoucherEntry::debitTotal() const {
    return m_zeroTotals ? QStringLiteral("0") : amountText(fromPaise(m_debitTotal));
}
QString VoucherEntry::creditTotal() const {
    return m_zeroTotals ? QStringLiteral("0") : amountText(fromPaise(m_creditTotal));
}
// Credit minus debit: debits of 500.00 against credits of 300.00 give -20000 paise, so a surplus
// of debits is negative.
QString VoucherEntry::netTotal() const {
    return m_zeroTotals ? QStringLiteral("0") : amountText(fromPaise(m_creditTotal - m_debitTotal));
}

QList<QPair<QString, QString>> VoucherEntry::bankBranchPairs(Database& db) {
    QList<QPair<QString, QString>> pairs;
    // COALESCE turns NULL into empty text, so that DISTINCT does not list the same pair twice.
    // Rows with neither bank nor branch are left out; a pair with one of them is kept.
    QSqlQuery q = db.exec(QStringLiteral("SELECT DISTINCT COALESCE(Bank, ''), COALESCE(Branch, '') FROM Ledger "
                                         "WHERE COALESCE(Bank, '') <> '' OR COALESCE(Branch, '') <> '' "
                                         "ORDER BY 1, 2"));
    while (q.next()) pairs.append({q.value(0).toString(), q.value(1).toString()});
    return pairs;
}

// ---------------------------------------------------------------------------
// Adding and the header

Field VoucherEntry::addVoucher(const QString& currentState) {
    // Pressing add again while already adding must not replace the remembered display, or closing
    // the voucher would have no display to go back to.
    if (m_state != kStateAdd) m_previous = currentState;
    m_state = kStateAdd;
    m_headerOpen = true;
    m_lines.clear();
    m_debitTotal = m_creditTotal = 0;
    m_zeroTotals = true;
    m_lineUnderEdit = -1;
    m_shown.reset();
    m_shownRows.clear();
    // With no voucher under edit, the duplicate check exempts nothing.
    m_editing.reset();
    fields.type = voucherTypes().first().code;
    fields.book.clear();
    fields.bookName.clear();
    fields.date = vb::dateText(m_clock.today());
    fields.weekday.clear();
    fields.serial.clear();
    fields.accountName.clear();
    return Field::Type;
}

Field VoucherEntry::leaveType() {
    const VoucherType* t = currentType();
    // A new journal with no book yet is offered the first Party row whose AcShort is 'Jrnl'. A
    // book already typed is kept, and without such a row the field stays blank; checkBook still
    // has to accept the result.
    if (t && t->code == QLatin1String("Jrnl") && m_state == kStateAdd && fields.book.trimmed().isEmpty()) {
        QSqlQuery q = m_ctx.vDb->exec(QStringLiteral("SELECT PtyCode, PtyName FROM Party WHERE AcShort = 'Jrnl' "
                                                     "ORDER BY rowid LIMIT 1"));
        if (q.next()) {
            fields.book = q.value(0).toString().trimmed();
            fields.bookName = q.value(1).toString().trimmed().toUpper();
        }
    }
    return Field::Book;
}

bool VoucherEntry::bookFits(const QString& code, QString* name) {
    const VoucherType* t = currentType();
    if (!t || code.isEmpty()) return false;
    // A journal needs a book whose SubType is JOURNAL; the other types need a cash, bank or
    // overdraft account. The rule is one of two fixed texts joined into the SQL, while the typed
    // code is bound as a parameter.
    const QString rule = t->code == QLatin1String("Jrnl")
                             ? QStringLiteral("upper(trim(COALESCE(SubType, ''))) = 'JOURNAL'")
                             : QStringLiteral("upper(trim(COALESCE(Type, ''))) IN ('CASH', 'BANK', 'BANK OVERDRAFT')");
    QSqlQuery q = m_ctx.vDb->exec(QStringLiteral("SELECT PtyName FROM Party WHERE PtyCode = ? AND ") + rule +
                                      QStringLiteral(" LIMIT 1"),
                                  {code});
    // On refusal name is left untouched, so callers must test the result before using it.
    if (!q.next()) return false;
    *name = q.value(0).toString().trimmed().toUpper();
    return true;
}

Field VoucherEntry::checkBook() {
    const QString code = fields.book.trimmed();
    QString name;
    if (!bookFits(code, &name)) {
        m_prompter.message(QStringLiteral("Invalid Book Code."), Icon::Critical);
        fields.book.clear();
        fields.bookName.clear();
        return Field::Stay;
    }
    fields.bookName = name;
    const QString balance = GetPartyBalanceText(*m_ctx.vDb, QStringLiteral("BOOK"), code, fields.date);
    if (!balance.isEmpty()) fields.bookTip = kFinBalance + balance;
    return Field::Date;
}

Field VoucherEntry::checkDate() {
    // The check works on a copy, which goes back into the field once the date is accepted; a
    // refused date leaves the field as typed.
    QString text = fields.date;
    if (!checkYearDate(m_ctx, m_prompter, text)) return Field::Stay;
    const QDate date = vb::parseDate(text).value_or(QDate());
    fields.date = text;
    // dayOfWeek runs from 1 for Monday to 7 for Sunday, so one less is the index into kWeekdays; 7
    // also selects the red background.
    fields.weekday = QString::fromLatin1(kWeekdays[date.dayOfWeek() - 1]);
    fields.weekdayBack = date.dayOfWeek() == 7 ? Tone::Red : Tone::LightBlue;
    // The serial depends on type, book and date, so it is proposed here, after the other two are
    // settled. It replaces whatever the serial field held.
    fields.serial = GetSerialNo(*m_ctx.vDb, fields.type.trimmed(), fields.book.trimmed(), fields.date);
    return Field::Serial;
}

Field VoucherEntry::checkSerial() {
    // A typed serial must be numeric, so one such as "CFC/12" is refused here even though Ledger
    // may hold serials of that kind.
    if (fields.type.trimmed().isEmpty() || fields.book.trimmed().isEmpty() || !typedDate(fields.date) ||
        !vb::IsNumeric(fields.serial)) {
        m_prompter.message(QStringLiteral("Type, Head A/c, Date, Serial No. can not be blank."), Icon::Critical);
        return Field::Type;
    }
    // m_editing exempts the voucher under edit, which would otherwise be reported as a duplicate
    // of itself. The answer holds for this moment only; save asks again inside its transaction.
    if (VoucherExists(*m_ctx.vDb, fields.serial, fields.book, fields.type, m_editing)) {
        m_prompter.message(QStringLiteral("Duplicate Serial No. Found !"), Icon::Exclamation);
        fields.serial.clear();
        return Field::Stay;
    }
    return Field::Account;
}

// ---------------------------------------------------------------------------
// Lines

QString VoucherEntry::accountName(const QString& code, bool* found) {
    QSqlQuery q = m_ctx.vDb->exec(QStringLiteral("SELECT PtyName FROM Party WHERE PtyCode = ? LIMIT 1"), {code});
    *found = q.next();
    // found tells an unknown code from an account whose name is blank, since both return empty
    // text.
    return *found ? q.value(0).toString().trimmed().toUpper() : QString();
}

Field VoucherEntry::checkAccount() {
    const QString code = fields.account.trimmed();
    // An empty account code means that no more lines follow, so the focus goes on to saving.
    if (code.isEmpty()) return Field::Save;
    bool found = false;
    const QString name = accountName(code, &found);
    if (!found) {
        m_prompter.message(QStringLiteral("Invalid A/c. Code."), Icon::Critical);
        fields.account.clear();
        return Field::Stay;
    }
    fields.accountName = name;
    const QString balance = GetPartyBalanceText(*m_ctx.vDb, QStringLiteral("PARTY"), code, fields.date);
    if (!balance.isEmpty()) fields.accountTip = kFinBalance + balance;
    const VoucherType* t = currentType();
    // A type whose debit side is closed goes straight to the credit field. Without a known type
    // the debit field is offered.
    return t && !t->debitOpen ? Field::Credit : Field::Debit;
}

Field VoucherEntry::checkDebit() {
    std::optional<double> debit = typedAmount(fields.debit);
    if (!debit) {
        m_prompter.message(QStringLiteral("Amount must be numeric."), Icon::Critical);
        fields.debit = QStringLiteral("0");
        return Field::Stay;
    }
    // A negative debit is reported, replaced by 0 and then treated as a zero debit: after "-5" the
    // focus goes on to cheque number for "Pymt" and to credit for other types. Zero itself passes
    // without a message, because the credit may carry the amount.
    if (*debit < 0) {
        m_prompter.message(QStringLiteral("Amount must be greater than zero."), Icon::Critical);
        fields.debit = QStringLiteral("0");
        debit = 0.0;
    } else {
        fields.debit = amountText(*debit);
    }
    // A line carries its amount on one side, so a numeric debit resets the credit, and checkCredit
    // clears the debit when the credit is positive.
    fields.credit = QStringLiteral("0");
    const QString type = fields.type;
    // With a debit entered the credit field is skipped. A journal goes on to the narration, the
    // other types to the cheque number.
    if (toPaise(*debit) > 0) return type == QLatin1String("Jrnl") ? Field::Narration : Field::ChequeNo;
    return type == QLatin1String("Pymt") ? Field::ChequeNo : Field::Credit;
}

Field VoucherEntry::checkCredit() {
    const std::optional<double> credit = typedAmount(fields.credit);
    if (!credit) {
        m_prompter.message(QStringLiteral("Amount must be numeric."), Icon::Critical);
        fields.credit = QStringLiteral("0");
        return Field::Stay;
    }
    // An unreadable debit counts as 0 here, so the credit must then be positive. A zero credit is
    // accepted when the debit is positive: debit 500 with credit 0 passes and keeps the debit,
    // while 0 with 0 is reported.
    const double debit = typedAmount(fields.debit).value_or(0.0);
    // A negative credit is refused as a negative debit is.
    if ((toPaise(debit) <= 0 && toPaise(*credit) <= 0) || toPaise(*credit) < 0) {
        m_prompter.message(QStringLiteral("Amount must be greater than zero."), Icon::Critical);
        fields.credit = QStringLiteral("0");
    } else {
        fields.credit = amountText(*credit);
        if (toPaise(*credit) > 0) fields.debit = QStringLiteral("0");
    }
    return fields.type == QLatin1String("Jrnl") ? Field::Narration : Field::ChequeNo;
}

// Sums all lines afresh instead of adjusting the old totals, so replacing or removing a line needs
// no correction. The sums are whole paise and gather no rounding error. Callers must run it after
// changing m_lines.
void VoucherEntry::recomputeTotals() {
    m_debitTotal = m_creditTotal = 0;
    for (const EntryLine& l : m_lines) {
        m_debitTotal += l.debit;
        m_creditTotal += l.credit;
    }
    m_zeroTotals = false;
}

Field VoucherEntry::addEntryLine() {
    if (!editable()) return Field::Stay;
    const std::optional<double> debit = typedAmount(fields.debit);
    const std::optional<double> credit = typedAmount(fields.credit);
    if (fields.account.trimmed().isEmpty() || !debit || !credit) return Field::Account;
    EntryLine line;
    line.account = fields.account.trimmed();
    // The name is taken from the field that checkAccount or editEntryLine filled; the account is
    // not looked up again here.
    line.name = fields.accountName.trimmed().toUpper();
    line.debit = toPaise(*debit);
    line.credit = toPaise(*credit);
    // Cut to length first and trimmed afterwards, so a space left at the cut is removed too.
    line.narration = fields.narration.left(kNarrationLength).trimmed().toUpper();
    line.chequeNo = fields.chequeNo;
    line.bank = fields.bank;
    line.branch = fields.branch;
    // A line under edit is replaced in place and keeps its number; otherwise the line is appended
    // with the list size plus one as its number.
    if (m_lineUnderEdit >= 0 && m_lineUnderEdit < m_lines.size()) {
        line.number = m_lines.at(m_lineUnderEdit).number;
        m_lines[m_lineUnderEdit] = line;
    } else {
        line.number = int(m_lines.size()) + 1;
        m_lines.append(line);
    }
    recomputeTotals();
    m_lineUnderEdit = -1;
    // Narration, bank and branch stay in their fields and so carry over to the next line; account,
    // amounts and cheque number start again.
    fields.account.clear();
    fields.accountName.clear();
    fields.debit = QStringLiteral("0");
    fields.credit = QStringLiteral("0");
    fields.chequeNo = QStringLiteral("0");
    return Field::Account;
}

Field VoucherEntry::editEntryLine(int index) {
    if (!editable() || index < 0 || index >= m_lines.size()) return Field::Stay;
    const EntryLine& l = m_lines.at(index);
    // index is the position in the list, counted from 0, while the question shows the number
    // stored in the line.
    if (m_prompter.yesNo(QStringLiteral("Edit Entry (%1) ?").arg(l.number), Icon::Question) != Answer::Yes)
        return Field::List;
    // The line stays in the list and in the totals while its values are edited; addEntryLine
    // replaces it through this index.
    m_lineUnderEdit = index;
    fields.account = l.account;
    fields.accountName = l.name;
    fields.debit = amountText(fromPaise(l.debit));
    fields.credit = amountText(fromPaise(l.credit));
    fields.narration = l.narration;
    fields.chequeNo = l.chequeNo;
    fields.bank = l.bank;
    fields.branch = l.branch;
    return Field::Account;
}

Field VoucherEntry::deleteEntryLine(int index) {
    if (!editable() || index < 0 || index >= m_lines.size()) return Field::Stay;
    if (m_prompter.yesNo(QStringLiteral("Delete Entry ?"), Icon::Question) != Answer::Yes) return Field::List;
    m_lines.removeAt(index);
    if (m_lineUnderEdit == index) m_lineUnderEdit = -1;
    else if (m_lineUnderEdit > index) --m_lineUnderEdit;
    recomputeTotals();
    return Field::List;
}

// ---------------------------------------------------------------------------
// Saving

QString VoucherEntry::closeState() const { return isDisplayState(m_previous) ? m_previous : QString(); }

// Asks first: Cancel returns to the list, No discards, and Yes checks and writes the voucher. A
// Stay result means that the voucher remains open with its lines, so the user can correct it and
// save again. focus may be null; it receives the field to go to, or Field::Stay when no particular
// field is meant.
VoucherEntry::SaveResult VoucherEntry::save(Field* focus) {
    Field dummy = Field::Stay;
    Field& next = focus ? *focus : dummy;
    next = Field::Stay;
    if (!editable()) return SaveResult::Stay;
    const Answer answer = m_prompter.yesNoCancel(QStringLiteral("Save Voucher ?"), Icon::Question);
    Busy busy(m_prompter);
    if (answer == Answer::Cancel) {
        next = Field::List;
        return SaveResult::Stay;
    }
    if (answer == Answer::No) {
        // An edit puts the voucher back from its undo copy; an added voucher
        // has nothing written.
        if (m_state == kStateEdit && m_editing && !fields.serial.trimmed().isEmpty()) {
            try {
                restoreUndoCopy(*m_ctx.vDb, *m_editing);
            } catch (const DbError& e) {
                // State and m_editing are kept when the restore fails, so the discard can be tried
                // again.
                m_prompter.message(e.text(), Icon::Critical);
                return SaveResult::Stay;
            }
        }
        m_state = closeState();
        m_editing.reset();
        m_headerOpen = true;
        return SaveResult::Discarded;
    }

    const VoucherType* type = currentType();
    const std::optional<QDate> date = typedDate(fields.date);
    const QString book = fields.book.trimmed();
    const QString serial = fields.serial.trimmed();
    // The header is checked again from the fields as they stand now, since they may have changed
    // after their own checks ran.
    if (!type || book.isEmpty() || !date || serial.isEmpty()) {
        m_prompter.message(QStringLiteral("Incomplete Information !"), Icon::Exclamation);
        return SaveResult::Stay;
    }
    if (m_lines.isEmpty()) {
        m_prompter.message(QStringLiteral("There are no records to save."), Icon::Critical);
        next = Field::Account;
        return SaveResult::Stay;
    }
    // The sums of the lines themselves, in paise: an unbalanced journal is
    // never saved, whatever the totals shown.
    qint64 debits = 0, credits = 0;
    for (const EntryLine& l : m_lines) {
        debits += l.debit;
        credits += l.credit;
    }
    // Whole paise make the comparison exact: debits of 0.10 and 0.20 against a credit of 0.30 are
    // 10 + 20 = 30, whereas sums of doubles would differ in the last bits.
    if (type->code == QLatin1String("Jrnl") && debits != credits) {
        m_prompter.message(QStringLiteral("Net Amount must be zero in 'Journal' Voucher."), Icon::Critical);
        return SaveResult::Stay;
    }

    Database& db = *m_ctx.vDb;
    try {
        Transaction tx(db);
        // Nothing reserves a proposed serial until the save: another voucher
        // saved under it in the meantime would merge with this one.
        if (VoucherExists(db, serial, book, type->code, m_editing)) {
            // Rolled back before the message, so that no transaction stays open while the box
            // waits for the user.
            tx.rollback();
            m_prompter.message(QStringLiteral("Duplicate Serial No. Found !"), Icon::Exclamation);
            next = Field::Serial;
            return SaveResult::Stay;
        }
        // Deletes under the identity the voucher had when editing began, not the one in the
        // header. If the serial was changed from 041501 to 041505, the rows of 041501 go and the
        // new ones are written under 041505. Delete and inserts share the transaction, so a failed
        // insert does not commit the loss of the old rows.
        if (m_state == kStateEdit && m_editing)
            db.exec(QStringLiteral("DELETE FROM Ledger WHERE Type = ? AND BookCode = ? AND SrNo = ?"),
                    {m_editing->type, m_editing->book, m_editing->serial});
        // Prepared once and run for each line, in list order, since loadVoucherRows reads a
        // voucher back by rowid.
        QSqlQuery insert = db.prepare(QStringLiteral(
            "INSERT INTO Ledger (Type, BookCode, Dt, SrNo, PtyCode, PtyName, Bank, Branch, ChqNo, DAmt, CAmt, \"Desc\") "
            "VALUES (?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?)"));
        const QString dateText = vb::dateText(*date);
        for (const EntryLine& l : m_lines) {
            Database::execPrepared(insert, {type->code, book, dateText, serial, l.account.trimmed(), l.name.trimmed(),
                                            l.bank.trimmed(), l.branch, l.chequeNo, fromPaise(l.debit),
                                            fromPaise(l.credit), l.narration.trimmed().toUpper()});
        }
        tx.commit();
    } catch (const DbError& e) {
        m_prompter.message(e.text(), Icon::Critical);
        return SaveResult::Stay;
    }
    m_prompter.message(QStringLiteral("Voucher Saved Sucessfully."), Icon::Information);
    m_headerOpen = true;
    m_editing.reset();
    // Reached after the commit only, so a failed save leaves the voucher open in its present
    // state.
    m_state = closeState();
    return SaveResult::Saved;
}

// ---------------------------------------------------------------------------
// Detail, edit, delete

void VoucherEntry::fillHeaderFromRow(const StoredRow& row) {
    fields.type = row.type.trimmed();
    // Stored types may differ in case from the known codes; the known spelling is taken because
    // later checks compare with texts such as "Jrnl" exactly. An unknown type stays as stored.
    if (const VoucherType* t = voucherType(properCase(fields.type))) fields.type = t->code;
    fields.book = row.book.trimmed();
    bool found = false;
    fields.bookName = accountName(fields.book, &found);
    const QString balance = GetPartyBalanceText(*m_ctx.vDb, QStringLiteral("BOOK"), fields.book, row.date);
    if (!balance.isEmpty()) fields.bookTip = kFinBalance + balance;
    fields.date = row.date;
    // A stored date that cannot be read is still shown as it is, with the weekday left blank.
    if (const std::optional<QDate> date = typedDate(row.date)) {
        fields.weekday = QString::fromLatin1(kWeekdays[date->dayOfWeek() - 1]);
        fields.weekdayBack = date->dayOfWeek() == 7 ? Tone::Red : Tone::LightBlue;
    } else {
        fields.weekday.clear();
    }
    fields.serial = row.serial;
}

VoucherEntry::DetailResult VoucherEntry::showDetail(const QString& currentState, qint64 rowId,
                                                    const QString& lineType) {
    // The type of the clicked line decides before any row is read: VJV lines have no detail here,
    // and BILL is handed back for the caller to print. For the rest, the type in the stored row is
    // tested as well, and settlement vouchers are not shown.
    const QString type = lineType.trimmed().toUpper();
    if (type == QLatin1String("VJV")) return DetailResult::Nothing;
    if (type == QLatin1String("BILL")) return DetailResult::BillPrint;
    const std::optional<VoucherKey> key = voucherOfRow(*m_ctx.vDb, rowId);
    if (!key || isSettlementType(key->type)) return DetailResult::Nothing;
    const QList<StoredRow> rows = loadVoucherRows(*m_ctx.vDb, *key);
    m_lines.clear();
    m_debitTotal = m_creditTotal = 0;
    m_zeroTotals = true;
    m_lineUnderEdit = -1;
    if (rows.isEmpty()) return DetailResult::Nothing;

    fillHeaderFromRow(rows.first());
    // Key and rowids are kept together: editVoucher needs the key, and deleteShownVoucher passes
    // both so that a voucher changed since it was shown is not deleted.
    m_shown = key;
    m_shownRows.clear();
    for (const StoredRow& r : rows) {
        EntryLine l;
        l.number = int(m_lines.size()) + 1;
        l.account = r.party.trimmed().toUpper();
        l.name = r.partyName.trimmed().toUpper();
        l.debit = toPaise(r.debit);
        l.credit = toPaise(r.credit);
        l.narration = r.narration.trimmed().toUpper();
        l.chequeNo = r.chequeNo;
        l.bank = r.bank;
        l.branch = r.branch;
        m_lines << l;
        m_shownRows << r.rowId;
    }
    recomputeTotals();
    // Showing a second voucher from the detail view keeps the display remembered for the first, so
    // leaveDetail still returns to it.
    if (m_state != kStateVoucherDetail) m_previous = currentState;
    m_state = kStateVoucherDetail;
    m_headerOpen = false;
    m_editing.reset();
    return DetailResult::Shown;
}

// Returns the state now in force. Outside the detail view it changes nothing, so it may be called
// from any state.
QString VoucherEntry::leaveDetail() {
    if (m_state == kStateVoucherDetail) m_state = m_previous;
    return m_state;
}

bool VoucherEntry::leaveForDisplay() {
    // An entry under way blocks the change of display, so unsaved lines are not dropped; the user
    // has to finish through save first.
    if (editable()) {
        m_prompter.message(QStringLiteral("You are already in '") + m_state + QStringLiteral("' mode."),
                           Icon::Information);
        return false;
    }
    leaveDetail();
    return true;
}

bool VoucherEntry::editVoucher(const QString& currentState, std::optional<qint64> rowId, const QString& lineType) {
    Busy busy(m_prompter);
    // Editing starts from a voucher on display. When the detail view is not the current one, the
    // chosen row is shown first, and without a row there is nothing to edit.
    if (m_state != kStateVoucherDetail || currentState != kStateVoucherDetail) {
        if (!rowId || showDetail(currentState, *rowId, lineType) != DetailResult::Shown) return false;
    }
    if (!m_shown) return false;
    if (isLockedSerial(m_shown->serial)) {
        m_prompter.message(lockedMessage(QStringLiteral("edit")), Icon::Critical);
        return false;
    }
    // The undo copy must exist before the state changes, because answering No in save restores
    // from it. If it cannot be made, the voucher stays on display and is not opened for editing.
    try {
        keepUndoCopy(*m_ctx.vDb, *m_shown);
    } catch (const DbError& e) {
        m_prompter.message(e.text(), Icon::Critical);
        return false;
    }
    // From here on this key exempts the voucher from the duplicate check, names the rows that save
    // deletes and the voucher that a discard restores.
    m_editing = m_shown;
    m_state = kStateEdit;
    m_headerOpen = false;
    return true;
}

// Settlement vouchers and locked serials are turned away before the question is asked. Without
// rowIds the rows stored at that moment are deleted, whichever they are; with them, the stored
// rows must still match.
VoucherEntry::DeleteResult VoucherEntry::deleteKey(const VoucherKey& key, const std::optional<QList<qint64>>& rowIds) {
    if (isSettlementType(key.type)) return DeleteResult::Nothing;
    if (isLockedSerial(key.serial)) {
        m_prompter.message(lockedMessage(QStringLiteral("delete")), Icon::Critical);
        return DeleteResult::Locked;
    }
    if (m_prompter.yesNo(QStringLiteral("Delete Voucher ?") + QLatin1Char('\r') + QStringLiteral("Type : ") +
                             key.type + QStringLiteral(", Serial No. : ") + key.serial,
                         Icon::Question) != Answer::Yes)
        return DeleteResult::Declined;
    Busy busy(m_prompter);
    QString failure;
    try {
        // Zero deleted rows is reported as a failure too: the voucher may have been removed
        // elsewhere while the question was open.
        if (deleteVoucherRows(*m_ctx.vDb, key, rowIds) == 0) failure = QStringLiteral("The voucher is not stored.");
    } catch (const DbError& e) {
        failure = e.text();
    }
    if (!failure.isEmpty()) {
        m_prompter.message(QStringLiteral("Unable To Delete Voucher.") + QLatin1Char('\r') + QStringLiteral("Error : ") +
                               failure,
                           Icon::Critical);
        return DeleteResult::Failed;
    }
    m_prompter.message(QStringLiteral("Voucher Deleted Sucessfully."), Icon::Information);
    return DeleteResult::Deleted;
}

VoucherEntry::DeleteResult VoucherEntry::deleteVoucher(qint64 rowId, const QString& lineType) {
    // Tests the type shown in the list before reading the row; deleteKey repeats the test with the
    // stored type, since the two need not agree.
    if (isSettlementType(lineType)) return DeleteResult::Nothing;
    const std::optional<VoucherKey> key = voucherOfRow(*m_ctx.vDb, rowId);
    if (!key) return DeleteResult::Nothing;
    return deleteKey(*key, std::nullopt);
}

VoucherEntry::DeleteResult VoucherEntry::deleteShownVoucher() {
    if (m_state != kStateVoucherDetail || !m_shown) return DeleteResult::Nothing;
    const DeleteResult result = deleteKey(*m_shown, m_shownRows);
    // The shown voucher is cleared after a successful delete only. When the user declines, or the
    // delete is refused or fails, the detail stays on display with its key and rowids.
    if (result == DeleteResult::Deleted) {
        m_shown.reset();
        m_shownRows.clear();
        m_lines.clear();
        m_state = m_previous;
    }
    return result;
}

} // namespace quillon::finance
