/*
 * Proposes voucher serials, and reads, deletes, backs up and restores the Ledger rows that make up
 * one voucher. A proposal works on text: the stored serials of the day are scanned, the counters
 * among them turned into numbers, and the highest plus one is formatted again. Loading and
 * deleting match Type, BookCode and SrNo exactly as the key holds them, so a key is best taken
 * from a stored row, as voucherOfRow does. Undo takes two calls on one connection, keepUndoCopy
 * first and restoreUndoCopy later with the same key, because the temporary table between them
 * holds a single voucher.
 */
#include "Voucher.h"

#include "VB.h"

#include <QSqlRecord>
#include <algorithm>

namespace quillon::finance {

namespace {

bool allDigits(const QString& s) {
    // all_of is true for an empty range, so empty text needs its own answer.
    if (s.isEmpty()) return false;
    return std::all_of(s.cbegin(), s.cend(), [](QChar c) { return c >= u'0' && c <= u'9'; });
}

// Shared by the row reader and both undo statements, so a Ledger column missing here would be lost
// when a voucher is restored. Desc is quoted because it is an SQL keyword.
const char* kLedgerColumns = "Type, BookCode, SettCode, Dt, SrNo, PtyCode, PtyName, Bank, Branch, ChqNo, DAmt, "
                             "CAmt, \"Desc\"";
const QString kRowColumns = QStringLiteral("rowid, ") + QLatin1String(kLedgerColumns);

// Reads by position: rowid is 0 and the rest follow kLedgerColumns, so a change to that list must
// be matched here. A NULL column becomes empty text or 0.
StoredRow readRow(const QSqlQuery& q) {
    StoredRow r;
    r.rowId = q.value(0).toLongLong();
    r.type = q.value(1).toString();
    r.book = q.value(2).toString();
    r.settCode = q.value(3).toString();
    r.date = q.value(4).toString();
    r.serial = q.value(5).toString();
    r.party = q.value(6).toString();
    r.partyName = q.value(7).toString();
    r.bank = q.value(8).toString();
    r.branch = q.value(9).toString();
    r.chequeNo = q.value(10).toString();
    r.debit = q.value(11).toDouble();
    r.credit = q.value(12).toDouble();
    r.narration = q.value(13).toString();
    return r;
}

} // namespace

std::optional<qint64> serialCounter(const QString& rest) {
    if (!allDigits(rest)) return std::nullopt;
    if (rest.size() == 2) return rest.toLongLong();
    // The shortest long form has six characters: "99", one width digit and three digits of number.
    if (rest.size() < 6 || !rest.startsWith(QLatin1String("99"))) return std::nullopt;
    const int width = rest.at(2).digitValue();
    const QString digits = rest.mid(3);
    // The width must equal the number of digits and the number may not start with 0, so a counter
    // has one long spelling: "993250" gives 250, while "994250" and "9940250" give nothing.
    if (width < 3 || digits.size() != width || digits.at(0) == u'0') return std::nullopt;
    return digits.toLongLong();
}

QString serialCounterText(qint64 counter) {
    // Two digits with a leading zero up to 99, so 7 gives "07"; 250 gives "99" + "3" + "250".
    // serialCounter reads both forms back.
    if (counter < 100) return QStringLiteral("%1").arg(counter, 2, 10, QLatin1Char('0'));
    const QString digits = QString::number(counter);
    return QStringLiteral("99") + QString::number(digits.size()) + digits;
}

QString GetSerialNo(Database& db, const QString& vType, const QString& vBook, const QString& vDate) {
    const std::optional<QDate> date = vb::parseDate(vDate);
    if (!date) return {};
    const QString prefix = QStringLiteral("%1%2").arg(date->month(), 2, 10, QLatin1Char('0')).arg(date->day(), 2, 10,
                                                                                                  QLatin1Char('0'));
    // Every text that begins with the four digits lies in [prefix, prefix + ":")
    // (":" follows "9"); the highest valid serial among them is the last.
    QSqlQuery q = db.exec(QStringLiteral("SELECT SrNo FROM Ledger WHERE Type = ? AND BookCode = ? "
                                         "AND SrNo >= ? AND SrNo < ? ORDER BY SrNo DESC"),
                          {vType, vBook, prefix, prefix + QLatin1Char(':')});
    qint64 highest = 0;
    while (q.next()) {
        const QString serial = q.value(0).toString().trimmed();
        if (!serial.startsWith(prefix)) continue;
        // The last text in the range need not be a proposed serial: a hand-typed "0415ABC" sorts
        // after "041507" but has no counter. So the rows are all read and the largest counter
        // kept, here 7, which leads to "041508".
        if (const auto counter = serialCounter(serial.mid(4))) highest = std::max(highest, *counter);
    }
    return prefix + serialCounterText(highest + 1);
}

bool VoucherExists(Database& db, const QString& serial, const QString& book, const QString& type,
                   const std::optional<VoucherKey>& except) {
    const QString s = serial.trimmed(), b = book.trimmed(), t = type.trimmed();
    // A voucher under edit may keep its own serial. Type and book are compared without regard to
    // case, the serial exactly.
    if (except && except->type.trimmed().compare(t, Qt::CaseInsensitive) == 0 &&
        except->book.trimmed().compare(b, Qt::CaseInsensitive) == 0 && except->serial.trimmed() == s)
        return false;
    return db.scalar(QStringLiteral("SELECT 1 FROM Ledger WHERE Type = ? AND BookCode = ? AND SrNo = ? LIMIT 1"),
                     {t, b, s})
        .isValid();
}

QList<StoredRow> loadVoucherRows(Database& db, const VoucherKey& key) {
    QList<StoredRow> rows;
    QSqlQuery q = db.exec(QStringLiteral("SELECT %1 FROM Ledger WHERE Type = ? AND BookCode = ? AND SrNo = ? "
                                         "ORDER BY rowid")
                              .arg(kRowColumns),
                          {key.type, key.book, key.serial});
    while (q.next()) rows << readRow(q);
    return rows;
}

std::optional<VoucherKey> voucherOfRow(Database& db, qint64 rowId) {
    QSqlQuery q = db.exec(QStringLiteral("SELECT Type, BookCode, SrNo FROM Ledger WHERE rowid = ?"), {rowId});
    if (!q.next()) return std::nullopt;
    return VoucherKey{q.value(0).toString(), q.value(1).toString(), q.value(2).toString()};
}

int deleteVoucherRows(Database& db, const VoucherKey& key, const std::optional<QList<qint64>>& rowIds) {
    Transaction tx(db);
    // The row check runs in the same transaction as the delete. Both lists are sorted first, so
    // the order in which the rows were shown does not matter; an added, removed or replaced row
    // makes them differ, and the throw leaves before anything is deleted.
    if (rowIds) {
        QList<qint64> stored;
        for (const StoredRow& r : loadVoucherRows(db, key)) stored << r.rowId;
        QList<qint64> shown = *rowIds;
        std::sort(stored.begin(), stored.end());
        std::sort(shown.begin(), shown.end());
        if (stored != shown)
            throw DbError(QStringLiteral("The voucher has been changed since it was shown."));
    }
    QSqlQuery q = db.exec(QStringLiteral("DELETE FROM Ledger WHERE Type = ? AND BookCode = ? AND SrNo = ?"),
                          {key.type, key.book, key.serial});
    const int deleted = q.numRowsAffected();
    tx.commit();
    return deleted;
}

void keepUndoCopy(Database& db, const VoucherKey& key) {
    Transaction tx(db);
    // WHERE 0 copies the column names without rows. From the second edit on the connection the
    // table already exists and may hold an earlier voucher, hence the DELETE that follows.
    db.exec(QStringLiteral("CREATE TEMP TABLE IF NOT EXISTS vLdgr AS SELECT * FROM main.Ledger WHERE 0"));
    db.exec(QStringLiteral("DELETE FROM temp.vLdgr"));
    // The copy's rowids are the stored rows' own.
    db.exec(QStringLiteral("INSERT INTO temp.vLdgr (rowid, %1) SELECT rowid, %1 FROM main.Ledger "
                           "WHERE Type = ? AND BookCode = ? AND SrNo = ? ORDER BY rowid")
                .arg(QLatin1String(kLedgerColumns)),
            {key.type, key.book, key.serial});
    tx.commit();
}

void restoreUndoCopy(Database& db, const VoucherKey& key) {
    Transaction tx(db);
    // Must come before the insert: while the voucher's own rows are still stored they occupy the
    // rowids of the copy, and the CASE would give the restored rows new ones. A NULL rowid makes
    // SQLite choose a free one.
    db.exec(QStringLiteral("DELETE FROM main.Ledger WHERE Type = ? AND BookCode = ? AND SrNo = ?"),
            {key.type, key.book, key.serial});
    // Each row back under its own rowid unless another row has taken it meanwhile.
    db.exec(QStringLiteral("INSERT INTO main.Ledger (rowid, %1) SELECT CASE WHEN EXISTS (SELECT 1 FROM main.Ledger l "
                           "WHERE l.rowid = v.rowid) THEN NULL ELSE v.rowid END, %1 FROM temp.vLdgr v ORDER BY v.rowid")
                .arg(QLatin1String(kLedgerColumns)));
    tx.commit();
}

} // namespace quillon::finance
