#include "FinanceStatements.h"

#include "Context.h"
#include "statements/StatementTree.h"

namespace quillon {

namespace {

class ProgramStatement : public FinanceStatement {
public:
    ProgramStatement(StatementKind kind, WorkingContext& ctx, const Services& services)
        : m_kind(kind), m_ctx(ctx), m_services(services) {}

    void write(Database& db, const StatementSettings& settings, const QDate& asOf, const QString& filePath) override {
        statements::StatementHost host;
        host.yearCode = m_ctx.vYearCode;
        host.companyCode = m_ctx.vCompanyCode;
        host.dataFolder = m_ctx.vDataFolder;
        host.yearFile = m_ctx.vYearDatabase;
        host.setupDb = m_ctx.vSetupDb.get();
        host.uid = m_services.host.computerName();
        host.prompter = &m_services.prompter;
        host.appTitle = kAppTitle;
        host.clock = &m_services.clock;
        host.pageSize = m_ctx.vPageSize.isEmpty() ? QStringLiteral("36/72") : m_ctx.vPageSize;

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
    return [&ctx, services](StatementKind kind) -> std::unique_ptr<FinanceStatement> {
        return std::make_unique<ProgramStatement>(kind, ctx, services);
    };
}

} // namespace quillon
