// The trade file readers of NSE-EQ, NSE-CD (ftp and online) and NSEL-EQ:
// what each layout stages from its lines, the filters, the AcFilter cut, the
// base-exchange remap of a cash file, and the stops on bad lines.

#include "ReaderCases.h"

#include "NseReaders.h"

using namespace quillon;
using namespace quillon::trades;
using readercases::Changes;
using readercases::Columns;
using readercases::staged;

// Checks which staged rows, or which stop message, hand-written trade lines lead to. Every layout
// has one good line and the row it must stage; a test row changes a few fields of that line and
// lists the columns expected to differ. Qt Test runs each _data slot first and then calls the slot
// of the same name once per row, where the shared readercases helpers do the work. The last three
// tests build their own fixture and ImportContext and call ImportTrades directly. Fields are
// counted from 0, in the changes as well as in the messages.
class TestNseReaders : public QObject {
    Q_OBJECT
private slots:
    void nseEq_data();
    void nseEq() { checkLayout(QStringLiteral("NSE-EQ"), QStringLiteral("Online")); }
    void nseCdFtp_data();
    void nseCdFtp() { checkLayout(QStringLiteral("NSE-CD"), QStringLiteral("Ftp")); }
    void nseCdOnline_data();
    void nseCdOnline() { checkLayout(QStringLiteral("NSE-CD"), QStringLiteral("Online")); }
    void nselEq_data();
    void nselEq() { checkLayout(QStringLiteral("NSEL-EQ"), QStringLiteral("Online")); }
    void filters_data();
    void filters();
    void badLines_data();
    void badLines();
    void acFilterStopsAtTheFirstLineStaged();
    void cashFileOfTheBaseExchangeIsRemappedByIsin();
    void onlineOnlyExchangesHaveNoFtpReader();

private:
    void checkLayout(const QString& exchange, const QString& source);
};

namespace {

// Good lines of each layout (sauda date 03/03/2008).
const QStringList kNseEq = {"4001", "11", "RELIANCE", "EQ", "RELIANCE IND'S", "x", "x", "x", "T500", "x", "1", "10",
                            "2500.5", "x", "C001", "x", "x", "x", "x", "03 Mar 2008 10:00:00",
                            "03 Mar 2008 10:00:01", "9001", "x", "x"};
// None of the 24 fields says OPEN or COVER, yet the expected row holds both, so this layout stages
// them without reading them. Field 15 (7) is staged as BranchNo. Fields 19 and 20 are both times,
// and it is field 20 that is held against the sauda date.
const QStringList kNseCdFtp = {"5001", "11", "USDINR", "FUTCUR", "26JUN2009", "0", "XX", "USDINR JUN", "1", "RL",
                               "T601", "T600", "1", "1000", "48.2525", "7", "C001", "P01", "x",
                               "03/03/2008 09:30:00", "03/03/2008 09:30:05", "8001", "x", "OPP1"};
// This layout has 25 fields in another order than the ftp one: the instrument type stands before
// the symbol (fields 2 and 3) and the party is field 17, not 16. The strike in field 5 is blank,
// so the good line itself covers that case, which is staged as 0.
const QStringList kNseCdOnline = {"6001", "11", "FUTCUR", "EURINR", "26JUN2009", "", "XX", "EURINR JUN", "1", "RL",
                                  "x", "T700", "N", "1", "500", "65.1", "x", "C002", "P02", "OPEN", "UNCOVER",
                                  "03 Mar 2008 11:00:00", "03 Mar 2008 11:00:01", "8101", "0"};
// The price has five decimals, so the good line itself shows the rounding: 15000.12345 is staged
// as 15000.1235. The code AB1234 has two letters in front, which an AcFilter of 2 cuts down to
// 1234.
const QStringList kNselEq = {"7001", "x", "x", "x", "GOLD1KG", "x", "x", "x", "x", "GOLD 1 KG", "x", "x", "x", "T800",
                             "x", "1", "2", "15000.12345", "CLI", "AB1234", "x", "x", "x", "x",
                             "03/03/2008 12:00:00", "03/03/2008 12:00:01", "8201", "x"};

// Changes are pairs of field index and new text, put into a copy of the good line: eq({{3, "BE"}})
// is trade 4001 with series BE. Where a test has several staged lines, field 0 is changed too, so
// that the rows can be told apart by TradeNo.
QString eq(const Changes& c = {}) { return readercases::line(kNseEq, u',', c); }
QString cdFtp(const Changes& c = {}) { return readercases::line(kNseCdFtp, u',', c); }
QString cdOnline(const Changes& c = {}) { return readercases::line(kNseCdOnline, u',', c); }
QString nsel(const Changes& c = {}) { return readercases::line(kNselEq, u',', c); }

// What the good lines stage.
const Columns kNseEqRow = {{"TradeNo", "4001"}, {"Symbol", "RELIANCE"}, {"ExpDt", "EQ"},
                           {"SecName", "RELIANCE IND S"}, {"UserId", "T500"}, {"BuySell", "B"}, {"TrdQty", "10"},
                           {"Price", "2500.5"}, {"ProCli", "CLI"}, {"ClientCode", "C001"}, {"Ucc", "C001"},
                           {"ClientName", "Abbott Ltd"}, {"ActivityTime", "03 Mar 2008 10:00:00"},
                           {"LModiTime", "03 Mar 2008 10:00:01"}, {"OrdNo", "9001"}, {"TExCode", "NSE-EQ"},
                           {"TScpCD", "RELIANCE"}};
// The terminal T600 (field 11) is mapped to C003; T601 in field 10 is
// another mapped terminal that must not count.
const Columns kNseCdFtpRow = {
    {"TradeNo", "5001"}, {"TradeStatus", "11"}, {"InstType", "FUTCUR"}, {"Symbol", "USDINR"},
    {"ExpDt", "26 JUN 2009"}, {"StrikePrice", "0"}, {"OptType", "XX"}, {"SecName", "USDINR JUN"},
    {"BookType", "1"}, {"BookTypeName", "RL"}, {"MktType", "T600"}, {"UserId", "T600"}, {"BranchNo", "7"},
    {"BuySell", "B"}, {"TrdQty", "1000"}, {"Price", "48.2525"}, {"ProCli", "CLI"}, {"ClientCode", "C003"},
    {"Ucc", "C001"}, {"ClientName", "CEE THREE"}, {"Participant", "P01"}, {"OpnCloseFlg", "OPEN"},
    {"CUFlag", "COVER"}, {"ActivityTime", "03/03/2008 09:30:00"}, {"LModiTime", "03/03/2008 09:30:05"},
    {"OrdNo", "8001"}, {"OppBrkId", "OPP1"}, {"TExCode", "NSE-CD"}, {"TScpCD", "USDINR"}};
// MktType comes from field 12 (N) here and BranchNo repeats the user id T700, whereas the ftp row
// takes MktType from its terminal. T700 is not among the terminals added below, so the client C002
// of field 17 stays and gets its party name.
const Columns kNseCdOnlineRow = {
    {"TradeNo", "6001"}, {"TradeStatus", "11"}, {"InstType", "FUTCUR"}, {"Symbol", "EURINR"},
    {"ExpDt", "26 JUN 2009"}, {"StrikePrice", "0"}, {"OptType", "XX"}, {"SecName", "EURINR JUN"},
    {"BookType", "1"}, {"BookTypeName", "RL"}, {"MktType", "N"}, {"UserId", "T700"}, {"BranchNo", "T700"},
    {"BuySell", "B"}, {"TrdQty", "500"}, {"Price", "65.1"}, {"ProCli", "CLI"}, {"ClientCode", "C002"},
    {"Ucc", "C002"}, {"ClientName", "Brown & Co"}, {"Participant", "P02"}, {"OpnCloseFlg", "OPEN"},
    {"CUFlag", "UNCOVER"}, {"ActivityTime", "03 Mar 2008 11:00:00"}, {"LModiTime", "03 Mar 2008 11:00:01"},
    {"OrdNo", "8101"}, {"OppBrkId", "0"}, {"TExCode", "NSE-CD"}, {"TScpCD", "EURINR"}};
// TExCode and TScpCD are left out, unlike in the other three rows, because this layout stages
// neither. ExpDt is one blank and not an empty text; the two must not be swapped here.
const Columns kNselEqRow = {{"TradeNo", "7001"}, {"Symbol", "GOLD1KG"}, {"ExpDt", " "}, {"SecName", "GOLD 1 KG"},
                            {"UserId", "T800"}, {"BuySell", "B"}, {"TrdQty", "2"}, {"Price", "15000.1235"},
                            {"ProCli", "CLI"}, {"ClientCode", "AB1234"}, {"Ucc", "AB1234"},
                            {"ActivityTime", "03/03/2008 12:00:00"}, {"LModiTime", "03/03/2008 12:00:01"},
                            {"OrdNo", "8201"}};

// A line from a mapped terminal is staged with the client of this table, while Ucc keeps the
// file's code. The name comes from AcName as well: T801 gives ABBOTT LTD, where party C001 itself
// is named Abbott Ltd. T500, T700 and T800 of the good lines have no row here, so those lines keep
// their own client; T600 of the ftp line has one.
void addTerminals(tradesfixture::Fixture& f) {
    tradesfixture::insertRows(f.db(),
                              QStringLiteral("INSERT INTO TrmnlMast (ExCode, TrmnlID, AcCode, AcName, BrokerCode) "
                                             "VALUES (?, ?, ?, ?, ?)"),
                              {{"NSE-EQ", "T510", "T1AC", "TERMINAL ONE", "BRK2"},
                               {"NSE-CD", "T600", "C003", "CEE THREE", "BRK2"},
                               {"NSE-CD", "T601", "T1AC", "TERMINAL ONE", ""},
                               {"NSEL-EQ", "T801", "C001", "ABBOTT LTD", "BRK1"}});
}

} // namespace

// One body serves the four layout slots. addTerminals is handed over as a function because the
// fixture is made inside the helper, which can then fill it before the import.
void TestNseReaders::checkLayout(const QString& exchange, const QString& source) {
    readercases::checkLayout(exchange, source, addTerminals);
}

// Each row gives the lines of the file, the AcFilter setting as text, and the rows expected to be
// staged. An empty AcFilter text stands for a test without a cut.
void TestNseReaders::nseEq_data() {
    readercases::addLayoutColumns();
    QTest::newRow("series EQ, apostrophes to blanks") << QStringList{eq()} << "" << QStringList{staged(kNseEqRow)};
    // The series of field 3 is staged in ExpDt, whatever that column's name suggests. BE passes
    // unchanged and the symbol stays RELIANCE.
    QTest::newRow("series BE") << QStringList{eq({{3, "BE"}})} << ""
                               << QStringList{staged(kNseEqRow, {{"ExpDt", "BE"}})};
    QTest::newRow("series IV is EQ") << QStringList{eq({{3, "IV"}})} << "" << QStringList{staged(kNseEqRow)};
    // BL is joined to the symbol: RELIANCE and BL give RELIANCEBL in both Symbol and TScpCD, and
    // ExpDt still gets BL. The base-exchange test further down needs this joined code to find its
    // product.
    QTest::newRow("series BL joins the symbol")
        << QStringList{eq({{3, "BL"}})} << ""
        << QStringList{staged(kNseEqRow, {{"Symbol", "RELIANCEBL"}, {"TScpCD", "RELIANCEBL"}, {"ExpDt", "BL"}})};
    // The fifth decimal rounds up, from 250.12345 to 250.1235. Simply dropping it would give
    // 250.1234 and fail here.
    QTest::newRow("sell, price to four decimals")
        << QStringList{eq({{10, "2"}, {12, "250.12345"}})} << ""
        << QStringList{staged(kNseEqRow, {{"BuySell", "S"}, {"Price", "250.1235"}})};
    // The staged UserId keeps the blanks of the file, although the terminal filter compares
    // trimmed text. Trimming the field once for both uses would break this row.
    QTest::newRow("user id with its blanks") << QStringList{eq({{8, " T500 "}})} << ""
                                             << QStringList{staged(kNseEqRow, {{"UserId", " T500 "}})};
    // T510 is mapped to T1AC, which replaces client code and name. Ucc is not among the changes
    // because it still holds C001 from field 14.
    QTest::newRow("mapped terminal")
        << QStringList{eq({{8, "T510"}})} << ""
        << QStringList{staged(kNseEqRow, {{"UserId", "T510"}, {"ClientCode", "T1AC"}, {"ClientName", "TERMINAL ONE"}})};
    // The cut applies to ClientCode and Ucc alike, and the name is looked up with the code after
    // the cut: AB1234 becomes 1234, which has no name, while ABC001 becomes C001 and finds Abbott
    // Ltd.
    QTest::newRow("AcFilter 2") << QStringList{eq({{14, "AB1234"}}), eq({{0, "4002"}, {14, "ABC001"}})} << "2"
                                << QStringList{staged(kNseEqRow, {{"ClientCode", "1234"}, {"Ucc", "1234"},
                                                                  {"ClientName", "<null>"}}),
                                               staged(kNseEqRow, {{"TradeNo", "4002"}})};
    // Cutting 6 characters from the 4 of C001 leaves an empty code. The line is still staged,
    // without a name, and the import does not stop.
    QTest::newRow("AcFilter longer than the code")
        << QStringList{eq()} << "6"
        << QStringList{staged(kNseEqRow, {{"ClientCode", ""}, {"Ucc", ""}, {"ClientName", "<null>"}})};
    QTest::newRow("AcFilter 0") << QStringList{eq()} << "0" << QStringList{staged(kNseEqRow)};
}

void TestNseReaders::nseCdFtp_data() {
    readercases::addLayoutColumns();
    QTest::newRow("expiry run together; terminal of field 11")
        << QStringList{cdFtp()} << "" << QStringList{staged(kNseCdFtpRow)};
    // An expiry with separators keeps its form and loses just the outer blanks, so " 26-Jun-2009 "
    // is staged as 26-Jun-2009. It must still be a real date, as the bad line with 31/06/2009
    // shows.
    QTest::newRow("expiry written as a date stays")
        << QStringList{cdFtp({{4, "26/06/2009"}}), cdFtp({{0, "5002"}, {4, " 26-Jun-2009 "}})} << ""
        << QStringList{staged(kNseCdFtpRow, {{"ExpDt", "26/06/2009"}}),
                       staged(kNseCdFtpRow, {{"TradeNo", "5002"}, {"ExpDt", "26-Jun-2009"}})};
    // A strike of -- does not stop the import; it is staged as 0. The good row already holds 0,
    // which is why StrikePrice is not among the changes of the first line.
    QTest::newRow("strike no number is 0; option; sell")
        << QStringList{cdFtp({{5, "--"}, {6, "CE"}, {12, "2"}}), cdFtp({{0, "5002"}, {5, "48.5"}})} << ""
        << QStringList{staged(kNseCdFtpRow, {{"OptType", "CE"}, {"BuySell", "S"}}),
                       staged(kNseCdFtpRow, {{"TradeNo", "5002"}, {"StrikePrice", "48.5"}})};
    // T999 has no row in TrmnlMast, so the client of field 16 stays together with its party name.
    // MktType changes along with UserId since both are filled from field 11.
    QTest::newRow("unmapped terminal keeps the client")
        << QStringList{cdFtp({{11, "T999"}})} << ""
        << QStringList{staged(kNseCdFtpRow, {{"UserId", "T999"}, {"MktType", "T999"}, {"ClientCode", "C001"},
                                             {"ClientName", "Abbott Ltd"}})};
}

void TestNseReaders::nseCdOnline_data() {
    readercases::addLayoutColumns();
    QTest::newRow("expiry run together, blank strike")
        << QStringList{cdOnline()} << "" << QStringList{staged(kNseCdOnlineRow)};
    // Both forms end as 26 JUN 2009, so the first line needs no change to the expected row. The
    // ftp layout keeps such dates as written; one shared expiry rule for both would break one of
    // the two tests.
    QTest::newRow("expiry always rewritten")
        << QStringList{cdOnline({{4, "26-Jun-2009"}}), cdOnline({{0, "6002"}, {4, "26/06/2009"}})} << ""
        << QStringList{staged(kNseCdOnlineRow), staged(kNseCdOnlineRow, {{"TradeNo", "6002"}})};
    QTest::newRow("sell, strike") << QStringList{cdOnline({{13, "2"}, {5, "65.5"}, {6, "PE"}})} << ""
                                  << QStringList{staged(kNseCdOnlineRow, {{"BuySell", "S"}, {"StrikePrice", "65.5"},
                                                                          {"OptType", "PE"}})};
    // T600 has broker BRK2 in TrmnlMast, but the mapping is expected to change the client and its
    // name alone. UserId and BranchNo follow field 11, and Ucc stays C002.
    QTest::newRow("mapped terminal, no broker")
        << QStringList{cdOnline({{11, "T600"}})} << ""
        << QStringList{staged(kNseCdOnlineRow, {{"UserId", "T600"}, {"BranchNo", "T600"}, {"ClientCode", "C003"},
                                                {"ClientName", "CEE THREE"}})};
}

void TestNseReaders::nselEq_data() {
    readercases::addLayoutColumns();
    QTest::newRow("no file exchange or symbol; price to four decimals")
        << QStringList{nsel()} << "" << QStringList{staged(kNselEqRow)};
    QTest::newRow("AcFilter 2 of the exchange")
        << QStringList{nsel()} << "2" << QStringList{staged(kNselEqRow, {{"ClientCode", "1234"}, {"Ucc", "1234"}})};
    // A sell is 0 in field 15 here, where the NSE layouts write 2. C002 is a known party, so its
    // name is staged as well.
    QTest::newRow("party name, sell")
        << QStringList{nsel({{19, "C002"}, {15, "0"}})} << ""
        << QStringList{staged(kNselEqRow,
                              {{"ClientCode", "C002"}, {"Ucc", "C002"}, {"ClientName", "Brown & Co"}, {"BuySell", "S"}})};
    QTest::newRow("mapped terminal, no broker")
        << QStringList{nsel({{13, "T801"}})} << ""
        << QStringList{staged(kNselEqRow, {{"UserId", "T801"}, {"ClientCode", "C001"}, {"ClientName", "ABBOTT LTD"}})};
}

// Each row gives exchange, source, lines, AcFilter, terminal filter, party filter and the trade
// numbers expected to stay. Field 0 is set to 1 or 2, so the result reads as a list of the lines
// kept.
void TestNseReaders::filters_data() {
    readercases::addFilterColumns();
    const QStringList eqLines = {eq({{0, "1"}, {14, "AB1234"}}), eq({{0, "2"}, {8, " T501 "}, {14, "AB9999"}})};
    // The party filter is held against field 14 as the file writes it. AB1234 finds trade 1
    // although the cut turns that code into 1234; filtering after the cut would find nothing.
    QTest::newRow("NSE-EQ party before the cut") << "NSE-EQ" << "Online" << eqLines << "2" << "" << "AB1234"
                                                 << QStringList{"1"};
    // The reverse case: 1234 is what trade 1 would be staged with, yet as a filter it matches no
    // line.
    QTest::newRow("NSE-EQ party, cut code") << "NSE-EQ" << "Online" << eqLines << "2" << "" << "1234" << QStringList{};
    QTest::newRow("NSE-EQ terminal, trimmed") << "NSE-EQ" << "Online" << eqLines << "" << "T501" << ""
                                              << QStringList{"2"};
    // The two terminals are crossed between fields 10 and 11. A reader that looked at field 10
    // would pick trade 2 for T600 and fail.
    const QStringList ftpLines = {cdFtp({{0, "1"}, {10, "T601"}, {11, "T600"}, {16, "C001"}}),
                                  cdFtp({{0, "2"}, {10, "T600"}, {11, "T601"}, {16, "C002"}})};
    QTest::newRow("NSE-CD ftp terminal of field 11") << "NSE-CD" << "Ftp" << ftpLines << "" << "T600" << ""
                                                     << QStringList{"1"};
    QTest::newRow("NSE-CD ftp party") << "NSE-CD" << "Ftp" << ftpLines << "" << "" << "C002" << QStringList{"2"};
    const QStringList onlineLines = {cdOnline({{0, "1"}, {11, "T700"}, {17, "C001"}}),
                                     cdOnline({{0, "2"}, {11, "T701"}, {17, "C002"}})};
    QTest::newRow("NSE-CD online terminal") << "NSE-CD" << "Online" << onlineLines << "" << "T701" << ""
                                            << QStringList{"2"};
    QTest::newRow("NSE-CD online party") << "NSE-CD" << "Online" << onlineLines << "" << "" << "C001"
                                         << QStringList{"1"};
    QTest::newRow("NSE-CD online both") << "NSE-CD" << "Online" << onlineLines << "" << "T700" << "C002"
                                        << QStringList{};
    const QStringList nselLines = {nsel({{0, "1"}}), nsel({{0, "2"}, {13, "T801"}, {19, "XYC002"}})};
    QTest::newRow("NSEL-EQ terminal") << "NSEL-EQ" << "Online" << nselLines << "2" << "T801" << ""
                                      << QStringList{"2"};
    QTest::newRow("NSEL-EQ party before the cut") << "NSEL-EQ" << "Online" << nselLines << "2" << "" << "AB1234"
                                                  << QStringList{"1"};
    QTest::newRow("NSEL-EQ party, cut code") << "NSEL-EQ" << "Online" << nselLines << "2" << "" << "C002"
                                             << QStringList{};
}

void TestNseReaders::filters() { readercases::checkFilters(addTerminals); }

// Each row ends with the exact message expected. Lines are counted from 1 but fields from 0, so
// "field 11" is the twelfth field of the line.
void TestNseReaders::badLines_data() {
    readercases::addBadLineColumns();
    using readercases::mismatch;
    using readercases::kNotADate;
    QTest::newRow("NSE-EQ too few fields") << "NSE-EQ" << "Online" << QStringList{eq(), "4002,11,RELIANCE"} << ""
                                           << "Line 2: 3 fields; the file's layout has 24.";
    QTest::newRow("NSE-EQ quantity") << "NSE-EQ" << "Online" << QStringList{eq(), "", eq({{11, "1O"}})} << ""
                                     << "Line 3, field 11 (quantity): \"1O\" is not a number.";
    QTest::newRow("NSE-EQ price") << "NSE-EQ" << "Online" << QStringList{eq({{12, ""}})} << ""
                                  << "Line 1, field 12 (price): \"\" is not a number.";
    QTest::newRow("NSE-EQ buy/sell") << "NSE-EQ" << "Online" << QStringList{eq({{10, "B"}})} << ""
                                     << "Line 1, field 10 (buy/sell): \"B\" is not a number.";
    // NSE writes 1 for a buy and 2 for a sell: a 7 is no sell.
    QTest::newRow("NSE-EQ buy/sell 7") << "NSE-EQ" << "Online" << QStringList{eq(), eq({{10, "7"}})} << ""
                                       << "Line 2, field 10 (buy/sell): \"7\" is neither 1 nor 2.";
    QTest::newRow("NSE-EQ negative price") << "NSE-EQ" << "Online" << QStringList{eq({{12, "-250.5"}})} << ""
                                           << "Line 1, field 12 (price): \"-250.5\" is negative.";
    // The message writes the tab as \x09, so that the reader of the message can see a character
    // that would otherwise look like a gap.
    QTest::newRow("NSE-EQ tab in a symbol") << "NSE-EQ" << "Online" << QStringList{eq({{2, "REL\tIANCE"}})} << ""
                                            << "Line 1, field 2: \"REL\\x09IANCE\" holds a control character.";
    // The setting is read when a line's client code is to be cut. That is why the message opens
    // with a line number although the bad text stands in Config.ini.
    QTest::newRow("NSE-EQ AcFilter no number")
        << "NSE-EQ" << "Online" << QStringList{eq()} << "two"
        << "Line 1: Config.ini [NSE-EQ] AcFilter \"two\" is not a number of characters to cut from the client code.";
    QTest::newRow("NSE-EQ AcFilter fraction")
        << "NSE-EQ" << "Online" << QStringList{eq()} << "1.5"
        << "Line 1: Config.ini [NSE-EQ] AcFilter \"1.5\" is not a number of characters to cut from the client code.";
    // All fields but 19 are good here, so it is the date check alone that turns a heading line
    // away. kNotADate goes with texts that are no date; a real date of another day is expected
    // without it.
    QStringList heading = kNseEq;
    heading[19] = QStringLiteral("Trade Time");
    QTest::newRow("NSE-EQ heading line") << "NSE-EQ" << "Online" << QStringList{heading.join(u','), eq()} << ""
                                         << mismatch(1, 19, "Trade Time", kNotADate);
    // June has 30 days, so a text of the right shape is refused too: the parts must form a date
    // that exists.
    QTest::newRow("NSE-CD ftp expiry run together")
        << "NSE-CD" << "Ftp" << QStringList{cdFtp({{4, "31JUN2009"}})} << ""
        << "Line 1, field 4 (expiry date): \"31JUN2009\" is not a date.";
    QTest::newRow("NSE-CD ftp expiry with separators")
        << "NSE-CD" << "Ftp" << QStringList{cdFtp(), cdFtp({{4, "31/06/2009"}})} << ""
        << "Line 2, field 4 (expiry date): \"31/06/2009\" is not a date.";
    // Field 19 keeps 03/03/2008 and field 20 alone moves to the next day. The stop therefore shows
    // that field 20 is the one compared with the sauda date.
    QTest::newRow("NSE-CD ftp date field is field 20")
        << "NSE-CD" << "Ftp" << QStringList{cdFtp({{20, "04/03/2008 09:30:05"}})} << ""
        << mismatch(1, 20, "04/03/2008 09:30:05");
    QTest::newRow("NSE-CD ftp too few fields")
        << "NSE-CD" << "Ftp" << QStringList{kNseCdFtp.mid(0, 23).join(u',')} << ""
        << "Line 1: 23 fields; the file's layout has 24.";
    QTest::newRow("NSE-CD online expiry") << "NSE-CD" << "Online" << QStringList{cdOnline({{4, "JUN2009"}})} << ""
                                          << "Line 1, field 4 (expiry date): \"JUN2009\" is not a date.";
    QTest::newRow("NSE-CD online quantity") << "NSE-CD" << "Online" << QStringList{cdOnline({{14, "5x"}})} << ""
                                            << "Line 1, field 14 (quantity): \"5x\" is not a number.";
    QTest::newRow("NSE-CD online date field is field 21")
        << "NSE-CD" << "Online" << QStringList{cdOnline({{22, "04 Mar 2008 11:00:01"}}), cdOnline({{21, "x"}})}
        << "" << mismatch(2, 21, "x", kNotADate);
    QTest::newRow("NSEL-EQ too few fields") << "NSEL-EQ" << "Online" << QStringList{kNselEq.mid(0, 27).join(u',')}
                                            << "" << "Line 1: 27 fields; the file's layout has 28.";
    QTest::newRow("NSEL-EQ price") << "NSEL-EQ" << "Online" << QStringList{nsel({{17, "abc"}})} << ""
                                   << "Line 1, field 17 (price): \"abc\" is not a number.";
    QTest::newRow("NSEL-EQ date field is field 24")
        << "NSEL-EQ" << "Online" << QStringList{nsel({{24, "02/03/2008 12:00:00"}})} << ""
        << mismatch(1, 24, "02/03/2008 12:00:00");
    QTest::newRow("NSEL-EQ AcFilter below 0")
        << "NSEL-EQ" << "Online" << QStringList{nsel()} << "-1"
        << "Line 1: Config.ini [NSEL-EQ] AcFilter \"-1\" is not a number of characters to cut from the client code.";
}

void TestNseReaders::badLines() { readercases::checkBadLine(); }

void TestNseReaders::acFilterStopsAtTheFirstLineStaged() {
    // The key carries the company prefix; lines left out by a filter never
    // read the setting, so a file whose lines are all left out imports.
    tradesfixture::Fixture f;
    // The plain key holds a valid 2. If the prefix were ignored, the cut would work and the second
    // import below would not stop.
    f.setIni(QStringLiteral("NSE-EQ"), QStringLiteral("AcFilter"), QStringLiteral("2"));
    f.setIni(QStringLiteral("NSE-EQ"), QStringLiteral("02AcFilter"), QStringLiteral("x"));
    ImportContext c = readercases::context(
        f, f.write(QStringLiteral("eq.txt"), {eq({{14, "C009"}}), eq({{0, "4002"}, {14, "C001"}})}),
        QStringLiteral("NSE-EQ"), QStringLiteral("Online"));
    c.iniPrefix = QStringLiteral("02");
    c.partyFilter = QStringLiteral("C005");
    QCOMPARE(int(ImportTrades(c).outcome), int(ImportOutcome::Imported));
    c.partyFilter = QStringLiteral("C001");
    f.prompter.expectMessage(QStringLiteral("Line 2: Config.ini [NSE-EQ] 02AcFilter \"x\" is not a number of "
                                            "characters to cut from the client code."),
                             Icon::Critical);
    QCOMPARE(int(ImportTrades(c).outcome), int(ImportOutcome::Stopped));
    QCOMPARE(f.prompter.problems(), QString());
    QCOMPARE(f.count(QStringLiteral("SELECT count(*) FROM vTrdImp")), qint64(0));
}

void TestNseReaders::cashFileOfTheBaseExchangeIsRemappedByIsin() {
    // An MCX-EQ book reading NSE-EQ files: the file's code (with a joined
    // series) finds the NSE-EQ product and its ISIN, which names the MCX-EQ
    // product; a code without a product keeps the file's symbol. AcFilter
    // comes from the file-format exchange.
    tradesfixture::Fixture f;
    // RELIANCEBL and RELM share an ISIN, which is the link from the file's code to the MCX-EQ
    // product. The NSE-EQ product ABC, needed for the first line, is not inserted here and has to
    // come from the fixture's base data.
    tradesfixture::insertRows(
        f.db(),
        QStringLiteral("INSERT INTO ScriptEquity (ExCode, ScpCode, ScpName, NseSymbol, NseShort, ISIN) "
                       "VALUES (?, ?, ?, ?, ?, ?)"),
        {{"NSE-EQ", "RELIANCEBL", "Reliance BL", "RELIANCE", "BL", "INE002A01018"},
         {"MCX-EQ", "ABCM", "ABC MCX", "ABCM", "A", "INE000A01010"},
         {"MCX-EQ", "RELM", "RELIANCE MCX", "RELM", "T", "INE002A01018"}});
    // The two settings differ so that the result tells which was used: XC001 cut by 1 is C001,
    // while the 3 of MCX-EQ would leave 01.
    f.setIni(QStringLiteral("NSE-EQ"), QStringLiteral("AcFilter"), QStringLiteral("1"));
    f.setIni(QStringLiteral("MCX-EQ"), QStringLiteral("AcFilter"), QStringLiteral("3"));
    ImportContext c = readercases::context(
        f,
        f.write(QStringLiteral("eq.txt"), {eq({{2, "ABC"}, {14, "XC001"}}), eq({{0, "4002"}, {3, "BL"}, {14, "XC002"}}),
                                           eq({{0, "4003"}, {2, "XYZ"}, {14, "XC003"}})}),
        QStringLiteral("MCX-EQ"), QStringLiteral("Online"));
    c.formatExchange = QStringLiteral("NSE-EQ");
    QCOMPARE(ImportTrades(c).staged, qint64(3));
    QCOMPARE(f.prompter.problems(), QString());
    // Symbol, SecName, ExpDt and ISIN come from the MCX-EQ product when one is found, and TScpCD
    // and TExCode keep what the file said. For 4002, RELIANCE and BL give RELIANCEBL, then its
    // ISIN, then RELM. XYZ has no product, so the file's own texts stay and ISIN is null.
    QCOMPARE(f.rows(QStringLiteral("SELECT TradeNo, Symbol, SecName, ExpDt, TScpCD, TExCode, ISIN, ClientCode "
                                   "FROM vTrdImp WHERE UID = 'WS1' ORDER BY TradeId")),
             (QStringList{"4001|ABCM|ABC MCX|A|ABC|NSE-EQ|INE000A01010|C001",
                          "4002|RELM|RELIANCE MCX|T|RELIANCEBL|NSE-EQ|INE002A01018|C002",
                          "4003|XYZ|RELIANCE IND S|EQ|XYZ|NSE-EQ|<null>|C003"}));
}

void TestNseReaders::onlineOnlyExchangesHaveNoFtpReader() {
    tradesfixture::Fixture f;
    // A row of an earlier import under the same UID. It must survive, since a run without a reader
    // may not clear the staging table.
    f.db().exec(QStringLiteral("INSERT INTO vTrdImp (TradeNo, UID) VALUES ('OLD', 'WS1')"));
    for (const QString& exchange : {QStringLiteral("NSE-EQ"), QStringLiteral("NSEL-EQ")}) {
        ImportContext c =
            readercases::context(f, f.write(QStringLiteral("x.txt"), {nsel()}), exchange, QStringLiteral("Ftp"));
        // NotRun is a silent outcome: no message is shown, and it differs from Stopped, which a
        // bad line gives.
        QCOMPARE(int(ImportTrades(c).outcome), int(ImportOutcome::NotRun));
    }
    QCOMPARE(f.prompter.problems(), QString());
    QCOMPARE(f.prompter.shown().size(), 0);
    QCOMPARE(f.rows(QStringLiteral("SELECT TradeNo FROM vTrdImp")), QStringList{"OLD"});
}

// The guiless main is enough as no widgets are made. The .moc include has to follow the class,
// because a Q_OBJECT class defined in a .cpp file needs its generated code in the same unit.
QTEST_GUILESS_MAIN(TestNseReaders)
#include "tst_nsereaders.moc"
