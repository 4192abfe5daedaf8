/*
 * Prints the customer and product master lists as fixed-width text. Each report function fills a
 * ListReport with its own query, page header, footer and row formatter, then passes it to runList,
 * which holds the shared order of steps: query, empty check, file, paged rows, output. The filters
 * are read twice from the same request, once by the query and once by the page title, so a change
 * in how a filter is understood has to be made in both places or the title will describe other
 * rows than those listed.
 */
#include "registers/Lists.h"

#include "Database.h"
#include "ReportWriter.h"
#include "Seams.h"
#include "SqlText.h"
#include "VB.h"
#include "engine/Frame.h"
#include "engine/Output.h"
#include "engine/Print.h"

#include <QSqlQuery>
#include <functional>

namespace quillon::reports::registers {

namespace {

const QString kNoRecords = QStringLiteral("No records found.");

HeaderOptions noSubtitle() {
    HeaderOptions options;
    options.withSubtitle = false;
    return options;
}

QString fieldText(const QVariant& value) {
    return value.isNull() ? QString() : value.toString();
}

// A number as the list prints it (blank for no value).
QString numberText(const QVariant& value) {
    // A null stays blank instead of becoming 0, and text that is no number is printed as stored.
    if (value.isNull()) return {};
    bool ok = false;
    const double number = value.toDouble(&ok);
    return ok ? vb::CStr(number) : value.toString();
}

// The party filter as the condition reads it: a range is its first two
// pieces split at dashes ("A-B-C" is the range A to B).
QString rangeOrFilter(const QString& filter) {
    // Cuts the filter the same way clientListTitle does, so the rows match the range in the title.
    // A text with a dash splits into at least two pieces, so at(1) exists; for "A-" it is empty.
    if (!filter.contains(u'-')) return filter;
    const QStringList pieces = filter.split(u'-');
    return pieces.at(0) + u'-' + pieces.at(1);
}

// The frame of both lists: query, "No records found.", file, pages, output.
struct ListReport {
    QString fileStem;
    QString previewTitle;
    // Runs before the output file is started; the parameters of its SQL must be bound here.
    std::function<QSqlQuery(Database&)> select;
    std::function<void(ReportRun&, const QString&)> header;
    std::function<void(ReportRun&, const QString&)> footer;
    // Formats the row the query stands on. It gets the query as const because runList alone moves
    // it.
    std::function<QString(const QSqlQuery&)> listLine;
};

void runList(Print& engine, const ListReport& list) {
    ReportRun run(engine.frameContext());
    runReport(run, OnError::ShowCritical, [&] {
        QSqlQuery rows = list.select(engine.database());
        // This call tests for an empty result and also moves to the first row, which is why the
        // loop below is a do-while: a plain while on next() would lose that row. Without a
        // prompter an empty list ends silently.
        if (!rows.next()) {
            if (Prompter* prompter = engine.host().prompter) prompter->message(kNoRecords, Icon::Critical);
            return;
        }
        // Started only once a row is known to exist, so an empty selection leaves no file behind.
        run.start(run.userFileName(list.fileStem));
        // The lists are written once, whatever the copies.
        run.writeCopies(
            CopyRule::Once,
            [&](qint64) {
                list.header(run, QStringLiteral("Page"));
                do {
                    // Tested before a row is printed, not after, so a list whose last row exactly
                    // fills a page does not get another page with only a header.
                    if (run.LineNo >= run.PageLines) {
                        list.footer(run, QStringLiteral("Page"));
                        list.header(run, QStringLiteral("Page"));
                    }
                    run.line(list.listLine(rows));
                } while (rows.next());
            },
            [&] { list.footer(run, QStringLiteral("Page")); });
        outputReport(run, list.previewTitle, Announce::None);
    });
}

} // namespace

QString clientListTitle(const QString& filter) {
    QString title = QStringLiteral("PARTY MASTER");
    if (filter.trimmed().isEmpty()) return title;
    title += QStringLiteral(" FOR A/C : ");
    // The dash is tested before the comma, so "A-B,C" counts as a range and gives "PARTY MASTER
    // FOR A/C : A - B,C", while "A, B" is a list and gives "A, B" after the colon.
    if (filter.contains(u'-')) {
        const QStringList pieces = filter.split(u'-');
        return title + pieces.at(0) + QStringLiteral(" - ") + pieces.at(1);
    }
    if (filter.contains(u',')) {
        QStringList codes = filter.split(u',');
        for (QString& code : codes) code = code.trimmed();
        return title + codes.join(QStringLiteral(", "));
    }
    return title + filter;
}

QString productListTitle(const QString& exchange) {
    return QStringLiteral("PRODUCT MASTER FOR EX. : ")
           + (exchange.trimmed().isEmpty() ? QStringLiteral("ALL") : exchange);
}

void ClientReg_Header(ReportRun& run, const QString& kind) {
    if (kind != QLatin1String("Page")) return;
    // The widths must match listLine in Client_Report: with fields of 6, 40 and 10 and gaps of 2,
    // the columns start at 0, 8, 50 and 62, and so do these captions.
    const QString captions = QStringLiteral("CODE  ") + blanks(2) + QStringLiteral("NAME") + blanks(38)
                             + QStringLiteral("CITY") + blanks(8) + QStringLiteral("PHONE");
    run.pageHeader(clientListTitle(run.request().RptPtyFilt), {captions}, noSubtitle());
}

void ClientReg_Footer(ReportRun& run, const QString& kind) {
    if (kind == QLatin1String("Page")) run.pageFooter();
}

void ScripRpt_Header(ReportRun& run, const QString& kind) {
    if (kind != QLatin1String("Page")) return;
    const QString captions =
        QStringLiteral("EXCHANGE") + blanks(2) + QStringLiteral("NAME") + blanks(17) + QStringLiteral("MKT.LOT");
    run.pageHeader(productListTitle(run.request().RptExCode), {captions}, noSubtitle());
}

void ScripRpt_Footer(ReportRun& run, const QString& kind) {
    if (kind == QLatin1String("Page")) run.pageFooter();
}

void Client_Report(Print& engine, const QVariantList&) {
    ListReport list;
    list.fileStem = QStringLiteral("ClientReg");
    list.previewTitle = QStringLiteral("Party Master");
    list.select = [&](Database& db) {
        const SqlCondition filter =
            partyFilterCondition(QStringLiteral("PtyCode"), rangeOrFilter(engine.request().RptPtyFilt));
        // The fixed Type condition opens the WHERE, so the party filter can be joined on as an AND
        // clause. Group is quoted because it is an SQL keyword.
        return db.exec(QStringLiteral("SELECT PtyCode, PtyName, City, Phone FROM Party WHERE Type = 'CUSTOMER'")
                           + filter.andClause() + QStringLiteral(" ORDER BY \"Group\", PtyName"),
                       filter.values);
    };
    list.header = ClientReg_Header;
    list.footer = ClientReg_Footer;
    list.listLine = [](const QSqlQuery& row) {
        return fieldLeft(fieldText(row.value(0)), 6) + blanks(2) + fieldLeft(fieldText(row.value(1)), 40) + blanks(2)
               + fieldLeft(fieldText(row.value(2)), 10) + blanks(2) + fieldLeft(fieldText(row.value(3)), 10);
    };
    runList(engine, list);
}

void Scrip_Report(Print& engine, const QVariantList&) {
    ListReport list;
    list.fileStem = QStringLiteral("ScripReg");
    list.previewTitle = QStringLiteral("Product Master");
    list.select = [&](Database& db) {
        const QString exchange = engine.request().RptExCode;
        // A blank exchange drops the condition altogether; binding it would select only products
        // whose ExCode is blank.
        if (exchange.trimmed().isEmpty())
            return db.exec(QStringLiteral("SELECT ExCode, ScpName, MktLot FROM ScriptEquity ORDER BY ExCode, ScpName"));
        return db.exec(QStringLiteral("SELECT ExCode, ScpName, MktLot FROM ScriptEquity WHERE ExCode = ? "
                                      "ORDER BY ExCode, ScpName"),
                       {exchange});
    };
    list.header = ScripRpt_Header;
    list.footer = ScripRpt_Footer;
    list.listLine = [](const QSqlQuery& row) {
        return fieldLeft(fieldText(row.value(0)), 8) + blanks(2) + fieldLeft(fieldText(row.value(1)), 15) + blanks(2)
               + fieldRight(numberText(row.value(2)), 10);
    };
    runList(engine, list);
}

} // namespace quillon::reports::registers
