#pragma once
// What every template routine shares: the closing steps that hand the rows
// and formula values to the viewer, the common formula fields, the failure
// rule and the connection-private scratch tables.

#include "SqlText.h"
#include "templates/TemplateReport.h"

#include <functional>

namespace quillon {
class Database;
}

namespace quillon::reports {
class Print;
struct EngineSettings;
struct ReportRequest;
}

namespace quillon::reports::templates {

// "ownname": owner slot 0 when C_DefPrnHeader is 1, else empty;
// "ownadd": slots 1, 2 and 3 joined by ", " when C_DefPrnHeader is 1, else
// empty; "subtitle": GenerateTitle of the request.
Formulas commonFormulas(Print& engine);

// The closing steps: runs the SELECT (values bound) on the engine's year
// database, gathers its column names and rows, sets the common formulas,
// then `formulas` over them (a routine's own "subtitle" replaces the common
// one), and hands the report to the engine's viewer. Returns what it handed.
// Throws the database's error, or std::runtime_error("Template file not
// found: <file>") for a template without a definition; nothing is shown then.
TemplateReport ShowTemplateReport(Print& engine, const QString& templateFile, const QString& select,
                                  const QVariantList& values = {}, const Formulas& formulas = {});

// The failure rule of the template routines: the busy pointer while body
// runs; an error ends the routine, its work is rolled back (the body's
// Transaction guards), and its description is shown with the critical icon
// and the application title; no viewer is shown. Returns true when body ran
// to its end.
bool runTemplateRoutine(Print& engine, const std::function<void()>& body);

// A scratch table of this connection only: creates TEMP table `name` with
// the column definitions `columnsDdl` ("SettCode TEXT, BillAmt REAL DEFAULT
// 0, ...") when missing and empties it. Statements that name the table
// unqualified then use it rather than the year file's table of that name,
// so runs on several workstations never meet, and its rows go with the
// connection. `name` must be a plain identifier.
void resetScratchTable(Database& db, const QString& name, const QString& columnsDdl);

} // namespace quillon::reports::templates
