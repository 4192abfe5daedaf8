#pragma once
// The equity product list's rules, without widgets: its columns, the
// filter of the exchange and field boxes (values bound), and deleting a
// product that nothing uses.

#include "Database.h"
#include "MasterList.h"
#include "SqlText.h"

#include <QString>
#include <QStringList>

namespace quillon::masters {

// The list lvwEqScpMast; each row's key is "exchange|code" as stored.
const MasterListDef& productListDef();

// The fields of cmbFields, in order, and the column each one filters.
const QStringList& productFilterFields();
// "Code" ScpCode, "Name" ScpName, "Symbol" NseSymbol, "ISIN" ISIN; empty for
// anything else.
QString productFilterColumn(const QString& field);

// The filter of the boxes: the exchange unless "ALL", and, when the text is
// not blank and a field is chosen, the field's column Like the text as typed
// followed by "*" (the text's own *, ?, # and [..] stay wildcards). Text with
// no field chosen is ignored.
SqlCondition productFilter(const QString& exchange, const QString& field, const QString& text);
// Every column of the products under the condition, by exchange, then name.
MasterQuery productListQuery(const SqlCondition& condition);

QString productDeleteQuestion(const QString& exCode, const QString& scpCode);
QString productInUseMessage();
QString productDeleteFailed(const QString& error);
inline const QString kProductDeleted = QStringLiteral("Product Deleted Sucessfully.");

enum class ProductDelete { Deleted, InUse };
// Whether anything refers to the product: trades, closing prices, margin
// rates or no-delivery periods of its exchange and code, or a series of its
// exchange built on it (the same exchange symbol, or naming its code as the
// product). Throws DbError.
bool productInUse(Database& db, const QString& exCode, const QString& scpCode);
// Deletes the product unless it is in use; the check and the delete run in
// one transaction. Throws DbError (nothing deleted then).
ProductDelete deleteProduct(Database& db, const QString& exCode, const QString& scpCode);

} // namespace quillon::masters
