// The NCDEX trade files: the plain and "TR01" ftp layouts (chosen by the
// path) and the online layout, their client-code rules and filters, and the
// stops on bad lines.

#include "ReaderCases.h"

#include <QDir>

using namespace quillon;
using namespace quillon::trades;
using readercases::fields;

// Runs NCDEX trade files through ImportTrades and compares what ends up staged, or the message
// that stops the import, with expected text. Qt Test calls each _data slot first and then its
// partner once for every row of the table. The line builders make text for one of three layouts,
// NcdexFixture writes it to a file and returns an ImportContext for it, and the test slot runs the
// import and queries the database. The file's path matters as much as its content, because with
// the "Ftp" source it decides which layout is read.
class TestNcdexReaders : public QObject {
    Q_OBJECT
private slots:
    void readers_data();
    void readers();
    void filters_data();
    void filters();
    void badLines_data();
    void badLines();
};

namespace {

using IniKeys = QMap<QString, QString>;

// Builds one 22-field line of the plain ftp layout; the keys are field positions counted from 0,
// the same numbers the stop messages quote. The user id is " U10 " with blanks around it and the
// name holds an apostrophe, so the expected "U10" and "Guar Seeds Mar" show both being tidied. The
// order number follows the trade number: N1 gives ON1.
QString plainLine(const QString& tradeNo, const QString& buySell, const QString& strike, const QString& client) {
    return fields(22, {{0, tradeNo}, {1, "11"}, {2, "GUARSEED"}, {3, "FUTCOM"}, {4, "20-Mar-2008"}, {5, strike},
                       {7, "Guar Seed's Mar"}, {8, "RL"}, {9, "1"}, {10, " U10 "}, {11, "CU"}, {12, buySell},
                       {13, "10"}, {14, "2150.5"}, {15, "2"}, {16, client}, {17, "P9"}, {18, "x"},
                       {19, "03/03/2008 10:01:02"}, {20, "x"}, {21, "O" + tradeNo}});
}

// Buyer's and seller's columns side by side: the buy side's fields filled
// where it is this firm's trade.
QString tr01Line(const QString& tradeNo, bool buy, const QString& buyUser, const QString& sellUser,
                 const QString& buyClient, const QString& sellClient, const QString& buyRemarks,
                 const QString& sellRemarks) {
    // Fields 30/31, 34/35 and 36/37 are the buyer's and seller's user id, client and remarks.
    // Field 10 carries the side: "Y" is staged as B and blank as S. Both sides may be filled on
    // one line, as in trade 120001234, where buyer U30 is staged although seller U31 is present
    // too.
    return fields(42, {{0, tradeNo}, {1, "x"}, {2, "11"}, {3, "1"}, {4, "FUTCOM"}, {5, "Chana'S"}, {6, "20MAR2008"},
                       {8, ""}, {10, buy ? "Y" : ""}, {11, "x"}, {12, "2100"}, {13, "03/03/2008 11:00:00"}, {14, "5"},
                       {16, ""}, {17, ""}, {18, "P18"}, {19, "B19"}, {30, buyUser}, {31, sellUser}, {32, ""},
                       {33, "O33"}, {34, buyClient}, {35, sellClient}, {36, buyRemarks}, {37, sellRemarks},
                       {40, ""}, {41, "CLI"}});
}

// Builds one 25-field line of the online layout. The strike is "-", which is staged as 0, and the
// expiry 20MAR2008 comes out as 20 MAR 2008. The user id is a parameter so that a line can use
// either the plain terminal U10 or the mapped one, U11.
QString onlineLine(const QString& tradeNo, const QString& user, const QString& buySell, const QString& client) {
    return fields(25, {{0, tradeNo}, {1, "11"}, {2, "FUTCOM"}, {3, "SOYBEAN"}, {4, "20MAR2008"}, {5, "-"},
                       {7, "Soy'bean"}, {8, "1"}, {9, "RL"}, {10, "1"}, {11, user}, {13, buySell}, {14, "3"},
                       {15, "1500.25"}, {16, "2"}, {17, client}, {19, "OPEN"}, {20, "UNCOVER"},
                       {21, "03 Mar 2008 09:30:00"}, {22, "03 Mar 2008 09:30:01"}, {23, "O" + tradeNo}, {24, "0"}});
}

struct NcdexFixture : tradesfixture::Fixture {
    NcdexFixture() {
        // The prefixed ZC001 gets a name of its own, different from the one the unprefixed C001 is
        // staged with (Abbott Ltd), so a lost prefix changes the name as well as the code. ZC002
        // and ZC003 are left out here, and their party name is expected as <null>.
        tradesfixture::insertRows(db(), QStringLiteral("INSERT INTO Party (PtyCode, PtyName) VALUES (?, ?)"),
                                  {{"ZC001", "Zed Client"}, {"REM1", "Remark Client"}});
        // A mapped NCDEX terminal names a broker, which these readers never take.
        db().exec(QStringLiteral("INSERT INTO TrmnlMast (ExCode, TrmnlID, AcCode, AcName, BrokerCode) VALUES "
                                 "('NCDEX', 'U11', 'T1AC', 'TERMINAL ONE', 'BRK2')"));
    }

    // An import of these lines, written at a path under the test's folder.
    ImportContext context(const QString& path, const QStringList& lines, const QString& source,
                          const IniKeys& settings = {}) {
        // Creates the folder part of the path first, since a file cannot be created in a missing
        // folder: "TR01/day.txt" needs TR01. For a bare name such as "ncdex.txt" this is the
        // test's folder itself, and mkpath succeeds when the folder already exists.
        QDir(dir.path()).mkpath(QFileInfo(dir.filePath(path)).path());
        // The keys go into the NCDEX section before the import runs. With an empty map nothing is
        // written, and C001 is then staged as C001, without a prefix.
        for (auto it = settings.cbegin(); it != settings.cend(); ++it)
            setIni(QStringLiteral("NCDEX"), it.key(), it.value());
        ImportContext c = importContext(write(path, lines));
        c.exchange = QStringLiteral("NCDEX");
        c.formatExchange = QStringLiteral("NCDEX");
        c.source = source;
        c.settlement = QStringLiteral("N001");
        return c;
    }
};

// With these settings client C001 becomes ZC001. UserRemarks shows its effect in the "TR01"
// layout, where a trade with remarks REM1 is staged under REM1 instead of ZC001.
const IniKeys kPrefixAndRemarks{{"ClientCodeAddition", "Z"}, {"UserRemarks", "Yes"}};

} // namespace

// Each expected row is the staged columns joined by "|", where an empty place is empty text and
// <null> is a database null, so the two are told apart. The third plain line has buy/sell code 7
// and is expected as S: a number other than 1 counts as a sell. Its strike 4500 is kept, while the
// blank and "abc" strikes of the other lines give 0.
void TestNcdexReaders::readers_data() {
    // Values are streamed into a row in the order the columns are added here, and each type must
    // match the one QFETCH asks for. A new column therefore has to be added to every row at the
    // same place.
    QTest::addColumn<QString>("path");
    QTest::addColumn<QString>("source");
    QTest::addColumn<IniKeys>("settings");
    QTest::addColumn<QStringList>("lines");
    QTest::addColumn<QStringList>("rows");
    // Plain: expiry as written, apostrophes dropped from the name, code 1 a
    // buy and 2 a sell, a strike that is no number 0, the field after the
    // user id the cover flag, the client code prefixed even with
    // UserRemarks "Yes"; branch, book type name and open flag empty text.
    QTest::newRow("plain") << "ncdex.txt" << "Ftp" << kPrefixAndRemarks
                           << QStringList{plainLine("N1", "1", "", "C001"), plainLine("N2", "2", "abc", "C002"),
                                          plainLine("N3", "7", "4500", "C003")}
                           << QStringList{
                                  "N1|11|FUTCOM|GUARSEED|20-Mar-2008|0||Guar Seeds Mar|RL||1|U10||B|10|2150.5|2|ZC001|"
                                  "ZC001|Zed Client|P9||CU|03/03/2008 10:01:02|<null>|ON1|<null>|<null>|<null>|<null>|"
                                  "<null>",
                                  "N2|11|FUTCOM|GUARSEED|20-Mar-2008|0||Guar Seeds Mar|RL||1|U10||S|10|2150.5|2|ZC002|"
                                  "ZC002|<null>|P9||CU|03/03/2008 10:01:02|<null>|ON2|<null>|<null>|<null>|<null>|"
                                  "<null>",
                                  "N3|11|FUTCOM|GUARSEED|20-Mar-2008|4500||Guar Seeds Mar|RL||1|U10||S|10|2150.5|2|"
                                  "ZC003|ZC003|<null>|P9||CU|03/03/2008 10:01:02|<null>|ON3|<null>|<null>|<null>|"
                                  "<null>|<null>"};
    // "TR01" in a folder's name: the last seven characters of the trade
    // number as a number; each pair resolved on its own (branch from 19,
    // participant from 18, order number from 33, the buy side's user id);
    // the side from field 10 alone; non-blank remarks are the client code
    // without the prefix; blank remarks give the prefixed client of the
    // pair; the symbol keeps its apostrophe, the name does not.
    QTest::newRow("TR01 folder") << "TR01/day.txt" << "Ftp" << kPrefixAndRemarks
                                 << QStringList{tr01Line("120001234", true, "U30", "U31", "C001", "C002", "REM1", "R2"),
                                                tr01Line("0000007", false, "", "U31", "", "C001", " ", "")}
                                 << QStringList{
                                        "1234|11|FUTCOM|Chana'S|20MAR2008|0||ChanaS|||1|U30|B19|B|5|2100|CLI|REM1|REM1|"
                                        "Remark Client|P18|||03/03/2008 11:00:00|<null>|O33|<null>|<null>|<null>|"
                                        "<null>|<null>",
                                        "7|11|FUTCOM|Chana'S|20MAR2008|0||ChanaS|||1|U31|B19|S|5|2100|CLI|ZC001|ZC001|"
                                        "Zed Client|P18|||03/03/2008 11:00:00|<null>|O33|<null>|<null>|<null>|<null>|"
                                        "<null>"};
    // Without UserRemarks "Yes" the remarks are never the client code.
    QTest::newRow("TR01 remarks off") << "TR01day.txt" << "Ftp" << IniKeys{{"ClientCodeAddition", "Z"}}
                                      << QStringList{tr01Line("1", true, "U30", "", "C001", "", "REM1", "")}
                                      << QStringList{"1|11|FUTCOM|Chana'S|20MAR2008|0||ChanaS|||1|U30|B19|B|5|2100|"
                                                     "CLI|ZC001|ZC001|Zed Client|P18|||03/03/2008 11:00:00|<null>|"
                                                     "O33|<null>|<null>|<null>|<null>|<null>"};
    // "tr01" in small letters is not the two-sided layout.
    QTest::newRow("tr01 small letters") << "tr01/day.txt" << "Ftp" << IniKeys{}
                                        << QStringList{plainLine("N1", "1", "", "C001")}
                                        << QStringList{"N1|11|FUTCOM|GUARSEED|20-Mar-2008|0||Guar Seeds Mar|RL||1|U10||"
                                                       "B|10|2150.5|2|C001|C001|Abbott Ltd|P9||CU|"
                                                       "03/03/2008 10:01:02|<null>|ON1|<null>|<null>|<null>|<null>|"
                                                       "<null>"};
    // Online: the NSE-FO online order; expiry rewritten; the prefix in
    // front of the client; blank branch and participant stay blank; the
    // mapped terminal U11 gives its account but no broker.
    QTest::newRow("online") << "online.txt" << "Online" << kPrefixAndRemarks
                            << QStringList{onlineLine("701", "U10", "1", "C001"), onlineLine("702", "U11", "2", "C002")}
                            << QStringList{
                                   "701|11|FUTCOM|SOYBEAN|20 MAR 2008|0||Soybean|1|RL|1|U10||B|3|1500.25|2|ZC001|ZC001|"
                                   "Zed Client||OPEN|UNCOVER|03 Mar 2008 09:30:00|03 Mar 2008 09:30:01|O701|0|<null>|"
                                   "<null>|<null>|<null>",
                                   "702|11|FUTCOM|SOYBEAN|20 MAR 2008|0||Soybean|1|RL|1|U11||S|3|1500.25|2|T1AC|ZC002|"
                                   "TERMINAL ONE||OPEN|UNCOVER|03 Mar 2008 09:30:00|03 Mar 2008 09:30:01|O702|0|"
                                   "<null>|<null>|<null>|<null>"};
}

// The fixture is a local, so every data row starts with its own settings and party rows, and the
// order of the rows does not matter.
void TestNcdexReaders::readers() {
    QFETCH(QString, path);
    QFETCH(QString, source);
    // The alias is needed here: QFETCH is a macro, and the comma in QMap<QString, QString> would
    // split its arguments.
    QFETCH(IniKeys, settings);
    QFETCH(QStringList, lines);
    QFETCH(QStringList, rows);
    NcdexFixture f;
    ImportContext c = f.context(path, lines, source, settings);
    const ImportResult r = ImportTrades(c);
    // Checked before the outcome because QCOMPARE leaves the function at the first failure; an
    // unexpected message is then reported itself, not hidden behind a differing outcome number.
    QCOMPARE(f.prompter.problems(), QString());
    QCOMPARE(int(r.outcome), int(ImportOutcome::Imported));
    // QCOMPARE needs the same type on both sides, hence the cast of the list's size.
    QCOMPARE(r.staged, qint64(rows.size()));
    // Compares whole lists, so the order of the staged rows counts along with their content.
    QCOMPARE(f.rows(QLatin1String(readercases::kStagedSelect)), rows);
}

// Blank userId or party means no filter of that kind. Trade numbers are enough here, as the staged
// columns are covered by readers().
void TestNcdexReaders::filters_data() {
    QTest::addColumn<QString>("path");
    QTest::addColumn<QString>("source");
    QTest::addColumn<QString>("userId");
    QTest::addColumn<QString>("party");
    QTest::addColumn<QStringList>("tradeNos");
    // Online: the party filter is the file's client field, without the prefix.
    QTest::newRow("online, file's code") << "online.txt" << "Online" << "" << "C001" << QStringList{"701"};
    // The same trade 701 is staged as ZC001, yet filtering on that code finds nothing, because the
    // online filter looks at C001 as the file has it.
    QTest::newRow("online, prefixed code") << "online.txt" << "Online" << "" << "ZC001" << QStringList{};
    QTest::newRow("online, terminal") << "online.txt" << "Online" << "U11" << "" << QStringList{"702"};
    // Ftp: the code the rule makes, prefix included.
    QTest::newRow("plain, prefixed code") << "ncdex.txt" << "Ftp" << "" << "ZC001" << QStringList{"N1"};
    QTest::newRow("plain, file's code") << "ncdex.txt" << "Ftp" << "" << "C001" << QStringList{};
    // Both filters are set and both must hold: N1 and N2 each come from U10, and the party code
    // leaves N2.
    QTest::newRow("plain, terminal") << "ncdex.txt" << "Ftp" << "U10" << "ZC002" << QStringList{"N2"};
    // "TR01": the remarks where they are the code; each side's user id.
    QTest::newRow("TR01, remarks") << "TR01/day.txt" << "Ftp" << "" << "REM1" << QStringList{"1234"};
    QTest::newRow("TR01, prefixed code") << "TR01/day.txt" << "Ftp" << "" << "ZC001" << QStringList{"7"};
    // ZC002 would be the seller's client of trade 1234 with its prefix, but that trade's code is
    // its remarks, REM1, so nothing matches.
    QTest::newRow("TR01, client under remarks") << "TR01/day.txt" << "Ftp" << "" << "ZC002" << QStringList{};
    // Trade 1234 names U31 as its seller too, but it is a buy resolved to U30, so the filter
    // leaves out 1234 and keeps 7.
    QTest::newRow("TR01, seller's terminal") << "TR01/day.txt" << "Ftp" << "U31" << "" << QStringList{"7"};
    QTest::newRow("TR01, buyer's terminal") << "TR01/day.txt" << "Ftp" << "U30" << "" << QStringList{"1234"};
}

void TestNcdexReaders::filters() {
    QFETCH(QString, path);
    QFETCH(QString, source);
    QFETCH(QString, userId);
    QFETCH(QString, party);
    QFETCH(QStringList, tradeNos);
    NcdexFixture f;
    QStringList lines;
    if (source == QLatin1String("Online"))
        lines = {onlineLine("701", "U10", "1", "C001"), onlineLine("702", "U11", "2", "C002")};
    else if (path.contains(QLatin1String("TR01")))
        lines = {tr01Line("120001234", true, "U30", "U31", "C001", "C002", "REM1", ""),
                 tr01Line("0000007", false, "", "U31", "", "C001", "", "")};
    else
        lines = {plainLine("N1", "1", "", "C001"), plainLine("N2", "2", "", "C002")};
    // The settings are the same for all rows, so the expected trades differ through the layout and
    // the filters alone.
    ImportContext c = f.context(path, lines, source, kPrefixAndRemarks);
    c.userIdFilter = userId;
    c.partyFilter = party;
    // An import whose filters leave no trade at all still counts as Imported; several rows expect
    // an empty list with this outcome.
    QCOMPARE(int(ImportTrades(c).outcome), int(ImportOutcome::Imported));
    QCOMPARE(f.rows(QStringLiteral("SELECT TradeNo FROM vTrdImp WHERE UID = 'WS1' ORDER BY TradeId")), tradeNos);
}

// Lines in the messages count from 1 and fields from 0. Where a good line comes first, the
// expected line number is 2, which shows that the reader got past it.
void TestNcdexReaders::badLines_data() {
    QTest::addColumn<QString>("path");
    QTest::addColumn<QString>("source");
    QTest::addColumn<QStringList>("lines");
    QTest::addColumn<QString>("message");
    // These good lines are the base for the broken ones. QString::replace changes the string in
    // place, so the rows below work on a copy, QString(plain), and leave the base as it is.
    const QString plain = plainLine("N1", "1", "", "C001");
    const QString online = onlineLine("701", "U10", "1", "C001");
    const QString tr01 = tr01Line("1", true, "U30", "", "C001", "", "", "");
    QTest::newRow("plain heading") << "ncdex.txt" << "Ftp"
                                   << QStringList{fields(22, {{0, "TradeNo"}, {19, "TradeTime"}}), plain}
                                   << readercases::mismatch(1, 19, "TradeTime", readercases::kNotADate);
    QTest::newRow("plain another day") << "ncdex.txt" << "Ftp"
                                       << QStringList{plain, QString(plain).replace("03/03/2008", "04/03/2008")}
                                       << readercases::mismatch(2, 19, "04/03/2008 10:01:02");
    QTest::newRow("plain too few fields") << "ncdex.txt" << "Ftp" << QStringList{plain, "N2,11,GUARSEED"}
                                          << "Line 2: 3 fields; the file's layout has 22.";
    // The plain layout stages the expiry as written, but it must still be a date; without its day,
    // "Mar-2008" is refused.
    QTest::newRow("plain expiry") << "ncdex.txt" << "Ftp"
                                  << QStringList{QString(plain).replace("20-Mar-2008", "Mar-2008")}
                                  << "Line 1, field 4 (expiry date): \"Mar-2008\" is not a date.";
    // The commas in the search text confine the change to the quantity field, leaving the 10
    // inside " U10 " alone. The replacement holds the letter O, not a zero.
    QTest::newRow("plain quantity") << "ncdex.txt" << "Ftp" << QStringList{plain, QString(plain).replace(",10,", ",1O,")}
                                    << "Line 2, field 13 (quantity): \"1O\" is not a number.";
    // Letters are refused here, unlike an unfamiliar number such as 7, which is read as a sell.
    QTest::newRow("plain buy/sell") << "ncdex.txt" << "Ftp" << QStringList{plainLine("N1", "B", "", "C001")}
                                    << "Line 1, field 12 (buy/sell): \"B\" is not a number.";
    // The last seven characters are "D12345X", which is no number; for 120001234 they are
    // "0001234", giving 1234.
    QTest::newRow("TR01 trade number") << "TR01/day.txt" << "Ftp"
                                       << QStringList{tr01, tr01Line("TRD12345X", true, "U30", "", "C001", "", "", "")}
                                       << "Line 2, field 0 (trade number): \"TRD12345X\" does not end in a number (its "
                                          "last seven characters).";
    // A sound plain line under a TR01 path is measured against 42 fields, since the path and not
    // the line's own length picks the layout.
    QTest::newRow("TR01 too few fields") << "TR01/day.txt" << "Ftp" << QStringList{plain}
                                         << "Line 1: 22 fields; the file's layout has 42.";
    QTest::newRow("TR01 price") << "TR01/day.txt" << "Ftp" << QStringList{QString(tr01).replace(",2100,", ",abc,")}
                                << "Line 1, field 12 (price): \"abc\" is not a number.";
    QTest::newRow("online heading") << "online.txt" << "Online"
                                    << QStringList{fields(25, {{0, "TradeNo"}, {21, "ActivityTime"}}), online}
                                    << readercases::mismatch(1, 21, "ActivityTime", readercases::kNotADate);
    QTest::newRow("online expiry") << "online.txt" << "Online"
                                   << QStringList{online, QString(online).replace("20MAR2008", "20XYZ2008")}
                                   << "Line 2, field 4 (expiry date): \"20XYZ2008\" is not a date.";
}

// Each row expects a single critical message and a stopped import, with nothing left staged for
// this workstation.
void TestNcdexReaders::badLines() {
    QFETCH(QString, path);
    QFETCH(QString, source);
    QFETCH(QStringList, lines);
    QFETCH(QString, message);
    NcdexFixture f;
    // One earlier row for WS1, the UID the imports here stage under, and one for WS2, to show what
    // a stopped import does to each.
    f.db().exec(QStringLiteral("INSERT INTO vTrdImp (TradeNo, UID) VALUES ('OLD', 'WS1'), ('OTHER', 'WS2')"));
    ImportContext c = f.context(path, lines, source);
    // Registered before the import, because the message comes up while ImportTrades is running.
    f.prompter.expectMessage(message, Icon::Critical);
    const ImportResult r = ImportTrades(c);
    QCOMPARE(f.prompter.problems(), QString());
    QCOMPARE(int(r.outcome), int(ImportOutcome::Stopped));
    // OLD is gone although the import stopped, and so are good lines read before the bad one, such
    // as N1 in "plain another day". The row of the other UID must survive, so the clearing has to
    // stay limited to WS1.
    QCOMPARE(f.rows(QStringLiteral("SELECT TradeNo || '@' || UID FROM vTrdImp")), QStringList{"OTHER@WS2"});
}

// Supplies main() with a QCoreApplication, so no display is needed. The moc file is included after
// it because the Q_OBJECT class is defined in this source file and not in a header.
QTEST_GUILESS_MAIN(TestNcdexReaders)
#include "tst_ncdexreaders.moc"
