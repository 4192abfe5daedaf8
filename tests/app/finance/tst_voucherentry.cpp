// Voucher entry: serials, the checks and their messages, lines and totals,
// the save of each voucher kind, edit, and the save as one transaction.

#include "FinanceDisplay.h"
#include "FinanceFixture.h"
#include "Voucher.h"
#include "VoucherEntry.h"

#include <QtTest>

using namespace quillon;
using namespace quillon::finance;
using financefixture::Fixture;

// Drives VoucherEntry as a user keys a voucher: header fields first, then lines, then the save
// question, with each check returning the field that gets the focus next. The helpers header and
// line do the keying that many tests share. Edit tests start from rows posted straight into the
// Ledger, open them with editVoucher and end in the same save. Prompts are queued before the call
// that raises them, and afterwards the stored rows are compared with what was keyed or with a copy
// taken earlier. The serial functions are also tested on their own, as the entry proposes its
// serials from the same series.
class TestVoucherEntry : public QObject {
    Q_OBJECT
private slots:
    void serialsRunPerTypeBookAndDay();
    void serialCounterKeepsOrderPastNinetyNine();
    void hundredthVoucherOfADayIsUniqueAndInOrder();
    void headerChecksAndMessages();
    void lineChecksAndFocus();
    void linesEditDeleteAndTotals();
    void receiptSavesCreditsAgainstTheBook();
    void paymentAndJournalSave();
    void unbalancedJournalIsRefused();
    void saveQuestionNoAndCancel();
    void saveIncompleteOrEmpty();
    void failedSaveWritesNothing();
    void serialTakenMeanwhileIsRefusedAtSave();
    void editKeepsOwnSerialAndReplacesRows();
    void editMovedToAnotherDate();
    void failedEditSaveKeepsTheStoredVoucher();
    void editAnsweredNoLeavesVoucher();
    void editAnsweredNoPutsBackTheUndoCopy();
};

namespace {

// Keys a whole header: type, book, date, serial as proposed.
void header(VoucherEntry& e, const QString& type, const QString& book, const QString& date) {
    // The order matters: the type decides which books are accepted, and type, book and date
    // together give the serial that checkDate proposes. A failed QCOMPARE returns from this helper
    // only, so the calling test would run on with an unfinished header.
    e.fields.type = type;
    e.leaveType();
    e.fields.book = book;
    QCOMPARE(e.checkBook(), Field::Date);
    e.fields.date = date;
    QCOMPARE(e.checkDate(), Field::Serial);
    QCOMPARE(e.checkSerial(), Field::Account);
}

// Keys one line and adds it.
void line(VoucherEntry& e, const QString& account, const QString& debit, const QString& credit,
          const QString& narration = QStringLiteral("being cash")) {
    e.fields.account = account;
    // The account check picks the next field by voucher type. A receipt goes straight to the
    // credit, so the debit argument is ignored there, while a journal or payment starts at the
    // debit.
    const Field f = e.checkAccount();
    QVERIFY(f == Field::Debit || f == Field::Credit);
    if (f == Field::Debit) {
        e.fields.debit = debit;
        e.checkDebit();
    }
    // An empty credit skips the credit check, which answers a zero amount with a message that the
    // caller would have to queue.
    if (!credit.isEmpty()) {
        e.fields.credit = credit;
        e.checkCredit();
    }
    e.fields.narration = narration;
    QCOMPARE(e.addEntryLine(), Field::Account);
}

} // namespace

void TestVoucherEntry::serialsRunPerTypeBookAndDay() {
    Fixture f;
    // The serial is month, day and a counter: 15/04 gives 0415, and the first voucher of the day
    // adds 01.
    QCOMPARE(GetSerialNo(f.db(), "Rcpt", "CASH", "15/04/2008"), QStringLiteral("041501"));
    f.post({"Rcpt", "CASH", "15/04/2008", "041501", "C001", "ABBOTT LTD", 0, 100});
    QCOMPARE(GetSerialNo(f.db(), "Rcpt", "CASH", "15/04/2008"), QStringLiteral("041502"));
    // Serials run per type and per book.
    QCOMPARE(GetSerialNo(f.db(), "Pymt", "CASH", "15/04/2008"), QStringLiteral("041501"));
    QCOMPARE(GetSerialNo(f.db(), "Rcpt", "BANK1", "15/04/2008"), QStringLiteral("041501"));
    // The tenth of 15 October.
    for (int i = 1; i <= 9; ++i)
        f.post({"Jrnl", "JRNL", "15/10/2008", QStringLiteral("1015%1").arg(i, 2, 10, QLatin1Char('0')), "C001", "", 1, 0});
    // Nine vouchers stand as 101501 to 101509, padded to two digits, so the next is 1015 followed
    // by 10.
    QCOMPARE(GetSerialNo(f.db(), "Jrnl", "JRNL", "15/10/2008"), QStringLiteral("101510"));
    // Carry-forward serials and hand-typed serials of another form are no
    // counter of the day.
    f.post({"Jrnl", "OPNG", "01/04/2008", "CFC/000001", "C001", "", 0, 10});
    f.post({"Jrnl", "OPNG", "01/04/2008", "777", "C001", "", 0, 10});
    // Neither CFC/000001 nor 777 is 0401 followed by a counter, so this day still starts at 01.
    QCOMPARE(GetSerialNo(f.db(), "Jrnl", "OPNG", "01/04/2008"), QStringLiteral("040101"));
    // Text that is no date gives an empty serial, not one made from a default day.
    QCOMPARE(GetSerialNo(f.db(), "Jrnl", "OPNG", "not a date"), QString());
    // A voucher of 15 April moved to another date keeps its serial, and the
    // day's numbering goes on after it.
    f.post({"Pymt", "BANK1", "20/04/2008", "041507", "RENT", "", 1, 0});
    // The row is dated 20 April but counts for 15 April because its serial begins with 0415.
    // Counter 07 is followed by 08, and the unused numbers 01 to 06 are not filled.
    QCOMPARE(GetSerialNo(f.db(), "Pymt", "BANK1", "15/04/2008"), QStringLiteral("041508"));
}

void TestVoucherEntry::serialCounterKeepsOrderPastNinetyNine() {
    // Up to 99 the counter is two digits. From 100 on it is 99, then the number of digits, then
    // the number: 100 becomes 99, 3, 100 and 1000 becomes 99, 4, 1000. The digit count in front
    // keeps text order equal to number order, since 993999 sorts before 9941000.
    const QList<QPair<qint64, QString>> cases = {
        {1, "01"}, {9, "09"}, {99, "99"}, {100, "993100"}, {101, "993101"}, {999, "993999"},
        {1000, "9941000"}, {123456, "996123456"},
    };
    for (const auto& [n, text] : cases) {
        QCOMPARE(serialCounterText(n), text);
        QCOMPARE(serialCounter(text), std::optional<qint64>(n));
    }
    // Each text breaks the form in its own way: nothing at all, one digit, a letter, or a digit
    // count with no number after it. In the rest the number does not fit its count: 99310 has two
    // digits for 3, 9930999 has four for 3, 993099 starts with a zero, and 99401000 has five for
    // 4.
    for (const QString bad : {"", "1", "9a", "993", "99310", "9930999", "993099", "99401000"})
        QVERIFY2(!serialCounter(bad), qPrintable(bad));
    // Text order is counting order, and every serial of a day sorts before
    // the next day's first.
    QStringList serials;
    // Counting to 20000 crosses the steps from two to three, four and five digits, where plain
    // numbers would fall out of text order.
    for (qint64 n = 1; n <= 20000; ++n) serials << QStringLiteral("0415") + serialCounterText(n);
    QStringList sorted = serials;
    sorted.sort();
    QCOMPARE(sorted, serials);
    // The last serial is 041599520000. Its fourth character, 5, is below the 6 of 041601, so the
    // digits after it cannot carry it into the next day.
    QVERIFY(serials.last() < QStringLiteral("041601"));
}

void TestVoucherEntry::hundredthVoucherOfADayIsUniqueAndInOrder() {
    Fixture f;
    // The next day's first voucher is already there.
    f.post({"Rcpt", "CASH", "16/04/2008", "041601", "C001", "", 0, 1});
    // Each serial is posted before the next is asked for, because GetSerialNo goes on from the
    // stored rows.
    for (int i = 0; i < 150; ++i) {
        const QString serial = GetSerialNo(f.db(), "Rcpt", "CASH", "15/04/2008");
        QVERIFY2(!VoucherExists(f.db(), serial, "CASH", "Rcpt"), qPrintable(serial));
        f.post({"Rcpt", "CASH", "15/04/2008", serial, "C001", "", 0, 1});
        // The loop counts from 0, so 98 is the 99th voucher, the last with a two-digit counter,
        // and 99 is the hundredth, the first in the longer form.
        if (i == 98) QCOMPARE(serial, QStringLiteral("041599"));
        if (i == 99) QCOMPARE(serial, QStringLiteral("0415993100"));
    }
    QCOMPARE(f.count("SELECT COUNT(DISTINCT SrNo) FROM Ledger WHERE Dt = '15/04/2008'"), 150);
    // Ordered by serial they come in the order they were numbered.
    const QList<QStringList> bySerial =
        f.rows("SELECT rowid FROM Ledger WHERE Dt = '15/04/2008' ORDER BY SrNo");
    // Nothing is deleted here, so rowids rise in the order of posting and stand for the order of
    // numbering. A plain 0415100 for the hundredth voucher would break the match, as it sorts
    // before 041511.
    const QList<QStringList> byRow = f.rows("SELECT rowid FROM Ledger WHERE Dt = '15/04/2008' ORDER BY rowid");
    QCOMPARE(bySerial, byRow);
    // The long serials of the 15th do not disturb the 16th. Adding one to 041599 would have given
    // 041600, which belongs to that day's range.
    QCOMPARE(GetSerialNo(f.db(), "Rcpt", "CASH", "16/04/2008"), QStringLiteral("041602"));
}

void TestVoucherEntry::headerChecksAndMessages() {
    Fixture f;
    VoucherEntry e(f.ctx, f.prompter, f.clock);
    QCOMPARE(e.addVoucher(kStatePartyLedger), Field::Type);
    QCOMPARE(e.state(), kStateAdd);
    QCOMPARE(e.title(), QStringLiteral("VOUCHER ENTRY (ADD)"));
    QCOMPARE(e.fields.type, QStringLiteral("Jrnl"));
    QCOMPARE(e.fields.date, QStringLiteral("15/04/2008"));
    // Before the first line the total reads 0; with lines it has two decimals, as in 100.00.
    QCOMPARE(e.debitTotal(), QStringLiteral("0"));
    // A journal with no book takes the journal book.
    QCOMPARE(e.leaveType(), Field::Book);
    QCOMPARE(e.fields.book, QStringLiteral("JRNL"));
    QCOMPARE(e.fields.bookName, QStringLiteral("JOURNAL BOOK"));

    // The cash book is no journal book; the journal book is no receipt book.
    e.fields.book = "CASH";
    f.prompter.expectMessage("Invalid Book Code.", Icon::Critical);
    QCOMPARE(e.checkBook(), Field::Stay);
    // A refused book is cleared together with its name, so no name is left standing beside an
    // empty code.
    QVERIFY(e.fields.book.isEmpty() && e.fields.bookName.isEmpty());
    e.fields.type = "Rcpt";
    e.fields.book = "JRNL";
    f.prompter.expectMessage("Invalid Book Code.", Icon::Critical);
    QCOMPARE(e.checkBook(), Field::Stay);
    // Spaces around the code and small letters are accepted: the book is still found as BANK1.
    e.fields.book = " bank1 ";
    // The receipt credits the party with 250, so the bank book stands at 250.00 DR. It must be
    // posted before checkBook, which fills the tip. Its serial 040201 is also the duplicate met
    // further down.
    f.post({"Rcpt", "BANK1", "02/04/2008", "040201", "C001", "", 0, 250});
    QCOMPARE(e.checkBook(), Field::Date);
    QCOMPARE(e.fields.bookName, QStringLiteral("STATE BANK"));
    QCOMPARE(e.fields.bookTip, QStringLiteral("Fin. Balance : 250.00 DR"));

    e.fields.date = "31/02/2008";
    f.prompter.expectMessage("Invalid Date.", Icon::Critical);
    QCOMPARE(e.checkDate(), Field::Stay);
    // A real date, but one day past the end of the financial year, so it gets the range message
    // instead of the invalid one.
    e.fields.date = "01/04/2009";
    f.prompter.expectMessage("Date must be in between 01/04/2008 and 31/03/2009", Icon::Information);
    QCOMPARE(e.checkDate(), Field::Stay);
    e.fields.date = "13/04/2008";
    QCOMPARE(e.checkDate(), Field::Serial);
    QCOMPARE(e.fields.weekday, QStringLiteral("SUNDAY"));
    QCOMPARE(e.fields.weekdayBack, Tone::Red);
    // checkDate also proposes the serial, so a new date brings the prefix of the new day, here
    // 0413.
    QCOMPARE(e.fields.serial, QStringLiteral("041301"));
    e.fields.date = "15/04/2008";
    e.checkDate();
    QCOMPARE(e.fields.weekday, QStringLiteral("TUESDAY"));
    QCOMPARE(e.fields.weekdayBack, Tone::LightBlue);

    // A serial with a letter gets the same message as a blank one, and the focus goes back to the
    // type instead of staying on the serial.
    for (const QString serial : {"", "12a"}) {
        e.fields.serial = serial;
        f.prompter.expectMessage("Type, Head A/c, Date, Serial No. can not be blank.", Icon::Critical);
        QCOMPARE(e.checkSerial(), Field::Type);
    }
    // The stored 040201 is dated 2 April while the entry is dated 15 April, so duplicates are
    // looked for by type and book, not by day. 040202 is then accepted although it does not begin
    // with 0415.
    e.fields.serial = "040201";
    f.prompter.expectMessage("Duplicate Serial No. Found !", Icon::Exclamation);
    QCOMPARE(e.checkSerial(), Field::Stay);
    QVERIFY(e.fields.serial.isEmpty());
    e.fields.serial = "040202";
    QCOMPARE(e.checkSerial(), Field::Account);
    QVERIFY2(f.prompter.ok(), qPrintable(f.prompter.problems()));
}

void TestVoucherEntry::lineChecksAndFocus() {
    Fixture f;
    VoucherEntry e(f.ctx, f.prompter, f.clock);
    e.addVoucher(kStateVoucherRegister);
    header(e, "Jrnl", "JRNL", "15/04/2008");

    e.fields.account = "NOPE";
    f.prompter.expectMessage("Invalid A/c. Code.", Icon::Critical);
    QCOMPARE(e.checkAccount(), Field::Stay);
    QVERIFY(e.fields.account.isEmpty());
    e.fields.account = "";
    // An empty account is no error: it is how the user ends the lines and gets to the save
    // question.
    QCOMPARE(e.checkAccount(), Field::Save);
    e.fields.account = "c002";
    QCOMPARE(e.checkAccount(), Field::Debit);
    QCOMPARE(e.fields.accountName, QStringLiteral("BROWN & CO"));

    // Text that is no number keeps the focus on the field. A negative amount is reported too, but
    // is set to 0 and the focus moves on.
    e.fields.debit = "abc";
    f.prompter.expectMessage("Amount must be numeric.", Icon::Critical);
    QCOMPARE(e.checkDebit(), Field::Stay);
    QCOMPARE(e.fields.debit, QStringLiteral("0"));
    e.fields.debit = "-5";
    f.prompter.expectMessage("Amount must be greater than zero.", Icon::Critical);
    QCOMPARE(e.checkDebit(), Field::Credit);  // goes on as a zero debit
    QCOMPARE(e.fields.debit, QStringLiteral("0"));
    // A zero credit brings a message, though the focus still moves on. A zero debit, keyed further
    // down for the payment, brings none.
    e.fields.credit = "0";
    f.prompter.expectMessage("Amount must be greater than zero.", Icon::Critical);
    QCOMPARE(e.checkCredit(), Field::Narration);
    e.fields.credit = "-3";
    f.prompter.expectMessage("Amount must be greater than zero.", Icon::Critical);
    e.checkCredit();
    QCOMPARE(e.fields.credit, QStringLiteral("0"));
    e.fields.credit = "x";
    f.prompter.expectMessage("Amount must be numeric.", Icon::Critical);
    QCOMPARE(e.checkCredit(), Field::Stay);
    // A debit above zero skips the credit field and leaves the credit at 0, so the line does not
    // carry both amounts.
    e.fields.debit = "12.5";
    QCOMPARE(e.checkDebit(), Field::Narration);
    QCOMPARE(e.fields.credit, QStringLiteral("0"));

    // Focus by type: a receipt opens only "Credit", a payment with a zero
    // debit goes to the cheque number.
    e.fields.type = "Rcpt";
    // The type is changed without leaveType or a new book check, because only the focus rule is
    // tested from here on.
    e.fields.account = "C001";
    QCOMPARE(e.checkAccount(), Field::Credit);
    e.fields.debit = "0";
    e.fields.credit = "10";
    QCOMPARE(e.checkCredit(), Field::ChequeNo);
    e.fields.type = "Pymt";
    QCOMPARE(e.checkAccount(), Field::Debit);
    e.fields.debit = "0";
    QCOMPARE(e.checkDebit(), Field::ChequeNo);
    e.fields.debit = "7";
    QCOMPARE(e.checkDebit(), Field::ChequeNo);
    QVERIFY2(f.prompter.ok(), qPrintable(f.prompter.problems()));
}

void TestVoucherEntry::linesEditDeleteAndTotals() {
    Fixture f;
    VoucherEntry e(f.ctx, f.prompter, f.clock);
    e.addVoucher(kStatePartyLedger);
    header(e, "Jrnl", "JRNL", "15/04/2008");
    e.fields.chequeNo = "0";
    line(e, "C001", "100", "", "first line");
    QCOMPARE(e.fields.narration, QStringLiteral("first line"));  // offered again
    QCOMPARE(e.fields.chequeNo, QStringLiteral("0"));
    // The amount is set back to 0 for the next line. The narration stays in the field as typed,
    // while the line itself holds it in capitals.
    QCOMPARE(e.fields.debit, QStringLiteral("0"));
    line(e, "C002", "0", "60.25");
    line(e, "C003", "0", "39.75");
    QCOMPARE(e.lines().size(), 3);
    QCOMPARE(e.lines().at(0).cells(),
             QStringList({"1", "C001", "ABBOTT LTD", "100.00", "0.00", "FIRST LINE", "0", "", ""}));
    QCOMPARE(e.debitTotal(), QStringLiteral("100.00"));
    QCOMPARE(e.creditTotal(), QStringLiteral("100.00"));
    QCOMPARE(e.netTotal(), QStringLiteral("0.00"));

    // No keeps the line; Yes removes it; the other lines keep their numbers.
    f.prompter.expectYesNo("Delete Entry ?", Answer::No);
    // The argument is a position in the list, counted from 0. The line numbers that the user sees
    // start at 1.
    QCOMPARE(e.deleteEntryLine(1), Field::List);
    QCOMPARE(e.lines().size(), 3);
    f.prompter.expectYesNo("Delete Entry ?", Answer::Yes);
    e.deleteEntryLine(1);
    // Net is credit minus debit: 39.75 less 100.00 gives -60.25.
    QCOMPARE(e.netTotal(), QStringLiteral("-60.25"));
    line(e, "C002", "0", "60.25");
    QList<int> numbers;
    for (const EntryLine& l : e.lines()) numbers << l.number;
    QCOMPARE(numbers, QList<int>({1, 3, 3}));

    // Correcting the second "3" changes that line only.
    f.prompter.expectYesNo("Edit Entry (3) ?", Answer::Yes);
    QCOMPARE(e.editEntryLine(2), Field::Account);
    QCOMPARE(e.fields.account, QStringLiteral("C002"));
    QCOMPARE(e.fields.credit, QStringLiteral("60.25"));
    e.fields.credit = "61.25";
    e.checkCredit();
    e.addEntryLine();
    // Line amounts are whole paise, so they add up exactly: 3975 and 6125 make 10100, shown as
    // 101.00. The net is then 101.00 less 100.00.
    QCOMPARE(e.lines().at(1).credit, 3975);
    QCOMPARE(e.lines().at(2).credit, 6125);
    QCOMPARE(e.creditTotal(), QStringLiteral("101.00"));
    QCOMPARE(e.netTotal(), QStringLiteral("1.00"));
    f.prompter.expectYesNo("Edit Entry (1) ?", Answer::No);
    QCOMPARE(e.editEntryLine(0), Field::List);
    // -1 stands for no line under edit. If a position were left here after a No, the next added
    // line could replace that line.
    QCOMPARE(e.lineUnderEdit(), -1);
    QVERIFY2(f.prompter.ok(), qPrintable(f.prompter.problems()));
}

void TestVoucherEntry::receiptSavesCreditsAgainstTheBook() {
    Fixture f;
    VoucherEntry e(f.ctx, f.prompter, f.clock);
    e.addVoucher(kStatePartyLedger);
    header(e, "Rcpt", "CASH", "15/04/2008");
    QCOMPARE(e.fields.serial, QStringLiteral("041501"));
    // These three are keyed before the first line. Bank and branch stay for the second line too,
    // while the cheque number falls back to 0, as the saved rows below show.
    e.fields.chequeNo = "123456";
    e.fields.bank = " HDFC ";
    e.fields.branch = "Fort";
    line(e, "C001", "", "500", "  received  ");
    line(e, "C002", "", "250.5", "part payment");
    f.prompter.expectYesNoCancel("Save Voucher ?", Answer::Yes);
    f.prompter.expectMessage("Voucher Saved Sucessfully.", Icon::Information);
    QCOMPARE(e.save(), VoucherEntry::SaveResult::Saved);
    QCOMPARE(e.state(), kStatePartyLedger);
    QVERIFY2(f.prompter.ok(), qPrintable(f.prompter.problems()));

    // A receipt stores one row for each party line with the amount in CAmt, and no row for the
    // cash book itself. The narration is trimmed and put in capitals, and the bank is trimmed.
    // COALESCE makes a missing settlement code visible as text.
    QCOMPARE(f.rows("SELECT Type, BookCode, Dt, SrNo, PtyCode, PtyName, Bank, Branch, ChqNo, DAmt, CAmt, \"Desc\", "
                    "COALESCE(SettCode, 'null') FROM Ledger ORDER BY rowid"),
             QList<QStringList>({
                 {"Rcpt", "CASH", "15/04/2008", "041501", "C001", "ABBOTT LTD", "HDFC", "Fort", "123456", "0", "500",
                  "RECEIVED", "null"},
                 {"Rcpt", "CASH", "15/04/2008", "041501", "C002", "BROWN & CO", "HDFC", "Fort", "0", "0", "250.5",
                  "PART PAYMENT", "null"},
             }));
    // The book takes the debit of every line.
    LedgerCriteria cash{true, "CASH", "01/04/2008", "31/03/2009", "All", true, f.ctx.vYearStart};
    // The book's side is worked out on loading: credits of 500 and 250.5 to the parties become a
    // debit of 750.50 in the cash book.
    const Ledger cashBook = loadLedger(f.db(), cash);
    QCOMPARE(cashBook.closingText, QStringLiteral("750.50 Dr"));
    QCOMPARE(cashBook.closingTone, Tone::Blue);
    LedgerCriteria party{false, "C001", "01/04/2008", "31/03/2009", "All", true, f.ctx.vYearStart};
    // Read as a party ledger, the same kind of row keeps its own side, so C001 stands at 500.00
    // Cr.
    QCOMPARE(loadLedger(f.db(), party).closingText, QStringLiteral("500.00 Cr"));
    // The next receipt of that book and day.
    QCOMPARE(GetSerialNo(f.db(), "Rcpt", "CASH", "15/04/2008"), QStringLiteral("041502"));
    // Both saved rows hold HDFC and Fort, yet the pair is offered once.
    QCOMPARE(VoucherEntry::bankBranchPairs(f.db()), (QList<QPair<QString, QString>>{{"HDFC", "Fort"}}));
}

void TestVoucherEntry::paymentAndJournalSave() {
    Fixture f;
    VoucherEntry e(f.ctx, f.prompter, f.clock);
    e.addVoucher(kStateVoucherRegister);
    header(e, "Pymt", "BANK1", "20/04/2008");
    line(e, "RENT", "1500", "", "april rent");
    line(e, "C003", "0", "", "zero line");  // a zero debit is accepted
    f.prompter.expectYesNoCancel("Save Voucher ?", Answer::Yes);
    f.prompter.expectMessage("Voucher Saved Sucessfully.", Icon::Information);
    QCOMPARE(e.save(), VoucherEntry::SaveResult::Saved);
    QCOMPARE(e.state(), kStateVoucherRegister);

    // The same entry is used again. addVoucher must start with an empty list, or the rent lines
    // would be saved a second time under the journal. The state the last save returned to is
    // passed on as the one to go back to.
    e.addVoucher(e.state());
    header(e, "Jrnl", "JRNL", "20/04/2008");
    line(e, "C001", "1000", "");
    line(e, "INCM", "0", "999.99");
    line(e, "INCM", "0", "0.01");
    f.prompter.expectYesNoCancel("Save Voucher ?", Answer::Yes);
    f.prompter.expectMessage("Voucher Saved Sucessfully.", Icon::Information);
    QCOMPARE(e.save(), VoucherEntry::SaveResult::Saved);
    QVERIFY2(f.prompter.ok(), qPrintable(f.prompter.problems()));

    // Both vouchers may hold 042001 because they differ in type and book. The journal balances at
    // 1000 against 999.99 and 0.01, and the zero line of the payment is stored like any other.
    QCOMPARE(f.rows("SELECT Type, BookCode, SrNo, PtyCode, DAmt, CAmt FROM Ledger ORDER BY rowid"),
             QList<QStringList>({
                 {"Pymt", "BANK1", "042001", "RENT", "1500", "0"},
                 {"Pymt", "BANK1", "042001", "C003", "0", "0"},
                 {"Jrnl", "JRNL", "042001", "C001", "1000", "0"},
                 {"Jrnl", "JRNL", "042001", "INCM", "0", "999.99"},
                 {"Jrnl", "JRNL", "042001", "INCM", "0", "0.01"},
             }));
    // The bank paid the rent: a credit balance, red on a bank book.
    LedgerCriteria bank{true, "BANK1", "", "", "All", false, f.ctx.vYearStart};
    const Ledger bankBook = loadLedger(f.db(), bank);
    QCOMPARE(bankBook.closingText, QStringLiteral("1500.00 Cr"));
    QCOMPARE(bankBook.closingTone, Tone::Red);
}

void TestVoucherEntry::unbalancedJournalIsRefused() {
    Fixture f;
    VoucherEntry e(f.ctx, f.prompter, f.clock);
    e.addVoucher(kStatePartyLedger);
    header(e, "Jrnl", "JRNL", "15/04/2008");
    line(e, "C001", "1000", "");
    line(e, "C002", "0", "999.99");
    f.prompter.expectYesNoCancel("Save Voucher ?", Answer::Yes);
    f.prompter.expectMessage("Net Amount must be zero in 'Journal' Voucher.", Icon::Critical);
    // One paisa is missing, 1000.00 against 999.99. The balance is tested after the Yes, and the
    // entry stays open for correction.
    QCOMPARE(e.save(), VoucherEntry::SaveResult::Stay);
    QCOMPARE(e.state(), kStateAdd);
    QCOMPARE(f.count("SELECT COUNT(*) FROM Ledger"), 0);

    // Amounts whose sums are not exact in binary still balance to the paisa.
    VoucherEntry b(f.ctx, f.prompter, f.clock);
    b.addVoucher(kStatePartyLedger);
    header(b, "Jrnl", "JRNL", "15/04/2008");
    // As binary fractions 0.1 and 0.2 do not add up to exactly 0.3. Counted in paise they are 10
    // and 20 against 30, and the net is zero.
    line(b, "C001", "0.1", "");
    line(b, "C001", "0.2", "");
    line(b, "C002", "0", "0.3");
    // An amount typed with more decimals is the amount shown and stored.
    line(b, "C003", "2.675", "");
    // 2.675 has no exact binary form and its double lies slightly below it, so rounding that
    // double would give 2.67. The typed amount has to become 268 paise to match this credit, or
    // the journal would be a paisa out.
    line(b, "C002", "0", "2.68");
    f.prompter.expectYesNoCancel("Save Voucher ?", Answer::Yes);
    f.prompter.expectMessage("Voucher Saved Sucessfully.", Icon::Information);
    QCOMPARE(b.save(), VoucherEntry::SaveResult::Saved);
    QCOMPARE(f.value("SELECT TOTAL(DAmt) - TOTAL(CAmt) FROM Ledger").toDouble(), 0.0);
    QCOMPARE(f.value("SELECT DAmt FROM Ledger WHERE PtyCode = 'C003'").toDouble(), 2.68);
    QVERIFY2(f.prompter.ok(), qPrintable(f.prompter.problems()));
}

void TestVoucherEntry::saveQuestionNoAndCancel() {
    Fixture f;
    VoucherEntry e(f.ctx, f.prompter, f.clock);
    // The state passed in is the one to go back to when the entry closes. A detail has no voucher
    // loaded any more by then, which is tested at the end.
    e.addVoucher(kStateVoucherDetail);
    header(e, "Rcpt", "CASH", "15/04/2008");
    line(e, "C001", "", "10");
    line(e, "C002", "", "20");
    line(e, "C003", "", "30");
    // Enter on the empty account field asks to save; Cancel keeps the lines.
    e.fields.account.clear();
    QCOMPARE(e.checkAccount(), Field::Save);
    f.prompter.expectYesNoCancel("Save Voucher ?", Answer::Cancel);
    // Starts as a value other than the expected one, so the comparison passes only if save has set
    // it.
    Field focus = Field::Stay;
    QCOMPARE(e.save(&focus), VoucherEntry::SaveResult::Stay);
    QCOMPARE(focus, Field::List);
    QCOMPARE(e.lines().size(), 3);
    // No writes nothing; with a detail as the previous state no panel is left.
    f.prompter.expectYesNoCancel("Save Voucher ?", Answer::No);
    QCOMPARE(e.save(), VoucherEntry::SaveResult::Discarded);
    QCOMPARE(e.state(), QString());
    QCOMPARE(f.count("SELECT COUNT(*) FROM Ledger"), 0);
    QVERIFY2(f.prompter.ok(), qPrintable(f.prompter.problems()));
}

void TestVoucherEntry::saveIncompleteOrEmpty() {
    Fixture f;
    VoucherEntry e(f.ctx, f.prompter, f.clock);
    e.addVoucher(kStatePartyLedger);
    // Straight after addVoucher no book has been checked and no serial proposed, so save stops at
    // the header before it looks at the lines.
    f.prompter.expectYesNoCancel("Save Voucher ?", Answer::Yes);
    f.prompter.expectMessage("Incomplete Information !", Icon::Exclamation);
    QCOMPARE(e.save(), VoucherEntry::SaveResult::Stay);
    header(e, "Jrnl", "JRNL", "15/04/2008");
    f.prompter.expectYesNoCancel("Save Voucher ?", Answer::Yes);
    f.prompter.expectMessage("There are no records to save.", Icon::Critical);
    Field focus = Field::Stay;
    QCOMPARE(e.save(&focus), VoucherEntry::SaveResult::Stay);
    // The header is complete now, so the focus goes to the account, where the first line has to be
    // keyed.
    QCOMPARE(focus, Field::Account);
    QCOMPARE(f.count("SELECT COUNT(*) FROM Ledger"), 0);
    QVERIFY2(f.prompter.ok(), qPrintable(f.prompter.problems()));
}

void TestVoucherEntry::failedSaveWritesNothing() {
    Fixture f;
    VoucherEntry e(f.ctx, f.prompter, f.clock);
    e.addVoucher(kStatePartyLedger);
    header(e, "Rcpt", "CASH", "15/04/2008");
    line(e, "C001", "", "10");
    line(e, "C002", "", "20");
    // C001 comes first, so its row is already written when the insert for C002 fails. An empty
    // table afterwards shows that the first row was rolled back too.
    f.failInsertsFor("C002");
    f.prompter.expectYesNoCancel("Save Voucher ?", Answer::Yes);
    f.prompter.expectMessage("no room for the row", Icon::Critical);
    QCOMPARE(e.save(), VoucherEntry::SaveResult::Stay);
    QCOMPARE(e.state(), kStateAdd);
    // The lines are kept, so the user can try the save again without keying them anew.
    QCOMPARE(e.lines().size(), 2);
    QCOMPARE(f.count("SELECT COUNT(*) FROM Ledger"), 0);
    QVERIFY2(f.prompter.ok(), qPrintable(f.prompter.problems()));
}

void TestVoucherEntry::serialTakenMeanwhileIsRefusedAtSave() {
    Fixture f;
    VoucherEntry e(f.ctx, f.prompter, f.clock);
    e.addVoucher(kStatePartyLedger);
    header(e, "Rcpt", "CASH", "15/04/2008");
    line(e, "C001", "", "10");
    // Another workstation saves a voucher under the proposed serial.
    f.post({"Rcpt", "CASH", "15/04/2008", "041501", "C003", "", 0, 99});
    f.prompter.expectYesNoCancel("Save Voucher ?", Answer::Yes);
    f.prompter.expectMessage("Duplicate Serial No. Found !", Icon::Exclamation);
    Field focus = Field::Stay;
    QCOMPARE(e.save(&focus), VoucherEntry::SaveResult::Stay);
    QCOMPARE(focus, Field::Serial);
    // The one row is the other workstation's; nothing was added under its serial.
    QCOMPARE(f.count("SELECT COUNT(*) FROM Ledger"), 1);
    QVERIFY2(f.prompter.ok(), qPrintable(f.prompter.problems()));
}

void TestVoucherEntry::editKeepsOwnSerialAndReplacesRows() {
    Fixture f;
    f.post({"Jrnl", "JRNL", "15/04/2008", "041501", "C001", "ABBOTT LTD", 100, 0});
    f.post({"Jrnl", "JRNL", "15/04/2008", "041501", "C002", "BROWN & CO", 0, 100});
    f.post({"Jrnl", "JRNL", "15/04/2008", "041502", "C003", "ZED BROKER", 5, 0});
    // This is the rowid of the second line. Any line of a voucher opens the whole of it, so two
    // lines are expected below.
    const qint64 row = f.value("SELECT rowid FROM Ledger WHERE PtyCode = 'C002'").toLongLong();
    VoucherEntry e(f.ctx, f.prompter, f.clock);
    QVERIFY(e.editVoucher(kStatePartyLedger, row, "Jrnl"));
    QCOMPARE(e.state(), kStateEdit);
    QCOMPARE(e.title(), QStringLiteral("VOUCHER ENTRY (EDIT)"));
    QVERIFY(!e.headerOpen());
    QCOMPARE(e.lines().size(), 2);
    // The voucher's own serial is no duplicate; another voucher's is.
    QCOMPARE(e.checkSerial(), Field::Account);
    e.fields.serial = "041502";
    f.prompter.expectMessage("Duplicate Serial No. Found !", Icon::Exclamation);
    QCOMPARE(e.checkSerial(), Field::Stay);
    // checkSerial empties the field when it finds a duplicate, so the old serial has to be keyed
    // again.
    e.fields.serial = "041501";
    QCOMPARE(e.checkSerial(), Field::Account);

    // Raising the first line from 100 to 150 leaves the journal 50 short on the credit side. The
    // new C004 line supplies it, 100 and 50 against 150, as the save would otherwise be refused.
    f.prompter.expectYesNo("Edit Entry (1) ?", Answer::Yes);
    e.editEntryLine(0);
    e.fields.debit = "150";
    e.checkDebit();
    e.addEntryLine();
    line(e, "C004", "0", "50");
    f.prompter.expectYesNoCancel("Save Voucher ?", Answer::Yes);
    f.prompter.expectMessage("Voucher Saved Sucessfully.", Icon::Information);
    QCOMPARE(e.save(), VoucherEntry::SaveResult::Saved);
    QCOMPARE(e.state(), kStatePartyLedger);
    // The rows of 041501 stand in line order with the new line last, and none of the old ones is
    // left beside them. Voucher 041502 is untouched.
    QCOMPARE(f.rows("SELECT SrNo, PtyCode, DAmt, CAmt FROM Ledger ORDER BY SrNo, rowid"),
             QList<QStringList>({{"041501", "C001", "150", "0"},
                                 {"041501", "C002", "0", "100"},
                                 {"041501", "C004", "0", "50"},
                                 {"041502", "C003", "5", "0"}}));
    QVERIFY2(f.prompter.ok(), qPrintable(f.prompter.problems()));
}

void TestVoucherEntry::editMovedToAnotherDate() {
    Fixture f;
    f.post({"Rcpt", "CASH", "15/04/2008", "041501", "C001", "ABBOTT LTD", 0, 100});
    const qint64 row = f.value("SELECT rowid FROM Ledger").toLongLong();
    VoucherEntry e(f.ctx, f.prompter, f.clock);
    QCOMPARE(e.showDetail(kStateVoucherRegister, row, "Rcpt"), VoucherEntry::DetailResult::Shown);
    // Without a rowid the voucher in the detail is edited. After the save the state is the
    // register from which the detail was opened, not the detail.
    QVERIFY(e.editVoucher(kStateVoucherDetail));
    e.fields.date = "18/04/2008";
    QCOMPARE(e.checkDate(), Field::Serial);
    // The new date replaces the voucher's own serial by the first free one of that day, 0418
    // followed by 01.
    QCOMPARE(e.fields.serial, QStringLiteral("041801"));
    QCOMPARE(e.checkSerial(), Field::Account);
    f.prompter.expectYesNoCancel("Save Voucher ?", Answer::Yes);
    f.prompter.expectMessage("Voucher Saved Sucessfully.", Icon::Information);
    QCOMPARE(e.save(), VoucherEntry::SaveResult::Saved);
    QCOMPARE(e.state(), kStateVoucherRegister);
    // A single row shows that the old one was removed although date and serial had both changed.
    // The stored rows must therefore be found by what was loaded, not by the fields now on screen.
    QCOMPARE(f.rows("SELECT Dt, SrNo, PtyCode, CAmt FROM Ledger"),
             QList<QStringList>({{"18/04/2008", "041801", "C001", "100"}}));
    QVERIFY2(f.prompter.ok(), qPrintable(f.prompter.problems()));
}

void TestVoucherEntry::failedEditSaveKeepsTheStoredVoucher() {
    Fixture f;
    f.post({"Jrnl", "JRNL", "15/04/2008", "041501", "C001", "ABBOTT LTD", 100, 0});
    f.post({"Jrnl", "JRNL", "15/04/2008", "041501", "C002", "BROWN & CO", 0, 100});
    const QList<QStringList> before = f.rows("SELECT * FROM Ledger ORDER BY rowid");
    VoucherEntry e(f.ctx, f.prompter, f.clock);
    QVERIFY(e.editVoucher(kStatePartyLedger, f.value("SELECT MIN(rowid) FROM Ledger").toLongLong(), "Jrnl"));
    // The voucher is unchanged and balanced, so the save passes its checks and fails only when the
    // C002 row is written.
    f.failInsertsFor("C002");
    f.prompter.expectYesNoCancel("Save Voucher ?", Answer::Yes);
    f.prompter.expectMessage("no room for the row", Icon::Critical);
    QCOMPARE(e.save(), VoucherEntry::SaveResult::Stay);
    QCOMPARE(e.state(), kStateEdit);
    // The delete of the old rows was rolled back with the failed inserts.
    QCOMPARE(f.rows("SELECT * FROM Ledger ORDER BY rowid"), before);
    QVERIFY2(f.prompter.ok(), qPrintable(f.prompter.problems()));
}

void TestVoucherEntry::editAnsweredNoLeavesVoucher() {
    Fixture f;
    f.post({"Jrnl", "JRNL", "15/04/2008", "041501", "C001", "ABBOTT LTD", 100, 0});
    f.post({"Jrnl", "JRNL", "15/04/2008", "041501", "C002", "BROWN & CO", 0, 100});
    // The rowid is selected as well, so a row written again under another rowid would show up as a
    // difference.
    const QList<QStringList> before = f.rows("SELECT rowid, * FROM Ledger ORDER BY rowid");
    VoucherEntry e(f.ctx, f.prompter, f.clock);
    QVERIFY(e.editVoucher(kStateGeneralLedger, f.value("SELECT MIN(rowid) FROM Ledger").toLongLong(), "Jrnl"));
    f.prompter.expectYesNo("Delete Entry ?", Answer::Yes);
    // This takes the line out of the entry's list only. The remaining line does not balance, but
    // No ends the edit without that check.
    e.deleteEntryLine(0);
    f.prompter.expectYesNoCancel("Save Voucher ?", Answer::No);
    QCOMPARE(e.save(), VoucherEntry::SaveResult::Discarded);
    QCOMPARE(e.state(), kStateGeneralLedger);
    QCOMPARE(f.rows("SELECT rowid, * FROM Ledger ORDER BY rowid"), before);
    QVERIFY2(f.prompter.ok(), qPrintable(f.prompter.problems()));
}

void TestVoucherEntry::editAnsweredNoPutsBackTheUndoCopy() {
    Fixture f;
    f.post({"Jrnl", "JRNL", "15/04/2008", "041501", "C001", "ABBOTT LTD", 100, 0});
    // The receipt is posted between the two journal rows, so the journal's rowids are not
    // neighbours: its rows are 0 and 2 of the list taken below, and the receipt is 1.
    f.post({"Rcpt", "CASH", "15/04/2008", "041501", "C003", "ZED BROKER", 0, 7});
    f.post({"Jrnl", "JRNL", "15/04/2008", "041501", "C002", "BROWN & CO", 0, 100});
    const QString all = QStringLiteral("SELECT rowid, * FROM Ledger ORDER BY rowid");
    const QString copy = QStringLiteral("SELECT rowid, * FROM temp.vLdgr ORDER BY rowid");
    const QList<QStringList> before = f.rows(all);
    VoucherEntry e(f.ctx, f.prompter, f.clock);
    // Each edit empties the copy and fills it with its voucher's rows.
    QVERIFY(e.editVoucher(kStateVoucherRegister, f.value("SELECT rowid FROM Ledger WHERE Type = 'Rcpt'").toLongLong(),
                          "Rcpt"));
    QCOMPARE(f.rows(copy), QList<QStringList>({before.at(1)}));
    f.prompter.expectYesNoCancel("Save Voucher ?", Answer::No);
    QCOMPARE(e.save(), VoucherEntry::SaveResult::Discarded);
    QVERIFY(e.editVoucher(kStateVoucherRegister, f.value("SELECT MIN(rowid) FROM Ledger").toLongLong(), "Jrnl"));
    // The receipt's row is gone from the copy. If it had stayed, a No to this edit would put back
    // a row of another voucher.
    QCOMPARE(f.rows(copy), QList<QStringList>({before.at(0), before.at(2)}));

    // The stored voucher changed meanwhile: No puts back the copy, rowids too.
    f.exec("UPDATE Ledger SET DAmt = 1 WHERE Type = 'Jrnl'");
    // The journal now has altered amounts and a missing row. Putting it back means replacing what
    // is left and inserting with the old rowids; a plain insert would number the rows after the
    // receipt and change the order.
    f.exec("DELETE FROM Ledger WHERE PtyCode = 'C002'");
    f.prompter.expectYesNoCancel("Save Voucher ?", Answer::No);
    QCOMPARE(e.save(), VoucherEntry::SaveResult::Discarded);
    QCOMPARE(e.state(), kStateVoucherRegister);
    QCOMPARE(f.rows(all), before);

    // A failing restore is rolled back and the edit stays open.
    QVERIFY(e.editVoucher(kStateVoucherRegister, f.value("SELECT MIN(rowid) FROM Ledger").toLongLong(), "Jrnl"));
    f.exec("UPDATE Ledger SET DAmt = 1 WHERE Type = 'Jrnl'");
    // The table is compared with its changed form, not with the first copy: a restore that fails
    // half-way must leave what was stored just before it.
    const QList<QStringList> changed = f.rows(all);
    f.failInsertsFor("C002");
    f.prompter.expectYesNoCancel("Save Voucher ?", Answer::No);
    f.prompter.expectMessage("no room for the row", Icon::Critical);
    QCOMPARE(e.save(), VoucherEntry::SaveResult::Stay);
    QCOMPARE(e.state(), kStateEdit);
    QCOMPARE(f.rows(all), changed);
    QVERIFY2(f.prompter.ok(), qPrintable(f.prompter.problems()));
}

// This makes a test program of its own, with a main separate from that of the detail tests.
QTEST_GUILESS_MAIN(TestVoucherEntry)
#include "tst_voucherentry.moc"
