/*
 * Builds report text as Windows-1252 bytes, in memory or in a file, and hands finished files to
 * the print command. Text passes through print(), which blanks control characters and encodes;
 * printer codes, padding and line ends go to write() directly. write() keeps the column and line
 * count and holds trailing blanks back, and put() passes the bytes to the FileOut or the QBuffer.
 * placeNumber() spends held blanks on a number wider than its field, so bytes sent around write()
 * would upset both column and placement. Callers should run close() themselves, since the
 * destructor swallows a late write failure.
 */
#include "ReportWriter.h"

#include "SafeFile.h"
#include "Seams.h"

#include <QBuffer>
#include <QFile>
#include <QStringView>

namespace quillon {

namespace {

// Characters of bytes 0x80..0x9F; 0 where the code page defines none (those
// bytes stand for the C1 control of the same number).
constexpr char16_t kHighTable[32] = {
    0x20AC, 0,      0x201A, 0x0192, 0x201E, 0x2026, 0x2020, 0x2021, // 80-87
    0x02C6, 0x2030, 0x0160, 0x2039, 0x0152, 0,      0x017D, 0,      // 88-8F
    0,      0x2018, 0x2019, 0x201C, 0x201D, 0x2022, 0x2013, 0x2014, // 90-97
    0x02DC, 0x2122, 0x0161, 0x203A, 0x0153, 0,      0x017E, 0x0178, // 98-9F
};

// Treats a surrogate pair as one code point and passes a lone surrogate on as its own value.
// Measuring, cutting and encoding all go through here, so a text measured as 5 wide encodes to 5
// bytes.
template <class Each>
void forEachCodePoint(const QString& text, Each each) {
    const qsizetype n = text.size();
    for (qsizetype i = 0; i < n; ++i) {
        const QChar c = text.at(i);
        if (c.isHighSurrogate() && i + 1 < n && text.at(i + 1).isLowSurrogate()) {
            each(QChar::surrogateToUcs4(c, text.at(i + 1)));
            ++i;
        } else {
            each(char32_t(c.unicode()));
        }
    }
}

// Number of code page characters (bytes) of a text.
qsizetype byteLength(const QString& text) {
    qsizetype count = 0;
    forEachCodePoint(text, [&](char32_t) { ++count; });
    return count;
}

// The first `count` code page characters of a text.
QString firstCharacters(const QString& text, qsizetype count) {
    if (byteLength(text) <= count) return text;
    QString result;
    qsizetype taken = 0;
    // Cutting by code point keeps or drops a surrogate pair as a whole.
    forEachCodePoint(text, [&](char32_t cp) {
        if (taken++ < count) result.append(QString::fromUcs4(&cp, 1));
    });
    return result;
}

} // namespace

QByteArray printerCodeBytes(PrinterCode code) {
    switch (code) {
    case PrinterCode::DoubleOn: return QByteArray(1, char(14));
    case PrinterCode::DoubleOff: return QByteArray(1, char(20));
    case PrinterCode::CondensedOn: return QByteArray(1, char(15));
    case PrinterCode::CondensedOff: return QByteArray(1, char(18));
    case PrinterCode::BoldOn: return QByteArrayLiteral("\x1b" "E");
    case PrinterCode::BoldOff: return QByteArrayLiteral("\x1b" "F");
    }
    return {};
}

// Swaps one UTF-16 unit for one blank, so a width measured before this step still holds after it.
// Surrogates lie outside the tested ranges and stay intact.
QString withoutControls(const QString& text) {
    QString clean = text;
    for (QChar& c : clean) {
        const char16_t u = c.unicode();
        if (u < 0x20 || (u >= 0x7F && u <= 0x9F)) c = u' ';
    }
    return clean;
}

qsizetype byteWidth(const QString& text) {
    return byteLength(text);
}

char windows1252Byte(char32_t cp) {
    if (cp < 0x80 || (cp >= 0xA0 && cp <= 0xFF)) return char(cp);
    // U+0080 gives "?" because byte 0x80 belongs to the euro sign, while U+0081 finds a 0 in the
    // table and stays 0x81.
    if (cp >= 0x80 && cp <= 0x9F) {
        // Only the C1 controls of the five undefined bytes keep their byte.
        return kHighTable[cp - 0x80] == 0 ? char(cp) : '?';
    }
    // The index gives the byte: U+2122 stands at entry 25, so it becomes 0x80 + 25 = 0x99.
    for (int i = 0; i < 32; ++i)
        if (kHighTable[i] != 0 && kHighTable[i] == cp) return char(0x80 + i);
    return '?';
}

QByteArray encodeWindows1252(const QString& text) {
    QByteArray bytes;
    bytes.reserve(text.size());
    forEachCodePoint(text, [&](char32_t cp) { bytes.append(windows1252Byte(cp)); });
    return bytes;
}

QString decodeWindows1252(const QByteArray& bytes) {
    QString text;
    text.reserve(bytes.size());
    for (const char b : bytes) {
        // char may be signed, in which case byte 0x80 would compare as a negative number and miss
        // the table.
        const auto u = static_cast<unsigned char>(b);
        if (u >= 0x80 && u <= 0x9F && kHighTable[u - 0x80] != 0)
            text.append(QChar(kHighTable[u - 0x80]));
        else
            text.append(QChar(char16_t(u)));
    }
    return text;
}

QString blanks(qint64 n) {
    return n > 0 ? QString(qsizetype(n), u' ') : QString();
}

QString fieldLeft(const QString& value, int width) {
    if (width <= 0) return {};
    const qsizetype length = byteLength(value);
    if (length >= width) return firstCharacters(value, width);
    return value + blanks(width - length);
}

QString fieldRight(const QString& value, int width) {
    if (width <= 0) return {};
    const qsizetype length = byteLength(value);
    if (length >= width) return firstCharacters(value, width);
    return blanks(width - length) + value;
}

namespace {
// The marks of a number wider than its field inside a text: kNumberOpen, the
// field's width as one character, the number, kNumberClose. Unicode's
// noncharacters, which no text of the program or its data stands for.
constexpr char16_t kNumberOpen = 0xFDD0;
constexpr char16_t kNumberClose = 0xFDD1;
// The width travels inside the text as a single UTF-16 unit. Above this limit numberRight() sets
// no marks and returns fieldRight()'s text.
constexpr int kMaxNumberWidth = 1000;
} // namespace

QString numberRight(const QString& number, int width) {
    if (width <= 0) return {};
    if (byteLength(number) <= width || width > kMaxNumberWidth) return fieldRight(number, width);
    // ("1234567", 5) becomes the open mark, U+0005, the seven digits and the close mark. That is
    // three characters more than the number, so a marked text must not be measured or padded again
    // before print() resolves it.
    return QString(QChar(kNumberOpen)) + QChar(char16_t(width)) + number + QChar(kNumberClose);
}

// ---------------------------------------------------------------------------

ReportWriter::ReportWriter() {
    startMemory();
}

QStringList rawPrintArguments(const QString& device, const QString& path) {
    QStringList arguments;
    const QString queue = device.trimmed();
    // " lpt1 " counts as the default printer too, since the name is trimmed and compared without
    // case.
    if (!queue.isEmpty() && queue.compare(QLatin1String("LPT1"), Qt::CaseInsensitive) != 0)
        arguments << QStringLiteral("-d") << queue;
    arguments << QStringLiteral("-o") << QStringLiteral("raw") << path;
    return arguments;
}

QString printRawFile(Commands& commands, const QString& device, const QString& path) {
    const int status = commands.run(kRawPrintProgram, rawPrintArguments(device, path));
    if (status == 0) return {};
    // Commands::run() gives -1 when the program could not run; a positive status comes from the
    // program itself.
    if (status < 0) return QStringLiteral("The print command \"%1\" could not be run.").arg(kRawPrintProgram);
    return QStringLiteral("The print command \"%1\" failed (exit status %2): the report was not printed.")
        .arg(kRawPrintProgram)
        .arg(status);
}

ReportWriter::~ReportWriter() {
    try {
        close();
    } catch (...) {
        // A destructor reports nothing; the file is as far as it was written.
    }
}

// Leaves m_numbersCut alone, because close() ends here and the flag must outlive it; open() is
// what clears it.
void ReportWriter::startMemory() {
    m_file.reset();
    m_memory.clear();
    auto buffer = std::make_unique<QBuffer>(&m_memory);
    buffer->open(QIODevice::WriteOnly);
    m_device = std::move(buffer);
    m_path.clear();
    m_column = 1;
    m_lines = 0;
    m_heldBlanks = 0;
}

void ReportWriter::open(const QString& path) {
    close();
    // Created before the members change: if the constructor throws, the writer stays a working
    // memory writer.
    auto file = std::make_unique<FileOut>(path);
    m_device.reset();
    m_file = std::move(file);
    m_memory.clear();
    m_path = path;
    m_column = 1;
    m_lines = 0;
    m_heldBlanks = 0;
    m_numbersCut = false;
}

void ReportWriter::close() {
    if (!isOpen()) {
        // Writing into memory: nothing to close, keep what was written.
        return;
    }
    // Blanks that end the file are part of it.
    releaseBlanks();
    // What is buffered goes out now: a full disk or a lost folder shows only
    // then, and must not pass for a finished report.
    std::unique_ptr<FileOut> file = std::move(m_file);
    // The writer returns to memory before the file is closed, so a throw from file->close() still
    // leaves isOpen() false and the writer usable.
    startMemory();
    file->close();
}

bool ReportWriter::isOpen() const {
    // The path doubles as the open flag. An empty path cannot get this far, as the system refuses
    // to create a file without a name.
    return !m_path.isEmpty();
}

QString ReportWriter::path() const {
    return m_path;
}

QByteArray ReportWriter::data() const {
    // Held blanks have not reached m_memory yet, so they are added to the copy returned here.
    return isOpen() ? QByteArray() : m_memory + QByteArray(m_heldBlanks, ' ');
}

void ReportWriter::put(const QByteArray& bytes) {
    if (m_file) {
        m_file->write(bytes);
    } else if (m_device->write(bytes) != bytes.size()) {
        throw ReportFileError(QStringLiteral("The report could not be kept in memory."));
    }
}

void ReportWriter::releaseBlanks() {
    if (m_heldBlanks == 0) return;
    const qsizetype held = m_heldBlanks;
    // Cleared before put(), so that a throw there does not leave the same blanks to be written
    // again by a later close().
    m_heldBlanks = 0;
    put(QByteArray(held, ' '));
}

void ReportWriter::write(const QByteArray& bytes) {
    if (bytes.isEmpty()) return;
    // Splits off the trailing blanks: "AB" with two blanks after it puts out "AB", holds 2 and
    // moves the column from 1 to 5. The column counts held blanks as already printed.
    qsizetype end = bytes.size();
    while (end > 0 && bytes.at(end - 1) == ' ') --end;
    if (end > 0) {
        releaseBlanks();
        put(end == bytes.size() ? bytes : bytes.left(end));
    }
    m_heldBlanks += bytes.size() - end;
    const qsizetype lastFeed = bytes.lastIndexOf('\n');
    if (lastFeed < 0) {
        m_column += int(bytes.size());
    } else {
        m_lines += bytes.count('\n');
        // Bytes after the last line feed, plus one: for CR LF alone that is 2 - 1 = column 1.
        m_column = int(bytes.size() - lastFeed);
    }
}

ReportWriter& ReportWriter::print(const QString& text) {
    qsizetype from = 0;
    for (;;) {
        const qsizetype open = text.indexOf(QChar(kNumberOpen), from);
        const qsizetype close = open < 0 ? -1 : text.indexOf(QChar(kNumberClose), open);
        // A whole mark needs the width character between its ends, so the close mark stands at
        // open + 2 or later.
        if (close < 0 || close < open + 2) {
            // No (further) whole mark: plain text. A stray mark is no
            // character of the code page and prints as "?".
            write(encodeWindows1252(withoutControls(text.mid(from))));
            return *this;
        }
        // The text before the number goes out first, since its trailing blanks are the ones
        // placeNumber() may take.
        write(encodeWindows1252(withoutControls(text.mid(from, open - from))));
        placeNumber(text.mid(open + 2, close - open - 2), text.at(open + 1).unicode());
        from = close + 1;
    }
}

void ReportWriter::placeNumber(const QString& number, int width) {
    const QByteArray bytes = encodeWindows1252(withoutControls(number));
    const qsizetype over = bytes.size() - width;
    if (over <= 0) {
        write(encodeWindows1252(fieldRight(withoutControls(number), width)));
        return;
    }
    // Columns of the line before the held blanks that hold something.
    const bool textBefore = m_column - 1 - m_heldBlanks > 0;
    // Example: "AB", three blanks, then 1234567 in a field of 5. The column is 6, over is 2, and 2
    // + 1 blanks are needed to keep one after "AB". One blank stays held, the column drops to 4,
    // and seven digits bring it to 11, just where a field of 5 ends. At the start of a line the
    // extra blank is not asked for.
    if (m_heldBlanks >= over + (textBefore ? 1 : 0)) {
        m_heldBlanks -= over;
        m_column -= int(over);
        write(bytes);
    } else {
        write(QByteArray(width, '*'));
        m_numbersCut = true;
    }
}

// A code is not a blank, so it releases the held blanks before it; a wide number printed after the
// code cannot take them back.
ReportWriter& ReportWriter::code(PrinterCode code) {
    write(printerCodeBytes(code));
    return *this;
}

ReportWriter& ReportWriter::tab(int column) {
    if (column < 1) column = 1;
    // endLine() resets the column to 1, so the padding below then counts from there: tab(5) at
    // column 9 writes CR LF and four blanks.
    if (m_column > column) endLine();
    if (m_column < column) write(QByteArray(column - m_column, ' '));
    return *this;
}

ReportWriter& ReportWriter::spc(qint64 count) {
    if (count > 0) write(QByteArray(qsizetype(count), ' '));
    return *this;
}

ReportWriter& ReportWriter::zone() {
    constexpr int kZone = 14;
    // Integer division finds the current zone: columns 1 to 14 lead to 15, and column 15 leads on
    // to 29, so at least one blank is written.
    const int next = ((m_column - 1) / kZone + 1) * kZone + 1;
    write(QByteArray(next - m_column, ' '));
    return *this;
}

ReportWriter& ReportWriter::left(const QString& value, int width) {
    return print(fieldLeft(value, width));
}

ReportWriter& ReportWriter::right(const QString& value, int width) {
    return print(fieldRight(value, width));
}

ReportWriter& ReportWriter::number(const QString& number, int width) {
    if (width <= 0) return *this;
    if (byteLength(number) <= width) return print(fieldRight(number, width));
    // The line is at hand here, so the number is placed directly, without marks and without the
    // limit of kMaxNumberWidth.
    placeNumber(number, width);
    return *this;
}

ReportWriter& ReportWriter::endLine() {
    write(QByteArrayLiteral("\r\n"));
    return *this;
}

ReportWriter& ReportWriter::line(const QString& text) {
    print(text);
    return endLine();
}

} // namespace quillon
