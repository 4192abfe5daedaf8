#pragma once
// The engine's members and the report routines they run.
//
// memberTable(): the 46 members of "QNPrint.Print" in interface order, each
// with its parameters, the request fields it writes (from which parameter, or
// cleared), the settings it forces for its own call and the step that picks
// its routine slot.
//
// RoutineTable: one row per routine slot (a member, or a member and the
// value that selects among its reports, as "Contract:FORMAT 1"), naming the
// text routine and the template routine. A slot that runs "by style" follows
// C_DefRptFormat: "Old" the text routine, "New" the template routine, "Both"
// the text routine and then the template routine, any other value neither. A
// slot with a single routine runs it whatever the style. A routine that is
// not built yet is null and does nothing.

#include <QList>
#include <QString>
#include <QStringList>
#include <QVariantList>
#include <functional>

namespace quillon::reports {

class Print;
struct EngineSettings;
struct ReportRequest;

// A report routine: it reads the request and settings from the engine and
// gets the values its member hands on (as the table's comment says).
using Routine = std::function<void(Print& engine, const QVariantList& arguments)>;

enum class Runs {
    ByStyle,  // text and/or template routine, by C_DefRptFormat
    Always,   // the one (text) routine, whatever C_DefRptFormat holds
};

struct RoutineRow {
    QString slot;
    Runs runs = Runs::ByStyle;
    QString textName;
    Routine text;
    QString templateName;
    Routine templateRoutine;
};
using RoutineTable = QList<RoutineRow>;

// The engine's own routine table.
const RoutineTable& builtInRoutines();

// Runs slot's routines of table as the engine's style says; a slot that is not
// in the table runs nothing. Text routines get textArguments, template
// routines templateArguments.
void runSlot(Print& engine, const RoutineTable& table, const QString& slot, const QVariantList& textArguments,
             const QVariantList& templateArguments);

// One member of the class.
struct MemberCall;
struct MemberDef {
    QString name;
    QStringList parameters;                        // in call order
    QList<QPair<QString, QString>> writes;         // request field <- parameter; empty parameter: cleared
    QList<QPair<QString, QString>> forces;         // setting <- value, for this call only
    void (*run)(MemberCall& call) = nullptr;       // picks the slot and runs it
};

// The members in interface order.
const QList<MemberDef>& memberTable();
const MemberDef* findMember(const QString& name);

// A member being called: its arguments by parameter name.
struct MemberCall {
    Print& engine;
    const RoutineTable& routines;
    const MemberDef& member;
    QVariantList& arguments;

    QVariant value(const QString& parameter) const;
    QString text(const QString& parameter) const;
    // runSlot with these arguments (template routines get the same unless given).
    void run(const QString& slot, const QVariantList& textArguments = {});
    void run(const QString& slot, const QVariantList& textArguments, const QVariantList& templateArguments);
};

// The request field or the setting of that name (the names of the member
// table); nullptr / false for a name that is not one.
QString* requestField(ReportRequest& request, const QString& field);
bool forceSetting(EngineSettings& settings, const QString& setting, const QString& value);

// Stores the member's request fields from its arguments (in parameter order)
// and forces its settings for the call.
void storeRequestFields(MemberCall& call);

} // namespace quillon::reports
