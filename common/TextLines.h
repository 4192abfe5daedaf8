#pragma once
// The lines of a text file as every import reads them: CR LF, LF and a lone
// CR each end a line, and a UTF-8 byte-order mark at the start of the file is
// passed over. The bytes of a line are kept as they are (the readers take
// them as Latin-1, so none is lost). A file that begins with a UTF-16
// byte-order mark is refused: its lines would be read as bytes with a NUL
// between the characters.

#include <QByteArray>
#include <QByteArrayView>
#include <QList>
#include <QString>
#include <optional>

class QIODevice;

namespace quillon {

// Reads lines one after the other, from a device in blocks (a large file is
// never held whole) or from bytes the caller holds.
class LineReader {
public:
    // `name` is the file's name for the messages.
    LineReader(QIODevice& device, const QString& name);
    LineReader(QByteArrayView bytes, const QString& name);

    // The next line; false at the end of the text, or when the text cannot
    // be read (error() then says why).
    bool next();
    // The current line without its line end; valid until next().
    QByteArrayView line() const { return m_line; }
    // The current line's number, from 1.
    int number() const { return m_number; }
    // Bytes taken so far, the current line's end (and a byte-order mark) included.
    qint64 offset() const { return m_offset; }
    // Empty, or why the text could not be read.
    const QString& error() const { return m_error; }

private:
    void fill();
    void start();

    QIODevice* m_device = nullptr;
    QString m_name;
    QByteArray m_buffer;
    QByteArrayView m_data;  // the bytes in hand: the caller's, or the buffer's
    qsizetype m_pos = 0;    // the first byte not yet taken
    qsizetype m_scan = 0;   // where the search for the next line end goes on
    bool m_atEnd = false;
    bool m_started = false;
    QByteArrayView m_line;
    int m_number = 0;
    qint64 m_offset = 0;
    QString m_error;
};

// One line of a text file read by an import.
struct FileLine {
    int number = 0;        // from 1
    QString text;          // without its line end
    qint64 endOffset = 0;  // byte position after the line end
};

// Every line of a file (as LineReader reads them), as Latin-1 text. `size`
// (when given) receives the file's length in bytes. A file that cannot be
// read gives no lines and `error` receives "Cannot read the file <path>:
// <reason>" (or the UTF-16 refusal); each caller turns that into its own stop.
std::optional<QList<FileLine>> readFileLines(const QString& path, qint64* size, QString* error);

// --- values read from files ------------------------------------------------

// No amount or quantity of a trade reaches this size.
inline constexpr double kLargestFileAmount = 1e12;

// The endings of the refusals of a bad value, each after the value in quotes
// in a reader's own message: "Line 3, field 14 (quantity): "-150" is not
// above 0."
inline const QString kOutOfRange = QStringLiteral("is out of range.");
inline const QString kNotWhole = QStringLiteral("is not a whole number.");
inline const QString kNegative = QStringLiteral("is negative.");
inline const QString kNotAboveZero = QStringLiteral("is not above 0.");
inline const QString kEmptyValue = QStringLiteral("is empty.");
inline const QString kControlCharacter = QStringLiteral("holds a control character.");

// Why a number read from a file cannot be a quantity or an amount: empty
// when it can. An amount may be negative when `negativeAllowed`.
QString quantityRefusal(double value);                         // a whole number above 0, below the largest amount
QString amountRefusal(double value, bool negativeAllowed);     // finite, below the largest amount in size
QString wholeRefusal(double value);                            // a whole number, 0 or more (a market lot)
QString percentRefusal(double value);                          // 0 to 100

// Code and name fields hold no control character (NUL, tab, escape ...).
bool hasControlCharacter(QStringView text);
// A value as a message shows it: control characters written as \xNN.
QString shownValue(QStringView text);

// Exchanges whose settlement prices have been below zero: the commodity
// exchanges take a negative price, the others refuse it.
bool negativePricesAllowed(const QString& exCode);

}  // namespace quillon
