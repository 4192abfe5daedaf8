/*
 * Starts the margin export for two currency segments. The two entry points differ only in the
 * layout they pass; exportMargins gathers the rest from the request, the installation folder and
 * the first argument and leaves the writing to writeMarginExport.
 */
#include "registers/MarginExport.h"

#include "Installation.h"
#include "MarginFile.h"
#include "Seams.h"
#include "engine/Frame.h"
#include "engine/Print.h"

namespace quillon::reports::registers {

namespace {

void exportMargins(Print& engine, const QVariantList& arguments, MarginExportLayout layout) {
    Prompter* prompter = engine.host().prompter;
    // Without a prompter there is nothing to put into the job, so the export ends here silently.
    if (!prompter) return;
    const ReportRequest& rq = engine.request();
    const QString installation = installationFolder();
    try {
        // The values are matched by position, so their order must follow the members of
        // MarginExportJob. A missing first argument becomes an empty path.
        MarginExportJob job{engine.database(),
                            *prompter,
                            configIniPath(installation),
                            installation + QStringLiteral("/Export"),
                            rq.RptExCode,
                            rq.RptSettCode.trimmed(),
                            rq.RptDtTo,
                            arguments.value(0).toString(),
                            layout,
                            kAppTitle};
        writeMarginExport(job);
    } catch (const std::exception& e) {
        prompter->message(errorDescription(e), Icon::Critical);
    }
}

} // namespace

void NSECD_Margin_Export(Print& engine, const QVariantList& arguments) {
    exportMargins(engine, arguments, MarginExportLayout::NseCd);
}

void MCXCD_Margin_Export(Print& engine, const QVariantList& arguments) {
    exportMargins(engine, arguments, MarginExportLayout::Clearing);
}

} // namespace quillon::reports::registers
