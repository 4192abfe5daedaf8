#pragma once
// A new financial year's database, made from the open year's: a compacted
// copy that keeps the masters, loses the transactions and registers, moves
// the slabs that ran to the old year's end onto the new year, and the year's
// row in the setup database.

#include "Context.h"

#include <QString>

#include <functional>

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

// The points a new year's making passes, in order (for tests that stop the
// process there).
enum class NewYearStep {
    Copied,      // the working copy is written
    Changed,     // the copy's changes and the setup row are made, not yet committed
    Registered,  // committed: the year is in the setup database, the copy not yet renamed
};

// The name the new year's file is built under, in the same folder, until it
// is whole and its year is registered.
QString newYearWorkingName(const QString& target);

// Creates the year. The copy is taken from the open connection by VACUUM
// INTO a working file beside the target; every change to the copy and the
// setup row are one transaction; only then does the copy take the target's
// name (never replacing a file of that name). On any failure nothing is
// changed, the working file is removed and the message says why. A working
// file left by an interrupted attempt is finished (its year is registered)
// or removed (it is not) first. The open year stays open throughout.
NewYearResult createNewYear(WorkingContext& ctx, const NewYearRequest& request,
                            const std::function<void(NewYearStep)>& reached = {});

// Finishes what an interrupted new year left in the data folder: a working
// file whose year is registered takes its final name, any other is removed.
// Returns the error's text, empty when all went well.
QString finishInterruptedNewYears(WorkingContext& ctx);

} // namespace quillon
