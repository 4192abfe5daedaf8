#pragma once
// The report text writer: VB's `Print #` onto a report text file.
//
// A report text file is single-byte Windows-1252 text with CR LF after every
// line (the last one too), 80 columns of normal pitch, and the dot-matrix
// printer's control codes inside the text. Columns count bytes: a printer code
// takes the column of the byte it is, whatever the printer makes of it.
//
// The writer keeps the current print position (column, from 1) as `Print #`
// does, so that Tab(n) and Spc(n) land where they always have:
//
//   VB:   Print #f, Tab(5); "ABC"; Spc(2); "D";     ' no line end
//         Print #f, "E"                             ' line end
//   here: out.tab(5).print("ABC").spc(2).print("D");
//         out.line("E");
//
// Fixed-width fields: a value left-aligned is padded with blanks on the right,
// right-aligned on the left; a value longer than its field keeps its leftmost
// characters in both cases (a "dd/mm/yyyy" date in a field of 5 shows
// "dd/mm").

#include <QByteArray>
#include <QChar>
#include <QFile>
#include <QString>
#include <QStringList>
#include <memory>
#include <stdexcept>

class QIODevice;

namespace quillon {

class Commands;
class FileOut;

// Printer control codes (Epson ESC/P), always written in pairs within a line.
// A report layout writes them with ReportWriter::code(); they are not text,
// and no text written through the writer can carry them (print() turns every
// control character into a blank), so data never acts on the printer.
enum class PrinterCode {
    DoubleOn,       // 14: double width on
    DoubleOff,      // 20: double width off
    CondensedOn,    // 15: condensed on
    CondensedOff,   // 18: condensed off
    BoldOn,         // 27 "E": bold on
    BoldOff,        // 27 "F": bold off
};
// The bytes of a printer code.
QByteArray printerCodeBytes(PrinterCode code);

// A text as a report file may hold it: every control character (U+0000 to
// U+001F, U+007F to U+009F: line breaks, tabs, form feeds, escapes, printer
// codes) becomes a blank, so that the text keeps its width.
QString withoutControls(const QString& text);

// Windows-1252, by the program's own table (never the locale). Characters of
// U+0000..U+007F and U+00A0..U+00FF are their own byte; the 27 characters of
// 0x80..0x9F (euro sign, typographic quotes, dashes ...) have their code page
// bytes; the five bytes the code page leaves undefined (0x81, 0x8D, 0x8F,
// 0x90, 0x9D) stand for U+0081, U+008D, U+008F, U+0090, U+009D both ways.
// Every other character (one code point, also outside the BMP) becomes "?".
QByteArray encodeWindows1252(const QString& text);
QString decodeWindows1252(const QByteArray& bytes);

// The byte of one character, or '?' when the code page has none.
char windows1252Byte(char32_t codePoint);

// Width of a text in code page characters (bytes): its code points. Len()
// of the text as the reports count it.
qsizetype byteWidth(const QString& text);

// VB's Space(n): n blanks; none when n is 0 or less.
QString blanks(qint64 n);

// Fixed-width fields, counted in characters of the code page (one byte each;
// a character outside the BMP counts as the one "?" it becomes).
// Width 0 or less gives an empty text.
QString fieldLeft(const QString& value, int width);   // value, then blanks
QString fieldRight(const QString& value, int width);  // blanks, then value

// A number (an amount, a rate, a quantity) right-aligned in its field, never
// cut: a number that fits is fieldRight's text. A wider one keeps its right
// edge and takes the blank columns to its left on the line, one blank staying
// between it and the text before it; where the line has too few, the field is
// filled with "*" (a cut number would read as another number) and the writer
// notes it (ReportWriter::numbersCut). The blanks to its left are known only
// where the line is printed, so a wider number travels marked inside the text
// until ReportWriter::print() places it: a text that holds one is for a
// report writer only.
QString numberRight(const QString& number, int width);

// Opening or writing a report text file failed. what() is the description a
// report shows in its error message.
class ReportFileError : public std::runtime_error {
public:
    explicit ReportFileError(const QString& description)
        : std::runtime_error(description.toStdString()), m_description(description) {}
    const QString& description() const { return m_description; }

private:
    QString m_description;
};

// The raw print command of a report file: the spooler's "lp", the printer
// codes left to the printer. A blank device, or the Windows port name "LPT1"
// that names no print queue here, goes to the default printer.
inline const QString kRawPrintProgram = QStringLiteral("lp");
QStringList rawPrintArguments(const QString& device, const QString& path);

// Prints a report file raw and waits until the spooler has taken the job
// (lp ends once it has read the file), so that the file may go as soon as
// this returns. Returns an empty text when the job was taken, else what
// failed, for a message box:
//   "The print command \"lp\" could not be run."
//   "The print command \"lp\" failed (exit status N): the report was not printed."
QString printRawFile(Commands& commands, const QString& device, const QString& path);

class ReportWriter {
public:
    // A writer into memory (see data()); open() turns it to a file.
    ReportWriter();
    ~ReportWriter();
    ReportWriter(const ReportWriter&) = delete;
    ReportWriter& operator=(const ReportWriter&) = delete;

    // Opens a file for output, replacing an old file of that name (VB's
    // `Open ... For Output`), never through a symbolic link: a link of that
    // name is replaced by the report (FileOut). A file still open is closed
    // first. Throws ReportFileError naming the file and the reason (a full
    // disk said as such, fileWriteError) when the file cannot be created;
    // the writer is then closed.
    void open(const QString& path);
    // Flushes and closes the file; what was written stays. Harmless when
    // nothing is open. After close() the writer writes into memory again,
    // starting empty. A write that failed (the disk full) throws
    // ReportFileError as open() does, here or at the write.
    void close();
    // True while a file is open.
    bool isOpen() const;
    // The file's path while open (else empty).
    QString path() const;

    // Everything written into memory since construction or the last
    // close()/open() (empty while a file is open).
    QByteArray data() const;

    // --- items of a line, as in `Print #f, item; item; ...` -----------------
    // Text, encoded as Windows-1252, every control character written as a
    // blank (withoutControls): a name from the data cannot break a line or a
    // page, or reach the printer as a code.
    ReportWriter& print(const QString& text);
    // A printer code of the report's layout (the only way codes are written).
    ReportWriter& code(PrinterCode code);
    // Tab(n): moves to column n (from 1) with blanks. When the line is already
    // past column n, ends the line and goes to column n of the next one; when
    // it is at column n nothing is written. n below 1 is taken as 1.
    ReportWriter& tab(int column);
    // Spc(n): n blanks; none when n is 0 or less.
    ReportWriter& spc(qint64 count);
    // The comma separator of `Print #`: to the start of the next print zone
    // (zones of 14 columns: 1, 15, 29, ...).
    ReportWriter& zone();
    // Fixed-width fields (see fieldLeft/fieldRight).
    ReportWriter& left(const QString& value, int width);
    ReportWriter& right(const QString& value, int width);
    // A number right-aligned in its field, never cut (see numberRight).
    ReportWriter& number(const QString& number, int width);
    // CR LF: the end of a `Print #` statement without a trailing ";".
    ReportWriter& endLine();
    // print(text) then endLine(): `Print #f, text`; line() alone is `Print #f,`.
    // Like print(), the text's control characters become blanks.
    ReportWriter& line(const QString& text = {});

    // The current print position: 1 + the bytes written since the last line end.
    int column() const { return m_column; }
    // Line ends written since the file was opened (or the writer made).
    qint64 lineCount() const { return m_lines; }
    // True when a number written since the file was opened (or the writer
    // made) did not fit its field and was printed as "*" (see numberRight).
    // Kept after close(), for the message that ends the report.
    bool numbersCut() const { return m_numbersCut; }

private:
    // Writes bytes; the only line ends are those of endLine() and tab().
    // Blanks at the end of what is written are held back (m_heldBlanks) until
    // something else follows on the line, so that a wide number may still
    // take them.
    void write(const QByteArray& bytes);
    void put(const QByteArray& bytes);
    void releaseBlanks();
    // A number whose field is `width` wide, placed as numberRight says.
    void placeNumber(const QString& number, int width);
    void startMemory();

    std::unique_ptr<QIODevice> m_device;  // memory
    std::unique_ptr<FileOut> m_file;      // or the open file
    QByteArray m_memory;
    QString m_path;
    int m_column = 1;
    qint64 m_lines = 0;
    qsizetype m_heldBlanks = 0;
    bool m_numbersCut = false;
};

} // namespace quillon
