/*
 * Unpacks three parts of the workbook and parses them in turn: the shared strings first, because
 * cell values refer to them by number, then the sheet, then the styles. A cell keeps only its
 * style index, and the Workbook lookups turn that into a number format or a bold flag. Nothing
 * reports an error: a part that can't be read leaves its share of the result empty.
 */
#pragma once
// Reads a written .xlsx back: the cells of its one sheet (shared strings
// resolved, formulas with their stored results), merged blocks, column
// settings and each cell's number format, through `unzip -p`.

#include <QMap>
#include <QProcess>
#include <QString>
#include <QStringList>
#include <QXmlStreamReader>

namespace sheetxml {

// Gives empty bytes if unzip can't start, takes over 30 seconds or exits with an error. The
// parsing loops then end at once, so a workbook without shared strings can still be read.
inline QByteArray unzipMember(const QString& file, const QString& member) {
    QProcess unzip;
    unzip.start(QStringLiteral("unzip"), {QStringLiteral("-p"), file, member});
    if (!unzip.waitForFinished(30000) || unzip.exitCode() != 0) return {};
    return unzip.readAllStandardOutput();
}

struct XCell {
    QString type;     // "s" shared string, "str" formula text, empty a number
    int style = 0;    // cellXfs index
    QString value;    // the number as written, or the text
    QString formula;  // without "="
};

struct XColumn {
    double width = 0;
    bool hidden = false;
    int style = 0;
};

// numberFormats and bold run in parallel, both indexed by XCell::style.
struct Workbook {
    QMap<QString, XCell> cells;     // by "A1"
    QStringList merges;             // "A1:H1"
    QMap<int, XColumn> columns;     // by first column number
    QStringList numberFormats;      // per cellXfs index: the format code ("" general)
    QList<bool> bold;               // per cellXfs index
    bool fitToPage = false;

    QString at(const QString& ref) const { return cells.value(ref).value; }
    // A cell that isn't in the sheet counts as style 0, so this and boldAt answer for it as for an
    // unstyled cell.
    QString formatOf(const QString& ref) const { return numberFormats.value(cells.value(ref).style); }
    bool boldAt(const QString& ref) const { return bold.value(cells.value(ref).style); }
};

inline Workbook read(const QString& file) {
    Workbook book;
    QStringList strings;
    QXmlStreamReader sst(unzipMember(file, QStringLiteral("xl/sharedStrings.xml")));
    // The position in the list serves as the string's number, which holds as long as each shared
    // string has a single t element.
    while (!sst.atEnd())
        if (sst.readNext() == QXmlStreamReader::StartElement && sst.name() == QLatin1String("t"))
            strings << sst.readElementText();

    QXmlStreamReader xml(unzipMember(file, QStringLiteral("xl/worksheets/sheet1.xml")));
    // Kept across loop turns, because the f and v elements come after the start of the c element
    // that names their cell.
    QString ref;
    while (!xml.atEnd()) {
        if (xml.readNext() != QXmlStreamReader::StartElement) continue;
        const auto a = xml.attributes();
        if (xml.name() == QLatin1String("c")) {
            ref = a.value(QLatin1String("r")).toString();
            book.cells[ref].type = a.value(QLatin1String("t")).toString();
            book.cells[ref].style = a.value(QLatin1String("s")).toInt();
        } else if (xml.name() == QLatin1String("f")) {
            book.cells[ref].formula = xml.readElementText();
        } else if (xml.name() == QLatin1String("v")) {
            const QString v = xml.readElementText();
            // With type "s", a stored 2 means the third shared string; a number outside the list
            // gives empty text.
            book.cells[ref].value = book.cells[ref].type == QLatin1String("s") ? strings.value(v.toInt()) : v;
        } else if (xml.name() == QLatin1String("mergeCell")) {
            book.merges << a.value(QLatin1String("ref")).toString();
        } else if (xml.name() == QLatin1String("col")) {
            XColumn c;
            c.width = a.value(QLatin1String("width")).toDouble();
            c.hidden = a.value(QLatin1String("hidden")) == QLatin1String("1");
            c.style = a.value(QLatin1String("style")).toInt();
            // A col element may span several columns, but only its first is a key: a block from 3
            // to 5 is found under 3, not under 4.
            book.columns[a.value(QLatin1String("min")).toInt()] = c;
        } else if (xml.name() == QLatin1String("pageSetUpPr")) {
            book.fitToPage = a.value(QLatin1String("fitToPage")) == QLatin1String("1");
        }
    }

    // These built-in formats have no numFmt element in the file, so they are supplied here. An id
    // found in neither place gives "", the same as general.
    QMap<int, QString> codes{{0, QString()}, {1, QStringLiteral("0")}, {2, QStringLiteral("0.00")},
                             {49, QStringLiteral("@")}};
    QList<bool> boldFonts;
    // font, b and xf elements can also stand in other sections of the styles, and counting those
    // would shift the indexes.
    bool inFonts = false, inCellXfs = false;
    QXmlStreamReader styles(unzipMember(file, QStringLiteral("xl/styles.xml")));
    while (!styles.atEnd()) {
        const auto token = styles.readNext();
        const auto name = styles.name();
        if (token == QXmlStreamReader::EndElement) {
            if (name == QLatin1String("fonts")) inFonts = false;
            if (name == QLatin1String("cellXfs")) inCellXfs = false;
            continue;
        }
        if (token != QXmlStreamReader::StartElement) continue;
        const auto a = styles.attributes();
        if (name == QLatin1String("numFmt"))
            codes[a.value(QLatin1String("numFmtId")).toInt()] = a.value(QLatin1String("formatCode")).toString();
        else if (name == QLatin1String("fonts")) inFonts = true;
        else if (name == QLatin1String("cellXfs")) inCellXfs = true;
        else if (inFonts && name == QLatin1String("font")) boldFonts << false;
        else if (inFonts && name == QLatin1String("b")) boldFonts.last() = true;
        else if (inCellXfs && name == QLatin1String("xf")) {
            // Works in one pass because numFmts and fonts come before cellXfs in the styles part.
            book.numberFormats << codes.value(a.value(QLatin1String("numFmtId")).toInt());
            book.bold << boldFonts.value(a.value(QLatin1String("fontId")).toInt());
        }
    }
    return book;
}

} // namespace sheetxml
