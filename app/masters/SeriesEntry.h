#pragma once
// The derivative series entry's rules, without widgets: the instrument types
// of each exchange, the field checks, the code and name the series code rule
// gives, and adding or editing a Script row.

#include "FieldCheck.h"
#include "Database.h"

#include <QString>
#include <QStringList>
#include <optional>

namespace quillon::masters {

// The instrument types offered for an exchange, sorted as the list shows them.
QStringList seriesTypes(const QString& exchange);
bool isOptionType(const QString& type);
// The two multiplier boxes can be typed only for these exchanges.
bool seriesMultipliersEditable(const QString& exchange);
// What F1 shows.
QString seriesHelpText();

// What the entry's boxes hold (texts as typed; read trimmed).
struct SeriesValues {
    QString exCode;
    QString productCode;
    QString scpType;
    QString opType;
    QString mktLot;
    QString multiplier;
    QString quotMultiplier;
    QString strikePrice;
    QString expiryDate;
    QString nseSymbol;
    QString scpCode;
    QString scpName;
};

// The underlying product of the product box.
struct ProductInfo {
    QString name;
    QString mktLot;
    QString nseSymbol;
    QString multiplier;
    QString quotMultiplier;
};
// The ScriptEquity row of this exchange and trimmed code; nullopt when none.
std::optional<ProductInfo> seriesProduct(Database& db, const QString& exCode, const QString& productCode);
// Whether any exchange has a series of this trimmed code.
bool seriesCodeExists(Database& db, const QString& scpCode);
// The stored series; nullopt when no row has this exchange and code.
std::optional<SeriesValues> readSeries(Database& db, const QString& exCode, const QString& scpCode);

// The numeric field checks: the message to show and the box's reset text.
FieldCheck checkSeriesMktLot(const QString& text);
FieldCheck checkSeriesMultiplier(const QString& text);
FieldCheck checkSeriesQuotMultiplier(const QString& text);
FieldCheck checkSeriesStrikePrice(const QString& text);

// The generated "code" and "name" of the values (upper case): the series
// code rule on the product box's code, the symbol, type, expiry, strike and
// option type. Empty when the expiry is no date.
std::optional<QPair<QString, QString>> generateSeriesCode(const SeriesValues& v);

// The save's completeness test: exchange and type chosen; product, code,
// name and symbol not empty; lot and both multipliers numeric.
bool seriesComplete(const SeriesValues& v);

enum class SeriesSave { Saved, Duplicate, Billed };
// Inserts the row, refused (Duplicate) when the exchange has the code
// already. Throws DbError.
SeriesSave addSeries(Database& db, const SeriesValues& v);
// Writes the series and then the name and multiplier of its trades, both in
// one transaction; refused (Billed) while any of its trades lies in a billed
// settlement, whose bills were worked out with the old values. Throws DbError.
SeriesSave editSeries(Database& db, const SeriesValues& v);

inline const QString kSeriesBilledMessage =
    QStringLiteral("Series can not be edited, it has trades in billed settlement.\rFirst delete the bills.");

} // namespace quillon::masters
