#pragma once
// A new financial year's database, made from the open year's: a compacted
// copy that keeps the masters, loses the transactions and registers, moves
// the slabs that ran to the old year's end onto the new year, and the year's
// row in the setup database.

#include "Context.h"

#include <QString>

namespace quillon {

struct NewYearRequest {
    QString yearCode;   // "yyyy-yyyy"
    QString startDate;  // "dd/mm/yyyy"
    QString endDate;
    QString fileName;   // the year database's file name (yearDatabaseName)
};

struct NewYearResult {
    bool ok = false;
    QString message;  // the message to show (critical on failure, information on success)
};

// The tables a new year starts without, in the order they are emptied.
const QStringList& tablesEmptiedForNewYear();

// Creates the year. The copy is taken from the open connection by VACUUM
// INTO; every change to the copy and the setup row are one transaction. On
// any failure nothing is changed, the new file is removed and the message
// says why. The open year stays open throughout.
NewYearResult createNewYear(WorkingContext& ctx, const NewYearRequest& request);

} // namespace quillon
