#include "Upgrade.h"

#include "Context.h"
#include "IniFile.h"
#include "SchemaDefs.h"

#include <exception>

namespace quillon {

namespace {

using schema::quoted;

// Tables that only the upgrade creates.
const schema::TableDef kNDScript = {"NDScript", "NDKey:id ExCode ScpCode ScpName NDSDt NDEDt"};
const schema::TableDef kRPLMast = {
    "RPLMast", "RPLId:id ExCode! RPLCode! Type! GLCode! GLName! RPLRate:num0 StartDt EndDt"};
const schema::TableDef kTrdBank = {"TrdBank", "ExCode SettCode TrdDate TrdNo OrdNo"};

const QString kMcxExempt = QStringLiteral(
    "ALMOND,BARLEY,CARDAMOM,CHANA,CORIANDER,COTTON,KAPASKHALI,GUARSEED,KAPAS,POTATO,SOYBEAN,WHEAT,JEERA,MAIZE,"
    "CASTORSD5T,CASTORSEED,SRJUTEKOL,BLCKPEPPER,MSTURSEED,REDCHILLI,SSOYMLNDR,STRMRCNZM");
const QString kNcdexExempt = QStringLiteral(
    "BARLEYJPR,CASTORSEED,CHARJDDEL,DHANIYA,KAPASSRNR,COCUDAKL,GUARSEED,JEERAUNJHA,MAIZERABI,PPRMLGKOC,POTATO,"
    "RMSEED,CHLL334GTR,SYBEANIDR,SBMEALIDR,TMCFGRNZM,WHTSMQDELI,BADAM,JUTRAWKOL");

// Scratch and staging tables: they hold only a run's workings, and the
// program (or the report engine) makes them again when they are missing. A
// step over one that is missing creates it first from its base definition.
bool isScratchTable(const QString& table) {
    static const QStringList scratch = {QStringLiteral("vTrdImp"), QStringLiteral("vTrade"),
                                        QStringLiteral("vBS"),     QStringLiteral("vPNL"),
                                        QStringLiteral("vMrgnRpt"), QStringLiteral("vMTMMrgnRpt")};
    return scratch.contains(table);
}

bool isAlreadyThere(const DbError& e) {
    return e.text().contains(QLatin1String("duplicate column name"), Qt::CaseInsensitive) ||
           e.text().contains(QLatin1String("already exists"), Qt::CaseInsensitive);
}

// The statements of the upgrade on one connection. Additions of something
// that is already there are skipped; every other failure throws DbError.
class Steps {
public:
    explicit Steps(Database& db) : m_db(db) {}

    // One column word of SchemaDefs.h, e.g. "FixRate:num0".
    void addColumn(const QString& table, const QString& word) {
        if (isScratchTable(table)) createTable(schema::baseTable(table));
        const QString column = word.section(QLatin1Char(':'), 0, 0);
        if (m_db.columnExists(table, column)) return;
        try {
            m_db.exec(QStringLiteral("ALTER TABLE %1 ADD COLUMN %2").arg(quoted(table), schema::columnSql(word)));
        } catch (const DbError& e) {
            if (!isAlreadyThere(e)) throw;
        }
    }

    void addColumns(const QString& table, const QStringList& words) {
        for (const QString& w : words) addColumn(table, w);
    }

    void createTable(const schema::TableDef& table) {
        if (m_db.tableExists(QLatin1String(table.name))) return;
        try {
            m_db.exec(schema::createTableSql(table));
        } catch (const DbError& e) {
            if (!isAlreadyThere(e)) throw;
        }
    }

    void dropTable(const QString& table) {
        if (!m_db.tableExists(table)) return;
        m_db.exec(QStringLiteral("DROP TABLE %1").arg(quoted(table)));
    }

    void run(const QString& sql, const QVariantList& values = {}) { m_db.exec(sql, values); }

private:
    Database& m_db;
};

void runDatabaseSteps(Database& db, const WorkingContext& ctx) {
    Steps s(db);

    // Jet's ordinal positions, column widenings (ALTER COLUMN ... VARCHAR(n))
    // and the allow/forbid empty text properties have no meaning for SQLite
    // text columns; those steps are left out where they would stand.

    // Instrument type of a brokerage slab.
    s.addColumn(QStringLiteral("Brokerage"), QStringLiteral("ScpType"));

    // No-delivery periods.
    s.createTable(kNDScript);

    // The value given to RPFlag of existing slabs and charges.
    QString opBrkg = ReadINI(QStringLiteral("Setup"), ctx.prefixed(QStringLiteral("OpBrkg")), ctx.configPath());
    if (opBrkg.isEmpty()) opBrkg = QStringLiteral("Yes");

    // Option brokerage rule flag of slabs, charges and the charges register.
    s.addColumn(QStringLiteral("Brokerage"), QStringLiteral("RPFlag"));
    s.run(QStringLiteral("UPDATE Brokerage SET RPFlag = ? WHERE RPFlag IS NULL"), {opBrkg});
    s.addColumns(QStringLiteral("ChrgMast"), {QStringLiteral("ScpType"), QStringLiteral("RPFlag")});
    s.run(QStringLiteral("UPDATE ChrgMast SET RPFlag = ? WHERE RPFlag IS NULL"), {opBrkg});
    s.addColumns(QStringLiteral("ChrgReg"), {QStringLiteral("ScpType"), QStringLiteral("RPFlag")});
    s.run(QStringLiteral("UPDATE ChrgReg SET RPFlag = ? WHERE RPFlag IS NULL"), {opBrkg});

    // ISIN of products, exchange margins, ledger posting of commission.
    s.addColumn(QStringLiteral("ScriptEquity"), QStringLiteral("ISIN"));
    s.addColumns(QStringLiteral("MrgnReg"),
                 {QStringLiteral("IntialMrgn:num"), QStringLiteral("ExposureMrgn:num"), QStringLiteral("ExRcpt:num")});
    s.addColumn(QStringLiteral("CmsnMast"), QStringLiteral("LdgrPosting:flag"));

    // Commission register: posting flag and the client's commission code.
    s.addColumns(QStringLiteral("CmsnReg"), {QStringLiteral("PostFlag:flag"), QStringLiteral("CmsnCode")});
    s.run(QStringLiteral("UPDATE CmsnReg SET CmsnCode = "
                         "(SELECT Party.CmsnCode FROM Party WHERE Party.PtyCode = CmsnReg.RefCode) "
                         "WHERE EXISTS (SELECT 1 FROM Party WHERE Party.PtyCode = CmsnReg.RefCode)"));

    // Order time and day count; vTrade keeps exactly the columns of Trade, so
    // it gains the same.
    s.addColumns(QStringLiteral("Trade"), {QStringLiteral("OrdTime"), QStringLiteral("DCount:int0")});
    s.addColumns(QStringLiteral("vTrade"), {QStringLiteral("OrdTime"), QStringLiteral("DCount:int0")});
    s.addColumn(QStringLiteral("Brokerage"), QStringLiteral("DCount:int0"));

    // The workstation key of the staging rows, and its index.
    s.addColumn(QStringLiteral("vMrgnRpt"), QStringLiteral("FamilyCode"));
    s.addColumn(QStringLiteral("vTrdImp"), QStringLiteral("UID"));
    s.run(QStringLiteral("CREATE INDEX IF NOT EXISTS \"ixvTrdImp_UID\" ON \"vTrdImp\" (\"UID\")"));

    // Widenings only: vTrdImp.UserId, TrmnlMast.TrmnlId, CmsnMast.CmsnPrcnt.

    // Exemption flag of charges and the charges code of parties
    // (Ledger.Desc and vTrdImp.TradeNo are widenings only).
    s.addColumn(QStringLiteral("ChrgMast"), QStringLiteral("ExmpFlag"));
    s.run(QStringLiteral("UPDATE ChrgMast SET ExmpFlag = 'No' WHERE ExmpFlag IS NULL"));
    s.addColumn(QStringLiteral("Party"), QStringLiteral("ChrgCode"));
    s.run(QStringLiteral("UPDATE Party SET ChrgCode = BrkCode "
                         "WHERE BrkCode IN (SELECT ChrgCd FROM ChrgMast) AND ChrgCode IS NULL"));

    // Previous-year balances and the trade file's own codes.
    s.addColumn(QStringLiteral("vPNL"), QStringLiteral("PYBalance:num"));
    s.addColumn(QStringLiteral("vBS"), QStringLiteral("PYBalance:num"));
    const QStringList fileCodes = {QStringLiteral("TExCode"), QStringLiteral("TScpCD"), QStringLiteral("ISIN")};
    s.addColumns(QStringLiteral("vTrdImp"), fileCodes);
    s.addColumns(QStringLiteral("Trade"), fileCodes);
    s.addColumns(QStringLiteral("vTrade"), fileCodes);

    // Remisier sharing. The look-up runs on this connection so that it
    // sees this transaction's own work.
    s.addColumn(QStringLiteral("Party"), QStringLiteral("RPLCode"));
    s.createTable(kRPLMast);
    s.addColumns(QStringLiteral("RPLMast"), {QStringLiteral("CrossPosting"), QStringLiteral("RevPosting")});
    s.addColumns(QStringLiteral("CmsnMast"), {QStringLiteral("StartDt"), QStringLiteral("EndDt")});

    // Commission codes without dates get the year's.
    s.run(QStringLiteral("UPDATE CmsnMast SET StartDt = ?, EndDt = ? WHERE StartDt IS NULL"),
          {ctx.vYearStart, ctx.vYearEnd});

    // Fixed brokerage; broker of an imported trade (forbidding empty text
    // is left out).
    s.addColumn(QStringLiteral("Brokerage"), QStringLiteral("FixRate:num0"));
    s.run(QStringLiteral("UPDATE Brokerage SET FixRate = 0 WHERE FixRate IS NULL"));
    s.run(QStringLiteral("UPDATE Brokerage SET DCount = 0 WHERE DCount IS NULL"));
    s.addColumn(QStringLiteral("vTrdImp"), QStringLiteral("BrokerCode"));

    // Broker of a terminal.
    s.addColumn(QStringLiteral("TrmnlMast"), QStringLiteral("BrokerCode"));

    // The report template scratch tables start again empty.
    for (const char* z : {"zBWS", "zDB", "zOP"}) {
        s.dropTable(QLatin1String(z));
        s.run(schema::createTableSql(schema::baseTable(QLatin1String(z))));
    }
    s.addColumns(QStringLiteral("zDB"),
                 {QStringLiteral("FinBal:num0"), QStringLiteral("MrgnDr:num0"), QStringLiteral("MrgnCr:num0")});

    // Reverse brokerage of remisier sharing.
    s.addColumn(QStringLiteral("RPLMast"), QStringLiteral("RevBrkg"));
    s.run(QStringLiteral("UPDATE RPLMast SET RevBrkg = 'Beneficiary' WHERE RevBrkg IS NULL"));

    // Slab columns that are never Null.
    s.run(QStringLiteral("UPDATE Brokerage SET ScpType = '' WHERE ScpType IS NULL"));
    s.run(QStringLiteral("UPDATE Brokerage SET AcCode = '' WHERE AcCode IS NULL"));
    s.run(QStringLiteral("UPDATE Brokerage SET ScpCode = '' WHERE ScpCode IS NULL"));

    // Trade numbers of the duplicate test.
    s.createTable(kTrdBank);

    // The keys the trade import and save search a day's trades by (a year
    // file made before the base index existed gains it here).
    s.run(QStringLiteral("CREATE INDEX IF NOT EXISTS \"ixTrade_ExCode_SettCode_TrdDate\" "
                         "ON \"Trade\" (\"ExCode\", \"SettCode\", \"TrdDate\")"));
    s.run(QStringLiteral("CREATE INDEX IF NOT EXISTS \"ixTrdBank_ExCode_SettCode_TrdDate\" "
                         "ON \"TrdBank\" (\"ExCode\", \"SettCode\", \"TrdDate\")"));

    // The last pre-printed contract-note number of each exchange, kept with
    // the company's year so that its workstations count on from one number.
    s.run(QStringLiteral("CREATE TABLE IF NOT EXISTS ContractCounter ("
                         "ExCode TEXT COLLATE NOCASE PRIMARY KEY, LastNo INTEGER NOT NULL)"));

    // The file carries its own mark; Config.ini is written after the commit.
    s.run(QStringLiteral("PRAGMA user_version = %1").arg(kUpgradedUserVersion));
}

// The empty text when every key was written, else why not. Version comes
// last and is written only after all the others.
QString writeConfigKeys(const QString& file) {
    // In this order; every key is written without the company prefix.
    const struct {
        const char* section;
        const char* key;
        QString value;
    } keys[] = {
        {"MCX", "ExmpScp", kMcxExempt},
        {"NCDEX", "ExmpScp", kNcdexExempt},
        {"NSE-FO", "Symbol", QStringLiteral("1")},
        {"NSE-FO", "Type", QStringLiteral("2")},
        {"NSE-FO", "Percent", QStringLiteral("13")},
        {"BSE-EQ", "T2TGrp", QStringLiteral("T, Z, XT,")},
        {"NSE-EQ", "T2TGrp", QStringLiteral("BE,BZ,")},
        {"NSE-FO", "TradeCombo", QStringLiteral("N")},
        {"Setup", "Version", kSchemaVersion},
    };
    IniFile ini(file);
    for (const auto& k : keys) {
        if (!ini.setValue(QLatin1String(k.section), QLatin1String(k.key), k.value))
            return QStringLiteral("Cannot write %1: %2").arg(file, ini.errorString());
    }
    return {};
}

} // namespace

UpgradeResult UpgradeYearDatabase(WorkingContext& ctx, bool writeConfig) {
    if (!ctx.vDb || !ctx.vDb->isOpen()) return {false, QStringLiteral("The year database is not open.")};
    try {
        Transaction tx(*ctx.vDb);
        runDatabaseSteps(*ctx.vDb, ctx);
        tx.commit();
    } catch (const DbError& e) {
        return {false, e.text()};
    } catch (const std::exception& e) {
        return {false, QString::fromStdString(e.what())};
    }
    if (writeConfig) {
        // The database is up to date and marked; without Version the whole
        // upgrade runs again at the next start, which changes nothing more.
        const QString error = writeConfigKeys(ctx.configPath());
        if (!error.isEmpty()) return {false, error};
    }
    return {};
}

bool isYearDatabaseUpgraded(WorkingContext& ctx) {
    if (!ctx.vDb || !ctx.vDb->isOpen()) return false;
    try {
        return ctx.vDb->scalar(QStringLiteral("PRAGMA user_version")).toInt() >= kUpgradedUserVersion;
    } catch (const DbError&) {
        return false;
    }
}

UpgradeResult bringYearDatabaseUpToDate(WorkingContext& ctx) {
    if (ReadINI(QStringLiteral("Setup"), QStringLiteral("Version"), ctx.configPath()) != kSchemaVersion)
        return UpgradeYearDatabase(ctx, true);
    if (!isYearDatabaseUpgraded(ctx)) return UpgradeYearDatabase(ctx, false);
    return {};
}

} // namespace quillon
