#pragma once
// The previewer's settings: one set per loaded library. Every Setup object
// writes into it; the preview windows read it when they need a value, and
// keep the remembered font and search text in it for later windows.

#include "Components.h"
#include "PrinterCodes.h"

#include <QString>

namespace quillon::preview {

struct PreviewSettings {
    QString source;                              // kept as given
    QString pageLength;                          // empty until set
    QString printerDevice = QStringLiteral("LPT1");
    QString reportTitle;                         // empty: windows show "Preview"
    // Colour numbers (0x00BBGGRR) as texts; blank means the renderer's default.
    QString boldColour;
    QString condensedColour;
    QString doubleWidthColour;
    ComponentHost host;

    // Font name of the page box when the last window closed; empty at first.
    QString rememberedFont;
    // The find box's text, upper-cased, as last typed in any window.
    QString rememberedFind;
};

PreviewSettings& settings();

// The renderer's colours from the colour settings.
CodeColours codeColours();

} // namespace quillon::preview
