#pragma once
// The derivative series list's rules, without widgets: its columns, the
// query of the exchange and field filter (values bound, the filter text as a
// Like pattern), and deleting a series that nothing refers to.

#include "Database.h"
#include "MasterList.h"
#include "SqlText.h"

#include <QList>
#include <QPair>
#include <QString>

namespace quillon::masters {

// The list lvwDeriScpMast; a row's key is ExCode + "|" + ScpCode.
const MasterListDef& scpListDef();

// The filter fields offered in cmbFields with the Script column each filters.
const QList<QPair<QString, QString>>& scpFilterFields();

// The criterion of the filter controls: exchange ("ALL" or empty: every
// exchange) and, when text holds more than blanks, the chosen field's column
// Like the text followed by "*". A field that is not offered adds nothing.
SqlCondition scpFilterCondition(const QString& exchange, const QString& field, const QString& text);
// Every column of Script under the condition, by exchange, then series name.
MasterQuery scpListQuery(const SqlCondition& condition);

enum class SeriesDelete { Deleted, InUse };
// Deletes the series unless a trade, closing price, margin or register row,
// or tariff row refers to it; the check and the delete
// run in one transaction. Throws DbError.
SeriesDelete deleteSeries(Database& db, const QString& exCode, const QString& scpCode);

QString seriesDeleteQuestion(const QString& exCode, const QString& scpCode);
QString seriesInUseMessage();

} // namespace quillon::masters
