/*
 * Turns Ledger and Party rows into display lines for a trial balance, one account's ledger and a
 * voucher register. Each loader builds its SQL with bound values, then works out signs, rounding
 * and texts in C++. Balances are credit less debit, so a positive one is a credit, and a row
 * counts for its book with the two amounts exchanged. Date limits pass through isoOf, whose ISO
 * texts sort in date order; a blank or invalid limit switches its filter off. The column lists and
 * the cells() methods must keep the same order.
 */
#include "FinanceDisplay.h"

#include "SharedProcs.h"
#include "VB.h"

#include <QHash>
#include <QSqlQuery>
#include <algorithm>
#include <stdexcept>

namespace quillon::finance {

namespace {

// Sums of doubles can miss zero by a hair, so the test is made at two decimals: 0.004 counts as
// zero, 0.01 does not.
bool isZero(double v) { return vb::Round(v, 2) == 0.0; }

// The ISO form of a typed date; empty when it is not a date.
QString isoOf(const QString& text) {
    const QString t = text.trimmed();
    if (t.isEmpty() || !vb::IsDate(t)) return {};
    return vb::toIsoDate(t);
}

QSqlQuery run(Database& db, const QString& sql, const QVariantList& values) { return db.exec(sql, values); }

} // namespace

// ---------------------------------------------------------------------------
// Trial balances

QStringList balanceTypeEntries() {
    return {QStringLiteral("Account (All)"), QStringLiteral("Account (Non-Zero)"), QStringLiteral("Account (Only-Zero)")};
}

// The position in balanceTypeEntries is cast to the enum, so the two must stay in the same order.
// A text that is not an exact entry gives nullopt.
std::optional<BalanceType> balanceTypeOf(const QString& entry) {
    const int i = int(balanceTypeEntries().indexOf(entry));
    if (i < 0) return std::nullopt;
    return BalanceType(i);
}

// A balance fills one of the two columns and the other shows 0.00: -150.50 gives 150.50 under
// Debit. One that rounds to zero shows 0.00 in both.
QString TrialBalanceLine::debitText() const { return balance < 0 && !isZero(balance) ? amountText(-balance) : QStringLiteral("0.00"); }
QString TrialBalanceLine::creditText() const { return balance > 0 && !isZero(balance) ? amountText(balance) : QStringLiteral("0.00"); }

// The list is static, so the returned reference stays valid after the call.
const QList<DisplayColumn>& trialBalanceColumns() {
    static const QList<DisplayColumn> columns = {
        {QStringLiteral("PtyCode"), QStringLiteral("PtyCode"), 800, Qt::AlignLeft, QString()},
        {QStringLiteral("PtyName"), QStringLiteral("PtyName"), 3500, Qt::AlignLeft, QString()},
        {QStringLiteral("Debit"), QStringLiteral("Debit"), 1128, Qt::AlignRight, QStringLiteral("Number")},
        {QStringLiteral("Credit"), QStringLiteral("Credit"), 1128, Qt::AlignRight, QStringLiteral("Number")},
    };
    return columns;
}

// Party mode lets SQL total each customer. General mode totals every other account from both sides
// of the rows and sums up all customers in one control line. Both fill the same list, and the
// balance type and the totals are applied to it at the end.
TrialBalance loadTrialBalance(Database& db, const TrialBalanceCriteria& c) {
    const QString from = c.accountFrom.trimmed(), to = c.accountTo.trimmed();
    // A range needs both ends; with one of them blank the accounts are not limited.
    const bool ranged = !from.isEmpty() && !to.isEmpty();
    const QString asOn = isoOf(c.asOn);
    // The opening book matters only to the date criterion, so it is looked up only when there is a
    // valid date.
    const QString book = asOn.isEmpty() ? QString() : openingBookCode(db);

    // The date criterion: rows on or before the date, and every row of the
    // opening book whatever its date.
    auto dated = [&](QVariantList& values) -> QString {
        // Each helper appends its values as it returns its SQL text. The marks are bound by
        // position, so the calls must follow the order in which the texts stand in the statement.
        if (asOn.isEmpty()) return {};
        values << asOn;
        if (book.isEmpty()) return QStringLiteral(" AND CDate(l.Dt) <= ?");
        values << book;
        return QStringLiteral(" AND (CDate(l.Dt) <= ? OR l.BookCode = ?)");
    };
    auto range = [&](const QString& column, QVariantList& values) -> QString {
        if (!ranged) return {};
        values << from << to;
        return QStringLiteral(" AND %1 >= ? AND %1 <= ?").arg(column);
    };

    // Without a range every row is read: a plain scan of Ledger, aggregated
    // before the join, beats walking the account index (a random read of
    // the table per row). With a range the planner may use the index.
    const QString ledger = ranged ? QStringLiteral("Ledger l") : QStringLiteral("Ledger l NOT INDEXED");

    QList<TrialBalanceLine> lines;
    if (!c.general) {
        QVariantList values;
        // The inner query groups by code and name, so a party whose ledger rows carry two names
        // gets two lines. WHERE 1 is there so that each added criterion can start with AND.
        QString inner = QStringLiteral("SELECT l.PtyCode AS PtyCode, l.PtyName AS PtyName, "
                                       "TOTAL(l.CAmt) - TOTAL(l.DAmt) AS Balance FROM ") +
                        ledger + QStringLiteral(" WHERE 1");
        inner += range(QStringLiteral("l.PtyCode"), values);
        inner += dated(values);
        inner += QStringLiteral(" GROUP BY l.PtyCode, l.PtyName");
        // The join comes after the totals, so Party is looked up once per summed line and not once
        // per ledger row. It also drops codes that are not customers.
        const QString sql = QStringLiteral("SELECT p.\"Group\", a.PtyCode, a.PtyName, a.Balance FROM (") + inner +
                            QStringLiteral(") a JOIN Party p ON p.PtyCode = a.PtyCode WHERE p.Type = 'CUSTOMER' "
                                           "ORDER BY p.\"Group\", a.PtyName, a.PtyCode");
        QSqlQuery q = run(db, sql, values);
        while (q.next()) {
            TrialBalanceLine line;
            line.group = q.value(0).toString();
            line.code = q.value(1).toString();
            line.name = q.value(2).toString().trimmed().toUpper();
            line.balance = vb::Round(q.value(3).toDouble(), 2);
            lines << line;
        }
    } else {
        // The accounts: code, name and type of every party.
        struct Account {
            QString code, name;
            bool customer = false;
            bool listed = false;  // neither a client nor a book
            double balance = 0;
            bool used = false;
        };
        QHash<QString, Account> accounts;
        {
            QSqlQuery q = run(db, QStringLiteral("SELECT PtyCode, PtyName, upper(Type) FROM Party "
                                                 "WHERE PtyCode IS NOT NULL"), {});
            while (q.next()) {
                // Accounts are keyed by the upper-case code because the sums below come back
                // grouped by upper(...). If two codes differ only in case, the first row read
                // stands for both.
                const QString key = q.value(0).toString().toUpper();
                if (accounts.contains(key)) continue;
                Account a;
                a.code = q.value(0).toString();
                a.name = q.value(1).toString();
                const QVariant type = q.value(2);
                a.customer = type.toString() == QLatin1String("CUSTOMER");
                // A party without a type is neither a customer nor listed, so its amounts appear
                // nowhere in this mode.
                a.listed = !type.isNull() && !a.customer && type.toString() != QLatin1String("BOOK");
                accounts.insert(key, a);
            }
        }
        const QString fromKey = from.toUpper(), toKey = to.toUpper();
        // In this mode the range is tested on the upper-case keys and not in SQL, so both limits
        // are raised to upper case as well.
        auto inRange = [&](const QString& key) { return !ranged || (key >= fromKey && key <= toKey); };
        double control = 0;
        // Book sides: one sum per book.
        {
            QVariantList values;
            // For the book the amounts change sides. A row with DAmt 500 whose party is a customer
            // and whose book is a listed account gives the control line -500 and the book +500, so
            // the two cancel out.
            QString sql = QStringLiteral("SELECT upper(l.BookCode), TOTAL(l.DAmt) - TOTAL(l.CAmt) FROM ") + ledger +
                          QStringLiteral(" WHERE l.BookCode IS NOT NULL");
            sql += dated(values);
            QSqlQuery q = run(db, sql + QStringLiteral(" GROUP BY upper(l.BookCode)"), values);
            while (q.next()) {
                auto it = accounts.find(q.value(0).toString());
                if (it == accounts.end() || !it->listed || !inRange(it.key())) continue;
                it->balance += q.value(1).toDouble();
                it->used = true;
            }
        }
        // Account sides; a row whose book is its own account was counted as
        // the book's side.
        {
            QVariantList values;
            // The second column splits an account's rows into those with another book (0) and
            // those that are their own book (1). GROUP BY 1, 2 refers to the first two result
            // columns.
            QString sql = QStringLiteral("SELECT upper(l.PtyCode), l.BookCode IS NOT NULL AND l.BookCode = l.PtyCode, "
                                         "TOTAL(l.CAmt) - TOTAL(l.DAmt) FROM ") +
                          ledger + QStringLiteral(" WHERE l.PtyCode IS NOT NULL");
            sql += dated(values);
            QSqlQuery q = run(db, sql + QStringLiteral(" GROUP BY 1, 2"), values);
            while (q.next()) {
                auto it = accounts.find(q.value(0).toString());
                if (it == accounts.end() || !inRange(it.key())) continue;
                // Customers are not listed accounts, so the book query passed them over and
                // nothing is counted twice when their sums are taken whatever the flag says.
                if (it->customer) {
                    control += q.value(2).toDouble();
                } else if (it->listed && q.value(1).toLongLong() == 0) {
                    it->balance += q.value(2).toDouble();
                    it->used = true;
                }
            }
        }
        for (const Account& a : std::as_const(accounts)) {
            // An account without ledger rows in the selection gets no line, not even under
            // "Only-Zero". One whose amounts cancel out was used, and does get a zero line.
            if (!a.used) continue;
            TrialBalanceLine line;
            line.code = a.code;
            line.name = a.name.trimmed().toUpper();
            line.balance = vb::Round(a.balance, 2);
            lines << line;
        }
        // All parties together. With no party rows the sum is 0.
        TrialBalanceLine partyControl;
        partyControl.code = kPartyControlCode;
        partyControl.name = kPartyControlName;
        partyControl.balance = vb::Round(control, 2);
        lines << partyControl;
        // The hash gives the accounts in no fixed order, so they are sorted here. The control line
        // takes its place by code like the others.
        std::stable_sort(lines.begin(), lines.end(), [](const TrialBalanceLine& a, const TrialBalanceLine& b) {
            return a.code.compare(b.code, Qt::CaseInsensitive) < 0;
        });
    }

    TrialBalance tb;
    // The totals cover just the lines that are kept. With -120.50, 80.00 and 0.00 under
    // "Non-Zero", the zero line is dropped, totalDebit is 120.50 and totalCredit is 80.00. Debits
    // are turned positive for the total.
    for (const TrialBalanceLine& line : std::as_const(lines)) {
        const bool zero = isZero(line.balance);
        if (c.balanceType == BalanceType::NonZero && zero) continue;
        if (c.balanceType == BalanceType::OnlyZero && !zero) continue;
        if (line.balance < 0 && !zero) tb.totalDebit += -line.balance;
        if (line.balance > 0 && !zero) tb.totalCredit += line.balance;
        tb.lines << line;
    }
    tb.totalDebit = vb::Round(tb.totalDebit, 2);
    tb.totalCredit = vb::Round(tb.totalCredit, 2);
    return tb;
}

// ---------------------------------------------------------------------------
// Account ledger

QStringList ledgerFilterEntries() {
    // "Pymt/Rcpt" is not a ledger type; loadLedger treats it as either of the two.
    return {QStringLiteral("All"),  QStringLiteral("Bill"), QStringLiteral("Jrnl"),
            QStringLiteral("Pymt"), QStringLiteral("Rcpt"), QStringLiteral("Pymt/Rcpt")};
}

// These ten columns stand in the order of LedgerLine::cells(). Without a running balance its
// column is narrowed and not removed, so the positions after it do not shift.
QList<DisplayColumn> ledgerColumns(bool runningBalance) {
    return {
        {QStringLiteral("Date"), QStringLiteral("Date"), 696, Qt::AlignLeft, QStringLiteral("Date")},
        {QStringLiteral("Type"), QStringLiteral("Type"), 530, Qt::AlignHCenter, QString()},
        {QStringLiteral("Book"), QStringLiteral("Book"), 768, Qt::AlignHCenter, QString()},
        {QStringLiteral("SettCode"), QStringLiteral("Sett"), 1000, Qt::AlignHCenter, QString()},
        {QStringLiteral("SrNo"), QStringLiteral("SrNo"), 1000, Qt::AlignLeft, QString()},
        {QStringLiteral("ChqNo"), QStringLiteral("ChqNo"), 1200, Qt::AlignLeft, QString()},
        {QStringLiteral("Debit"), QStringLiteral("Debit"), 1200, Qt::AlignRight, QStringLiteral("Number")},
        {QStringLiteral("Credit"), QStringLiteral("Credit"), 1200, Qt::AlignRight, QStringLiteral("Number")},
        {QStringLiteral("RBal"), QStringLiteral("Running Bal."), runningBalance ? 1500 : 100, Qt::AlignRight,
         QStringLiteral("Number")},
        {QStringLiteral("Desc"), QStringLiteral("Desc"), 4000, Qt::AlignLeft, QString()},
    };
}

// Blue and red change places for cash and bank accounts: a credit balance of 100 is blue for a
// party but red for a bank. The zero test comes first, so a rounding remainder gets no colour.
Tone balanceTone(double balance, bool cashOrBank) {
    if (isZero(balance)) return Tone::Black;
    const bool above = balance > 0;
    if (cashOrBank) return above ? Tone::Red : Tone::Blue;
    return above ? Tone::Blue : Tone::Red;
}

// The sign moves into the suffix: 250 ends in " Cr" and -250 in " Dr". A zero balance is marked "
// Dr" as well.
QString balanceText(double balance) {
    const bool credit = balance > 0 && !isZero(balance);
    return amountText(std::abs(balance)) + (credit ? QStringLiteral(" Cr") : QStringLiteral(" Dr"));
}

// Case and surrounding blanks are ignored; a type outside the four gets the default tone.
Tone typeTone(const QString& type) {
    const QString t = type.trimmed().toUpper();
    if (t == QLatin1String("BILL")) return Tone::Black;
    if (t == QLatin1String("RCPT")) return Tone::Green;
    if (t == QLatin1String("PYMT")) return Tone::Orange;
    if (t == QLatin1String("JRNL")) return Tone::Magenta;
    return Tone::Default;
}

QStringList LedgerLine::cells() const {
    return {date, type, book, settCode, serial, chequeNo, amountText(debit), amountText(credit), runningText, narration};
}

// Looks the code up among customers or, for the general ledger, among the rest except groups. A
// party with no type fits neither rule, as NOT IN is not true for NULL in SQL. The name comes back
// with a leading blank; nullopt means no match.
std::optional<QString> ledgerAccountName(Database& db, bool general, const QString& code) {
    const QString rule = general ? QStringLiteral("Type NOT IN ('CUSTOMER', 'GROUP')") : QStringLiteral("Type = 'CUSTOMER'");
    QSqlQuery q = db.exec(QStringLiteral("SELECT PtyName FROM Party WHERE PtyCode = ? AND ") + rule +
                              QStringLiteral(" LIMIT 1"),
                          {code.trimmed()});
    if (!q.next()) return std::nullopt;
    return QLatin1Char(' ') + q.value(0).toString().toUpper();
}

// Reads all rows of the account in one pass and sorts them into the opening balance, the period or
// neither. The order of the tests matters: opening book first, then dates, then the type filter.
// The running and closing balances are then built on the period.
Ledger loadLedger(Database& db, const LedgerCriteria& c) {
    Ledger ledger;
    ledger.title = c.general ? QStringLiteral("GENERAL LEDGER") : QStringLiteral("PARTY LEDGER");
    ledger.caption = c.general ? QStringLiteral("Finance - General Ledger") : QStringLiteral("Finance - Party Ledger");
    const QString account = c.account.trimmed().toUpper();
    if (account.isEmpty()) return ledger;
    // Set as soon as a code is given and before any query, so it does not tell whether Party or
    // Ledger knows the account.
    ledger.found = true;

    const QString from = isoOf(c.dateFrom), to = isoOf(c.dateTo);
    const bool ranged = !from.isEmpty() && !to.isEmpty();
    // From the first day of the year, the opening balance rests on the opening book alone, and
    // earlier rows are left out of it. With a later start, the rows before it are added in.
    const bool fromYearStart = !from.isEmpty() && from == isoOf(c.yearStart);
    const QString openingBook = openingBookCode(db).trimmed();
    // When the account shown is the opening book itself, all its rows go into the opening and the
    // period stays empty.
    const bool accountIsOpeningBook =
        !openingBook.isEmpty() && account.compare(openingBook, Qt::CaseInsensitive) == 0;
    const QString accountType = db.scalar(QStringLiteral("SELECT upper(trim(COALESCE(Type, ''))) FROM Party "
                                                         "WHERE PtyCode = ? LIMIT 1"),
                                          {account})
                                    .toString();
    // Decides the colours only; the amounts are worked out alike for all accounts.
    const bool cashOrBank = accountType == QLatin1String("CASH") || accountType == QLatin1String("BANK");

    // One query: every row of the account, in the ledger's order, with the
    // short name of its book (accounts that are not clients).
    QSqlQuery q = db.exec(
        QStringLiteral("SELECT l.rowid, l.Dt, CDate(l.Dt) AS iso, l.Type, l.BookCode, l.SettCode, l.SrNo, l.ChqNo, "
                       "l.PtyCode = ? AS accountSide, l.DAmt, l.CAmt, l.\"Desc\", b.AcShort "
                       "FROM Ledger l LEFT JOIN Party b ON b.PtyCode = l.BookCode AND b.Type <> 'CUSTOMER' "
                       "WHERE l.PtyCode = ? OR l.BookCode = ? "
                       "ORDER BY iso, CASE upper(l.Type) WHEN 'RCPT' THEN 0 WHEN 'JRNL' THEN 1 ELSE 2 END, "
                       "l.BookCode, l.SrNo"),
        {account, account, account});

    const QString filter = c.filter.trimmed();
    // Tells whether a row's type passes the filter. A blank filter means the same as "All".
    auto kept = [&](const QString& type) {
        if (filter.isEmpty() || filter.compare(QLatin1String("All"), Qt::CaseInsensitive) == 0) return true;
        if (filter.compare(QLatin1String("Pymt/Rcpt"), Qt::CaseInsensitive) == 0)
            return type.compare(QLatin1String("Pymt"), Qt::CaseInsensitive) == 0 ||
                   type.compare(QLatin1String("Rcpt"), Qt::CaseInsensitive) == 0;
        return type.trimmed().compare(filter, Qt::CaseInsensitive) == 0;
    };

    double opening = 0;
    QList<LedgerLine> period;
    while (q.next()) {
        const QString iso = q.value(2).toString();
        const QString type = q.value(3).toString();
        const QString bookCode = q.value(4).toString();
        const bool accountSide = q.value(8).toLongLong() != 0;
        const double dAmt = q.value(9).toDouble(), cAmt = q.value(10).toDouble();
        // A row has its account in PtyCode or in BookCode. DAmt 500 is a debit of 500 in the
        // party's ledger and a credit of 500 in the book's. If both codes are the account, the row
        // comes once and counts as the account side.
        const double debit = accountSide ? dAmt : cAmt;
        const double credit = accountSide ? cAmt : dAmt;
        const bool openingRow = !openingBook.isEmpty() &&
                                (accountIsOpeningBook || bookCode.trimmed().compare(openingBook, Qt::CaseInsensitive) == 0);
        // Opening rows are taken before the date and type tests, so they count whatever the period
        // or filter.
        if (openingRow) {
            opening += credit - debit;
            ledger.hasOpeningRows = true;
            continue;
        }
        // The ISO texts compare as dates. For a period from 2024-04-10 within the year, a credit
        // of 300 on 2024-04-05 adds 300 to the opening. Rows without a date are dropped once a
        // range is set, since they cannot be placed in it.
        if (ranged) {
            if (iso.isEmpty()) continue;
            if (iso < from) {
                if (!fromYearStart) {
                    opening += credit - debit;
                    ledger.hasOpeningRows = true;
                }
                continue;
            }
            if (iso > to) continue;
        }
        // The filter comes after the opening has been added up, so it narrows the listed lines but
        // not the opening balance.
        if (!kept(type)) continue;
        LedgerLine line;
        line.rowId = q.value(0).toLongLong();
        line.date = q.value(1).toString();
        line.type = properCase(type.trimmed());
        line.typeTone = typeTone(type);
        line.bookCode = bookCode.trimmed();
        const QString acShort = q.value(12).toString().trimmed();
        // Settlement rows show the book's code; other rows show its short name where there is one.
        // The join skips customers as books, so those fall back to the code too.
        if (isSettlementType(type) || acShort.isEmpty()) line.book = line.bookCode;
        else line.book = properCase(acShort);
        line.settCode = q.value(5).toString().trimmed().toUpper();
        line.serial = q.value(6).toString().trimmed().toUpper();
        line.chequeNo = q.value(7).toString().trimmed().toUpper();
        line.debit = debit;
        line.credit = credit;
        line.narration = q.value(11).toString().trimmed().toUpper();
        period << line;
    }

    ledger.opening = vb::Round(opening, 2);
    // No opening rows at all shows 0.00 under Credit. Otherwise a positive sum goes to Credit and
    // the rest to Debit with the sign turned, so one of the two texts is filled.
    if (!ledger.hasOpeningRows) {
        ledger.openingCredit = QStringLiteral("0.00");
    } else if (ledger.opening > 0) {
        ledger.openingCredit = amountText(ledger.opening);
    } else {
        ledger.openingDebit = amountText(-ledger.opening);
    }
    ledger.openingText = QLatin1Char('(') + vb::CStr(ledger.opening) + QLatin1Char(')');

    // The sum runs on unrounded and just the shown value is rounded, so errors do not pile up from
    // line to line. From an opening of 200, a debit of 50 gives 150 Cr and a credit of 25.50 then
    // gives 175.50 Cr.
    double running = opening;
    double debits = 0, credits = 0;
    for (LedgerLine& line : period) {
        debits += line.debit;
        credits += line.credit;
        running += line.credit - line.debit;
        line.running = vb::Round(running, 2);
        line.runningText = balanceText(line.running);
        line.runningTone = balanceTone(line.running, cashOrBank);
    }
    ledger.lines = period;
    ledger.totalDebit = vb::Round(debits, 2);
    ledger.totalCredit = vb::Round(credits, 2);
    // Agrees with the last running balance: 25.50 - 50 + 200 is 175.50 in the same example. With a
    // type filter on, both cover the opening and the lines kept.
    ledger.closing = vb::Round(credits - debits + opening, 2);
    ledger.closingText = balanceText(ledger.closing);
    ledger.closingTone = balanceTone(ledger.closing, cashOrBank);
    return ledger;
}

// ---------------------------------------------------------------------------
// Voucher register

QStringList voucherRegisterTypes() {
    // loadVoucherRegister recognises these words, in any case, and throws on others, so a new
    // entry needs a branch there.
    return {QStringLiteral("All"), QStringLiteral("Journal"), QStringLiteral("Receipt"), QStringLiteral("Payment")};
}

// These nine columns stand in the order of RegisterLine::cells().
const QList<DisplayColumn>& registerColumns() {
    static const QList<DisplayColumn> columns = {
        {QStringLiteral("Date"), QStringLiteral("Date"), 696, Qt::AlignLeft, QStringLiteral("Date")},
        {QStringLiteral("Type"), QStringLiteral("Type"), 671, Qt::AlignHCenter, QString()},
        {QStringLiteral("Book"), QStringLiteral("Book"), 576, Qt::AlignHCenter, QString()},
        {QStringLiteral("SrNo"), QStringLiteral("SrNo"), 1000, Qt::AlignLeft, QString()},
        {QStringLiteral("PtyCode"), QStringLiteral("PtyCode"), 600, Qt::AlignLeft, QString()},
        {QStringLiteral("PtyName"), QStringLiteral("PtyName"), 3000, Qt::AlignLeft, QString()},
        {QStringLiteral("Desc"), QStringLiteral("Desc"), 2624, Qt::AlignLeft, QString()},
        {QStringLiteral("Debit"), QStringLiteral("Debit"), 1128, Qt::AlignRight, QStringLiteral("Number")},
        {QStringLiteral("Credit"), QStringLiteral("Credit"), 1128, Qt::AlignRight, QStringLiteral("Number")},
    };
    return columns;
}

QStringList RegisterLine::cells() const {
    return {date, type, book, serial, party, partyName, narration, amountText(debit), amountText(credit)};
}

// Lists the rows as stored, with no opening or running balance. The type is settled first: an
// unknown or blank one throws std::invalid_argument before the database is touched.
QList<RegisterLine> loadVoucherRegister(Database& db, const RegisterCriteria& c) {
    const QString kind = c.voucherType.trimmed().toUpper();
    QStringList types;
    if (kind == QLatin1String("JOURNAL")) types = {QStringLiteral("Jrnl")};
    else if (kind == QLatin1String("RECEIPT")) types = {QStringLiteral("Rcpt")};
    else if (kind == QLatin1String("PAYMENT")) types = {QStringLiteral("Pymt")};
    else if (kind == QLatin1String("ALL")) types = {QStringLiteral("Jrnl"), QStringLiteral("Rcpt"), QStringLiteral("Pymt")};
    else throw std::invalid_argument(kInvalidVoucherType.toStdString());

    QVariantList values;
    // One mark per type: "All" gives IN (?, ?, ?) and a single kind IN (?). Types, dates and
    // accounts are appended to values in the order their marks appear in the statement.
    QStringList marks;
    for (const QString& t : types) {
        marks << QStringLiteral("?");
        values << t;
    }
    // The left join keeps rows whose book has no party record; they come with an empty short name.
    QString sql = QStringLiteral("SELECT l.rowid, l.Dt, l.Type, l.BookCode, b.AcShort, l.SrNo, l.PtyCode, l.PtyName, "
                                 "l.\"Desc\", l.DAmt, l.CAmt FROM Ledger l LEFT JOIN Party b ON b.PtyCode = l.BookCode "
                                 "WHERE l.Type IN (%1)")
                      .arg(marks.join(QStringLiteral(", ")));
    const QString from = isoOf(c.dateFrom), to = isoOf(c.dateTo);
    // Both limits are included, and as with the accounts below, a single limit is ignored.
    if (!from.isEmpty() && !to.isEmpty()) {
        sql += QStringLiteral(" AND CDate(l.Dt) >= ? AND CDate(l.Dt) <= ?");
        values << from << to;
    }
    const QString pFrom = c.accountFrom.trimmed(), pTo = c.accountTo.trimmed();
    if (!pFrom.isEmpty() && !pTo.isEmpty()) {
        sql += QStringLiteral(" AND l.PtyCode >= ? AND l.PtyCode <= ?");
        values << pFrom << pTo;
    }
    // The row id comes last, so rows alike in date, type, book and number keep the same order from
    // one load to the next.
    sql += QStringLiteral(" ORDER BY CDate(l.Dt), l.Type, l.BookCode, l.SrNo, l.rowid");
    QList<RegisterLine> lines;
    QSqlQuery q = db.exec(sql, values);
    while (q.next()) {
        RegisterLine line;
        line.rowId = q.value(0).toLongLong();
        line.date = q.value(1).toString();
        line.type = q.value(2).toString();
        line.typeTone = typeTone(line.type);
        line.bookCode = q.value(3).toString().trimmed();
        const QString acShort = q.value(4).toString().trimmed();
        // Without a short name the code is shown, so the Book column is blank only when the row
        // has no book code either.
        line.book = acShort.isEmpty() ? line.bookCode : acShort;
        line.serial = q.value(5).toString().trimmed().toUpper();
        line.party = q.value(6).toString();
        line.partyName = q.value(7).toString();
        line.narration = q.value(8).toString().trimmed().toUpper();
        line.debit = q.value(9).toDouble();
        line.credit = q.value(10).toDouble();
        lines << line;
    }
    return lines;
}

} // namespace quillon::finance
