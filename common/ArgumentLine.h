#pragma once
// The one argument line the main program hands the mailer: its fields joined
// by "|". A "|" or "%" inside a field travels as "%7C" or "%25", so that any
// text (a company name, a folder) passes whole and the line still splits
// into exactly its fields.

#include <QString>
#include <QStringList>

namespace quillon {

QString joinArgumentFields(const QStringList& fields);
// The fields of a line, each with "%7C" (or "%7c") and "%25" turned back; a
// "%" that begins neither stays as it is.
QStringList splitArgumentFields(const QString& line);

} // namespace quillon
