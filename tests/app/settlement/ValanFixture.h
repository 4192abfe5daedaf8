#pragma once
// Two year files of one company for the Valan utility: this year's
// settlements (one billed) and next year's, the setup database that lists
// both years (and a year of another company), the seams, and steps that
// record the order they ran in and the run context they saw.

#include "Context.h"
#include "Database.h"
#include "IniFile.h"
#include "Schema.h"
#include "Upgrade.h"
#include "YearFile.h"
#include "SettlementRun.h"
#include "Startup.h"
#include "TestDoubles.h"

#include <QDir>
#include <QSqlQuery>
#include <QTemporaryDir>
#include <memory>

namespace valanfixture {

// One prepared statement serves all the rows, bound by position, so each row must match the
// placeholders in number and order.
inline void insertRows(quillon::Database& db, const QString& sql, const QList<QVariantList>& rows) {
    QSqlQuery q = db.prepare(sql);
    for (const QVariantList& r : rows)
        quillon::Database::execPrepared(q, r);
}

// What a step saw when it ran.
struct Ran {
    QString step;
    // Held by value, so plain fields such as the settlement code and dates stay as they were at
    // the call even if the caller changes its context for the next step. The database pointer
    // inside still refers to the live database, not to a snapshot.
    quillon::settlement::RunContext context;
};

struct Fixture {
    QTemporaryDir dir;
    quillon::WorkingContext ctx;
    quillon::ScriptedPrompter prompter;
    quillon::RecordingProgress progress;
    quillon::FixedClock clock;
    quillon::FakeHost host;
    quillon::RecordingCommands commands;
    quillon::Services services{prompter, host, clock, commands};
    QList<Ran> ran;

    // Built from ctx.vDataFolder, so it is valid only once the constructor has set that folder.
    // The file name has to match the 2009-2010 row in YearManager.
    QString nextYearPath() const { return ctx.vDataFolder + QStringLiteral("/F0109-10.db"); }

    Fixture() {
        ctx.installFolder = dir.path();
        ctx.vDataFolder = dir.filePath(QStringLiteral("Database"));
        // SQLite creates a missing file but not a missing folder, so this must come before either
        // year file is made.
        QDir().mkpath(ctx.vDataFolder);
        ctx.vCompanyCode = QStringLiteral("C01");
        ctx.vIniPrefix = QStringLiteral("02");
        ctx.vYearCode = QStringLiteral("2008-2009");
        ctx.vYearStart = QStringLiteral("01/04/2008");
        ctx.vYearEnd = QStringLiteral("31/03/2009");
        ctx.vExCode = QStringLiteral("NSE-FO");
        ctx.vSettCode = QStringLiteral("0012");
        // NSE-FO, NCDEX, NSE-EQ enabled.
        ctx.vExchangeFlags = quillon::exchangeFlagsFromText(QStringLiteral("FFFFFFFFFFF"));
        for (int n : {1, 3, 6})
            ctx.vExchangeFlags[size_t(n - 1)] = quillon::ExchangeFlag{QString::number(n), QStringLiteral("T")};

        ctx.vSetupDb = std::make_unique<quillon::Database>();
        ctx.vSetupDb->open(dir.filePath(QStringLiteral("Setup.db")), quillon::Database::Mode::Create);
        quillon::createSetupTables(*ctx.vSetupDb);
        // The years are out of date order and C02 sits among the C01 rows, so neither row order
        // nor position picks the right year. Only the two C01 years 2008-2009 and 2009-2010 get a
        // file here. The 2010-2011 entry is a relative path that leads from the data folder up
        // into the install folder.
        insertRows(*ctx.vSetupDb,
                   QStringLiteral("INSERT INTO YearManager (CompanyCode, YearCode, StartDate, EndDate, YearDatabase) "
                                  "VALUES (?, ?, ?, ?, ?)"),
                   {
                       {"C01", "2009-2010", "01/04/2009", "31/03/2010", "F0109-10.db"},
                       {"C02", "2007-2008", "01/04/2007", "31/03/2008", "F0207-08.db"},
                       {"C01", "2008-2009", "01/04/2008", "31/03/2009", "F0108-09.db"},
                       {"C01", "2010-2011", "01/04/2010", "31/03/2011", "../F0110-11.db"},
                   });

        ctx.vDatabaseName = ctx.vDataFolder + QStringLiteral("/F0108-09.db");
        // A year file as the program opens it: upgraded (the steps read the upgrade's columns).
        ctx.vDb = yearfile::makeYearFile(ctx.vDatabaseName, ctx.vYearStart, ctx.vYearEnd);
        // Settlement 0010 is the billed one, with BillPrc -1, and it lies wholly before the year
        // start of 01/04/2008 although its bill date is that day. The NSE-FO periods follow on
        // without gaps: 0011 ends on 07/04 and 0012 starts on 08/04. 0013 has no bill date at all.
        insertRows(*ctx.vDb,
                   QStringLiteral("INSERT INTO Settlement (ExCode, SettCode, SettDtFrom, SettDtTo, BillDt, BillPrc) "
                                  "VALUES (?, ?, ?, ?, ?, ?)"),
                   {
                       {"NSE-FO", "0010", "24/03/2008", "31/03/2008", "01/04/2008", -1},
                       {"NSE-FO", "0011", "01/04/2008", "07/04/2008", "08/04/2008", 0},
                       {"NSE-FO", "0012", "08/04/2008", "14/04/2008", "15/04/2008", 0},
                       {"NSE-FO", "0013", "15/04/2008", "21/04/2008", QVariant(), 0},
                       {"NSE-EQ", "E001", "01/04/2008", "02/04/2008", "03/04/2008", 0},
                       {"NCDEX", "N001", "01/04/2008", "30/04/2008", "02/05/2008", 0},
                   });

        // One trade in each settlement the steps run on; 0011 and 0013 have none.
        insertRows(*ctx.vDb, QStringLiteral("INSERT INTO Trade (ExCode, SettCode, TrdDate) VALUES (?, ?, ?)"),
                   {{"NSE-FO", "0010", "24/03/2008"},
                    {"NSE-FO", "0012", "08/04/2008"},
                    {"NSE-EQ", "E001", "01/04/2008"},
                    {"NCDEX", "N001", "01/04/2008"}});

        // This object is local to the constructor, so a test that wants next year's rows opens the
        // file again through nextYearPath(). The file gets the base tables only, and its codes are
        // the unpadded "13" and "14", unlike "0013" in this year's file.
        quillon::Database next;
        next.open(nextYearPath(), quillon::Database::Mode::Create);
        quillon::createBaseTables(next);
        insertRows(next,
                   QStringLiteral("INSERT INTO Settlement (ExCode, SettCode, SettDtFrom, SettDtTo) VALUES (?, ?, ?, ?)"),
                   {
                       {"NSE-FO", "13", "01/04/2009", "07/04/2009"},
                       {"NSE-FO", "14", "08/04/2009", "14/04/2009"},
                   });
    }

    // Steps that record themselves; a step named in `empty` is left unbuilt.
    quillon::settlement::SettlementSteps steps(const QStringList& empty = {}) {
        using quillon::settlement::RunContext;
        using quillon::settlement::StepOutcome;
        quillon::settlement::SettlementSteps s;
        // The outer lambda may hold empty by reference because it is used only inside this call.
        // The callbacks it returns outlive the call, so they copy the name; they also keep this,
        // so the Fixture must outlive them.
        const auto make = [this, &empty](const QString& name) -> std::function<StepOutcome(RunContext&)> {
            if (empty.contains(name))
                return {};
            return [this, name](RunContext& c) {
                ran.append({name, c});
                return StepOutcome::Done;
            };
        };
        // These names are what empty is matched against, exactly and with case.
        // steps({"CalcBrokerage_EQ"}) leaves brokerageEQ as an empty std::function, which tests
        // false, while the other four still record.
        s.carryForward = make(QStringLiteral("CarryForward"));
        s.brokerageFO = make(QStringLiteral("CalcBrokerage_FO"));
        s.brokerageEQ = make(QStringLiteral("CalcBrokerage_EQ"));
        s.generateBills = make(QStringLiteral("GenerateSettlementBills"));
        s.deleteBills = make(QStringLiteral("DeleteSettlementBills"));
        return s;
    }

    // Names come in call order, and a step that ran twice is listed twice. Nothing here clears
    // ran, so a second run in the same test adds to the first.
    QStringList order() const {
        QStringList out;
        for (const Ran& r : ran)
            out << r.step;
        return out;
    }
};

} // namespace valanfixture
