// The template layer: how a definition lays out the handed rows (groups,
// totals, pages, cell formats), the closing steps that hand a report to the
// viewer, the failure rule and the connection's own scratch tables.

#include "Database.h"
#include "TestDoubles.h"
#include "engine/Frame.h"
#include "engine/Print.h"
#include "templates/TemplateDef.h"
#include "templates/TemplateRender.h"
#include "templates/TemplateShow.h"
#include "templates/TemplateViewer.h"

#include <QFile>
#include <QTemporaryDir>
#include <QtTest>

using namespace quillon;
using namespace quillon::reports;
using namespace quillon::reports::templates;

namespace {

// Name under which `initTestCase` registers `groupsDefinition()` and which `groupsReport()`
// carries, so that the renderer can pair the two. Tests that change the definition register it
// under another name and leave this one as it was.
const QString kFile = QStringLiteral("ztestgroups.rpt");

// Parties in two groups, with an amount and a quantity each.
TemplateDef groupsDefinition() {
    // Returns a fresh value, so a test can alter its own copy. A change reaches the renderer only
    // through `registerTemplate`.
    TemplateDef def;
    def.file = kFile;
    def.title = QStringLiteral("TEST REGISTER");
    // `PGroup` feeds the group key and the heading but is not among the columns, so it gets no
    // cell in a detail line. The heading is computed from a row: "BROKER" gives "GROUP : BROKER".
    def.groups = {{columnKey({QStringLiteral("PGroup")}),
                   [](const TemplateRow& r) { return QStringLiteral("GROUP : ") + r.text(QStringLiteral("PGroup")); },
                   QStringLiteral("GROUP TOTAL")}};
    // `PtyName` is 12 wide while one name in the data has 23 characters, so the cell keeps the
    // left part: "A VERY LONG CLIENT NAME" becomes "A VERY LONG ".
    def.columns = {column(QStringLiteral("PtyCode"), QStringLiteral("CODE"), 6),
                   column(QStringLiteral("PtyName"), QStringLiteral("NAME"), 12),
                   column(QStringLiteral("Qty"), QStringLiteral("QTY"), 6, Align::Right, QStringLiteral("0"), true),
                   column(QStringLiteral("Amt"), QStringLiteral("AMOUNT"), 12, Align::Right, QStringLiteral("0.00"),
                          true)};
    return def;
}

// Builds the report by hand in the shape the renderer takes, so the layout tests need no database.
TemplateReport groupsReport() {
    TemplateReport r;
    r.templateFile = kFile;
    r.columns = {QStringLiteral("PGroup"), QStringLiteral("PtyCode"), QStringLiteral("PtyName"), QStringLiteral("Qty"),
                 QStringLiteral("Amt")};
    // Values are matched to `columns` by position, so the order must stay the same as above. Rows
    // of one group stand together. The CLIENT amounts add up to 200.125 and all three to -1049.88;
    // 0.125 sits on the rounding edge and prints as 0.13. The zero quantity is what
    // `tableOfDetailRows` filters on.
    r.rows = {{"BROKER", "B01", "BROKER ONE", 10.0, -1250.005},
              {"CLIENT", "C01", "A VERY LONG CLIENT NAME", 5.0, 200.0},
              {"CLIENT", "C02", "CLIENT TWO", 0.0, 0.125}};
    r.formulas = {{QStringLiteral("ownname"), FormulaValue::ofText(QStringLiteral("QUILLON SECURITIES"))},
                  {QStringLiteral("ownadd"), FormulaValue::ofText(QStringLiteral("12 ROAD, FORT, MUMBAI"))},
                  {QStringLiteral("subtitle"), FormulaValue::ofText(QStringLiteral("EX. : NSE-FO, SETTL : 2009001"))}};
    return r;
}

// Gives an empty string both for a file that cannot be opened and for an empty one, so callers
// must test for empty before they compare.
QString readText(const QString& path) {
    QFile f(path);
    return f.open(QIODevice::ReadOnly) ? QString::fromUtf8(f.readAll()) : QString();
}

} // namespace

// The slots share no fields; what carries over from one to the next is the template registry. A
// slot that needs a different definition therefore registers it under its own file name.
class TstTemplateRender : public QObject {
    Q_OBJECT

private slots:
    // Qt Test runs this once before the other slots, so `kFile` is registered by the time any of
    // them renders it.
    void initTestCase() { registerTemplate(groupsDefinition()); }

    // One page, byte for byte: owner lines, title, subtitle, page line,
    // captions, group headings, details, group totals and the grand total.
    void pageOfGroupsAndTotals() {
        const RenderedReport out = renderTemplate(groupsReport());
        QCOMPARE(out.pages.size(), 1);
        QCOMPARE(out.title, QStringLiteral("TEST REGISTER"));
        const QString file = QStringLiteral(QUILLON_FIXTURES "/reports/templates/render/groups/page1.txt");
        // With the variable set, the expected page is rewritten from the current output and the
        // comparison below then holds by construction. The new file has to be read through by eye.
        // The block also ends the life of `f`, which flushes and closes it before `readText` opens
        // the same path.
        if (qEnvironmentVariableIsSet("QUILLON_WRITE_EXPECTED")) {
            QFile f(file);
            QVERIFY(f.open(QIODevice::WriteOnly));
            f.write((out.pages[0].text() + QLatin1Char('\n')).toUtf8());
        }
        const QString expected = readText(file);
        // Makes a missing fixture fail here, plainly, instead of as a mismatch of the whole page.
        QVERIFY(!expected.isEmpty());
        QCOMPARE(out.pages[0].text() + QLatin1Char('\n'), expected);
    }

    // A "title" formula replaces the definition's title; blank owner lines
    // are left out.
    void titleFormulaAndBlankOwner() {
        TemplateReport r = groupsReport();
        r.formulas[QStringLiteral("title")] = FormulaValue::ofText(QStringLiteral("OWN TITLE"));
        r.formulas[QStringLiteral("ownname")] = FormulaValue::ofText(QString());
        r.formulas[QStringLiteral("ownadd")] = FormulaValue::ofText(QString());
        const RenderedReport out = renderTemplate(r);
        QCOMPARE(out.title, QStringLiteral("OWN TITLE"));
        QCOMPARE(out.pages[0].lines[0].text.trimmed(), QStringLiteral("OWN TITLE"));
        QCOMPARE(out.pages[0].lines[0].style, RenderedLine::Style::Title);
    }

    // Pages: every page carries the header with "Page n of m"; a group
    // heading is never the last line of a page; a group that asks for a new
    // page starts one.
    void paging() {
        TemplateDef def = groupsDefinition();
        def.file = QStringLiteral("ztestpaging.rpt");
        registerTemplate(def);
        TemplateReport r = groupsReport();
        r.templateFile = def.file;
        r.rows.clear();
        for (int i = 0; i < 40; ++i)
            r.rows << QVariantList{i < 13 ? "A" : "B", QStringLiteral("P%1").arg(i), "NAME", 1.0, 1.0};
        // Twenty lines a page. Forty details alone would fill two such pages, so the repeated
        // headers force at least a third.
        const RenderedReport out = renderTemplate(r, RenderOptions{20});
        QVERIFY(out.pages.size() > 2);
        for (int p = 0; p < out.pages.size(); ++p) {
            const RenderedPage& page = out.pages[p];
            QVERIFY(page.lines.size() <= 20);
            QVERIFY(page.text().contains(QStringLiteral("Page %1 of %2").arg(p + 1).arg(out.pages.size())));
            QVERIFY(page.lines.last().style != RenderedLine::Style::Heading);
        }
        int details = 0;
        for (const RenderedPage& page : out.pages)
            for (const RenderedLine& l : page.lines)
                if (l.text.startsWith(u'P') && !l.text.startsWith(QStringLiteral("Page"))) ++details;
        // Shows that no row is lost or printed twice where a page breaks.
        QCOMPARE(details, 40);
        QVERIFY(out.pages.last().text().contains(QStringLiteral("GRAND TOTAL")));
        // Forty amounts of 1.0. The group totals are 13.00 and 27.00, so this figure belongs to
        // the grand total.
        QVERIFY(out.pages.last().text().contains(QStringLiteral("40.00")));

        // Registering the same file name again replaces the earlier definition, and `r` picks up
        // the new one because it refers to it by name.
        def.groups[0].newPage = true;
        registerTemplate(def);
        // Sixty lines hold either group whole, so the only break is the one asked for. Exactly two
        // pages also means that the first group does not leave an empty page before it.
        const RenderedReport broken = renderTemplate(r, RenderOptions{60});
        QCOMPARE(broken.pages.size(), 2);
        QVERIFY(broken.pages[1].text().contains(QStringLiteral("GROUP : B")));
        QVERIFY(!broken.pages[0].text().contains(QStringLiteral("GROUP : B")));
    }

    // Qt Test calls this before `formatCells`, which then runs once per row. The order and types
    // of the streamed values must match the columns added here, and the names must match the
    // `QFETCH` calls.
    void formatCells_data() {
        QTest::addColumn<QString>("format");
        QTest::addColumn<int>("width");
        QTest::addColumn<bool>("right");
        QTest::addColumn<bool>("blankZero");
        QTest::addColumn<QVariant>("value");
        QTest::addColumn<QString>("expected");
        // The double nearest to 2.675 lies slightly below it, so rounding the binary value would
        // give 2.67. The expected 2.68 requires rounding the decimal figure.
        QTest::newRow("half away from zero") << "0.00" << 8 << true << false << QVariant(2.675) << "    2.68";
        QTest::newRow("negative") << "0.00" << 8 << true << false << QVariant(-2.5) << "   -2.50";
        QTest::newRow("four decimals") << "0.0000" << 8 << true << false << QVariant(1.00005) << "  1.0001";
        // A half goes up to 3, not to the even neighbour 2.
        QTest::newRow("whole") << "0" << 4 << true << false << QVariant(2.5) << "   3";
        QTest::newRow("numeric text") << "0.00" << 6 << true << false << QVariant("12.5") << " 12.50";
        QTest::newRow("blank zero") << "0.00" << 6 << true << true << QVariant(0.0) << "      ";
        // Null is blank even with `blankZero` off, whereas a zero is blank only with it on.
        QTest::newRow("null") << "0.00" << 6 << true << false << QVariant() << "      ";
        QTest::newRow("too long keeps left") << "" << 5 << false << false << QVariant("ABCDEFGH") << "ABCDE";
        QTest::newRow("left pads right") << "" << 5 << false << false << QVariant("AB") << "AB   ";
        // The literal is split because a hex escape takes in every hex digit that follows, and "E"
        // is one. Each control character turns into one space, so the width stays 5.
        QTest::newRow("control characters") << "" << 5 << false << false << QVariant("A\x1b" "E\tB") << "A E B";
        QTest::newRow("date text") << "dd/mm/yyyy" << 10 << false << false << QVariant("2009-04-01") << "01/04/2009";
        QTest::newRow("date") << "dd/mm/yyyy" << 10 << false << false << QVariant(QDate(2009, 4, 2)) << "02/04/2009";
        // Text with slashes is read day first: 3 April, not 4 March.
        QTest::newRow("stored date") << "dd/mm/yyyy" << 10 << false << false << QVariant("3/4/2009") << "03/04/2009";
        // The date is formatted in full first and cut to the width afterwards: "01/04/2009" keeps
        // "01/04".
        QTest::newRow("date cut to day and month") << "dd/mm/yyyy" << 5 << false << false << QVariant("2009-04-01")
                                                   << "01/04";
        QTest::newRow("plain number") << "" << 6 << true << false << QVariant(1.5) << "   1.5";
    }
    void formatCells() {
        QFETCH(QString, format);
        QFETCH(int, width);
        QFETCH(bool, right);
        QFETCH(bool, blankZero);
        QFETCH(QVariant, value);
        QFETCH(QString, expected);
        TemplateColumn c = column(QStringLiteral("X"), QStringLiteral("X"), width, right ? Align::Right : Align::Left,
                                  format);
        // Set on the field, since the call above leaves out the optional last arguments.
        c.blankZero = blankZero;
        QCOMPARE(formatCell(c, value), expected);
    }

    // The spreadsheet copy: captions and the shown rows, numbers as numbers,
    // computed columns computed, rows the definition hides left out.
    void tableOfDetailRows() {
        TemplateDef def = groupsDefinition();
        def.file = QStringLiteral("ztesttable.rpt");
        // A computed column has no source column; its value comes from the function, given the
        // row.
        def.columns << computed(QStringLiteral("DOUBLE"), 8, Align::Right, QStringLiteral("0.00"),
                                [](const TemplateRow& r) { return r.number(QStringLiteral("Amt")) * 2; });
        // Hides C02, whose quantity is 0, leaving B01 and C01.
        def.showRow = [](const TemplateRow& r) { return r.number(QStringLiteral("Qty")) != 0; };
        registerTemplate(def);
        TemplateReport r = groupsReport();
        r.templateFile = def.file;
        const TemplateTable t = templateTable(r);
        QCOMPARE(t.captions, (QStringList{"CODE", "NAME", "QTY", "AMOUNT", "DOUBLE"}));
        QCOMPARE(t.rows.size(), 2);
        QCOMPARE(t.rows[0][0].toString(), QStringLiteral("B01"));
        // The cell keeps its number type and is not turned into formatted text.
        QCOMPARE(t.rows[0][3].typeId(), QMetaType::Double);
        // Row 1 is C01: 200.0 * 2.
        QCOMPARE(t.rows[1][4].toDouble(), 400.0);
    }

    void unknownTemplate() {
        TemplateReport r;
        r.templateFile = QStringLiteral("znothere.rpt");
        QVERIFY_THROWS_EXCEPTION(std::runtime_error, renderTemplate(r));
    }

    // The closing steps: the SELECT's rows as data (a quote in a value stays
    // a quote, values are bound), the common formulas by the header setting,
    // the routine's own formulas over them.
    void closingSteps() {
        QTemporaryDir dir;
        const QString path = dir.filePath(QStringLiteral("year.mdb"));
        {
            // The inner scope ends this connection before the engine opens the same file.
            Database db;
            db.open(path, Database::Mode::Create);
            db.exec(QStringLiteral("CREATE TABLE T (PGroup TEXT, PtyCode TEXT, PtyName TEXT, Qty REAL, Amt REAL)"));
            db.exec(QStringLiteral("INSERT INTO T VALUES ('CLIENT', 'C01', 'O''BRIEN', 1, 2.5), "
                                   "('CLIENT', 'C02', 'TWO', 3, 4)"));
        }
        for (int header : {1, 0}) {
            // The prompter and viewer are declared before the engine that holds pointers to them,
            // so they are destroyed after it.
            ScriptedPrompter prompter;
            RecordingTemplateViewer viewer;
            Print engine;
            engine.setHost(ComponentHost{&prompter, nullptr, nullptr, nullptr});
            engine.setTemplateViewer(&viewer);
            engine.OwnerSetting(QStringLiteral("OWNER"), QStringLiteral("A1"), QStringLiteral("A2"),
                                QStringLiteral("A3"), QString());
            engine.SetProperties(QStringLiteral("Half"), QStringLiteral("36/72"), 1, path, header, 1,
                                 QStringLiteral("LPT1"), 0, QStringLiteral("Preview"), QStringLiteral("InBuilt"), 2, 1,
                                 QStringLiteral("New"));
            engine.request().RptExCode = QStringLiteral("NSE-FO");
            // The bound text equals neither name, so `<>` keeps both rows.
            const TemplateReport shown = ShowTemplateReport(
                engine, kFile, QStringLiteral("SELECT * FROM T WHERE PtyName <> ? ORDER BY PtyCode"),
                {QStringLiteral("x' OR '1'='1")}, {{QStringLiteral("title"), FormulaValue::ofText(QStringLiteral("T"))}});
            QCOMPARE(viewer.shown.size(), 1);
            const TemplateReport& r = viewer.shown.first();
            QCOMPARE(r.templateFile, kFile);
            QCOMPARE(r.columns, (QStringList{"PGroup", "PtyCode", "PtyName", "Qty", "Amt"}));
            QCOMPARE(r.rows.size(), 2);
            // The lower-case name finds `PtyName`: column lookup ignores case.
            QCOMPARE(r.value(0, QStringLiteral("ptyname")).toString(), QStringLiteral("O'BRIEN"));
            QCOMPARE(r.value(1, QStringLiteral("Amt")).toDouble(), 4.0);
            QCOMPARE(r.formulaText(QStringLiteral("ownname")), header ? QStringLiteral("OWNER") : QString());
            // Address lines are joined with a comma and a space; the empty fourth one adds no
            // trailing separator.
            QCOMPARE(r.formulaText(QStringLiteral("ownadd")), header ? QStringLiteral("A1, A2, A3") : QString());
            QCOMPARE(r.formulaText(QStringLiteral("subtitle")), GenerateTitle(engine.request()));
            QCOMPARE(r.formulaText(QStringLiteral("title")), QStringLiteral("T"));
            QCOMPARE(shown.rows, r.rows);

            // A template without a definition shows nothing.
            QVERIFY_THROWS_EXCEPTION(std::runtime_error,
                                     ShowTemplateReport(engine, QStringLiteral("zmissing.rpt"),
                                                        QStringLiteral("SELECT * FROM T")));
            // Still one report: the exception came before anything reached the viewer.
            QCOMPARE(viewer.shown.size(), 1);
        }
    }

    // A failing routine rolls its work back, says why and leaves the year
    // file free for other writers; the scratch tables are the connection's
    // own and leave the year file's table of the same name alone.
    void failureAndScratchTables() {
        QTemporaryDir dir;
        const QString path = dir.filePath(QStringLiteral("year.mdb"));
        {
            Database db;
            db.open(path, Database::Mode::Create);
            db.exec(QStringLiteral("CREATE TABLE zDB (PtyCode TEXT)"));
            db.exec(QStringLiteral("INSERT INTO zDB VALUES ('SHARED')"));
        }
        ScriptedPrompter prompter;
        RecordingTemplateViewer viewer;
        Print engine;
        engine.setHost(ComponentHost{&prompter, nullptr, nullptr, nullptr});
        engine.setTemplateViewer(&viewer);
        engine.SetProperties(QStringLiteral("Half"), QStringLiteral("36/72"), 1, path, 1, 1, QStringLiteral("LPT1"), 0,
                             QStringLiteral("Preview"), QStringLiteral("InBuilt"), 2, 1, QStringLiteral("New"));

        // The expectation must be set before the routine runs, as the message is raised inside it.
        prompter.expectMessage(QStringLiteral("no such table: NoTable"), Icon::Critical);
        const bool ran = runTemplateRoutine(engine, [&] {
            Database& db = engine.database();
            Transaction t(db);
            resetScratchTable(db, QStringLiteral("zDB"), QStringLiteral("PtyCode TEXT"));
            db.exec(QStringLiteral("INSERT INTO zDB VALUES ('MINE')"));
            // Throws, so `commit` is not reached and `t` rolls back as it goes out of scope.
            // `runTemplateRoutine` turns the exception into the message and a false result.
            db.exec(QStringLiteral("INSERT INTO NoTable VALUES (1)"));
            t.commit();
        });
        QVERIFY(!ran);
        QVERIFY2(prompter.ok(), qPrintable(prompter.problems()));
        QVERIFY(viewer.shown.isEmpty());

        // Another connection can write at once: nothing was left open.
        {
            // A write transaction still open on the engine's connection would lock the file and
            // make this insert fail.
            Database other;
            other.open(path);
            other.exec(QStringLiteral("INSERT INTO zDB VALUES ('OTHER')"));
        }
        Database& db = engine.database();
        resetScratchTable(db, QStringLiteral("zDB"), QStringLiteral("PtyCode TEXT"));
        db.exec(QStringLiteral("INSERT INTO zDB VALUES ('MINE')"));
        // An unqualified name finds the connection's temporary table first, hence the single
        // 'MINE' row.
        QCOMPARE(db.scalar(QStringLiteral("SELECT COUNT(*) FROM zDB")).toInt(), 1);
        // `main.` reaches the year file's own table, which holds 'SHARED' and 'OTHER' but no
        // 'MINE'.
        QCOMPARE(db.scalar(QStringLiteral("SELECT COUNT(*) FROM main.zDB")).toInt(), 2);
        // Resetting a table that already exists leaves it empty.
        resetScratchTable(db, QStringLiteral("zDB"), QStringLiteral("PtyCode TEXT"));
        QCOMPARE(db.scalar(QStringLiteral("SELECT COUNT(*) FROM zDB")).toInt(), 0);
        // A table name cannot be bound as a parameter and becomes part of the SQL text, so one
        // that is not a plain name is refused.
        QVERIFY_THROWS_EXCEPTION(std::invalid_argument,
                                 resetScratchTable(db, QStringLiteral("zDB; DROP TABLE x"), QStringLiteral("a TEXT")));
    }
};

// Runs without a GUI application, so no display is needed. The moc include after it is required
// because the `Q_OBJECT` class is defined in a source file.
QTEST_GUILESS_MAIN(TstTemplateRender)
#include "tst_templaterender.moc"
