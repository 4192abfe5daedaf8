/*
 * Turns a SELECT and a set of formula values into a TemplateReport and hands it to the engine's
 * viewer. A routine wraps its work in runTemplateRoutine, fills its scratch table after
 * resetScratchTable has emptied it, and closes with ShowTemplateReport, which adds the common
 * formulas. Errors thrown on the way end up in runTemplateRoutine as one message.
 */
#include "templates/TemplateShow.h"

#include "Database.h"
#include "Seams.h"
#include "engine/Frame.h"
#include "engine/Print.h"
#include "templates/TemplateDef.h"
#include "templates/TemplateViewer.h"

#include <QSqlQuery>
#include <QSqlRecord>
#include <stdexcept>

namespace quillon::reports::templates {

Formulas commonFormulas(Print& engine) {
    Formulas f;
    const OwnerInfo& owner = engine.owner();
    const bool header = engine.settings().C_DefPrnHeader == 1;
    // The keys are set even when the header is off, with empty text, so hasFormula holds for them
    // either way.
    f.insert(QStringLiteral("ownname"), FormulaValue::ofText(header ? owner[0] : QString()));
    f.insert(QStringLiteral("ownadd"),
             FormulaValue::ofText(header ? owner[1] + QStringLiteral(", ") + owner[2] + QStringLiteral(", ") + owner[3]
                                         : QString()));
    f.insert(QStringLiteral("subtitle"), FormulaValue::ofText(GenerateTitle(engine.request())));
    return f;
}

TemplateReport ShowTemplateReport(Print& engine, const QString& templateFile, const QString& select,
                                  const QVariantList& values, const Formulas& formulas) {
    // Checked before the query runs, so a wrong template name costs no database work.
    if (!findTemplate(templateFile))
        throw std::runtime_error(QStringLiteral("Template file not found: %1").arg(templateFile).toStdString());
    TemplateReport report;
    report.templateFile = templateFile;
    QSqlQuery q = engine.database().exec(select, values);
    // The column names come from the result's description, so a SELECT without rows still gives a
    // report with its columns.
    const QSqlRecord record = q.record();
    for (int i = 0; i < record.count(); ++i) report.columns << record.fieldName(i);
    while (q.next()) {
        QVariantList row;
        row.reserve(record.count());
        for (int i = 0; i < record.count(); ++i) row << q.value(i);
        report.rows << row;
    }
    report.formulas = commonFormulas(engine);
    // Inserting into the map replaces an equal key, so this loop must come after the common
    // formulas.
    for (auto it = formulas.constBegin(); it != formulas.constEnd(); ++it) report.formulas.insert(it.key(), it.value());
    if (TemplateViewer* viewer = engine.templateViewer()) {
        viewer->setHost(engine.host());
        viewer->showReport(report);
    }
    return report;
}

bool runTemplateRoutine(Print& engine, const std::function<void()>& body) {
    Prompter* prompter = engine.host().prompter;
    QString failure;
    {
        // The inner block ends the busy pointer before the message below is shown. A body that
        // returns early without an error still counts as run to its end.
        BusyPointer busy(prompter);
        try {
            body();
            return true;
        } catch (const std::exception& error) {
            failure = errorDescription(error);
        } catch (...) {
            failure = QStringLiteral("Unexpected error");
        }
    }
    if (prompter) prompter->message(failure, Icon::Critical);
    return false;
}

void resetScratchTable(Database& db, const QString& name, const QString& columnsDdl) {
    // The name is spliced into the SQL because an identifier can't be bound; a dot would let it
    // carry a schema of its own.
    if (!isSafeIdentifier(name) || name.contains(QLatin1Char('.')))
        throw std::invalid_argument("scratch table name is not a plain identifier");
    // A table already made on this connection keeps its columns, so every use of one name must
    // pass the same definitions.
    db.exec(QStringLiteral("CREATE TEMP TABLE IF NOT EXISTS %1 (%2)").arg(name, columnsDdl));
    // The temp qualifier keeps the DELETE off a table of the same name in the year file.
    db.exec(QStringLiteral("DELETE FROM temp.%1").arg(name));
}

} // namespace quillon::reports::templates
