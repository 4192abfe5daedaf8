/*
 * Turns the closing balances of the open year into opening journal rows in a later year's Ledger.
 * carrySetup lists the possible target years and yearDatabasePath locates the chosen file.
 * runCarryForward then takes lines from the balance source, folds the profit lines into one row,
 * asks about totals that disagree, and writes. The writing goes through the open year's connection
 * with the target and setup databases attached to it, so a single commit covers them.
 * accountBalances and accountsLeftOut only feed the messages and change no carried amount.
 */
#include "YearEndCarry.h"

#include "SharedProcs.h"
#include "VB.h"

#include <QFileInfo>
#include <QSet>
#include <cmath>

namespace quillon {

QList<BalanceLine> ledgerBalances(WorkingContext& ctx, const QString& yearEnd, const QString&) {
    QList<BalanceLine> lines;
    // Grouping is by PtyCode alone, so the other party columns go through MAX to give one value
    // per account. The left join keeps postings whose code has no Party row; they take the name
    // from the Ledger and have no type or AcShort. Rows for which CDate gives NULL are counted as
    // well.
    QSqlQuery q = ctx.vDb->exec(
        QStringLiteral("SELECT l.PtyCode, COALESCE(MAX(p.PtyName), MAX(l.PtyName)), MAX(p.Type), MAX(p.AcShort), "
                       "SUM(COALESCE(l.CAmt, 0) - COALESCE(l.DAmt, 0)) "
                       "FROM Ledger l LEFT JOIN Party p ON p.PtyCode = l.PtyCode "
                       "WHERE CDate(l.Dt) IS NULL OR CDate(l.Dt) <= ? "
                       "GROUP BY l.PtyCode ORDER BY l.PtyCode"),
        {isoDate(yearEnd)});
    while (q.next()) {
        BalanceLine b;
        b.ptyCode = q.value(0).toString();
        b.ptyName = q.value(1).toString();
        b.type = q.value(2).toString();
        b.acShort = q.value(3).toString();
        // Summing doubles leaves a tail: 0.1 + 0.2 gives 0.30000000000000004, which becomes 30
        // after scaling and rounding, then 0.3. Later tests for a zero balance rely on this.
        b.balance = std::round(q.value(4).toDouble() * 100.0) / 100.0;
        lines << b;
    }
    return lines;
}

CarrySetup carrySetup(WorkingContext& ctx) {
    CarrySetup s;
    const QList<YearRow> years = loadYears(*ctx.vSetupDb, ctx.vCompanyCode);
    int at = -1;
    for (int i = 0; i < years.size(); ++i)
        if (years[i].yearCode.compare(ctx.vYearCode, Qt::CaseInsensitive) == 0) {
            at = i;
            break;
        }
    if (at < 0) return s;
    s.source = years[at];
    // Later means further down the table; no dates are compared. When the open year is the last
    // row, mid gives an empty list and there is no target.
    s.targets = years.mid(at + 1);
    if (!s.source.cfYear.isEmpty()) {
        // The search covers the whole list, not only the targets. A CFYear that names no listed
        // year leaves fixedTarget unset.
        for (const YearRow& y : years)
            if (y.yearCode.compare(s.source.cfYear, Qt::CaseInsensitive) == 0) s.fixedTarget = y;
    }
    return s;
}

QString yearPeriodLabel(const YearRow& row) {
    return QStringLiteral("Date From : ") + row.startDate + QStringLiteral(" To ") + row.endDate;
}

QString yearDatabasePath(const WorkingContext& ctx, const YearRow& row) {
    // runCarryForward relies on the empty path to refuse a year that has no file name.
    if (row.yearDatabase.isEmpty()) return {};
    QString folder = ctx.vDataFolder;
    if (!folder.endsWith(QLatin1Char('/'))) folder += QLatin1Char('/');
    return folder + row.yearDatabase;
}

static QString incomplete(const QString& code, const QString& error) {
    // Both values are filled in by one arg call, so a "%2" inside the database's error text is not
    // taken for a placeholder.
    return QStringLiteral("C/f Process is incomplete, pl. run again. (%1)\rError : %2").arg(code, error);
}

// The columns both Party tables have, in the target's order (names come from
// the files' own schemas).
static QStringList sharedPartyColumns(Database& db) {
    // The target must already be attached as cfyear. SQLite ignores case in column names, so both
    // sides are compared in lower case, while the result keeps the target's spelling.
    QStringList source, shared;
    QSqlQuery s = db.exec(QStringLiteral("PRAGMA main.table_info(Party)"));
    while (s.next()) source << s.value(1).toString().toLower();
    QSqlQuery t = db.exec(QStringLiteral("PRAGMA cfyear.table_info(Party)"));
    while (t.next()) {
        const QString name = t.value(1).toString();
        // The quotes keep a name usable in SQL even when it is a keyword or holds a space.
        if (source.contains(name.toLower())) shared << QLatin1Char('"') + name + QLatin1Char('"');
    }
    return shared;
}

namespace {

QString amountText(double value) { return vb::Format(value, QStringLiteral("0.00")); }

// Every account's balance at the year's end as the trial balance takes it:
// its own postings credit-positive, and the postings on it as a book with
// the sign reversed. Over every account they add up to nothing.
struct AccountBalance {
    QString code, name, type;
    double balance = 0;
};
QList<AccountBalance> accountBalances(Database& db, const QString& yearEnd) {
    QList<AccountBalance> out;
    const QString iso = isoDate(yearEnd);
    // A posting can count twice with opposite signs: a credit of 200 for party P in book B gives P
    // +200 and B -200. When the book is blank or is the party itself, the second half of the union
    // skips the row. The date is bound once for each half.
    QSqlQuery q = db.exec(
        QStringLiteral("SELECT a.Code, COALESCE(MAX(p.PtyName), ''), COALESCE(MAX(p.Type), ''), SUM(a.Amt) FROM ("
                       "SELECT PtyCode AS Code, COALESCE(CAmt, 0) - COALESCE(DAmt, 0) AS Amt FROM Ledger "
                       "WHERE CDate(Dt) <= ? "
                       "UNION ALL SELECT BookCode, COALESCE(DAmt, 0) - COALESCE(CAmt, 0) FROM Ledger "
                       "WHERE COALESCE(BookCode, '') <> '' AND BookCode <> COALESCE(PtyCode, '') "
                       "AND CDate(Dt) <= ?) a "
                       "LEFT JOIN Party p ON p.PtyCode = a.Code "
                       "GROUP BY a.Code COLLATE NOCASE ORDER BY a.Code COLLATE NOCASE"),
        {iso, iso});
    while (q.next())
        out.append({q.value(0).toString(), q.value(1).toString(), q.value(2).toString(),
                    std::round(q.value(3).toDouble() * 100.0) / 100.0});
    return out;
}

// The accounts with a balance that no line of the balance sheet holds,
// other than income and expense accounts (their balances make the year's
// profit), each as code, name and balance: "BANK City Bank 200.00 Dr".
QStringList accountsLeftOut(Database& db, const QString& yearEnd, const QList<BalanceLine>& lines) {
    QSet<QString> shown;
    // Codes are trimmed and upper-cased here and again at the lookup below; both sides must be
    // treated alike or a shown account would be reported as left out.
    for (const BalanceLine& line : lines) shown.insert(line.ptyCode.trimmed().toUpper());
    QStringList out;
    for (const AccountBalance& a : accountBalances(db, yearEnd)) {
        // Comparing with exactly zero works because accountBalances has already rounded to two
        // decimals.
        if (a.balance == 0 || shown.contains(a.code.trimmed().toUpper())) continue;
        if (a.type.compare(QLatin1String("INCOME"), Qt::CaseInsensitive) == 0 ||
            a.type.compare(QLatin1String("EXPENSE"), Qt::CaseInsensitive) == 0)
            continue;
        out << QStringLiteral("%1 %2 %3 %4")
                   .arg(a.code, a.name, amountText(std::abs(a.balance)),
                        a.balance < 0 ? QStringLiteral("Dr") : QStringLiteral("Cr"));
    }
    return out;
}

QString leftOutText(const QStringList& accounts) {
    // Nothing left out gives an empty text, so the callers can append the result without a test.
    if (accounts.isEmpty()) return {};
    return QStringLiteral("\rAccounts with a balance that the balance sheet does not show: ") +
           accounts.join(QStringLiteral(", ")) + QLatin1Char('.');
}

// One row to write into the target year.
struct CarriedRow {
    // The sign of balance picks the column later: negative is written to DAmt, positive to CAmt.
    QString code, name;
    double balance = 0;
};

} // namespace

CarryResult runCarryForward(WorkingContext& ctx, const YearRow& source, const YearRow& target,
                            const BalanceSheetSource& balances, Prompter& prompter) {
    // ok starts false, so the early returns below need to set only the message or the declined
    // flag.
    CarryResult result;
    const QString targetPath = yearDatabasePath(ctx, target);
    if (source.yearCode.isEmpty() || target.yearCode.isEmpty() || targetPath.isEmpty()) {
        result.message = QStringLiteral("Source Year And Target Year can not be empty.");
        return result;
    }
    // The stage goes into the error text: "E" covers the preparation, "1" the removal of old rows,
    // and "2" both the gathering and the writing of rows.
    QString stage = QStringLiteral("E");
    try {
        // SQLite's ATTACH can create a file that does not exist, so a wrong path has to be stopped
        // before it is attached.
        if (!QFileInfo(targetPath).isFile())
            throw DbError(QStringLiteral("Could not find file '%1'.").arg(targetPath));
        // The opening book is looked up in the open year's file, not in the target's.
        const QString book = openingBookCode(*ctx.vDb);
        // The balances are taken at the open year's end from ctx; source supplies only its year
        // code and CFYear. The caller must therefore pass the open year's row as source.
        const QList<BalanceLine> lines = balances(ctx, ctx.vYearEnd, ctx.vYearCode);

        // The rows to carry: every account line with a balance, and the
        // accumulated profit on the previous-years account.
        stage = QStringLiteral("2");
        QList<CarriedRow> rows;
        double profit = 0;
        std::optional<BalanceLine> plpy;
        for (const BalanceLine& line : lines) {
            const QString acShort = line.acShort.trimmed().toUpper();
            if (acShort == QLatin1String("PLCY")) {
                profit += line.balance;
                continue;
            }
            if (acShort == QLatin1String("PLPY")) {
                // The account's own balance joins the year's result in one row: PLPY 500 credit
                // and PLCY 120 debit are carried as 500 - 120 = 380 credit. Should there be
                // several PLPY lines, the last one names the account.
                profit += line.balance;
                plpy = line;
                continue;
            }
            if (line.type.compare(QLatin1String("GROUP"), Qt::CaseInsensitive) == 0 || line.balance == 0) continue;
            rows.append({line.ptyCode, line.ptyName, line.balance});
        }
        // The test is in whole hundredths: a remainder of 0.004 rounds to 0, makes no row and
        // needs no PLPY account.
        if (std::round(profit * 100.0) != 0) {
            // Without a previous-years account the profit would be lost.
            if (!plpy)
                throw DbError(QStringLiteral("No previous years profit and loss account (PLPY) to carry %1 to.")
                                  .arg(QString::number(profit, 'f', 2)));
            rows.append({plpy->ptyCode, plpy->ptyName, profit});
        }

        // Nothing to carry is no carry forward: the target year and the
        // source's CFYear stay as they are.
        if (rows.isEmpty()) {
            result.message = QStringLiteral("Nothing to carry forward: the balance sheet as on %1 holds no balance.")
                                 .arg(ctx.vYearEnd) +
                             leftOutText(accountsLeftOut(*ctx.vDb, ctx.vYearEnd, lines));
            return result;
        }
        // An opening that does not balance is carried only when the user
        // says so, told what is missing.
        double debit = 0, credit = 0;
        // The conditional selects the variable that is added to: balances of -200, 150 and 50 give
        // debit 200 and credit 200.
        for (const CarriedRow& r : rows) (r.balance < 0 ? debit : credit) += std::abs(r.balance);
        // Both totals are rounded before they are compared, so equal amounts are equal doubles and
        // a summing tail cannot raise the question.
        debit = std::round(debit * 100.0) / 100.0;
        credit = std::round(credit * 100.0) / 100.0;
        if (debit != credit) {
            const QString question =
                QStringLiteral("The balances to carry forward do not agree: debit %1, credit %2, difference %3.")
                    .arg(amountText(debit), amountText(credit), amountText(std::abs(credit - debit))) +
                leftOutText(accountsLeftOut(*ctx.vDb, ctx.vYearEnd, lines)) + QStringLiteral("\r\rAre You Sure ?");
            if (prompter.yesNo(question, Icon::Question) != Answer::Yes) {
                // A refusal is flagged rather than reported as an error: the message stays empty,
                // and neither file has been attached yet.
                result.declined = true;
                return result;
            }
        }

        // Both files are attached before the transaction, so that one
        // transaction covers the target year and the setup database.
        Attachment targetDb(*ctx.vDb, targetPath, QStringLiteral("cfyear"));
        Attachment setupDb(*ctx.vDb, ctx.vSetupDb->path(), QStringLiteral("setupdb"));
        // Declared last, the transaction is destroyed first. SQLite does not detach a database
        // that an open transaction is using, so both attachments must outlive it.
        Transaction t(*ctx.vDb);

        stage = QStringLiteral("1");
        ctx.vDb->exec(QStringLiteral("DELETE FROM cfyear.Ledger WHERE Type = 'JRNL' AND BookCode = ? "
                                     "AND SrNo LIKE 'CF%'"),
                      {book});

        stage = QStringLiteral("2");
        QSqlQuery insert = ctx.vDb->prepare(
            QStringLiteral("INSERT INTO cfyear.Ledger (Type, BookCode, Dt, SrNo, PtyCode, PtyName, DAmt, CAmt) "
                           "VALUES ('Jrnl', ?, ?, ?, ?, ?, ?, ?)"));
        int serial = 0;
        for (const CarriedRow& r : rows) {
            ++serial;
            // The number is padded to six digits, so row 12 becomes CFC/000012.
            const QString srNo = QStringLiteral("CFC/") + QStringLiteral("%1").arg(serial, 6, 10, QLatin1Char('0'));
            // A balance of -250.50 is written as DAmt 250.50 and CAmt 0. The row is dated with the
            // target year's start date as its YearManager row spells it.
            Database::execPrepared(insert, {book, target.startDate, srNo, r.code, r.name,
                                            r.balance < 0 ? -r.balance : 0.0, r.balance > 0 ? r.balance : 0.0});
        }
        result.rowsWritten = serial;

        // The column list can be read only while cfyear is attached. It is used for both INSERT
        // and SELECT, so values pair up by name even when the two tables order their columns
        // differently.
        const QString cols = sharedPartyColumns(*ctx.vDb).join(QStringLiteral(", "));
        // A party the target already has is left as it is there, even when its details differ.
        QSqlQuery copied = ctx.vDb->exec(
            QStringLiteral("INSERT INTO cfyear.Party (%1) SELECT %1 FROM main.Party p "
                           "WHERE NOT EXISTS (SELECT 1 FROM cfyear.Party t WHERE t.PtyCode = p.PtyCode)")
                .arg(cols));
        result.partiesCopied = copied.numRowsAffected();

        // A CFYear that is already set is kept. The update comes before the commit so that the
        // mark and the carried rows stand or fall together.
        if (source.cfYear.isEmpty())
            ctx.vDb->exec(QStringLiteral("UPDATE setupdb.YearManager SET CfYear = ? WHERE YearCode = ? AND CompanyCode = ?"),
                          {target.yearCode, source.yearCode, ctx.vCompanyCode});
        t.commit();
    } catch (const std::exception& e) {
        // A DbError gives its own text; what() of other exceptions is read as UTF-8. The row
        // counts may already be filled when a later step fails, so only ok tells whether they were
        // committed.
        const auto* db = dynamic_cast<const DbError*>(&e);
        result.message = incomplete(stage, db ? db->text() : QString::fromUtf8(e.what()));
        return result;
    }
    result.ok = true;
    result.message = QStringLiteral("C/f Process Completed.");
    return result;
}

} // namespace quillon
