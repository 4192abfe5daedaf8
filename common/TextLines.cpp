#include "TextLines.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <cmath>

namespace quillon {

namespace {

constexpr qsizetype kBlock = 64 * 1024;

QString utf16Refusal(const QString& name) {
    return QStringLiteral("The file %1 is UTF-16 text: save it as plain text (ANSI or UTF-8) and import it again.")
        .arg(name);
}

}  // namespace

LineReader::LineReader(QIODevice& device, const QString& name) : m_device(&device), m_name(name) {}

LineReader::LineReader(QByteArrayView bytes, const QString& name) : m_name(name), m_data(bytes), m_atEnd(true) {}

// Reads the next block behind the bytes not yet taken.
void LineReader::fill() {
    if (m_pos > 0) {
        m_buffer.remove(0, m_pos);
        m_scan -= m_pos;
        m_pos = 0;
    }
    const qsizetype had = m_buffer.size();
    m_buffer.resize(had + kBlock);
    const qint64 got = m_device->read(m_buffer.data() + had, kBlock);
    if (got < 0) {
        m_error = QStringLiteral("Cannot read the file %1: %2").arg(m_name, m_device->errorString());
        m_buffer.resize(had);
        m_atEnd = true;
    } else {
        m_buffer.resize(had + got);
        if (got == 0)
            m_atEnd = true;
    }
    m_data = QByteArrayView(m_buffer);
}

// The start of the text: a byte-order mark.
void LineReader::start() {
    m_started = true;
    while (!m_atEnd && m_data.size() < 3)
        fill();
    const auto begins = [&](const char* mark, qsizetype n) {
        return m_data.size() >= n && QByteArrayView(m_data.data(), n) == QByteArrayView(mark, n);
    };
    if (begins("\xEF\xBB\xBF", 3)) {
        m_pos = m_scan = 3;
        m_offset = 3;
    } else if (begins("\xFF\xFE", 2) || begins("\xFE\xFF", 2)) {
        m_error = utf16Refusal(m_name);
    }
}

bool LineReader::next() {
    if (!m_started)
        start();
    if (!m_error.isEmpty())
        return false;
    for (;;) {
        const char* d = m_data.data();
        const qsizetype n = m_data.size();
        qsizetype i = m_scan;
        while (i < n && d[i] != '\r' && d[i] != '\n')
            ++i;
        if (i < n) {
            // A CR at the end of the bytes in hand: an LF may follow in the next block.
            if (d[i] == '\r' && i + 1 == n && !m_atEnd) {
                m_scan = i;
                fill();
                continue;
            }
            qsizetype end = i + 1;
            if (d[i] == '\r' && end < n && d[end] == '\n')
                ++end;
            m_line = QByteArrayView(d + m_pos, i - m_pos);
            m_offset += end - m_pos;
            m_pos = m_scan = end;
            ++m_number;
            return true;
        }
        if (m_atEnd) {
            if (!m_error.isEmpty() || m_pos == n)
                return false;
            m_line = QByteArrayView(d + m_pos, n - m_pos);
            m_offset += n - m_pos;
            m_pos = m_scan = n;
            ++m_number;
            return true;
        }
        m_scan = n;
        fill();
    }
}

std::optional<QList<FileLine>> readFileLines(const QString& path, qint64* size, QString* error) {
    QFile file(path);
    const QString name = QFileInfo(path).fileName();
    if (!file.open(QIODevice::ReadOnly)) {
        if (error)
            *error = QStringLiteral("Cannot read the file %1: %2").arg(QDir::toNativeSeparators(path),
                                                                       file.errorString());
        return std::nullopt;
    }
    if (size)
        *size = file.size();
    LineReader reader(file, name);
    QList<FileLine> lines;
    while (reader.next())
        lines.append({reader.number(), QString::fromLatin1(reader.line()), reader.offset()});
    if (!reader.error().isEmpty()) {
        if (error)
            *error = reader.error();
        return std::nullopt;
    }
    return lines;
}

QString quantityRefusal(double value) {
    if (!std::isfinite(value) || std::fabs(value) >= kLargestFileAmount)
        return kOutOfRange;
    if (value <= 0)
        return kNotAboveZero;
    if (std::floor(value) != value)
        return kNotWhole;
    return {};
}

QString amountRefusal(double value, bool negativeAllowed) {
    if (!std::isfinite(value) || std::fabs(value) >= kLargestFileAmount)
        return kOutOfRange;
    if (value < 0 && !negativeAllowed)
        return kNegative;
    return {};
}

QString wholeRefusal(double value) {
    if (!std::isfinite(value) || std::fabs(value) >= kLargestFileAmount)
        return kOutOfRange;
    if (value < 0)
        return kNegative;
    if (std::floor(value) != value)
        return kNotWhole;
    return {};
}

QString percentRefusal(double value) {
    if (!std::isfinite(value) || value < 0 || value > 100)
        return kOutOfRange;
    return {};
}

bool hasControlCharacter(QStringView text) {
    for (const QChar c : text)
        if (c.unicode() < 0x20 || c.unicode() == 0x7F)
            return true;
    return false;
}

QString shownValue(QStringView text) {
    if (!hasControlCharacter(text))
        return text.toString();
    QString out;
    out.reserve(text.size() + 8);
    for (const QChar c : text) {
        if (c.unicode() < 0x20 || c.unicode() == 0x7F)
            out += QStringLiteral("\\x%1").arg(c.unicode(), 2, 16, QLatin1Char('0'));
        else
            out += c;
    }
    return out;
}

bool negativePricesAllowed(const QString& exCode) {
    static const QString commodity[] = {QStringLiteral("MCX"), QStringLiteral("NCDEX"), QStringLiteral("NSEL-EQ"),
                                        QStringLiteral("MCX-FO")};
    for (const QString& c : commodity)
        if (exCode.compare(c, Qt::CaseInsensitive) == 0)
            return true;
    return false;
}

}  // namespace quillon
