/*
 * Turns a filled report and its template definition into pages of fixed-width text, or into a
 * plain table of values. Both entry points look up the definition and let its prepare step work on
 * a copy of the report. For pages, Layout walks the prepared rows once, opening and closing groups
 * and adding totals, and yields one list of body lines. renderTemplate then cuts that list into
 * pages and puts the same header on each, with the page number filled in last.
 */
#include "templates/TemplateRender.h"

#include "VB.h"

#include <QDateTime>
#include <algorithm>
#include <cmath>
#include <stdexcept>

namespace quillon::reports::templates {

namespace {

const TemplateDef& definitionOf(const QString& file) {
    const TemplateDef* def = findTemplate(file);
    if (!def) throw std::runtime_error(QStringLiteral("Template file not found: %1").arg(file).toStdString());
    return *def;
}

// The rows as the template lays them out: the handed rows after the
// template's own work.
TemplateReport preparedCopy(const TemplateDef& def, const TemplateReport& report) {
    TemplateReport work = report;
    if (def.prepare) def.prepare(work);
    return work;
}

QVariant cellValue(const TemplateColumn& column, const TemplateRow& row) {
    return column.value ? column.value(row) : row.value(column.field);
}

bool isNumber(const QVariant& v) {
    return isNumberValue(v);
}

// The result is exactly width characters, which keeps the columns under each other. Too long a
// text loses its right end even in a right-aligned column; a width of 0 or less gives an empty
// text.
QString fit(const QString& text, int width, Align align) {
    if (width <= 0) return {};
    if (text.size() >= width) return text.left(width);
    return align == Align::Right ? text.rightJustified(width, QLatin1Char(' '))
                                 : text.leftJustified(width, QLatin1Char(' '));
}

QString centred(const QString& text, int width) {
    const int pad = std::max<int>(0, (width - int(text.size())) / 2);
    return QString(pad, QLatin1Char(' ')) + text;
}

QString dateCell(const QVariant& value) {
    if (value.typeId() == QMetaType::QDate) return vb::dateText(value.toDate());
    if (value.typeId() == QMetaType::QDateTime) return vb::dateText(value.toDateTime().date());
    const QString text = value.toString().trimmed();
    if (const auto d = vb::parseDate(text)) return vb::dateText(*d);
    return text;
}

struct BodyLine {
    RenderedLine line;
    bool breakBefore = false;   // starts a new page (unless the page is empty)
    bool keepWithNext = false;  // never the last line of a page
};

// Holds references to the definition and the prepared rows, so both must outlive it. Call body()
// once per object: the grand totals start at 0 in the constructor and aren't reset.
class Layout {
public:
    Layout(const TemplateDef& def, const TemplateReport& work) : m_def(def), m_work(work) {
        for (const TemplateColumn& c : def.columns) m_width += c.width + (m_width ? 1 : 0);
        m_groupTotals.resize(def.groups.size());
        for (auto& t : m_groupTotals) t.resize(def.columns.size());
        m_grand.resize(def.columns.size());
    }

    int width() const { return m_width; }
    bool hasSums() const {
        return std::any_of(m_def.columns.begin(), m_def.columns.end(), [](const TemplateColumn& c) { return c.sum; });
    }

    QString captions() const {
        QStringList cells;
        for (const TemplateColumn& c : m_def.columns) cells << fit(c.caption, c.width, c.align);
        return trimRight(cells.join(QLatin1Char(' ')));
    }

    QList<BodyLine> body() {
        QList<BodyLine> lines;
        const int groups = int(m_def.groups.size());
        QStringList keys(groups);
        bool first = true;
        for (int r = 0; r < m_work.rows.size(); ++r) {
            const TemplateRow row(m_work, r);
            QStringList now;
            for (const TemplateGroup& g : m_def.groups) now << (g.key ? g.key(row) : QString());
            // The outermost level whose key differs; the levels inside it restart too, even with
            // an equal key. With two levels, going from (A, X) to (B, X) gives 0, so both close
            // and reopen, while (A, X) to (A, Y) gives 1. If no key differs it stays at groups,
            // and neither loop below does anything.
            int changed = groups;
            if (first) changed = 0;
            else
                for (int g = 0; g < groups; ++g)
                    if (now.at(g) != keys.at(g)) {
                        changed = g;
                        break;
                    }
            // Closing runs from the innermost level outwards and comes before opening, since
            // openGroup clears the totals that closeGroup prints.
            if (!first)
                for (int g = groups - 1; g >= changed; --g) closeGroup(lines, g);
            for (int g = changed; g < groups; ++g) openGroup(lines, g, row, first);
            keys = now;
            first = false;
            // A hidden row has already opened its groups here, but it adds nothing to the totals.
            if (m_def.showRow && !m_def.showRow(row)) continue;
            QStringList cells;
            for (int c = 0; c < m_def.columns.size(); ++c) {
                const TemplateColumn& col = m_def.columns.at(c);
                const QVariant v = cellValue(col, row);
                cells << formatCell(col, v);
                if (col.sum) {
                    // The unrounded value is added, so totals can differ from the printed figures:
                    // 0.004 twice under "0.00" prints 0.00 each time and totals 0.01. A text that
                    // is no number adds 0.
                    const double x = v.toDouble();
                    for (int g = 0; g < groups; ++g) m_groupTotals[g][c] += x;
                    m_grand[c] += x;
                }
            }
            lines << BodyLine{{trimRight(cells.join(QLatin1Char(' '))), RenderedLine::Style::Normal}};
        }
        if (!first)
            for (int g = groups - 1; g >= 0; --g) closeGroup(lines, g);
        // Without a single row there is no grand total, while the summary lines below are written
        // even then.
        if (!first && !m_def.grandCaption.isEmpty() && hasSums()) {
            lines << BodyLine{{QString(m_width, QLatin1Char('-')), RenderedLine::Style::Normal}};
            lines << BodyLine{{totalsLine(m_def.grandCaption, m_grand), RenderedLine::Style::Total}};
        }
        if (m_def.summary)
            for (const QString& s : m_def.summary(m_work)) lines << BodyLine{{trimRight(s), RenderedLine::Style::Normal}};
        return lines;
    }

private:
    static QString trimRight(QString s) {
        qsizetype n = s.size();
        while (n > 0 && s.at(n - 1) == QLatin1Char(' ')) --n;
        s.truncate(n);
        return s;
    }

    void openGroup(QList<BodyLine>& lines, int g, const TemplateRow& row, bool first) {
        std::fill(m_groupTotals[g].begin(), m_groupTotals[g].end(), 0.0);
        const TemplateGroup& group = m_def.groups.at(g);
        if (!group.heading) {
            // With no heading line to carry the page break, the break waits for the next heading
            // written, such as that of an inner group.
            if (group.newPage && !first && !lines.isEmpty()) m_pendingBreak = true;
            return;
        }
        const QString text = trimRight(group.heading(row));
        if (text.trimmed().isEmpty()) {
            // A group without a heading of its own (a blank family code)
            // writes no empty line.
            if (group.newPage && !first && !lines.isEmpty()) m_pendingBreak = true;
            return;
        }
        BodyLine heading{{text, RenderedLine::Style::Heading}};
        heading.breakBefore = (group.newPage && !first) || m_pendingBreak;
        heading.keepWithNext = true;
        m_pendingBreak = false;
        lines << heading;
    }

    void closeGroup(QList<BodyLine>& lines, int g) {
        const TemplateGroup& group = m_def.groups.at(g);
        if (!hasSums()) return;
        if (!group.footerCaption.isEmpty())
            lines << BodyLine{{totalsLine(group.footerCaption, m_groupTotals[g]), RenderedLine::Style::Total}};
        if (group.footerLines)
            for (const TotalsLine& extra : group.footerLines(m_groupTotals[g])) {
                // A short list is padded with NaN, shown blank, because totalsLine reads an entry
                // for each summed column.
                QList<double> values = extra.values;
                while (values.size() < m_def.columns.size()) values << std::nan("");
                lines << BodyLine{{totalsLine(extra.caption, values), RenderedLine::Style::Total}};
            }
    }

    // The caption over the columns before the first summed one, the totals
    // under their columns.
    QString totalsLine(const QString& caption, const QList<double>& totals) const {
        QString line;
        // Ends at the last column before the first summed one. With widths 8, 30 and a summed 14
        // it becomes 8, then 9 + 30 = 39, so a longer caption is cut at 39 characters and the
        // figure's cell still starts at the 41st.
        int captionRoom = 0;
        bool beforeSums = true;
        for (int c = 0; c < m_def.columns.size(); ++c) {
            const TemplateColumn& col = m_def.columns.at(c);
            if (c) line += QLatin1Char(' ');
            if (col.sum) {
                beforeSums = false;
                line += std::isnan(totals.at(c)) ? QString(col.width, QLatin1Char(' ')) : formatCell(col, totals.at(c));
            } else {
                if (beforeSums) captionRoom = int(line.size()) + col.width;
                line += QString(col.width, QLatin1Char(' '));
            }
        }
        const QString text = captionRoom > 0 ? caption.left(captionRoom) : caption;
        if (captionRoom > 0) line.replace(0, text.size(), text);
        else line = text + QLatin1Char(' ') + line;
        return trimRight(line);
    }

    const TemplateDef& m_def;
    const TemplateReport& m_work;
    int m_width = 0;
    QList<QList<double>> m_groupTotals;
    QList<double> m_grand;
    bool m_pendingBreak = false;
};

} // namespace

bool isNumberValue(const QVariant& v) {
    switch (v.typeId()) {
    case QMetaType::Double:
    case QMetaType::Float:
    case QMetaType::Int:
    case QMetaType::UInt:
    case QMetaType::LongLong:
    case QMetaType::ULongLong:
    case QMetaType::Short:
    case QMetaType::UShort:
        return true;
    default:
        return false;
    }
}

QString RenderedPage::text() const {
    QStringList out;
    for (const RenderedLine& l : lines) out << l.text;
    return out.join(QLatin1Char('\n'));
}

QString formatCell(const TemplateColumn& column, const QVariant& value) {
    QString text;
    // Tested first, since a null number would otherwise convert to 0 and print as one.
    if (value.isNull() || !value.isValid()) {
        text.clear();
    } else if (column.format.compare(QLatin1String("dd/mm/yyyy"), Qt::CaseInsensitive) == 0) {
        text = dateCell(value);
    } else if (!column.format.isEmpty()) {
        bool ok = true;
        // Figures may arrive as text, so "12.5" is formatted like the number; text that doesn't
        // convert is shown as it is. blankZero looks at the value before rounding, so 0.001 isn't
        // blanked.
        const double x = isNumber(value) ? value.toDouble() : value.toString().trimmed().toDouble(&ok);
        if (!ok) text = value.toString();
        else if (column.blankZero && x == 0) text.clear();
        else text = vb::Format(x, column.format);
    } else if (isNumber(value)) {
        const double x = value.toDouble();
        text = column.blankZero && x == 0 ? QString() : vb::CStr(x);
    } else if (value.typeId() == QMetaType::QDate || value.typeId() == QMetaType::QDateTime) {
        text = dateCell(value);
    } else {
        text = value.toString();
    }
    // A value is one line of text: control characters become blanks.
    for (QChar& ch : text)
        if (ch.unicode() < 0x20 || ch.unicode() == 0x7f) ch = QLatin1Char(' ');
    return fit(text, column.width, column.align);
}

RenderedReport renderTemplate(const TemplateReport& report, const RenderOptions& options) {
    const TemplateDef& def = definitionOf(report.templateFile);
    const TemplateReport work = preparedCopy(def, report);
    Layout layout(def, work);

    RenderedReport out;
    // Formulas are read from the prepared copy, so a title set by prepare takes effect. A title
    // formula wins over def.title even when its text is empty.
    out.title = work.hasFormula(QStringLiteral("title")) ? work.formulaText(QStringLiteral("title")) : def.title;
    const QString ownName = work.formulaText(QStringLiteral("ownname")).trimmed();
    const QString ownAdd = work.formulaText(QStringLiteral("ownadd")).trimmed();
    const QString subtitle = work.formulaText(QStringLiteral("subtitle")).trimmed();
    const QString captions = layout.captions();
    // A header text longer than the column line widens the page, so centring and the dashed rules
    // use the larger width.
    int width = layout.width();
    for (const QString& s : {ownName, ownAdd, out.title, subtitle}) width = std::max<int>(width, int(s.size()));

    // The page header, its page line filled in below.
    QList<RenderedLine> header;
    if (!ownName.isEmpty()) header << RenderedLine{centred(ownName, width), RenderedLine::Style::Owner};
    if (!ownAdd.isEmpty()) header << RenderedLine{centred(ownAdd, width), RenderedLine::Style::Normal};
    header << RenderedLine{centred(out.title, width), RenderedLine::Style::Title};
    if (!subtitle.isEmpty()) header << RenderedLine{centred(subtitle, width), RenderedLine::Style::Normal};
    // The page line's place depends on which optional header lines are present, so it is
    // remembered here. Its text needs the page count, known only after the split.
    const int pageLineAt = int(header.size());
    header << RenderedLine{QString(), RenderedLine::Style::Normal};
    header << RenderedLine{QString(width, QLatin1Char('-')), RenderedLine::Style::Normal};
    header << RenderedLine{captions, RenderedLine::Style::Heading};
    header << RenderedLine{QString(width, QLatin1Char('-')), RenderedLine::Style::Normal};

    // With all four heading texts the header takes 8 lines, so 60 lines per page leave 52 for the
    // body. At least 1 is kept, however small linesPerPage is.
    const int room = std::max(1, options.linesPerPage - int(header.size()));
    const QList<BodyLine> body = layout.body();
    // Starts with one empty page, so a report without body lines still gives its header as page 1
    // of 1.
    QList<QList<RenderedLine>> bodies(1);
    for (int i = 0; i < body.size(); ++i) {
        const BodyLine& b = body.at(i);
        QList<RenderedLine>& page = bodies.last();
        const bool full = page.size() >= room;
        // A heading about to take the last free line goes to the next page instead: with a room of
        // 52, that is when the page already holds 51 lines.
        const bool lastSlot = page.size() == room - 1 && b.keepWithNext && i + 1 < body.size();
        // An empty page is not broken again, so a break before its first line, or a room of 1,
        // makes no blank page.
        if (!page.isEmpty() && (full || b.breakBefore || lastSlot)) bodies.append(QList<RenderedLine>());
        bodies.last() << b.line;
    }

    const int pages = int(bodies.size());
    for (int p = 0; p < pages; ++p) {
        RenderedPage page;
        page.lines = header;
        const QString pageText = QStringLiteral("Page %1 of %2").arg(p + 1).arg(pages);
        page.lines[pageLineAt].text = QString(std::max<int>(0, width - int(pageText.size())), QLatin1Char(' ')) + pageText;
        page.lines << bodies.at(p);
        for (const RenderedLine& l : page.lines) out.width = std::max<int>(out.width, int(l.text.size()));
        out.pages << page;
    }
    return out;
}

// Groups, totals, summary and column widths play no part here: values are neither cut nor
// formatted.
TemplateTable templateTable(const TemplateReport& report) {
    const TemplateDef& def = definitionOf(report.templateFile);
    const TemplateReport work = preparedCopy(def, report);
    TemplateTable table;
    for (const TemplateColumn& c : def.columns) table.captions << c.caption;
    for (int r = 0; r < work.rows.size(); ++r) {
        const TemplateRow row(work, r);
        if (def.showRow && !def.showRow(row)) continue;
        QVariantList values;
        for (const TemplateColumn& c : def.columns) {
            QVariant v = cellValue(c, row);
            // Text under a number format becomes a real number, so "12.50" goes out as 12.5. Text
            // that doesn't convert, blank included, stays as it is.
            if (!c.format.isEmpty() && c.format.compare(QLatin1String("dd/mm/yyyy"), Qt::CaseInsensitive) != 0 &&
                !isNumber(v)) {
                bool ok = false;
                const double x = v.toString().trimmed().toDouble(&ok);
                if (ok) v = x;
            }
            values << v;
        }
        table.rows << values;
    }
    return table;
}

} // namespace quillon::reports::templates
