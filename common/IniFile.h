#pragma once
// Private-profile INI files as the program has always kept them: sections in
// brackets, key=value lines, keys and sections matched without regard to
// case, the value taken after the first "=", and every other line of the
// file (comments, blank lines, order, line ends) kept as it was on a write.

#include <QString>
#include <QStringList>
#include <stdexcept>

namespace quillon {

class IniFile {
public:
    explicit IniFile(QString path);

    const QString& path() const { return m_path; }
    bool exists() const;

    // The value, trimmed of surrounding blanks; empty when missing or blank.
    QString value(const QString& section, const QString& key) const;
    bool contains(const QString& section, const QString& key) const;
    // Section names, and the keys of the first section of a name, in file
    // order (each name once).
    QStringList sections() const;
    QStringList keys(const QString& section) const;
    // Writes one key, creating the section, key or file (not its folder) as
    // needed: the first line of the key in the first section of the name is
    // replaced, else the key is added after the section's last non-blank
    // line, else the section is added at the end. Every other line keeps its
    // bytes; added lines take the file's line end (CR LF for a new file).
    // Line breaks in the value become blanks. The file is replaced
    // atomically (a temporary file renamed over it), never written in place:
    // when that cannot be done the file stays as it was and false is
    // returned, with the reason in errorString(). A file made here is
    // readable and writable by its owner only.
    bool setValue(const QString& section, const QString& key, const QString& value);
    // Why the last setValue failed.
    QString errorString() const { return m_error; }

private:
    QString m_path;
    QString m_error;
};

// Config.ini access of the main program. A missing file reads as empty.
// WriteINI returns false when the file could not be written (it is then left
// as it was); callers that must not lose the value report it. ReadINI gives
// at most 254 characters.
QString ReadINI(const QString& section, const QString& key, const QString& file);
bool WriteINI(const QString& section, const QString& key, const QString& value, const QString& file);

// Error raised by Settings: number, source and description.
class SettingsError : public std::runtime_error {
public:
    SettingsError(int number, QString description)
        : std::runtime_error(description.toStdString()), m_number(number), m_description(std::move(description)) {}
    int number() const { return m_number; }
    QString source() const { return QStringLiteral("Settings"); }
    const QString& description() const { return m_description; }

private:
    int m_number;
    QString m_description;
};

// Settings access of the balance-sheet and profit-and-loss engines.
class Settings {
public:
    QString iniFile() const { return m_iniFile; }
    // Throws SettingsError 1772 "Invalid .ini file path." when no file is
    // there, keeping the old path.
    void setIniFile(const QString& path);
    // At most 1023 characters. Throws 1254 "Invalid or no .ini file specified."
    // when no file is set.
    QString ReadVal(const QString& section, const QString& key) const;
    // True when the write was accepted. Throws 1254 when no file is set.
    bool WriteVal(const QString& section, const QString& key, const QString& value);

private:
    QString m_iniFile;
};

} // namespace quillon
