/*
 * Turns the Party and Ledger rows of a year into the tree of a balance sheet or profit and loss
 * account, stores it in a work table and returns the query that a report reads it with. Building
 * reads the input, works out the year's profit first when a balance sheet is wanted, computes the
 * tree in memory and writes its rows under the host's UID. A database must be set before a build.
 * Comparative figures come from a second build over the previous year's file, whose balances are
 * then copied into the current rows.
 */
#include "statements/StatementTree.h"

#include "Database.h"
#include "Seams.h"
#include "VB.h"

#include <QFileInfo>
#include <QHash>
#include <QSqlQuery>
#include <algorithm>
#include <stdexcept>

namespace quillon::statements {

namespace {

// Names, types and codes are compared without regard to case, in line with the NOCASE columns
// below. Hash keys have no such rule, so buildTree upper-cases codes before it uses them as keys.
bool same(const QString& a, const QString& b) {
    return a.compare(b, Qt::CaseInsensitive) == 0;
}

QString text(const QVariant& v) {
    return v.isNull() ? QString() : v.toString();
}

double round2(double v) {
    return vb::Round(v, 2);
}

// Z is left out because it has no successor; the caller sets it to 0 and carries to the left.
bool canStep(QChar c) {
    return (c >= u'0' && c <= u'9') || (c >= u'A' && c <= u'Y');
}

QChar step(QChar c) {
    return c == u'9' ? QChar(u'A') : QChar(c.unicode() + 1);
}

const char* const kColumns =
    "PtyCode TEXT COLLATE NOCASE, PCode TEXT COLLATE NOCASE, Parent TEXT COLLATE NOCASE, "
    "PtyName TEXT COLLATE NOCASE, \"Key\" TEXT COLLATE NOCASE, \"Type\" TEXT COLLATE NOCASE, "
    "SubType TEXT COLLATE NOCASE, PType TEXT COLLATE NOCASE, \"Level\" INTEGER, Balance REAL, PYBalance REAL, "
    "Schedule TEXT COLLATE NOCASE, UID TEXT COLLATE NOCASE, AcShort TEXT COLLATE NOCASE";

// Stores an empty text as NULL. The balance sheet query depends on this for PType, which it tests
// with IS NOT NULL.
QVariant orNull(const QString& s) {
    return s.isEmpty() ? QVariant() : QVariant(s);
}

// A row that a balance sheet needs in Party. readInput looks for it by acShort, so a row whose
// code or name was changed still counts as present.
struct SystemRow {
    const char* code;
    const char* name;
    const char* type;
    const char* subType;  // nullptr: none
    const char* acShort;
};
const SystemRow kSystemRows[] = {
    {"ZLSSCR", "SUNDRY CREDITORS", "GROUP", "LIABILITY", "SUCR"},
    {"ZASSDR", "SUNDRY DEBITORS", "GROUP", "ASSET", "SUDR"},
    {"ZPNLCY", "PROFIT & LOSS A/C.", "LIABILITY", nullptr, "PLCY"},
    {"ZPNLPY", "PREVIOUS YEAR PROFIT & LOSS", "LIABILITY", nullptr, "PLPY"},
};

} // namespace

// Counts in the digits 0-9 then A-Z from the right: "0009" gives "000A", "000Z" gives "0010" and
// "0ZZZ" gives "1000". Digits sort before letters, so codes given one after another also sort in
// that order. A shorter code is filled with zeros on the right first.
QString NextGroupCode(const QString& code) {
    QString c = code.leftJustified(4, u'0').left(4);
    for (int i = 3; i >= 1; --i) {
        if (canStep(c[i])) {
            c[i] = step(c[i]);
            return c;
        }
        c[i] = u'0';
    }
    c[0] = step(c[0]);
    return c;
}

// An empty label counts as the character before A, so the first result is "A". After "Z" comes
// "AA", and "AZ" is followed by "BA". A label longer than two characters is cut to two.
QString NextScheduleCode(const QString& label) {
    if (label.size() <= 1) {
        const QChar c = label.isEmpty() ? QChar(u'@') : label[0];
        return c >= u'Z' ? QStringLiteral("AA") : QString(QChar(c.unicode() + 1));
    }
    QString l = label.left(2);
    if (l[1] >= u'Z') {
        l[0] = QChar(l[0].unicode() + 1);
        l[1] = u'A';
    } else {
        l[1] = QChar(l[1].unicode() + 1);
    }
    return l;
}

QString workTable(Statement kind) {
    return kind == Statement::BalanceSheet ? QStringLiteral("vBS") : QStringLiteral("vPNL");
}

QString previousYearTable(Statement kind) {
    return workTable(kind) + QStringLiteral("_PY");
}

void createWorkTable(Database& db, const QString& table) {
    // The name comes from the two fixed lists above.
    if (!db.tableExists(table))
        db.exec(QStringLiteral("CREATE TABLE \"%1\" (%2)").arg(table, QLatin1String(kColumns)));
    else if (!db.columnExists(table, QStringLiteral("PYBalance")))  // a year file not yet upgraded
        db.exec(QStringLiteral("ALTER TABLE \"%1\" ADD COLUMN PYBalance REAL").arg(table));
}

// Works in passes that build on each other: fill, codes, parents, keys, levels and sides, ledger
// balances, group sums, schedule labels. Parents need the codes, group sums need the keys, and
// labels need the sums to leave out zero groups. It touches no database.
QList<TreeRow> buildTree(Statement kind, const TreeInput& in) {
    const bool bs = kind == Statement::BalanceSheet;
    QList<TreeRow> rows;
    // Fill.
    for (const PartyRecord& p : in.parties) {
        // A balance sheet keeps rows with a null type, while a profit and loss account drops them.
        // Customers are left out of the latter because they belong under the sundry groups of the
        // balance sheet.
        if (bs) {
            if (!p.typeIsNull && (same(p.type, QStringLiteral("INCOME")) || same(p.type, QStringLiteral("EXPENSE"))
                                  || same(p.type, QStringLiteral("BOOK"))))
                continue;
        } else if (p.typeIsNull || same(p.type, QStringLiteral("CUSTOMER")) || same(p.type, QStringLiteral("BOOK"))) {
            continue;
        }
        TreeRow r;
        r.ptyCode = p.ptyCode;
        r.ptyName = p.ptyName;
        r.type = p.type;
        r.typeIsNull = p.typeIsNull;
        r.subType = p.subType;
        if (bs) r.acShort = p.acShort;
        rows << r;
    }

    QHash<QString, QList<int>> byCode;
    for (int i = 0; i < rows.size(); ++i) byCode[rows[i].ptyCode.toUpper()] << i;

    // Sundry debtors and creditors, over every posting of a customer.
    if (bs) {
        // A customer's type becomes the name of its sundry group, so the parent search further
        // down finds that group. Credits of 500 against debits of 300 give +200 and a creditor; a
        // sum of zero or less, or no posting, gives a debtor.
        QHash<QString, double> sums;
        for (const PostingRecord& l : in.postings) {
            const double amount = round2(l.credit) - round2(l.debit);
            sums[l.ptyCode.toUpper()] += amount;
            if (!same(l.bookCode, l.ptyCode)) sums[l.bookCode.toUpper()] += amount;
        }
        for (TreeRow& r : rows)
            if (!r.typeIsNull && same(r.type, QStringLiteral("CUSTOMER")))
                r.type = sums.value(r.ptyCode.toUpper()) > 0 ? in.sundryCreditors : in.sundryDebtors;
    }

    // Codes: the two top groups, then every other row by name from "0004".
    const QString top1 = bs ? QStringLiteral("ASSET") : QStringLiteral("INCOME");
    const QString top2 = bs ? QStringLiteral("LIABILITY") : QStringLiteral("EXPENSE");
    QList<int> uncoded;
    for (int i = 0; i < rows.size(); ++i) {
        if (same(rows[i].ptyName, top1)) rows[i].pCode = QStringLiteral("0002");
        else if (same(rows[i].ptyName, top2)) rows[i].pCode = QStringLiteral("0003");
        else uncoded << i;
    }
    // Equal names keep the order in which they were read, so the same Party rows receive the same
    // codes on each build.
    std::stable_sort(uncoded.begin(), uncoded.end(), [&](int a, int b) {
        return rows[a].ptyName.compare(rows[b].ptyName, Qt::CaseInsensitive) < 0;
    });
    QString code = QStringLiteral("0003");
    for (int i : uncoded) rows[i].pCode = code = NextGroupCode(code);

    // Parents: by SubType, then by Type where it names a row.
    auto codeOfName = [&](const QString& name) -> std::optional<QString> {
        for (const TreeRow& r : rows)
            if (same(r.ptyName, name)) return r.pCode;
        return std::nullopt;
    };
    // A row named by Type wins over one named by SubType. The row "PROFIT & LOSS A/C." with type
    // LIABILITY therefore goes under the row of that name, code "0003". Where neither names a row
    // the parent is "0", which no four-character key ending can match.
    for (TreeRow& r : rows) {
        std::optional<QString> parent = codeOfName(r.subType);
        if (!r.typeIsNull)
            if (std::optional<QString> byType = codeOfName(r.type)) parent = byType;
        r.parent = parent && !parent->isEmpty() ? *parent : QStringLiteral("0");
    }

    // Keys: from the top groups down, as long as a row is reached.
    for (TreeRow& r : rows)
        if (r.parent == QLatin1String("0") && same(r.type, QStringLiteral("GROUP"))) r.key = r.pCode;
    // Each pass reaches one level further, since the lookup is filled before the pass adds keys. A
    // key is the parent's key plus the row's own code: "0005" under "0002" becomes "00020005".
    // Rows whose parents form a circle, or lead to no keyed row, stay without a key, and the loop
    // ends once a pass adds nothing.
    for (bool changed = true; changed;) {
        changed = false;
        QHash<QString, QString> keyByLast;  // last 4 characters -> a key ending in them
        for (const TreeRow& r : rows)
            if (r.key && !r.key->isEmpty() && !keyByLast.contains(r.key->right(4).toUpper()))
                keyByLast.insert(r.key->right(4).toUpper(), *r.key);
        for (TreeRow& r : rows) {
            if (r.key && !r.key->isEmpty()) continue;
            const auto found = keyByLast.constFind(r.parent.toUpper());
            if (found == keyByLast.constEnd()) continue;
            r.key = *found + r.pCode;
            changed = true;
        }
    }
    // Other top groups get keys too, and here their branches leave the profit and loss account.
    // Rows without a key stay in the list. In a balance sheet such branches remain but get no
    // PType, and the query leaves them out.
    if (!bs)
        rows.erase(std::remove_if(rows.begin(), rows.end(),
                                  [](const TreeRow& r) {
                                      return r.key && !r.key->startsWith(QLatin1String("0002"))
                                             && !r.key->startsWith(QLatin1String("0003"));
                                  }),
                   rows.end());
    for (TreeRow& r : rows) {
        if (!r.key) continue;
        // Four characters make one level, so "0002" is level 0 and "00020005" level 1. The first
        // letter of PType tells the side, the second whether the row is a group or a ledger.
        r.level = int(r.key->size() / 4 - 1);
        const bool group = same(r.type, QStringLiteral("GROUP"));
        if (r.key->startsWith(QLatin1String("0002")))
            r.pType = bs ? (group ? "AG" : "AL") : (group ? "IG" : "IL");
        else if (r.key->startsWith(QLatin1String("0003")))
            r.pType = bs ? (group ? "LG" : "LL") : (group ? "EG" : "EL");
    }

    // Balances as on the date.
    byCode.clear();
    // Removing rows above may have shifted the positions, so the index from code to row is built
    // from the present list.
    for (int i = 0; i < rows.size(); ++i) byCode[rows[i].ptyCode.toUpper()] << i;
    // Credits count as positive. In a balance sheet the book takes the opposite side: a credit of
    // 500 to a party gives it +500 and the book -500. ISO dates compare correctly as text, and a
    // posting without a readable date is left out.
    for (const PostingRecord& l : in.postings) {
        if (l.isoDate.isEmpty() || l.isoDate > in.isoDate) continue;
        const bool ownBook = same(l.bookCode, l.ptyCode);
        for (int i : byCode.value(l.ptyCode.toUpper()))
            rows[i].balance += (!bs && ownBook) ? l.debit - l.credit : l.credit - l.debit;
        if (bs)
            for (int i : byCode.value(l.bookCode.toUpper())) rows[i].balance += l.debit - l.credit;
    }
    // Rounding removes the small remainders of adding doubles. Later tests compare balances with
    // zero exactly, here for the schedule labels and in the SQL of query.
    for (TreeRow& r : rows) r.balance = round2(r.balance);

    // The year's profit on the profit and loss account.
    if (bs)
        for (TreeRow& r : rows)
            if (same(r.acShort, QStringLiteral("PLCY"))) r.balance = round2(r.balance + in.profit);

    // Groups hold the sum of every ledger below them.
    QList<double> ledgerBalance;
    // Taken after the profit was added, so the groups above that account include it.
    for (const TreeRow& r : rows) ledgerBalance << r.balance;
    for (TreeRow& g : rows) {
        if (!g.pType.endsWith(u'G') || !g.key) continue;
        double sum = g.balance;
        // Only ledgers are added, not subgroups, so no ledger counts twice in a group. Keys
        // consist of whole four-character codes, hence a common beginning means that the ledger
        // lies below the group at some depth.
        for (int i = 0; i < rows.size(); ++i)
            if (rows[i].pType.endsWith(u'L') && rows[i].key && rows[i].key->startsWith(*g.key))
                sum += ledgerBalance[i];
        g.balance = round2(sum);
    }

    // Schedule labels: asset groups before liability groups, shallow before
    // deep, then by name.
    QList<int> groups;
    for (int i = 0; i < rows.size(); ++i)
        if (rows[i].level && *rows[i].level > 0 && rows[i].pType.endsWith(u'G')) groups << i;
    std::stable_sort(groups.begin(), groups.end(), [&](int a, int b) {
        // PType is compared as text, which puts AG before LG. In a profit and loss account the
        // same rule puts EG, the expense groups, before IG.
        if (rows[a].pType != rows[b].pType) return rows[a].pType < rows[b].pType;
        if (*rows[a].level != *rows[b].level) return *rows[a].level < *rows[b].level;
        return rows[a].ptyName.compare(rows[b].ptyName, Qt::CaseInsensitive) < 0;
    });
    QString label;
    for (int i : groups) {
        TreeRow& g = rows[i];
        // Groups passed over here do not use up a label, so the printed labels run on without
        // gaps. The top groups have level 0 and were not collected.
        if (*g.level > in.prnScheduleLevel) continue;
        if (in.excludeZeroBalances && g.balance == 0) continue;
        g.schedule = label = label.isEmpty() ? QStringLiteral("A") : NextScheduleCode(label);
    }
    return rows;
}

// --- the statement objects -------------------------------------------------

StatementObject::StatementObject(Statement kind, StatementHost host) : m_kind(kind), m_host(std::move(host)) {
    // The page size holds two line counts around a slash, the half page first: "36/72" gives 36
    // and 72. Without a slash the object cannot be made.
    const qsizetype slash = m_host.pageSize.indexOf(u'/');
    if (slash < 0) throw std::runtime_error("Subscript out of range");
    m_half = int(vb::Val(m_host.pageSize.left(slash)));
    m_full = int(vb::Val(m_host.pageSize.mid(slash + 1)));
    recomputeGeometry();
}

StatementObject::~StatementObject() = default;

void StatementObject::setSettings(const StatementSettings& s) {
    m_settings = s;
    recomputeGeometry();
}

// A report size other than 1 or 2 leaves the page length as it was.
void StatementObject::recomputeGeometry() {
    if (m_settings.reportSize == 1) m_pageLength = m_full;
    else if (m_settings.reportSize == 2) m_pageLength = m_half;
}

int StatementObject::headerLines() const {
    return 6 + (m_settings.printHeader ? 2 : 0);
}

int StatementObject::footerLines() const {
    return m_kind == Statement::BalanceSheet ? 3 : 5;
}

// Of 72 lines a balance sheet with the printed header has 72 - 8 - 3 = 61 left for rows.
int StatementObject::bodyLines() const {
    return m_pageLength - headerLines() - footerLines();
}

void StatementObject::SetDBConnection(Database& db) {
    // Just the address is kept, so the database must outlive its use by this object.
    m_db = &db;
    createWorkTable(db, workTable(m_kind));
}

// Finds the year whose CFYear is the given year and leaves it in m_year, where build picks it up.
// The result is empty when there is none.
QString StatementObject::FindPreviousYear(const QString& year) {
    m_year = {};
    // Declared outside the branch because setup may point to it, and it must stay open until the
    // query has been read.
    Database own;
    Database* setup = m_host.setupDb;
    if (!setup) {
        own.open(m_host.dataFolder + QStringLiteral("/Setup.db"), Database::Mode::ReadOnly);
        setup = &own;
    }
    QSqlQuery q = setup->exec(QStringLiteral("SELECT YearCode, StartDate, EndDate, YearDatabase FROM YearManager "
                                             "WHERE CompanyCode = ? AND CFYear = ?"),
                              {m_host.companyCode, year});
    if (q.next()) m_year = {text(q.value(0)), text(q.value(1)), text(q.value(2)), text(q.value(3))};
    return m_year.yearDatabase;
}

TreeInput StatementObject::readInput(Database& db, const QString& isoDate, bool current) {
    TreeInput in;
    in.isoDate = isoDate;
    in.prnScheduleLevel = m_settings.prnScheduleLevel;
    in.excludeZeroBalances = m_settings.excludeZeroBalances;
    // Reading in rowid order matters: where several rows share a name or short code, the first one
    // found is used.
    QSqlQuery p = db.exec(QStringLiteral("SELECT PtyCode, PtyName, Type, SubType, AcShort FROM Party ORDER BY rowid"));
    // text turns NULL into an empty string, so whether Type was NULL is kept separately; buildTree
    // treats a null type by its own rule.
    while (p.next())
        in.parties << PartyRecord{text(p.value(0)), text(p.value(1)), text(p.value(2)), text(p.value(3)),
                                  text(p.value(4)), p.value(2).isNull()};
    QSqlQuery l = db.exec(QStringLiteral("SELECT PtyCode, BookCode, Dt, DAmt, CAmt FROM Ledger"));
    while (l.next())
        in.postings << PostingRecord{text(l.value(0)), text(l.value(1)), vb::toIsoDate(text(l.value(2))),
                                     l.value(3).toDouble(), l.value(4).toDouble()};
    if (m_kind != Statement::BalanceSheet) return in;

    // The system rows: added to the current year's Party when missing; in
    // another year's file (read-only) they are taken as if there.
    for (const SystemRow& s : kSystemRows) {
        const QString acShort = QLatin1String(s.acShort);
        const auto found = std::find_if(in.parties.cbegin(), in.parties.cend(),
                                        [&](const PartyRecord& r) { return same(r.acShort, acShort); });
        if (found != in.parties.cend()) continue;
        PartyRecord r{QLatin1String(s.code), QLatin1String(s.name), QLatin1String(s.type),
                      s.subType ? QString::fromLatin1(s.subType) : QString(), acShort, false};
        if (current)
            db.exec(QStringLiteral("INSERT INTO Party (PtyCode, PtyName, Type, SubType, AcShort) VALUES (?, ?, ?, ?, ?)"),
                    {r.ptyCode, r.ptyName, r.type, s.subType ? QVariant(r.subType) : QVariant(), r.acShort});
        in.parties << r;
    }
    // The first row with each short code supplies the group name that customers receive as their
    // type.
    for (const PartyRecord& r : in.parties) {
        if (in.sundryCreditors.isEmpty() && same(r.acShort, QStringLiteral("SUCR"))) in.sundryCreditors = r.ptyName;
        if (in.sundryDebtors.isEmpty() && same(r.acShort, QStringLiteral("SUDR"))) in.sundryDebtors = r.ptyName;
    }
    return in;
}

// Besides returning the tree it puts the profit into the caller's input. It must therefore run
// before the balance sheet's buildTree, which adds that profit to its account.
QList<TreeRow> StatementObject::profitLossTreeOf(TreeInput& in) {
    // As a profit and loss object of its own builds it: no schedule labels,
    // no rows left out.
    TreeInput pnl = in;
    pnl.prnScheduleLevel = 0;
    pnl.excludeZeroBalances = false;
    const QList<TreeRow> rows = buildTree(Statement::ProfitLoss, pnl);
    // Expenses carry a negative balance, so adding the two top groups gives the profit: 1000 and
    // -700 make 300.
    double profit = 0;
    for (const TreeRow& r : rows)
        if (r.pCode == QLatin1String("0002") || r.pCode == QLatin1String("0003")) profit += r.balance;
    in.profit = profit;
    return rows;
}

// Replacing drops the table with the rows of every UID; otherwise just the rows of this host's UID
// are deleted and those of others stay.
void StatementObject::writeRows(const QString& table, const QList<TreeRow>& rows, bool replaceTable) {
    Database& db = *m_db;
    if (replaceTable) {
        db.exec(QStringLiteral("DROP TABLE IF EXISTS \"%1\"").arg(table));
        createWorkTable(db, table);
    } else {
        db.exec(QStringLiteral("DELETE FROM \"%1\" WHERE UID = ?").arg(table), {m_host.uid});
    }
    QSqlQuery insert = db.prepare(
        QStringLiteral("INSERT INTO \"%1\" (PtyCode, PCode, Parent, PtyName, \"Key\", \"Type\", SubType, PType, "
                       "\"Level\", Balance, PYBalance, Schedule, UID, AcShort) "
                       "VALUES (?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?)")
            .arg(table));
    for (const TreeRow& r : rows)
        Database::execPrepared(insert, {r.ptyCode, r.pCode, r.parent, r.ptyName, r.key ? QVariant(*r.key) : QVariant(),
                                        r.typeIsNull ? QVariant() : QVariant(r.type), r.subType, orNull(r.pType),
                                        r.level ? QVariant(*r.level) : QVariant(), r.balance,
                                        r.pyBalance ? QVariant(*r.pyBalance) : QVariant(), orNull(r.schedule),
                                        m_host.uid, r.acShort});
}

// The result is false when the other year's file is not found; an unreadable date or a missing
// database throws.
bool StatementObject::build(const QString& date, const QString& year) {
    if (!m_db) throw std::runtime_error("No year database is set.");
    if (year == m_host.yearCode) {
        const QString iso = vb::toIsoDate(date);
        if (iso.isEmpty()) throw std::runtime_error("Type mismatch");
        // Opened before the input is read, because readInput may add system rows to Party. Those
        // rows and the new tree are then committed together.
        Transaction tx(*m_db);
        TreeInput in = readInput(*m_db, iso, true);
        if (m_kind == Statement::BalanceSheet) {
            // The profit and loss build of the same date and year, over the
            // same rows: its tree is this workstation's vPNL, its profit goes
            // to the profit and loss account.
            const QList<TreeRow> pnl = profitLossTreeOf(in);
            const QString pnlTable = workTable(Statement::ProfitLoss);
            createWorkTable(*m_db, pnlTable);
            writeRows(pnlTable, pnl, false);
        }
        writeRows(workTable(m_kind), buildTree(m_kind, in), false);
        tx.commit();
        return true;
    }
    // Another year: its row of YearManager, its end date, its file read-only.
    if (m_year.isEmpty()) {
        // A year already found by FindPreviousYear is used as it stands; YearManager is searched
        // here just when m_year is empty.
        Database own;
        Database* setup = m_host.setupDb;
        if (!setup) {
            own.open(m_host.dataFolder + QStringLiteral("/Setup.db"), Database::Mode::ReadOnly);
            setup = &own;
        }
        QSqlQuery q = setup->exec(QStringLiteral("SELECT YearCode, StartDate, EndDate, YearDatabase FROM YearManager "
                                                 "WHERE CompanyCode = ? AND YearCode = ?"),
                                  {m_host.companyCode, year});
        if (q.next()) m_year = {text(q.value(0)), text(q.value(1)), text(q.value(2)), text(q.value(3))};
    }
    const QString path = m_host.dataFolder + u'/' + m_year.yearDatabase;
    if (m_year.yearDatabase.isEmpty() || !QFileInfo(path).isFile()) return false;
    // For another year the tree is built as on that year's end date, and the date argument plays
    // no part.
    const QString iso = vb::toIsoDate(m_year.endDate);
    if (iso.isEmpty()) throw std::runtime_error("Type mismatch");
    TreeInput in;
    {
        // The input is read fully into memory, so the other file can be closed before the
        // transaction on the current database begins.
        Database other;
        other.open(path, Database::Mode::ReadOnly);
        in = readInput(other, iso, false);
    }
    // That year's profit from its own rows; its profit and loss tree is not
    // kept (its file is only read).
    if (m_kind == Statement::BalanceSheet) profitLossTreeOf(in);
    Transaction tx(*m_db);
    writeRows(previousYearTable(m_kind), buildTree(m_kind, in), true);
    tx.commit();
    return true;
}

// Without a previous year the comparative setting is switched off, and query then builds its zero
// filter without PYBalance. If the year is known but its file is missing, the setting stays on and
// PYBalance stays NULL.
void StatementObject::addComparativeFigures() {
    if (FindPreviousYear(m_host.yearCode).isEmpty()) {
        m_settings.comparative = false;
        return;
    }
    if (!build(m_year.endDate, m_year.yearCode)) return;
    const QString table = workTable(m_kind);
    // Accounts are matched by code within the same UID. One that did not exist in the previous
    // year gets NULL, and one that exists only there adds no row.
    m_db->exec(QStringLiteral("UPDATE \"%1\" SET PYBalance = (SELECT p.Balance FROM \"%2\" p WHERE p.PtyCode = "
                              "\"%1\".PtyCode AND p.UID = \"%1\".UID LIMIT 1) WHERE UID = ?")
                   .arg(table, previousYearTable(m_kind)),
               {m_host.uid});
}

StatementQuery StatementObject::query(const QString& date, const QString& year) {
    m_reportDate = date;
    if (!build(date, year)) throw std::runtime_error("The year's database file was not found.");
    // Must follow the build, which writes the rows afresh and without PYBalance, and must come
    // before the filters below, since it may change the comparative setting.
    if (m_settings.comparative) addComparativeFigures();
    StatementQuery q;
    q.sql = QStringLiteral("SELECT * FROM %1 WHERE UID = ?").arg(workTable(m_kind));
    q.values << m_host.uid;
    if (m_kind == Statement::BalanceSheet) q.sql += QStringLiteral(" AND PType IS NOT NULL");
    if (m_settings.excludeZeroBalances)
        q.sql += m_settings.comparative ? QStringLiteral(" AND (Balance <> 0 OR PYBalance <> 0)")
                                        : QStringLiteral(" AND Balance <> 0");
    // Format 1 leaves out the two top groups at level 0, and also rows without a level, as NULL >
    // 0 is not true in SQL.
    if (m_settings.reportFormat == 1) q.sql += QStringLiteral(" AND \"Level\" > 0");
    // Ordering by key places a group directly before what lies below it: "0002", "00020005",
    // "00020006", "0003".
    q.sql += QStringLiteral(" ORDER BY \"Key\"");
    return q;
}

// Turns the exceptions of build into a message and false. Without a prompter the caller gets just
// the false.
bool BalanceSheet::BuildBalanceSheetTable(const QString& date, const QString& year) {
    try {
        return build(date, year);
    } catch (const DbError& e) {
        if (m_host.prompter) m_host.prompter->message(e.text(), Icon::None, m_host.appTitle);
    } catch (const std::exception& e) {
        if (m_host.prompter) m_host.prompter->message(QString::fromUtf8(e.what()), Icon::None, m_host.appTitle);
    }
    return false;
}

double ProfitLossAccount::dblGetProfit(const QString& date, const QString& year) {
    build(date, year);
    const QString table = year == m_host.yearCode ? workTable(m_kind) : previousYearTable(m_kind);
    const QVariant v = m_db->scalar(QStringLiteral("SELECT SUM(Balance) FROM \"%1\" WHERE UID = ? AND PCode IN "
                                                   "('0002', '0003')")
                                        .arg(table),
                                    {m_host.uid});
    // SUM over no rows is NULL, which counts as no profit.
    return v.isNull() ? 0 : v.toDouble();
}

} // namespace quillon::statements
