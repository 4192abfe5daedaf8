/*
 * Writes a finished report sheet to disk, opens it on the desktop and shows messages through
 * whatever host services the engine has.
 */
#include "sheets/SheetReport.h"

#include "Seams.h"
#include "engine/Frame.h"
#include "engine/Print.h"

namespace quillon::reports::sheetreports {

QString writeReportSheet(Print& engine, const sheets::Sheet& sheet, const QString& name) {
    const FrameContext ctx = engine.frameContext();
    // The null Commands leaves opening to openReportSheet, so a caller can show its message
    // between writing and opening.
    return sheets::deliverSheet(sheet, ctx.reportFolder, sheets::sheetFileName(name, ctx.userName), nullptr);
}

void openReportSheet(Print& engine, const QString& path) {
    if (Commands* commands = engine.host().commands) commands->openWithDesktop(path);
}

void say(Print& engine, const QString& text, bool critical) {
    if (Prompter* prompter = engine.host().prompter)
        prompter->message(text, critical ? Icon::Critical : Icon::Information);
}

} // namespace quillon::reports::sheetreports
