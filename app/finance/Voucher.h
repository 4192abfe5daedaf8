#pragma once
// Vouchers as rows of Ledger: serial numbers, existence, reading one voucher,
// and deleting one. A voucher is the set of Ledger rows with the same Type,
// BookCode and SrNo; its date is no part of its identity.

#include "Database.h"

#include <QList>
#include <QString>
#include <optional>

namespace quillon::finance {

// The identity of a stored voucher, as its rows hold it.
struct VoucherKey {
    QString type;
    QString book;
    QString serial;
    bool operator==(const VoucherKey&) const = default;
};

// One stored Ledger row of a voucher, with its rowid.
struct StoredRow {
    qint64 rowId = 0;
    QString type, book, settCode, date, serial, party, partyName, bank, branch, chequeNo;
    double debit = 0;
    double credit = 0;
    QString narration;
};

// The next serial for a type, book and date ("dd/mm/yyyy"): the date's month
// and day ("MMDD") followed by a counter. The first voucher of the day is
// MMDD01, then 02 ... 99; from the 100th on the counter is "99", the count of
// its digits, then the number (the 100th of 15 April is 0415993100, the
// 1000th 04159941000), so that every voucher of a day has its own serial,
// their text order is their order, and they never reach into the next day's
// serials. Serials of this type and book that begin with the day's MMDD are
// counted whatever their date; other serials (typed by hand, "CFC/...") are
// not. Empty when the date is not a date.
QString GetSerialNo(Database& db, const QString& vType, const QString& vBook, const QString& vDate);

// The counter of a serial's part after MMDD (01..99, or 99 + width + digits);
// nothing when it is not one. Exposed for tests.
std::optional<qint64> serialCounter(const QString& rest);
QString serialCounterText(qint64 counter);

// Whether any Ledger row has this Type, BookCode and SrNo (all trimmed).
// except: a voucher that does not count (the voucher under edit).
bool VoucherExists(Database& db, const QString& serial, const QString& book, const QString& type,
                   const std::optional<VoucherKey>& except = std::nullopt);

// The rows of a voucher, in the order they were written.
QList<StoredRow> loadVoucherRows(Database& db, const VoucherKey& key);
// The identity of the voucher that a stored row belongs to, read from the
// row itself; nothing when the row is gone.
std::optional<VoucherKey> voucherOfRow(Database& db, qint64 rowId);

// Deletes a voucher in one transaction. rowIds: when given, exactly the rows
// that were shown; the delete is refused (DbError) when the stored voucher
// no longer consists of those rows. Throws DbError on any failure; returns
// the number of rows deleted (0: the voucher was not stored).
int deleteVoucherRows(Database& db, const VoucherKey& key, const std::optional<QList<qint64>>& rowIds = std::nullopt);

// The undo copy vLdgr of a voucher under edit: emptied, then filled with the
// voucher's stored rows. It is a table of this connection (TEMP), so every
// workstation keeps its own copy. Throws DbError.
void keepUndoCopy(Database& db, const VoucherKey& key);
// Puts the voucher back as the undo copy holds it, in one transaction: the
// rows stored under key deleted, the copy's rows inserted. Throws DbError.
void restoreUndoCopy(Database& db, const VoucherKey& key);

} // namespace quillon::finance
