/*
 * Turns compact table and index definitions into SQLite CREATE statements and runs them. For a
 * table, columnWords resolves a copy to the words of its source, columnSql translates one word and
 * createTableSql joins the parts; createIndexSql builds the statement of an index. The two public
 * create functions pass their own table and index lists to createAll, which works inside one
 * transaction.
 */
#include "Schema.h"
#include "SchemaDefs.h"

#include <stdexcept>

namespace quillon {
namespace schema {

namespace {

// Setup database.
const QList<TableDef> kSetupTables = {
    {"YearManager", "CompanyCode YearCode StartDate EndDate CFYear YearDatabase"},
    {"CompanyProfile",
     "Number:key Name Add1 Add2 Add3 Add4 CompanyCode Exchanges PrePrintedBill PrePrintedContract", nullptr,
     "CHECK (\"Number\" BETWEEN 1 AND 9), "
     "CHECK (length(\"Exchanges\") = 11 AND \"Exchanges\" NOT GLOB '*[^TF]*')"},
    {"InstallSetting", "Name:textkey Value"},
};

// Company-year database as it stands before the 7.00 upgrade. Columns and
// tables that the upgrade adds are not here (see Upgrade.cpp).
const QList<TableDef> kBaseTables = {
    // Masters.
    {"Party", "PtyCode PtyName Type SubType AcShort Group SubGroup BrkCode CmsnCode "
              "Add1 Add2 Add3 City PinCd Phone Notes UpdateFlag"},
    {"ScriptEquity", "ExCode ScpCode ScpName MktLot:num Multiplier:num QuotMultiplier:num NseSymbol NseShort"},
    {"Script", "ExCode ScpCode ScpName StrikePrice:num ExpiryDate MktLot:num Multiplier:num QuotMultiplier:num "
               "ScpType OpType NseSymbol ProductCode"},
    {"ScriptRate", "ExCode ScpCode ScpName ScpRate:num ScpDate"},
    {"Settlement", "ExCode SettCode SettDtFrom SettDtTo BillDt BillPrc:flag CfPrc:flag"},
    {"TrmnlMast", "TrmnlMastID:id ExCode TrmnlID AcCode AcName"},

    // Tariffs.
    {"Brokerage", "BrkId:id BrkCode ExCode TrnType BrkType:int ScpCode ScpName RateFrom:num RateTo:num SlabType "
                  "MinRate:num Prcnt:num RndAmt:num RndTo:num StartDt EndDt AcCode"},
    {"ChrgMast", "ChrgID:id ChrgCd ExCode TradeType GLCode GLName ChargeOn ScpCode ScpName "
                 "MinRate:num ChrgAmt:num AmtPer:num StartDt EndDt RndAmt:num RndTo:num"},
    {"CmsnMast", "CmsnID:id ExCode CmsnCode CmsnType AcCode AcName CmsnPrcnt"},
    {"ScpMrgn", "ScpMrgnId:id ExCode SettCode TrdDate ScpCode ScpName ScpMrgn:num"},

    // Transactions and registers.
    {"Trade", "TradeId:id ExCode SettCode TrdDate TrdFlag TrdType InsType ScpCode ScpName Qty:num Price:num "
              "Multiplier:num Buyer Seller BuyerPrice:num SellerPrice:num TrdNo TrdTime OrdNo Ucc "
              "BOpenPs:num SOpenPs:num BillFlag:num BBillNo SBillNo BillDt BBillOpn:num SBillOpn:num"},
    {"Ledger", "Type BookCode SettCode Dt SrNo PtyCode PtyName Bank Branch ChqNo DAmt:num CAmt:num Desc"},
    {"MrgnReg", "ExCode SettCode TrdDate PtyCode ScpCode ScpName ScpMrgn:num DrAmt:num CrAmt:num"},
    {"ChrgReg", "ChrgRegId:id ExCode SettCode ChrgDate PtyCode PtyName TrnType ChargeOn ChrgAmt:num RefAmt:num "
                "GlCode GlName ScpCode"},
    {"CmsnReg", "ExCode SettCode Dt PtyCode PtyName RefCode BrkgAmt:num Amount:num"},

    // Staging and scratch tables.
    {"vTrdImp", "TradeId:id TradeNo TradeStatus InstType Symbol ExpDt StrikePrice:num OptType SecName BookType "
                "BookTypeName MktType UserId BranchNo BuySell TrdQty:num Price:num ProCli ClientCode ClientName "
                "Ucc Participant OpnCloseFlg CUFlag ActivityTime LModiTime OrdNo OppBrkId"},
    {"vTrade", nullptr, "Trade"},
    {"vScript", nullptr, "Script"},
    {"vScriptEquity", nullptr, "ScriptEquity"},
    {"vBillBack", "PtyCode BillNo"},
    {"vLdgr", nullptr, "Ledger"},
    {"vBS", "PtyCode PCode Parent PtyName Key Type SubType PType Level:int Balance:num Schedule UID AcShort"},
    {"vPNL", nullptr, "vBS"},
    {"vBS_PY", nullptr, "vBS"},
    {"vPNL_PY", nullptr, "vBS"},
    {"vMrgnRpt", "PtyCode PtyName PtyGroup ColletMrgn:num IMBal:num ExIM:num UBMrgn:num MTMMrgn:num Balance:num UID"},
    {"vMTMMrgnRpt", "PtyCode ExCode ScpCode NetQty:num NetAmt:num IMMargin:num UID"},
    // Report template scratch tables; the upgrade drops and re-creates them
    // from these definitions (zDB then gains FinBal, MrgnDr and MrgnCr).
    {"zBWS", "SettCode PGroup PtyCode PtyName BillNo BillDt BillAmt:num0 LAmt:num0 DMargin:num0"},
    {"zDB", "TradeID ExCode SettCode TradeDt:datetime TrdType TrdFlag OrdNo TrdNo TrdTime PGroup PtyCode PtyName "
            "Add1 Add2 Add3 City PinCd TrnType ScpCode ScpName TMulti:num1 NSEShort Qty:num0 Price:num0 Brok:num0 "
            "NetPrice:num0 Amount:num0 BillDt:datetime BillNo DelQty:num0 BQty:num0 SQty:num0"},
    {"zOP", "ExCode SettCode PGroup PtyCode PtyName TrdType ScpCode ScpName TMulti:num1 NSEShort MktLot:num0 "
            "NetQty:num0 NetAmt:num0 ScpRate:num0 BFQty:num0 BFAmt:num0 STQty:num0 STAmt:num0"},
    // T_Party is a link to the next year's Party made by the year-end
    // carry-forward; it is no table of its own.
};

// One index to create. columns holds bare column names parted by spaces, without the kind suffixes
// of a table's column words, because createIndexSql quotes them as they stand.
struct IndexDef {
    const char* table;
    const char* columns;
    bool unique = false;
};

// Indexes on the keys that lookups and runs search. Plain columns only: an
// index over a registered function would leave the file unwritable for any
// client that lacks the function.
const QList<IndexDef> kSetupIndexes = {
    {"YearManager", "CompanyCode YearCode", true},
};

// A unique entry also rejects codes that differ only in ASCII case: the text columns are created
// with COLLATE NOCASE and an index takes over the collation of its column. ScriptRate is not
// unique, so one script may have several rows for the same date.
const QList<IndexDef> kBaseIndexes = {
    {"Party", "PtyCode", true},
    {"ScriptEquity", "ExCode ScpCode", true},
    {"Script", "ExCode ScpCode", true},
    {"ScriptRate", "ExCode ScpCode ScpDate"},
    {"Settlement", "ExCode SettCode", true},
    {"TrmnlMast", "ExCode TrmnlID"},
    {"Brokerage", "BrkCode ExCode"},
    {"ScpMrgn", "ExCode SettCode TrdDate"},
    {"Trade", "ExCode SettCode TrdDate"},
    {"Trade", "Buyer"},
    {"Trade", "Seller"},
    {"Ledger", "PtyCode"},
    {"Ledger", "BookCode"},
    {"MrgnReg", "ExCode SettCode TrdDate"},
    {"ChrgReg", "ExCode SettCode"},
    {"CmsnReg", "ExCode SettCode"},
};

QString createIndexSql(const IndexDef& index) {
    const QStringList columns = QString::fromLatin1(index.columns).split(QLatin1Char(' '), Qt::SkipEmptyParts);
    // The name carries the columns because index names must differ within a database: the two
    // single-column indexes on Trade become ixTrade_Buyer and ixTrade_Seller.
    const QString name = QStringLiteral("ix%1_%2").arg(QLatin1String(index.table), columns.join(QLatin1Char('_')));
    QStringList quotedColumns;
    for (const QString& c : columns) quotedColumns << quoted(c);
    return QStringLiteral("CREATE %1INDEX %2 ON %3 (%4)")
        .arg(index.unique ? QStringLiteral("UNIQUE ") : QString(), quoted(name), quoted(QLatin1String(index.table)),
             quotedColumns.join(QStringLiteral(", ")));
}

// Matches without regard to case, as SQLite does with table names. The result points into the
// given list, so it is valid only as long as that list; nullptr means no match.
const TableDef* findIn(const QList<TableDef>& tables, const QString& name) {
    for (const TableDef& t : tables)
        if (name.compare(QLatin1String(t.name), Qt::CaseInsensitive) == 0) return &t;
    return nullptr;
}

// The column words of a definition, following copyOf.
QStringList columnWords(const TableDef& table) {
    // A copy has no column words of its own, so this must be settled before columns is read. The
    // source is looked up among the base tables only. The recursion lets a copy name another copy,
    // but the chain has to end at a table with its own words.
    if (table.copyOf) {
        const TableDef* source = findIn(kBaseTables, QLatin1String(table.copyOf));
        if (!source) throw std::logic_error(std::string("no table to copy: ") + table.copyOf);
        // TradeId:id of Trade becomes TradeId:int in vTrade, which therefore has no primary key
        // and accepts repeated ids.
        QStringList words = columnWords(*source);
        // A copy keeps the values of the autonumber, not its numbering.
        for (QString& w : words) w.replace(QStringLiteral(":id"), QStringLiteral(":int"));
        return words;
    }
    return QString::fromLatin1(table.columns).split(QLatin1Char(' '), Qt::SkipEmptyParts);
}

// Tables go first because an index needs its table. The statements have no IF NOT EXISTS, so the
// database must not hold these tables yet. The commit comes last and is not reached when a
// statement throws.
void createAll(Database& db, const QList<TableDef>& tables, const QList<IndexDef>& indexes) {
    Transaction tx(db);
    for (const TableDef& t : tables) db.exec(createTableSql(t));
    for (const IndexDef& i : indexes) db.exec(createIndexSql(i));
    tx.commit();
}

} // namespace

// Quoting is what allows column names such as Group and Desc, which are SQL keywords and would
// otherwise be syntax errors. A quote inside the name is doubled so that it does not end the
// identifier.
QString quoted(const QString& identifier) {
    QString q = identifier;
    q.replace(QLatin1Char('"'), QStringLiteral("\"\""));
    return QLatin1Char('"') + q + QLatin1Char('"');
}

// Qty:num0! becomes "Qty" REAL DEFAULT 0 NOT NULL. The exclamation mark has to come off before the
// split at the colon, or the kind would read num0! and be refused as unknown.
QString columnSql(const QString& word) {
    QString w = word;
    bool notNull = false;
    if (w.endsWith(QLatin1Char('!'))) {
        notNull = true;
        w.chop(1);
    }
    const int colon = w.indexOf(QLatin1Char(':'));
    const QString name = colon < 0 ? w : w.left(colon);
    const QString kind = colon < 0 ? QString() : w.mid(colon + 1);
    if (name.isEmpty()) throw std::logic_error("empty column name in " + word.toStdString());

    // Kinds are compared exactly, and an unknown one throws instead of quietly becoming text.
    // NOCASE on text columns makes plain SQL comparisons with them ignore ASCII case.
    // AUTOINCREMENT is accepted by SQLite only after INTEGER PRIMARY KEY, and keeps the numbers of
    // deleted rows from being given out again.
    QString type;
    if (kind.isEmpty()) type = QStringLiteral("TEXT COLLATE NOCASE");
    else if (kind == QLatin1String("num")) type = QStringLiteral("REAL");
    else if (kind == QLatin1String("num0")) type = QStringLiteral("REAL DEFAULT 0");
    else if (kind == QLatin1String("num1")) type = QStringLiteral("REAL DEFAULT 1");
    else if (kind == QLatin1String("int")) type = QStringLiteral("INTEGER");
    else if (kind == QLatin1String("int0")) type = QStringLiteral("INTEGER DEFAULT 0");
    else if (kind == QLatin1String("flag")) type = QStringLiteral("INTEGER DEFAULT 0");
    else if (kind == QLatin1String("id")) type = QStringLiteral("INTEGER PRIMARY KEY AUTOINCREMENT");
    else if (kind == QLatin1String("key")) type = QStringLiteral("INTEGER PRIMARY KEY");
    else if (kind == QLatin1String("textkey")) type = QStringLiteral("TEXT PRIMARY KEY COLLATE NOCASE");
    else if (kind == QLatin1String("datetime")) type = QStringLiteral("DATETIME");
    else throw std::logic_error("unknown column kind in " + word.toStdString());

    return quoted(name) + QLatin1Char(' ') + type + (notNull ? QStringLiteral(" NOT NULL") : QString());
}

// Goes through columnWords, so a copy reports the names of its source. The exclamation mark is
// removed separately because a word without a kind, such as Name!, has no colon to cut it off.
QStringList columnNames(const TableDef& table) {
    QStringList names;
    for (const QString& w : columnWords(table)) names << w.section(QLatin1Char(':'), 0, 0).remove(QLatin1Char('!'));
    return names;
}

// Table constraints follow the columns, as SQLite's grammar demands. They come from this
// definition alone: a copy takes over the columns of its source but not its constraints.
QString createTableSql(const TableDef& table) {
    QStringList parts;
    for (const QString& w : columnWords(table)) parts << columnSql(w);
    if (table.constraints) parts << QString::fromLatin1(table.constraints);
    return QStringLiteral("CREATE TABLE %1 (%2)").arg(quoted(QLatin1String(table.name)), parts.join(QStringLiteral(", ")));
}

const QList<TableDef>& baseTables() { return kBaseTables; }

const TableDef& baseTable(const QString& name) {
    const TableDef* t = findIn(kBaseTables, name);
    if (!t) throw std::logic_error("no base table " + name.toStdString());
    return *t;
}

} // namespace schema

// The CHECKs on CompanyProfile make the database refuse a number outside 1 to 9 and an exchange
// text that is not eleven capital letters T or F: TFTFFFFFFFF passes, TF does not. A NULL exchange
// text passes too, because a CHECK fails only when it is false.
void createSetupTables(Database& setupDb) {
    schema::createAll(setupDb, schema::kSetupTables, schema::kSetupIndexes);
}

void createBaseTables(Database& yearDb) {
    schema::createAll(yearDb, schema::kBaseTables, schema::kBaseIndexes);
}

} // namespace quillon
