// The trade file readers of BSE-FO, BSE-EQ and BSE-CD (ftp and online): what
// each layout stages from its lines, the expiry of the BSE-FO ftp file (the
// month's last Thursday), the two-sided layouts, the filters, the base-
// exchange remap, and the stops on bad lines.

#include "ReaderCases.h"

#include "BseReaders.h"

using namespace quillon;
using namespace quillon::trades;
using readercases::Changes;
using readercases::Columns;
using readercases::staged;

// Checks the readers from tables: a data slot takes a good line of its layout, changes a few
// fields by index, and lists the staged row as a standard row with the matching changes. The six
// layout slots share checkLayout, and the real running and comparing is done by the readercases
// helpers. A wrong constant near the top therefore shows up in many rows at once.
class TestBseReaders : public QObject {
    Q_OBJECT
private slots:
    void expiryIsTheLastThursday_data();
    void expiryIsTheLastThursday();
    void bseFoFtp_data();
    void bseFoFtp() { checkLayout(QStringLiteral("BSE-FO"), QStringLiteral("Ftp")); }
    void bseFoOnline_data();
    void bseFoOnline() { checkLayout(QStringLiteral("BSE-FO"), QStringLiteral("Online")); }
    void bseEqFtp_data();
    void bseEqFtp() { checkLayout(QStringLiteral("BSE-EQ"), QStringLiteral("Ftp")); }
    void bseEqOnline_data();
    void bseEqOnline() { checkLayout(QStringLiteral("BSE-EQ"), QStringLiteral("Online")); }
    void bseCdFtp_data();
    void bseCdFtp() { checkLayout(QStringLiteral("BSE-CD"), QStringLiteral("Ftp")); }
    void bseCdOnline_data();
    void bseCdOnline() { checkLayout(QStringLiteral("BSE-CD"), QStringLiteral("Online")); }
    void filters_data();
    void filters();
    void badLines_data();
    void badLines();
    void baseExchangeBooksBseFilesUnderItsProducts();

private:
    // One body for all six layouts; it adds this file's terminals to what the shared helper sets
    // up.
    void checkLayout(const QString& exchange, const QString& source);
};

namespace {

// Good lines of each layout (sauda date 03/03/2008).
const QStringList kFoFtp = {"RELIND", "EF", "x", "REL FUT JAN2008", "B", "100", "2500.5", "C001",
                            "N", "x", "8301", "03/03/2008", "10:15:00", "03/03/2008", "10:15:05", "9301"};
// Builds the 43 fields by index, because a literal that long would be hard to count. Fields left
// at "x" are not expected in a staged row, so reading a wrong position shows up as an "x" or as a
// bad number or date.
QStringList foOnlineFields() {
    QStringList f(43, QStringLiteral("x"));
    // A filled field 12 makes the line a buy. The pairs 31/32, 33/34, 35/36 and 41/42 hold user,
    // order number, client and pro/client, first for the buyer and then for the seller, with
    // different values so that a mix-up is seen.
    const QMap<int, QString> v = {{0, "8401"},  {1, "03/03/2008 10:20:00"}, {2, "11"}, {5, "SF"}, {7, "RELIANCE"},
                                  {8, "27-Mar-2008"}, {9, "0"}, {10, "XX"}, {12, "B1"}, {14, "2500.25"}, {15, "50"},
                                  {31, "T901"}, {32, "T902"}, {33, "9401"}, {34, "9402"}, {35, "C001"},
                                  {36, "C002"}, {41, "C"}, {42, "P"}};
    for (auto it = v.cbegin(); it != v.cend(); ++it) f[it.key()] = it.value();
    return f;
}
const QStringList kFoOnline = foOnlineFields();
// The price in field 4 is in paise: 250050 stands for 2500.50. The date is field 9 and its time
// field 8, and the last field, 17, is the group.
const QStringList kEqFtp = {"x", "U77", "500325", "RELIANCE IND", "250050", "10", "x", "x", "10:30:00",
                            "03/03/2008", "C001", "9501", "x", "B", "8501", "CLI", "x", "A"};
// The shortest line this layout accepts, 16 fields. The ISIN is in field 14 and the group in 15,
// but at this length the group is not taken, as kEqOnlineRow shows.
const QStringList kEqOnline = {"500325", "RELIANCE IND", "8601", "250050", "10", "x", "x", "10:40:00",
                               "03/03/2008", "C001", "S", "x", "9601", "CLI", "INE002A01018", "A"};
// Here a filled field 10 makes a buy and a blank one a sell. The pairs are 10/11, 30/31, 32/33 and
// 34/35: participant, user, order number and client, the buyer's first.
QStringList cdFtpFields() {
    QStringList f(36, QStringLiteral("x"));
    const QMap<int, QString> v = {{0, "8701"}, {2, "11"}, {3, "N"}, {4, "FUTCUR"}, {5, "USDINR"},
                                  {6, "26-JUN-2009"}, {7, ""}, {8, "XX"}, {10, "PB1"}, {11, "PS1"}, {12, "48.25"},
                                  {13, "03/03/2008 11:30:00"}, {14, "1000"}, {30, "T951"}, {31, "T952"},
                                  {32, "9701"}, {33, "9702"}, {34, "C001"}, {35, "C002"}};
    for (auto it = v.cbegin(); it != v.cend(); ++it) f[it.key()] = it.value();
    return f;
}
const QStringList kCdFtp = cdFtpFields();
// One-sided, unlike the ftp layout: field 13 says 1 for buy or 2 for sell. Fields 21 and 22 differ
// by five seconds so that the two staged times cannot be swapped unnoticed.
const QStringList kCdOnline = {"8801", "11", "FUTCUR", "GBPINR", "26JUN2009", "", "XX", "GBPINR JUN", "1", "RL",
                               "x", "C001", "N", "1", "100", "80.5", "x", "T961", "P3", "x", "x",
                               "03/03/2008 11:40:05", "03/03/2008 11:40:00", "9801"};

// The second set wins where both name a column: the sale's ProCli "PRO" merged with "Z" gives "Z".
// The first is taken by value, so the shared constant stays as it is.
Columns merged(Columns a, const Columns& b) {
    a.insert(b);
    return a;
}

// These builders return the layout's good line with the given fields replaced, keyed by an index
// from zero: {{5, "1OO"}} changes the quantity here. The separator belongs to the layout: a bar
// for BSE-FO ftp and both BSE-EQ files, a comma for the rest.
QString foFtp(const Changes& c = {}) { return readercases::line(kFoFtp, u'|', c); }
QString foOnline(const Changes& c = {}) { return readercases::line(kFoOnline, u',', c); }
QString eqFtp(const Changes& c = {}) { return readercases::line(kEqFtp, u'|', c); }
// The online cash line with its tail from field 14 on.
QString eqOnline(const Changes& c = {}, const QStringList& tail = {"INE002A01018", "A"}) {
    // Keeps fields 0 to 13 and appends the tail, because this layout is read differently by its
    // length: the default tail gives 16 fields, a tail of six gives 20. Changes are applied
    // afterwards, so their indexes count over the whole line and must lie within it.
    QStringList f = kEqOnline.mid(0, 14) + tail;
    for (auto it = c.cbegin(); it != c.cend(); ++it) f[it.key()] = it.value();
    return f.join(u'|');
}
QString cdFtp(const Changes& c = {}) { return readercases::line(kCdFtp, u',', c); }
QString cdOnline(const Changes& c = {}) { return readercases::line(kCdOnline, u',', c); }

// What the good line stages. RELIND is cut to REL, JAN2008 becomes that month's last Thursday,
// 31/01/2008, and many columns this layout has no field for are "0".
const Columns kFoFtpRow = {
    {"TradeNo", "8301"}, {"TradeStatus", "0"}, {"InstType", "FUTSTK"}, {"Symbol", "REL"}, {"ExpDt", "31/01/2008"},
    {"StrikePrice", "0"}, {"OptType", "0"}, {"SecName", "REL FUT JAN2008"}, {"BookType", "0"},
    {"BookTypeName", "0"}, {"MktType", "N"}, {"UserId", ""}, {"BranchNo", "0"}, {"BuySell", "B"},
    {"TrdQty", "100"}, {"Price", "2500.5"}, {"ProCli", "CLI"}, {"ClientCode", "C001"}, {"Ucc", "C001"},
    {"ClientName", "Abbott Ltd"}, {"Participant", "0"}, {"OpnCloseFlg", "0"}, {"CUFlag", "0"},
    {"ActivityTime", "03/03/2008 10:15:00"}, {"LModiTime", "03/03/2008 10:15:05"}, {"OrdNo", "9301"},
    {"OppBrkId", "0"}, {"TExCode", "BSE-FO"}, {"TScpCD", "REL"}};
// SecName is put together from symbol, expiry, strike and option type: "RELIANCE 27/03/2008 0 XX".
// The expiry is rewritten from 27-Mar-2008, and the user id fills both UserId and BranchNo.
const Columns kFoOnlineRow = {
    {"TradeNo", "8401"}, {"TradeStatus", "11"}, {"InstType", "FUTSTK"}, {"Symbol", "RELIANCE"},
    {"ExpDt", "27/03/2008"}, {"StrikePrice", "0"}, {"OptType", "XX"}, {"SecName", "RELIANCE 27/03/2008 0 XX"},
    {"BookType", "0"}, {"BookTypeName", "0"}, {"MktType", "0"}, {"UserId", "T901"}, {"BranchNo", "T901"},
    {"BuySell", "B"}, {"TrdQty", "50"}, {"Price", "2500.25"}, {"ProCli", "CLI"}, {"ClientCode", "C001"},
    {"Ucc", "C001"}, {"ClientName", "Abbott Ltd"}, {"Participant", "0"}, {"OpnCloseFlg", "O"}, {"CUFlag", "C"},
    {"ActivityTime", "03/03/2008 10:20:00"}, {"LModiTime", "03/03/2008 10:20:00"}, {"OrdNo", "9401"},
    {"OppBrkId", "0"}, {"TExCode", "BSE-FO"}, {"TScpCD", "RELIANCE"}};
// Just the columns that differ for a sale, to be laid over kFoOnlineRow. They come from the second
// field of each pair; "P" in field 42 becomes PRO, where the buyer's "C" became CLI.
const Columns kFoOnlineSale = {{"BuySell", "S"},       {"UserId", "T902"}, {"BranchNo", "T902"},
                               {"OrdNo", "9402"},      {"ClientCode", "C002"}, {"Ucc", "C002"},
                               {"ClientName", "Brown & Co"}, {"ProCli", "PRO"}};
// For cash trades ExpDt carries the group, "A" from field 17, not a date. The activity time joins
// the date and time fields and writes the month out.
const Columns kEqFtpRow = {{"TradeNo", "8501"}, {"Symbol", "500325"}, {"ExpDt", "A"}, {"SecName", "RELIANCE IND"},
                           {"UserId", "U77"}, {"BuySell", "B"}, {"TrdQty", "10"}, {"Price", "2500.5"},
                           {"ProCli", "CLI"}, {"ClientCode", "C001"}, {"Ucc", "C001"}, {"ClientName", "Abbott Ltd"},
                           {"ActivityTime", "03 Mar 2008 10:30:00"}, {"OrdNo", "9501"}, {"TExCode", "BSE-EQ"},
                           {"TScpCD", "500325"}};
// The group is X because the line has no more than 16 fields, although its last field holds "A";
// the user id is empty for the same reason.
const Columns kEqOnlineRow = {{"TradeNo", "8601"}, {"Symbol", "500325"}, {"ExpDt", "X"}, {"SecName", "RELIANCE IND"},
                              {"UserId", ""}, {"BuySell", "S"}, {"TrdQty", "10"}, {"Price", "2500.5"},
                              {"ProCli", "CLI"}, {"ClientCode", "C001"}, {"Ucc", "C001"},
                              {"ClientName", "Abbott Ltd"}, {"ActivityTime", "03 Mar 2008 10:40:00"},
                              {"OrdNo", "9601"}, {"TExCode", "BSE-EQ"}, {"TScpCD", "500325"}};
// The expiry keeps its text with blanks for dashes, and the blank strike in field 7 becomes 0.
// SecName is simply the symbol here.
const Columns kCdFtpRow = {
    {"TradeNo", "8701"}, {"TradeStatus", "11"}, {"InstType", "FUTCUR"}, {"Symbol", "USDINR"},
    {"ExpDt", "26 JUN 2009"}, {"StrikePrice", "0"}, {"OptType", "XX"}, {"SecName", "USDINR"}, {"BookType", "C"},
    {"BookTypeName", "C"}, {"MktType", "N"}, {"UserId", "T951"}, {"BranchNo", "T951"}, {"BuySell", "B"},
    {"TrdQty", "1000"}, {"Price", "48.25"}, {"ProCli", "CLI"}, {"ClientCode", "C001"}, {"Ucc", "C001"},
    {"ClientName", "Abbott Ltd"}, {"Participant", "PB1"}, {"OpnCloseFlg", "OPEN"}, {"CUFlag", "COVER"},
    {"ActivityTime", "03/03/2008 11:30:00"}, {"LModiTime", "03/03/2008 11:30:00"}, {"OrdNo", "9701"},
    {"OppBrkId", ""}, {"TExCode", "BSE-CD"}, {"TScpCD", "USDINR"}};
// ActivityTime comes from field 22 (11:40:00) and LModiTime from the field before it (11:40:05).
// "26JUN2009" is split into "26 JUN 2009".
const Columns kCdOnlineRow = {
    {"TradeNo", "8801"}, {"TradeStatus", "11"}, {"InstType", "FUTCUR"}, {"Symbol", "GBPINR"},
    {"ExpDt", "26 JUN 2009"}, {"StrikePrice", "0"}, {"OptType", "XX"}, {"SecName", "GBPINR JUN"},
    {"BookType", "1"}, {"BookTypeName", "RL"}, {"MktType", "N"}, {"UserId", "T961"}, {"BranchNo", "T961"},
    {"BuySell", "B"}, {"TrdQty", "100"}, {"Price", "80.5"}, {"ProCli", "CLI"}, {"ClientCode", "C001"},
    {"Ucc", "C001"}, {"ClientName", "Abbott Ltd"}, {"Participant", "P3"}, {"OpnCloseFlg", "OPEN"},
    {"CUFlag", "COVER"}, {"ActivityTime", "03/03/2008 11:40:00"}, {"LModiTime", "03/03/2008 11:40:05"},
    {"OrdNo", "9801"}, {"OppBrkId", ""}, {"TExCode", "BSE-CD"}, {"TScpCD", "GBPINR"}};

// Maps two terminals to client accounts for the rows about mapped terminals: T962 to C003 and U88
// to T1AC. The names are in capitals, so a staged "CEE THREE" tells that the name came from this
// table and not from the client's own "Cee Three".
void addTerminals(tradesfixture::Fixture& f) {
    tradesfixture::insertRows(f.db(),
                              QStringLiteral("INSERT INTO TrmnlMast (ExCode, TrmnlID, AcCode, AcName, BrokerCode) "
                                             "VALUES (?, ?, ?, ?, ?)"),
                              {{"BSE-CD", "T962", "C003", "CEE THREE", "BRK2"},
                               {"BSE-EQ", "U88", "T1AC", "TERMINAL ONE", "BRK2"}});
}

} // namespace

// Passes the function itself, for the shared helper to apply to its fixture.
void TestBseReaders::checkLayout(const QString& exchange, const QString& source) {
    readercases::checkLayout(exchange, source, addTerminals);
}

void TestBseReaders::expiryIsTheLastThursday_data() {
    QTest::addColumn<int>("month");
    QTest::addColumn<int>("year");
    QTest::addColumn<QString>("expiry");
    // The 31st is itself the Thursday, so the last day of the month must be included in the
    // search.
    QTest::newRow("January 2008: the last day") << 1 << 2008 << "31/01/2008";
    // The 29th is a Friday, so the expiry is the day before it.
    QTest::newRow("February 2008, a leap year") << 2 << 2008 << "28/02/2008";
    QTest::newRow("May 2008") << 5 << 2008 << "29/05/2008";
    QTest::newRow("June 2007: July begins on a Sunday") << 6 << 2007 << "28/06/2007";
    // The day after the month's end is a Thursday too, but belongs to January; the answer has to
    // step back to the 25th.
    QTest::newRow("December 2008: 1 January is a Thursday") << 12 << 2008 << "25/12/2008";
    // Month 13 gives an empty string, which lets a caller tell that there is no such month.
    QTest::newRow("no month") << 13 << 2008 << "";
}

void TestBseReaders::expiryIsTheLastThursday() {
    QFETCH(int, month);
    QFETCH(int, year);
    QFETCH(QString, expiry);
    // Compared as text, so the two-digit day and month with slashes are part of what is checked.
    QCOMPARE(GetExpiryDate(month, year), expiry);
}

void TestBseReaders::bseFoFtp_data() {
    // The values of a row follow the columns set up here: the lines, the AcFilter setting, and the
    // rows expected to be staged.
    readercases::addLayoutColumns();
    QTest::newRow("JAN2008, symbol cut to three, EF")
        << QStringList{foFtp()} << "" << QStringList{staged(kFoFtpRow)};
    // The symbol stays REL although the contract now reads SENSEX, because it comes from field 0.
    // The contract name supplies SecName and the month.
    QTest::newRow("FEB2008, IF")
        << QStringList{foFtp({{1, "IF"}, {3, "SENSEX FEB2008"}})} << ""
        << QStringList{staged(kFoFtpRow, {{"InstType", "FUTIDX"}, {"ExpDt", "28/02/2008"},
                                          {"SecName", "SENSEX FEB2008"}})};
    // Four lines in one file. IO and EO become OPTIDX and OPTSTK, an unknown code such as XO is
    // staged as written, and a symbol of two letters stays whole when cut to three.
    QTest::newRow("IO, EO, codes outside the four, a sell")
        << QStringList{foFtp({{1, "IO"}}), foFtp({{0, "AB"}, {1, "EO"}, {4, "S"}}), foFtp({{1, "XO"}}),
                       foFtp({{1, " EO"}, {3, "REL DEC2008"}})}
        << ""
        << QStringList{staged(kFoFtpRow, {{"InstType", "OPTIDX"}}),
                       staged(kFoFtpRow, {{"InstType", "OPTSTK"}, {"Symbol", "AB"}, {"TScpCD", "AB"},
                                          {"BuySell", "S"}}),
                       staged(kFoFtpRow, {{"InstType", "XO"}}),
                       // The code is compared as the file writes it.
                       staged(kFoFtpRow, {{"InstType", "EO"}, {"ExpDt", "25/12/2008"}, {"SecName", "REL DEC2008"}})};
}

void TestBseReaders::bseFoOnline_data() {
    readercases::addLayoutColumns();
    // The unchanged line: field 12 is filled, so user, order, client and pro/client come from the
    // buyer's half of each pair.
    QTest::newRow("buy: the first field of each pair") << QStringList{foOnline()} << ""
                                                       << QStringList{staged(kFoOnlineRow)};
    // Blanking field 12 is all it takes to turn the good line into a sale.
    QTest::newRow("sell: the second field of each pair, P")
        << QStringList{foOnline({{12, ""}})} << "" << QStringList{staged(kFoOnlineRow, kFoOnlineSale)};
    // Keeps 42 fields and so drops field 42, which belongs to the seller. The length needed
    // depends on the side of the line.
    QTest::newRow("a buy needs no seller's pro/client field")
        << QStringList{kFoOnline.mid(0, 42).join(u',')} << "" << QStringList{staged(kFoOnlineRow)};
    // "I" becomes INS, and a letter without a translation, "Z", is staged as it is. The second
    // line checks this on the seller's field 42.
    QTest::newRow("pro/client I and others")
        << QStringList{foOnline({{41, "I"}}), foOnline({{12, ""}, {42, "Z"}})} << ""
        << QStringList{staged(kFoOnlineRow, {{"ProCli", "INS"}}),
                       staged(kFoOnlineRow, merged(kFoOnlineSale, {{"ProCli", "Z"}}))};
    // Each line stages its own instrument code, even one outside the four
    // after a line of a known code.
    QTest::newRow("instrument codes")
        << QStringList{foOnline({{5, "IO"}, {9, "4500"}, {10, "CE"}}), foOnline({{5, "ZZ"}}),
                       foOnline({{5, "IF"}}), foOnline({{5, "SO"}, {9, "2400.5"}, {10, "PE"}})}
        << ""
        << QStringList{staged(kFoOnlineRow, {{"InstType", "OPTIDX"}, {"StrikePrice", "4500"}, {"OptType", "CE"},
                                             {"SecName", "RELIANCE 27/03/2008 4500 CE"}}),
                       staged(kFoOnlineRow, {{"InstType", "ZZ"}}), staged(kFoOnlineRow, {{"InstType", "FUTIDX"}}),
                       staged(kFoOnlineRow, {{"InstType", "OPTSTK"}, {"StrikePrice", "2400.5"}, {"OptType", "PE"},
                                             {"SecName", "RELIANCE 27/03/2008 2400.5 PE"}})};
    // The strike column gets 0, but SecName takes the blank as the file has it, hence the two
    // spaces before XX.
    QTest::newRow("blank strike is 0") << QStringList{foOnline({{9, ""}})} << ""
                                       << QStringList{staged(kFoOnlineRow, {{"SecName", "RELIANCE 27/03/2008  XX"}})};
    // T200 is not among the terminals added in this file. The capitals in "ABBOTT LTD" are what
    // shows that the mapping was used, as the client code is C001 either way.
    QTest::newRow("mapped terminal, no broker")
        << QStringList{foOnline({{31, "T200"}})} << ""
        << QStringList{staged(kFoOnlineRow, {{"UserId", "T200"}, {"BranchNo", "T200"}, {"ClientName", "ABBOTT LTD"}})};
}

void TestBseReaders::bseEqFtp_data() {
    readercases::addLayoutColumns();
    QTest::newRow("price in paise, date written out") << QStringList{eqFtp()} << "" << QStringList{staged(kEqFtpRow)};
    // Dividing by 100 must keep four decimals: 12345 gives 123.45 and 1234.56 gives 12.3456.
    // "3/3/2008" is the same day written shorter, and the staged time comes out unchanged.
    QTest::newRow("paise to four decimals, another date form")
        << QStringList{eqFtp({{4, "12345"}, {9, "3/3/2008"}}), eqFtp({{4, "1234.56"}, {13, "S"}})} << ""
        << QStringList{staged(kEqFtpRow, {{"Price", "123.45"}}),
                       staged(kEqFtpRow, {{"Price", "12.3456"}, {"BuySell", "S"}})};
    // The user id is staged with its surrounding blanks. For a mapped terminal, U88, the
    // terminal's account replaces the client on the line.
    QTest::newRow("user id with its blanks, mapped terminal")
        << QStringList{eqFtp({{1, " U77 "}}), eqFtp({{1, "U88"}})} << ""
        << QStringList{staged(kEqFtpRow, {{"UserId", " U77 "}}),
                       staged(kEqFtpRow, {{"UserId", "U88"}, {"ClientCode", "T1AC"}, {"ClientName", "TERMINAL ONE"}})};
    // AcFilter 2 cuts two characters from the front of the client code: ABC001 becomes C001, which
    // is a known client. "AB" is cut to nothing, and such a row is still staged, with no client
    // name.
    QTest::newRow("AcFilter 2") << QStringList{eqFtp({{10, "ABC001"}}), eqFtp({{10, "AB"}})} << "2"
                                << QStringList{staged(kEqFtpRow),
                                               staged(kEqFtpRow, {{"ClientCode", ""}, {"Ucc", ""},
                                                                  {"ClientName", "<null>"}})};
}

void TestBseReaders::bseEqOnline_data() {
    readercases::addLayoutColumns();
    QTest::newRow("16 fields: group X, no user id") << QStringList{eqOnline()} << ""
                                                    << QStringList{staged(kEqOnlineRow)};
    // With 20 fields the user id is read, here from field 18, and the group from field 15.
    QTest::newRow("ISIN in field 14, user id in field 18")
        << QStringList{eqOnline({}, {"INE002A01018", "A", "x", "x", " U77 ", "x"})} << ""
        << QStringList{staged(kEqOnlineRow, {{"ExpDt", "A"}, {"UserId", " U77 "}})};
    // When the ISIN sits one field later, the fields after it move along: the group is read from
    // 16 and the user id from 19. U88 is mapped, so the terminal's account is booked.
    QTest::newRow("ISIN in field 15, user id in field 19, mapped")
        << QStringList{eqOnline({}, {"N", "INE002A01018", "T", "x", "x", "U88"})} << ""
        << QStringList{staged(kEqOnlineRow, {{"ExpDt", "T"}, {"UserId", "U88"}, {"ClientCode", "T1AC"},
                                             {"ClientName", "TERMINAL ONE"}})};
    // The first line has 19 fields, one short of carrying a user id, so U77 in field 18 is
    // ignored. The second has 17 with a blank group, which becomes B.
    QTest::newRow("under 20 fields: no user id; blank group is B")
        << QStringList{eqOnline({}, {"INE002A01018", "A", "x", "x", "U77"}), eqOnline({}, {"INE002A01018", "", "x"})}
        << "" << QStringList{staged(kEqOnlineRow, {{"ExpDt", "A"}}), staged(kEqOnlineRow, {{"ExpDt", "B"}})};
    // OWN in field 13 replaces the client by PRO, whatever field 9 says; there is no client name
    // for it. 99 paise give 0.99.
    QTest::newRow("OWN is PRO; paise") << QStringList{eqOnline({{13, "OWN"}, {3, "99"}})} << ""
                                       << QStringList{staged(kEqOnlineRow, {{"ClientCode", "PRO"}, {"Ucc", "PRO"},
                                                                            {"ClientName", "<null>"},
                                                                            {"ProCli", "PRO"}, {"Price", "0.99"}})};
    // The order of the two rules shows in the second line: OWN first makes the client PRO, then
    // the cut of one character leaves RO. ProCli is not cut and stays PRO.
    QTest::newRow("AcFilter 1, after the OWN rule")
        << QStringList{eqOnline({{9, "XC001"}}), eqOnline({{13, "OWN"}})} << "1"
        << QStringList{staged(kEqOnlineRow), staged(kEqOnlineRow, {{"ClientCode", "RO"}, {"Ucc", "RO"},
                                                                   {"ClientName", "<null>"}, {"ProCli", "PRO"}})};
}

void TestBseReaders::bseCdFtp_data() {
    readercases::addLayoutColumns();
    QTest::newRow("buy: expiry's dashes become blanks") << QStringList{cdFtp()} << ""
                                                        << QStringList{staged(kCdFtpRow)};
    // A blank field 10 makes the line a sale, and participant, user, order number and client are
    // taken from the second field of their pairs.
    QTest::newRow("sell")
        << QStringList{cdFtp({{10, ""}})} << ""
        << QStringList{staged(kCdFtpRow, {{"Participant", "PS1"}, {"BuySell", "S"}, {"UserId", "T952"},
                                          {"BranchNo", "T952"}, {"OrdNo", "9702"}, {"ClientCode", "C002"},
                                          {"Ucc", "C002"}, {"ClientName", "Brown & Co"}})};
    // Dropping field 35 takes away just the seller's client. A strike of "abc" is staged as 0 in
    // this layout, while the BSE-FO online reader stops on the same text.
    QTest::newRow("a buy needs no seller's client field; strike")
        << QStringList{kCdFtp.mid(0, 35).join(u','), cdFtp({{7, "abc"}, {8, "CE"}}), cdFtp({{7, "48"}})} << ""
        << QStringList{staged(kCdFtpRow), staged(kCdFtpRow, {{"OptType", "CE"}}),
                       staged(kCdFtpRow, {{"StrikePrice", "48"}})};
    // The buyer's terminal is the one looked up, and its account C003 replaces the client C001 on
    // the line.
    QTest::newRow("mapped terminal, no broker")
        << QStringList{cdFtp({{30, "T962"}})} << ""
        << QStringList{staged(kCdFtpRow, {{"UserId", "T962"}, {"BranchNo", "T962"}, {"ClientCode", "C003"},
                                          {"ClientName", "CEE THREE"}})};
}

void TestBseReaders::bseCdOnline_data() {
    readercases::addLayoutColumns();
    QTest::newRow("buy 1, expiry run together") << QStringList{cdOnline()} << ""
                                                << QStringList{staged(kCdOnlineRow)};
    // "26-Jun-2009" and "26JUN2009" both have to end as "26 JUN 2009", so neither the dashes nor
    // the case may reach the staged row.
    QTest::newRow("sell 2, strike, expiry with dashes")
        << QStringList{cdOnline({{13, "2"}, {5, "80"}, {4, "26-Jun-2009"}})} << ""
        << QStringList{staged(kCdOnlineRow, {{"BuySell", "S"}, {"StrikePrice", "80"}})};
    QTest::newRow("mapped terminal, no broker")
        << QStringList{cdOnline({{17, "T962"}})} << ""
        << QStringList{staged(kCdOnlineRow, {{"UserId", "T962"}, {"BranchNo", "T962"}, {"ClientCode", "C003"},
                                             {"ClientName", "CEE THREE"}})};
}

void TestBseReaders::filters_data() {
    // The values after the lines are the AcFilter setting, the terminal filter, the party filter
    // and the trade numbers expected to remain.
    readercases::addFilterColumns();
    const QStringList foFtpLines = {foFtp({{10, "1"}}), foFtp({{10, "2"}, {7, "C002"}})};
    // T9 matches neither line, yet both are staged: this layout takes no notice of the terminal
    // filter.
    QTest::newRow("BSE-FO ftp: no terminal filter") << "BSE-FO" << "Ftp" << foFtpLines << "" << "T9" << ""
                                                    << QStringList{"1", "2"};
    QTest::newRow("BSE-FO ftp party") << "BSE-FO" << "Ftp" << foFtpLines << "" << "" << "C002" << QStringList{"2"};
    // The buy line's seller field holds C002 too: only the sale's own side counts.
    const QStringList foOnlineLines = {foOnline({{0, "1"}}), foOnline({{0, "2"}, {12, ""}})};
    // T901 is the buyer's terminal; the sale belongs to T902 and is staged all the same.
    QTest::newRow("BSE-FO online: no terminal filter") << "BSE-FO" << "Online" << foOnlineLines << "" << "T901"
                                                       << "" << QStringList{"1", "2"};
    QTest::newRow("BSE-FO online party of the sale") << "BSE-FO" << "Online" << foOnlineLines << "" << ""
                                                     << "C002" << QStringList{"2"};
    QTest::newRow("BSE-FO online party of the buy") << "BSE-FO" << "Online" << foOnlineLines << "" << ""
                                                    << "C001" << QStringList{"1"};
    const QStringList eqFtpLines = {eqFtp({{14, "1"}, {10, "AB1234"}}), eqFtp({{14, "2"}, {1, "U88"}})};
    QTest::newRow("BSE-EQ ftp: no terminal filter") << "BSE-EQ" << "Ftp" << eqFtpLines << "" << "U88" << ""
                                                    << QStringList{"1", "2"};
    // The party filter looks at the code as the file has it, AB1234, before AcFilter cuts it to
    // 1234. The next row filters on the cut code and finds nothing.
    QTest::newRow("BSE-EQ ftp party before the cut") << "BSE-EQ" << "Ftp" << eqFtpLines << "2" << "" << "AB1234"
                                                     << QStringList{"1"};
    QTest::newRow("BSE-EQ ftp party, cut code") << "BSE-EQ" << "Ftp" << eqFtpLines << "2" << "" << "1234"
                                                << QStringList{};
    const QStringList eqOnlineLines = {eqOnline({{2, "1"}}), eqOnline({{2, "2"}, {13, "OWN"}})};
    // The OWN rule comes before the party filter, so the second line is found under PRO.
    QTest::newRow("BSE-EQ online party PRO of OWN") << "BSE-EQ" << "Online" << eqOnlineLines << "" << "" << "PRO"
                                                    << QStringList{"2"};
    // Both lines carry C001 in field 9, but the second has become PRO and drops out. The terminal
    // filter U1 has no effect.
    QTest::newRow("BSE-EQ online party") << "BSE-EQ" << "Online" << eqOnlineLines << "" << "U1" << "C001"
                                         << QStringList{"1"};
    // Two trades that differ in side: the buy belongs to T951 and C001, the sale to T952 and C002.
    // Unlike the layouts above, this one does apply the terminal filter, to the terminal of the
    // line's own side.
    const QStringList cdFtpLines = {cdFtp({{0, "1"}}), cdFtp({{0, "2"}, {10, ""}})};
    QTest::newRow("BSE-CD ftp terminal of the buy") << "BSE-CD" << "Ftp" << cdFtpLines << "" << "T951" << ""
                                                    << QStringList{"1"};
    QTest::newRow("BSE-CD ftp terminal of the sale") << "BSE-CD" << "Ftp" << cdFtpLines << "" << "T952" << ""
                                                     << QStringList{"2"};
    QTest::newRow("BSE-CD ftp party of the sale") << "BSE-CD" << "Ftp" << cdFtpLines << "" << "" << "C002"
                                                  << QStringList{"2"};
    // The second line differs in both terminal and client, so one pair serves both filters.
    const QStringList cdOnlineLines = {cdOnline({{0, "1"}}), cdOnline({{0, "2"}, {17, "T962"}, {11, "C002"}})};
    QTest::newRow("BSE-CD online terminal") << "BSE-CD" << "Online" << cdOnlineLines << "" << "T962" << ""
                                            << QStringList{"2"};
    QTest::newRow("BSE-CD online party") << "BSE-CD" << "Online" << cdOnlineLines << "" << "" << "C001"
                                         << QStringList{"1"};
}

// The terminals are added here too, because the lines use the mapped U88 and T962.
void TestBseReaders::filters() { readercases::checkFilters(addTerminals); }

void TestBseReaders::badLines_data() {
    // A row gives exchange, source, lines, AcFilter and the full text of the stop. In those texts
    // lines count from 1 and fields from 0, so "field 3" is the index used in the changes.
    readercases::addBadLineColumns();
    using readercases::mismatch;
    using readercases::kNotADate;
    const QString noMonth = QStringLiteral("does not end in a month and year such as JAN2008.");
    QTest::newRow("BSE-FO ftp contract year first")
        << "BSE-FO" << "Ftp" << QStringList{foFtp(), foFtp({{3, "REL FUT 2008JAN"}})} << ""
        << "Line 2, field 3 (contract name): \"REL FUT 2008JAN\" " + noMonth;
    QTest::newRow("BSE-FO ftp contract no month") << "BSE-FO" << "Ftp" << QStringList{foFtp({{3, "REL ABC2008"}})}
                                                  << "" << "Line 1, field 3 (contract name): \"REL ABC2008\" " + noMonth;
    // The ending looked for is seven characters, three for the month and four for the year;
    // "JAN08" has five.
    QTest::newRow("BSE-FO ftp contract too short") << "BSE-FO" << "Ftp" << QStringList{foFtp({{3, "JAN08"}})} << ""
                                                   << "Line 1, field 3 (contract name): \"JAN08\" " + noMonth;
    // The quantity is written with two letters O in place of zeros and must not be read as 1.
    QTest::newRow("BSE-FO ftp quantity") << "BSE-FO" << "Ftp" << QStringList{foFtp({{5, "1OO"}})} << ""
                                         << "Line 1, field 5 (quantity): \"1OO\" is not a number.";
    QTest::newRow("BSE-FO ftp too few fields") << "BSE-FO" << "Ftp" << QStringList{kFoFtp.mid(0, 15).join(u'|')}
                                               << "" << "Line 1: 15 fields; the file's layout has 16.";
    QStringList heading = kFoFtp;
    heading[11] = QStringLiteral("Trade Date");
    QTest::newRow("BSE-FO ftp heading line") << "BSE-FO" << "Ftp" << QStringList{heading.join(u'|'), foFtp()} << ""
                                             << mismatch(1, 11, "Trade Date", kNotADate);
    // Fields 0 to 41 are 42 fields, enough for a buy but one short for a sale, whose pro/client is
    // field 42.
    QTest::newRow("BSE-FO online sell line short of its side")
        << "BSE-FO" << "Online" << QStringList{foOnline(), foOnline({{12, ""}}).section(u',', 0, 41)} << ""
        << "Line 2: 42 fields; a sell line of the file's layout has 43.";
    QTest::newRow("BSE-FO online buy line short of its side")
        << "BSE-FO" << "Online" << QStringList{foOnline().section(u',', 0, 40)} << ""
        << "Line 1: 41 fields; a buy line of the file's layout has 42.";
    // A line below 16 fields is refused by the general count, before its side is considered, so
    // the message names neither buy nor sell.
    QTest::newRow("BSE-FO online too few fields") << "BSE-FO" << "Online"
                                                  << QStringList{foOnline().section(u',', 0, 14)} << ""
                                                  << "Line 1: 15 fields; the file's layout has 16.";
    // The form of the date is fine but February has no 31st day, so it is refused and not rolled
    // into March.
    QTest::newRow("BSE-FO online expiry") << "BSE-FO" << "Online" << QStringList{foOnline({{8, "31/02/2008"}})} << ""
                                          << "Line 1, field 8 (expiry date): \"31/02/2008\" is not a date.";
    QTest::newRow("BSE-FO online strike") << "BSE-FO" << "Online" << QStringList{foOnline({{9, "abc"}})} << ""
                                          << "Line 1, field 9 (strike price): \"abc\" is not a number.";
    QTest::newRow("BSE-EQ ftp paise") << "BSE-EQ" << "Ftp" << QStringList{eqFtp({{4, "Rs100"}})} << ""
                                      << "Line 1, field 4 (price in paise): \"Rs100\" is not a number.";
    // The line has another day in field 9, and the message must name that field and quote its
    // text.
    QTest::newRow("BSE-EQ ftp date field is field 9") << "BSE-EQ" << "Ftp" << QStringList{eqFtp({{9, "04/03/2008"}})}
                                                      << "" << mismatch(1, 9, "04/03/2008");
    // A wrong setting is reported with its section and value, at the first line that needs it. A
    // negative number is refused the same way further down.
    QTest::newRow("BSE-EQ ftp AcFilter")
        << "BSE-EQ" << "Ftp" << QStringList{eqFtp()} << "x"
        << "Line 1: Config.ini [BSE-EQ] AcFilter \"x\" is not a number of characters to cut from the client code.";
    QTest::newRow("BSE-EQ online too few fields") << "BSE-EQ" << "Online" << QStringList{eqOnline({}, {"INE"})} << ""
                                                  << "Line 1: 15 fields; the file's layout has 16.";
    // An empty price is a stop here; it is not taken as 0.
    QTest::newRow("BSE-EQ online paise") << "BSE-EQ" << "Online" << QStringList{eqOnline({{3, ""}})} << ""
                                         << "Line 1, field 3 (price in paise): \"\" is not a number.";
    QTest::newRow("BSE-EQ online AcFilter")
        << "BSE-EQ" << "Online" << QStringList{eqOnline()} << "-2"
        << "Line 1: Config.ini [BSE-EQ] AcFilter \"-2\" is not a number of characters to cut from the client code.";
    // Cutting the line after field 34 removes the seller's client, which this sale needs.
    QTest::newRow("BSE-CD ftp sell line short of its side")
        << "BSE-CD" << "Ftp" << QStringList{cdFtp({{10, ""}}).section(u',', 0, 34)} << ""
        << "Line 1: 35 fields; a sell line of the file's layout has 36.";
    QTest::newRow("BSE-CD ftp expiry") << "BSE-CD" << "Ftp" << QStringList{cdFtp({{6, "26-XYZ-2009"}})} << ""
                                       << "Line 1, field 6 (expiry date): \"26-XYZ-2009\" is not a date.";
    QTest::newRow("BSE-CD ftp another day") << "BSE-CD" << "Ftp" << QStringList{cdFtp({{13, "02/03/2008 11:30:00"}})}
                                            << "" << mismatch(1, 13, "02/03/2008 11:30:00");
    // The side must be the number 1 or 2 in this layout, so the letter used by others is refused.
    QTest::newRow("BSE-CD online buy/sell") << "BSE-CD" << "Online" << QStringList{cdOnline({{13, "B"}})} << ""
                                            << "Line 1, field 13 (buy/sell): \"B\" is not a number.";
    // The first line has another day in field 22 and passes, which shows that field 21 alone is
    // held against the trade date. The stop comes on the second line.
    QTest::newRow("BSE-CD online date field is field 21")
        << "BSE-CD" << "Online" << QStringList{cdOnline({{22, "04/03/2008 11:40:00"}}), cdOnline({{21, "x"}})} << ""
        << mismatch(2, 21, "x", kNotADate);
}

void TestBseReaders::badLines() { readercases::checkBadLine(); }

void TestBseReaders::baseExchangeBooksBseFilesUnderItsProducts() {
    // An NSE-FO book reading a BSE-FO ftp file: the file's REL is the BSE-FO
    // product whose ISIN names the NSE-FO product RELIANCE; the expiry stays.
    tradesfixture::Fixture f;
    // The two products share one ISIN and nothing else that would join them: it is the link from
    // the file's REL to the book's RELIANCE.
    tradesfixture::insertRows(
        f.db(),
        QStringLiteral("INSERT INTO ScriptEquity (ExCode, ScpCode, ScpName, NseSymbol, NseShort, ISIN) "
                       "VALUES (?, ?, ?, ?, ?, ?)"),
        {{"BSE-FO", "REL", "Rel BSE", "REL", "EQ", "INE002A01018"},
         {"NSE-FO", "RELIANCE", "Reliance Ind", "RELIANCE", "EQ", "INE002A01018"}});
    // The second line's ACCX is cut to ACC, for which no product was added, so it takes the path
    // without a match.
    ImportContext c = readercases::context(f, f.write(QStringLiteral("bse.txt"), {foFtp(), foFtp({{0, "ACCX"}})}),
                                           QStringLiteral("NSE-FO"), QStringLiteral("Ftp"));
    // The context is built for the NSE-FO book; this makes the reader use the BSE-FO layout. It
    // has to be set before ImportTrades runs.
    c.formatExchange = QStringLiteral("BSE-FO");
    QCOMPARE(ImportTrades(c).staged, qint64(2));
    QCOMPARE(f.prompter.problems(), QString());
    // With a match, Symbol and SecName are those of the NSE-FO product. Without one, ACC keeps the
    // contract name and has no ISIN, but is still staged. TScpCD and TExCode hold the file's own
    // symbol and exchange in both rows.
    QCOMPARE(f.rows(QStringLiteral("SELECT Symbol, SecName, ExpDt, TScpCD, TExCode, ISIN FROM vTrdImp "
                                   "WHERE UID = 'WS1' ORDER BY TradeId")),
             (QStringList{"RELIANCE|Reliance Ind|31/01/2008|REL|BSE-FO|INE002A01018",
                          "ACC|REL FUT JAN2008|31/01/2008|ACC|BSE-FO|<null>"}));
}

// Runs on a QCoreApplication, as these tests open no window; a test needing widgets could not be
// added here without changing this.
QTEST_GUILESS_MAIN(TestBseReaders)
#include "tst_bsereaders.moc"
