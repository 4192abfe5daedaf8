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

// The file whose lock holds one running program per installation.
inline QString instanceLockPath(const QString& installation) { return installation + QStringLiteral("/Quillon.lock"); }

// Deletes the report text files ("*.txt", any letter case) of the
// installation's Report folder: only regular files directly in it, never
// through a symbolic link. A Report folder that is itself a link, or no
// folder, deletes nothing. Returns how many files were deleted.
int removeReportTexts(const QString& installation);

// File names of the two component libraries, looked for in the program folder.
inline const QString kPreviewLibrary = QStringLiteral("libMorPrvw.so");
inline const QString kReportLibrary = QStringLiteral("libQNPrint.so");

} // namespace quillon
