#pragma once
// The company's financial years as the setup database lists them, the checks
// of the year entry and the correction of a year's dates.

#include "Context.h"

#include <QDate>
#include <QList>
#include <QString>

namespace quillon {

struct YearRow {
    QString companyCode;
    QString yearCode;
    QString startDate;
    QString endDate;
    QString cfYear;        // empty until the year's balances are carried forward
    QString yearDatabase;  // file name in the data folder
};

// The company's YearManager rows in the table's order. Throws DbError.
QList<YearRow> loadYears(Database& setupDb, const QString& companyCode);

// A year code typed for a new year: "" when acceptable, else the message.
// Blank: "YearCode can not be blank."; not "yyyy-yyyy" of consecutive years:
// "Invalid YearCode."; one the company already has: "Duplicate YearCode Found !".
struct YearCodeCheck {
    QString message;  // empty: the code is acceptable
    bool duplicate = false;
};
YearCodeCheck checkNewYearCode(Database& setupDb, const QString& companyCode, const QString& code);

// The code proposed for a new year: this calendar year, "-", the next one.
QString proposedYearCode(const QDate& today);
// "01/04/" + first year and "31/03/" + second year of a year code.
QString proposedStartDate(const QString& yearCode);
QString proposedEndDate(const QString& yearCode);

// A "dd/mm/yyyy" text that is a real date.
bool isDateText(const QString& text);
// "dd/mm/yyyy" as ISO "yyyy-mm-dd" ("" when not a date).
QString isoDate(const QString& text);

// Gives a year new dates: its YearManager row and, only when it is the open
// year, the brokerage, charge, commission and remisier slabs that end on the
// open year's end date. One transaction over the setup and the year file:
// on failure nothing is changed and DbError is thrown.
void updateYearDates(WorkingContext& ctx, const QString& yearCode, const QString& startDate,
                     const QString& endDate);

// The slab tables whose dates follow the year's, in the order they are changed.
const QStringList& slabTables();

// Attaches another database file to a connection (outside any transaction)
// under a fixed schema name and detaches it when it goes.
class Attachment {
public:
    Attachment(Database& db, const QString& path, const QString& schema);
    ~Attachment();
    Attachment(const Attachment&) = delete;
    Attachment& operator=(const Attachment&) = delete;

private:
    Database& m_db;
    QString m_schema;
};

} // namespace quillon
