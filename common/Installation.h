#pragma once
// Folders of the program and of the installation.

#include <QString>

namespace quillon {

// The program folder: where the executables and the component libraries lie.
QString programFolder();

// The installation folder: $QUILLON_HOME, else ~/.local/share/Quillon.
// Holds Config.ini, Database/, Report/ and Export/.
QString installationFolder();

inline QString configIniPath(const QString& installation) { return installation + QStringLiteral("/Config.ini"); }
inline QString databaseFolder(const QString& installation) { return installation + QStringLiteral("/Database"); }
inline QString reportFolder(const QString& installation) { return installation + QStringLiteral("/Report"); }
inline QString exportFolder(const QString& installation) { return installation + QStringLiteral("/Export"); }

// File names of the two component libraries, looked for in the program folder.
inline const QString kPreviewLibrary = QStringLiteral("libMorPrvw.so");
inline const QString kReportLibrary = QStringLiteral("libQNPrint.so");

} // namespace quillon
