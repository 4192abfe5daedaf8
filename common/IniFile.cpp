#include "IniFile.h"

#include "SafeFile.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QStringDecoder>

#include <optional>
#include <vector>

namespace quillon {

namespace {

// One line of the file as it was read: its bytes and its own line end, so
// that a write gives back every line it did not change byte for byte.
struct Line {
    QByteArray bytes; // without the line end
    QByteArray end;   // "\r\n", "\n" or "" (last line without one)
    QString text;     // decoded, for matching
};

struct Document {
    std::vector<Line> lines;
    QByteArray eol = "\r\n"; // for lines we add
    QByteArray original;
    bool existed = false;
};

QString decode(const QByteArray& bytes)
{
    QStringDecoder utf8(QStringDecoder::Utf8, QStringDecoder::Flag::Stateless);
    QString text = utf8(bytes);
    if (utf8.hasError())
        return QString::fromLatin1(bytes);
    return text;
}

// The file a path names. As with the Windows profile functions, the file
// name's letter case does not matter: "config.ini" finds "Config.ini".
QString resolve(const QString& path)
{
    if (path.isEmpty() || QFileInfo::exists(path))
        return path;
    const QFileInfo info(path);
    const QDir dir = info.dir();
    if (!dir.exists())
        return path;
    const QStringList entries = dir.entryList(QDir::Files | QDir::Hidden | QDir::System);
    for (const QString& entry : entries)
        if (entry.compare(info.fileName(), Qt::CaseInsensitive) == 0)
            return dir.filePath(entry);
    return path;
}

Document load(const QString& path)
{
    Document doc;
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        return doc;
    doc.existed = true;
    doc.original = file.readAll();
    const QByteArray& all = doc.original;
    if (!all.contains("\r\n") && all.contains('\n'))
        doc.eol = "\n";

    qsizetype start = 0;
    while (start < all.size()) {
        const qsizetype nl = all.indexOf('\n', start);
        Line line;
        if (nl < 0) {
            line.bytes = all.mid(start);
            start = all.size();
        } else {
            qsizetype stop = nl;
            if (stop > start && all[stop - 1] == '\r')
                --stop;
            line.bytes = all.mid(start, stop - start);
            line.end = all.mid(stop, nl + 1 - stop);
            start = nl + 1;
        }
        line.text = decode(line.bytes);
        doc.lines.push_back(std::move(line));
    }
    if (!doc.lines.empty() && doc.lines.front().text.startsWith(QChar(0xFEFF)))
        doc.lines.front().text.remove(0, 1);
    return doc;
}

// The section a header line opens, or nothing for any other line.
std::optional<QString> sectionOf(const QString& text)
{
    const QString t = text.trimmed();
    if (!t.startsWith(QLatin1Char('[')))
        return std::nullopt;
    const qsizetype close = t.indexOf(QLatin1Char(']'));
    if (close < 0)
        return std::nullopt;
    return t.mid(1, close - 1).trimmed();
}

// Key and value of a "key=value" line; comments and other lines give false.
bool keyOf(const QString& text, QString* key, QString* value)
{
    const QString t = text.trimmed();
    if (t.startsWith(QLatin1Char(';')))
        return false;
    const qsizetype eq = t.indexOf(QLatin1Char('='));
    if (eq <= 0)
        return false;
    const QString k = t.left(eq).trimmed();
    if (k.isEmpty())
        return false;
    if (key)
        *key = k;
    if (value)
        *value = t.mid(eq + 1).trimmed();
    return true;
}

bool same(const QString& a, const QString& b)
{
    return a.compare(b, Qt::CaseInsensitive) == 0;
}

// Line range [first, last) of the first section of this name: first is the
// header line. Empty optional when the file has no such section.
std::optional<std::pair<std::size_t, std::size_t>> findSection(const Document& doc, const QString& section)
{
    for (std::size_t i = 0; i < doc.lines.size(); ++i) {
        const auto name = sectionOf(doc.lines[i].text);
        if (!name || !same(*name, section))
            continue;
        std::size_t j = i + 1;
        while (j < doc.lines.size() && !sectionOf(doc.lines[j].text))
            ++j;
        return std::make_pair(i, j);
    }
    return std::nullopt;
}

std::optional<QString> lookup(const QString& path, const QString& section, const QString& key)
{
    const Document doc = load(resolve(path));
    const auto range = findSection(doc, section.trimmed());
    if (!range)
        return std::nullopt;
    const QString wanted = key.trimmed();
    for (std::size_t i = range->first + 1; i < range->second; ++i) {
        QString k, v;
        if (keyOf(doc.lines[i].text, &k, &v) && same(k, wanted))
            return v;
    }
    return std::nullopt;
}

Line makeLine(const QString& text, const QByteArray& end)
{
    Line line;
    line.text = text;
    line.bytes = text.toUtf8();
    line.end = end;
    return line;
}

// A value is one line: line breaks inside it become blanks.
QString oneLine(QString value)
{
    value.replace(QLatin1String("\r\n"), QLatin1String(" "));
    value.replace(QLatin1Char('\r'), QLatin1Char(' '));
    value.replace(QLatin1Char('\n'), QLatin1Char(' '));
    return value;
}

} // namespace

IniFile::IniFile(QString path) : m_path(std::move(path)) {}

bool IniFile::exists() const
{
    return QFileInfo(resolve(m_path)).isFile();
}

QString IniFile::value(const QString& section, const QString& key) const
{
    return lookup(m_path, section, key).value_or(QString());
}

bool IniFile::contains(const QString& section, const QString& key) const
{
    return lookup(m_path, section, key).has_value();
}

QStringList IniFile::sections() const
{
    QStringList out;
    const Document doc = load(resolve(m_path));
    for (const Line& line : doc.lines) {
        const auto name = sectionOf(line.text);
        if (!name)
            continue;
        bool known = false;
        for (const QString& s : out)
            known = known || same(s, *name);
        if (!known)
            out << *name;
    }
    return out;
}

QStringList IniFile::keys(const QString& section) const
{
    QStringList out;
    const Document doc = load(resolve(m_path));
    const auto range = findSection(doc, section.trimmed());
    if (!range)
        return out;
    for (std::size_t i = range->first + 1; i < range->second; ++i) {
        QString k;
        if (!keyOf(doc.lines[i].text, &k, nullptr))
            continue;
        bool known = false;
        for (const QString& s : out)
            known = known || same(s, k);
        if (!known)
            out << k;
    }
    return out;
}

bool IniFile::setValue(const QString& section, const QString& key, const QString& value)
{
    const QString sectionName = section.trimmed();
    const QString keyName = key.trimmed();
    m_error.clear();
    if (sectionName.isEmpty() || keyName.isEmpty() || m_path.isEmpty()) {
        m_error = QStringLiteral("No file, section or key given.");
        return false;
    }
    const QString path = resolve(m_path);
    Document doc = load(path);
    const QString val = oneLine(value);
    auto& lines = doc.lines;

    const auto range = findSection(doc, sectionName);
    if (range) {
        // Replace the first line of this key, keeping its spelling and line end.
        bool replaced = false;
        for (std::size_t i = range->first + 1; i < range->second && !replaced; ++i) {
            QString k;
            if (keyOf(lines[i].text, &k, nullptr) && same(k, keyName)) {
                lines[i] = makeLine(k + QLatin1Char('=') + val, lines[i].end);
                replaced = true;
            }
        }
        if (!replaced) {
            // A new key goes after the section's last line that is not blank.
            std::size_t at = range->second;
            while (at > range->first + 1 && lines[at - 1].text.trimmed().isEmpty())
                --at;
            if (lines[at - 1].end.isEmpty())
                lines[at - 1].end = doc.eol;
            lines.insert(lines.begin() + static_cast<std::ptrdiff_t>(at),
                         makeLine(keyName + QLatin1Char('=') + val, doc.eol));
        }
    } else {
        if (!lines.empty() && lines.back().end.isEmpty())
            lines.back().end = doc.eol;
        lines.push_back(makeLine(QLatin1Char('[') + sectionName + QLatin1Char(']'), doc.eol));
        lines.push_back(makeLine(keyName + QLatin1Char('=') + val, doc.eol));
    }

    QByteArray out;
    out.reserve(doc.original.size() + val.size() + keyName.size() + 16);
    for (const Line& line : lines) {
        out += line.bytes;
        out += line.end;
    }
    if (doc.existed && out == doc.original)
        return true;

    // Written whole to a temporary file beside it and renamed over the old
    // one, or not at all: a folder that cannot take the temporary file (or a
    // full disk) leaves the old file as it was and the write is reported.
    // Never written in place, nor through a link: a link of the file's name
    // is replaced by the file. A new file is readable by its owner only; an
    // existing one keeps its permissions.
    if (const int error = writeFileWholeOrError(path, out, NewFileAccess::OwnerOnly)) {
        m_error = qt_error_string(error);
        return false;
    }
    return true;
}

QString ReadINI(const QString& section, const QString& key, const QString& file)
{
    // The Windows call read into a buffer of 255 characters.
    return IniFile(file).value(section, key).left(254);
}

bool WriteINI(const QString& section, const QString& key, const QString& value, const QString& file)
{
    return IniFile(file).setValue(section, key, value);
}

void Settings::setIniFile(const QString& path)
{
    if (!IniFile(path).exists())
        throw SettingsError(1772, QStringLiteral("Invalid .ini file path."));
    m_iniFile = path;
}

QString Settings::ReadVal(const QString& section, const QString& key) const
{
    if (m_iniFile.isEmpty())
        throw SettingsError(1254, QStringLiteral("Invalid or no .ini file specified."));
    // Buffer of 1024 characters in the Windows call.
    return IniFile(m_iniFile).value(section, key).left(1023);
}

bool Settings::WriteVal(const QString& section, const QString& key, const QString& value)
{
    if (m_iniFile.isEmpty())
        throw SettingsError(1254, QStringLiteral("Invalid or no .ini file specified."));
    return IniFile(m_iniFile).setValue(section, key, value);
}

} // namespace quillon
