#pragma once
// The report bridge: the one place where the program hands a report request
// to the report engine. RunReport creates a fresh engine object, passes it
// the company's heading lines and the print settings, and calls the one
// report member that the key selects with the request's values in that
// member's parameter order. The engine writes, previews or prints the report
// and shows its own messages; nothing comes back.

#include "Components.h"
#include "Context.h"
#include "Startup.h"

#include <QStringList>
#include <functional>
#include <memory>

namespace quillon {

// Makes the engine object of one request.
using PrintEngineFactory = std::function<std::unique_ptr<IPrintEngine>()>;

// The engine registered as "QNPrint.Print". Throws std::runtime_error when it
// cannot be created.
std::unique_ptr<IPrintEngine> createPrintEngine();

// The engine members a company profile may name for its pre-printed bills
// (PrePrintedBill) and contract notes (PrePrintedContract). A profile value
// outside these lists is never called.
const QStringList& prePrintedBillMembers();
const QStringList& prePrintedContractMembers();

// Runs the report of key (compared exactly) for ctx.request. One engine
// object per call, made by factory (createPrintEngine when empty) and
// released on every path. A key that selects no member still sets the engine
// up and then does nothing. A request cancelled in the print-options dialog
// (party filter "zCancel") runs nothing, except "Margin_Export", whose screen
// fills the request without the dialog. Errors of the engine are shown with
// their own text, the critical icon and the application title.
void RunReport(const QString& key, const WorkingContext& ctx, const Services& services,
               const PrintEngineFactory& factory = {});

} // namespace quillon
