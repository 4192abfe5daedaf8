/*
 * Connects the program's working context to the statement classes. Both entry points return a
 * callable: one makes a statement object that writes a balance sheet or a profit and loss account
 * to a file, the other runs the balance sheet's query and returns its lines as data. Both first
 * pack the context and services into a StatementHost, then give the statement its connection and
 * settings before asking it for a result.
 */
#include "FinanceStatements.h"

#include "Context.h"
#include "statements/StatementTree.h"

#include <QSqlQuery>

namespace quillon {

namespace {

// The statement classes' view of the open year.
statements::StatementHost statementHost(WorkingContext& ctx, const Services& services) {
    // The host takes plain pointers to the setup database, the prompter and the clock and owns
    // none of them, so it must not outlive them. The setup pointer is null when the context holds
    // no setup database.
    statements::StatementHost host;
    host.yearCode = ctx.vYearCode;
    host.companyCode = ctx.vCompanyCode;
    host.dataFolder = ctx.vDataFolder;
    host.yearFile = ctx.vYearDatabase;
    host.setupDb = ctx.vSetupDb.get();
    host.uid = services.host.computerName();
    host.prompter = &services.prompter;
    host.appTitle = kAppTitle;
    host.clock = &services.clock;
    host.pageSize = ctx.vPageSize.isEmpty() ? QStringLiteral("36/72") : ctx.vPageSize;
    return host;
}

class ProgramStatement : public FinanceStatement {
public:
    ProgramStatement(StatementKind kind, WorkingContext& ctx, const Services& services)
        : m_kind(kind), m_ctx(ctx), m_services(services) {}

    void write(Database& db, const StatementSettings& settings, const QDate& asOf, const QString& filePath) override {
        // Built at the time of writing, not in the constructor, so a year or page size changed in
        // the context since then is the one used.
        const statements::StatementHost host = statementHost(m_ctx, m_services);

        statements::StatementSettings s;
        s.comparative = settings.comparative;
        s.printSchedules = settings.printSchedules;
        s.prnScheduleLevel = settings.prnScheduleLevel;
        s.reportFormat = settings.reportFormat;
        s.excludeZeroBalances = settings.excludeZeroBalances;
        s.printHeader = settings.printHeader;
        s.printDateTime = settings.printDateTime;
        s.reportSize = settings.reportSize;
        for (int i = 0; i < 4; ++i) s.ownerInformation[i] = settings.ownerInformation[i];

        if (m_kind == StatementKind::BalanceSheet) {
            statements::BalanceSheet bs(host);
            bs.SetDBConnection(db);
            bs.setSettings(s);
            bs.intGetBS(asOf, filePath);
        } else {
            statements::ProfitLossAccount pnl(host);
            pnl.SetDBConnection(db);
            pnl.setSettings(s);
            pnl.intGetPNLAC(asOf, filePath);
        }
    }

private:
    StatementKind m_kind;
    WorkingContext& m_ctx;
    Services m_services;
};

} // namespace

FinanceStatementFactory financeStatementFactory(WorkingContext& ctx, const Services& services) {
    // The context is captured by reference and must outlive the factory and the statements it
    // makes; the services are copied.
    return [&ctx, services](StatementKind kind) -> std::unique_ptr<FinanceStatement> {
        return std::make_unique<ProgramStatement>(kind, ctx, services);
    };
}

BalanceSheetSource balanceSheetSource(const Services& services) {
    return [services](WorkingContext& ctx, const QString& yearEnd, const QString& yearCode) {
        // The balance sheet of the year's end, every line (zero balances
        // too), grouped as the finance reports show it.
        statements::BalanceSheet bs(statementHost(ctx, services));
        // The context's year database must be open by now: the pointer is followed without a
        // check.
        bs.SetDBConnection(*ctx.vDb);
        // Starts from the statement's own settings, so those not named below keep their defaults.
        statements::StatementSettings s = bs.settings();
        s.reportFormat = 2;
        s.printSchedules = false;
        s.prnScheduleLevel = 5;
        s.excludeZeroBalances = false;
        s.comparative = false;
        bs.setSettings(s);
        const statements::StatementQuery q = bs.objGetBS_QRY(yearEnd, yearCode);
        // The statement's query becomes a subquery, which fixes the column order that the loop
        // reads by index. It adds no placeholders, so the values still bind in their old order.
        QSqlQuery rows = ctx.vDb->exec(
            QStringLiteral("SELECT PtyCode, PtyName, Type, AcShort, Balance FROM (") + q.sql + QStringLiteral(")"),
            q.values);
        QList<BalanceLine> lines;
        while (rows.next())
            lines.append({rows.value(0).toString(), rows.value(1).toString(), rows.value(2).toString(),
                          rows.value(3).toString(), rows.value(4).toDouble()});
        return lines;
    };
}

} // namespace quillon
