#pragma once
// A year file brought up to date for the brokerage runs: parties, series,
// products, settlements and slab rows are added by each test; helpers read
// the trades back and record the daily registers' calls.

#include "BrokerageSlabs.h"
#include "Context.h"
#include "Database.h"
#include "IniFile.h"
#include "Schema.h"
#include "SettlementRun.h"
#include "TestDoubles.h"
#include "Upgrade.h"
#include "YearFile.h"
#include "VB.h"

#include <QSqlRecord>
#include <QTemporaryDir>
#include <QtTest>
#include <memory>

namespace settlementfixture {

// One slab row: code, flag, product type, RP flag, product, band, type,
// day count, slab type, fixed rate, minimum, percent, decimals, rounding.
struct Slab {
    QString code, exchange, trnType, scpType, rpFlag, scpCode;
    double rateFrom, rateTo;
    int type;
    double days;
    QString slabType;
    double fixRate, minRate, prcnt, rndAmt;
    QString rndTo;
};

struct Fixture {
    QTemporaryDir dir;
    quillon::WorkingContext ctx;
    quillon::ScriptedPrompter prompter;
    quillon::RecordingProgress progress;
    quillon::FixedClock clock;

    Fixture() {
        ctx.installFolder = dir.path();
        ctx.vDatabaseName = dir.filePath(QStringLiteral("F0108-09.db"));
        ctx.vYearStart = QStringLiteral("01/04/2007");
        ctx.vYearEnd = QStringLiteral("31/03/2008");
        ctx.vDb = yearfile::makeYearFile(ctx.vDatabaseName, ctx.vYearStart, ctx.vYearEnd);
    }

    quillon::Database& db() { return *ctx.vDb; }

    void insert(const QString& sql, const QList<QVariantList>& rows) {
        QSqlQuery q = db().prepare(sql);
        for (const QVariantList& r : rows) quillon::Database::execPrepared(q, r);
    }

    // Code, name, group, brokerage code (a null QVariant for none).
    void parties(const QList<QVariantList>& rows) {
        insert(QStringLiteral("INSERT INTO Party (PtyCode, PtyName, Type, \"Group\", BrkCode) "
                              "VALUES (?, ?, 'CUSTOMER', ?, ?)"),
               rows);
    }

    void slabs(const QList<Slab>& rows, const QString& start = QStringLiteral("01/04/2007"),
               const QString& end = QStringLiteral("31/03/2008")) {
        QSqlQuery q = db().prepare(QStringLiteral(
            "INSERT INTO Brokerage (BrkCode, ExCode, TrnType, ScpType, RPFlag, ScpCode, ScpName, RateFrom, RateTo, "
            "StartDt, EndDt, BrkType, DCount, SlabType, FixRate, MinRate, Prcnt, RndAmt, RndTo) "
            "VALUES (?, ?, ?, ?, ?, ?, '', ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?)"));
        for (const Slab& s : rows)
            quillon::Database::execPrepared(
                q, {s.code, s.exchange, s.trnType, s.scpType, s.rpFlag, s.scpCode, s.rateFrom, s.rateTo, start, end,
                    s.type, s.days, s.slabType, s.fixRate, s.minRate, s.prcnt, s.rndAmt, s.rndTo});
    }

    // Exchange, settlement, date, flag, type, option type, series, name, qty,
    // price, multiplier, buyer, seller, trade number, day count. Both client
    // prices start at the market price, as the import writes them.
    void trades(const QList<QVariantList>& rows) {
        QSqlQuery q = db().prepare(QStringLiteral(
            "INSERT INTO Trade (ExCode, SettCode, TrdDate, TrdFlag, TrdType, InsType, ScpCode, ScpName, Qty, Price, "
            "Multiplier, Buyer, Seller, BuyerPrice, SellerPrice, TrdNo, DCount, BillFlag, Ucc) "
            "VALUES (?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, 0, '')"));
        for (QVariantList r : rows) {
            const QVariant price = r.at(9);
            QVariantList values = r.mid(0, 13);
            values << price << price << r.at(13) << r.at(14);
            quillon::Database::execPrepared(q, values);
        }
    }

    void setIni(const QString& section, const QString& key, const QString& value) {
        quillon::IniFile ini(ctx.configPath());
        ini.setValue(section, key, value);
    }

    quillon::settlement::RunContext run(const QString& exchange, const QString& settlement, const QDate& from,
                                        const QDate& to) {
        quillon::settlement::RunContext c;
        c.db = ctx.vDb.get();
        c.exchange = exchange;
        c.settlement = settlement;
        c.dateFrom = from;
        c.dateTo = to;
        c.settlementFirstDay = from;
        c.settlementLastDay = to;
        c.configPath = ctx.configPath();
        c.applicationTitle = quillon::kAppTitle;
        c.prompter = &prompter;
        c.progress = &progress;
        c.clock = &clock;
        return c;
    }

    // Rows of a query, each value as text ("<null>" for Null); numbers
    // with up to 15 significant digits, as CStr writes them.
    QStringList rows(const QString& sql, const QVariantList& values = {}) {
        QStringList out;
        QSqlQuery q = db().exec(sql, values);
        const int n = q.record().count();
        while (q.next()) {
            QStringList r;
            for (int i = 0; i < n; ++i) {
                const QVariant v = q.value(i);
                if (v.isNull())
                    r << QStringLiteral("<null>");
                else if (v.typeId() == QMetaType::Double || v.typeId() == QMetaType::LongLong ||
                         v.typeId() == QMetaType::Int)
                    r << quillon::vb::CStr(v.toDouble());
                else
                    r << v.toString();
            }
            out << r.join(u'|');
        }
        return out;
    }

    // Id, quantity, the two client prices and the two open marks of every trade.
    QStringList tradeState() {
        return rows(QStringLiteral("SELECT TradeId, Qty, BuyerPrice, SellerPrice, BOpenPs, SOpenPs FROM Trade "
                                   "ORDER BY TradeId"));
    }

    // Every row of every table, to see that a failed run changed nothing.
    QStringList everything() {
        QStringList out;
        const QStringList tables = db().handle().tables();
        for (const QString& t : tables) {
            out << QStringLiteral("== ") + t;
            out << rows(QStringLiteral("SELECT * FROM \"%1\" ORDER BY rowid").arg(t));
        }
        return out;
    }
};

// Daily registers that record their calls ("charges 03/03/2008", ...).
struct RecordingRegisters {
    QStringList calls;
    std::function<void(const QString& which, const QDate& day)> onCall;

    quillon::settlement::DailyRegisters registers() {
        quillon::settlement::DailyRegisters r;
        const auto make = [this](const QString& which) {
            return [this, which](quillon::settlement::RunContext&, const QDate& day) {
                calls << which + QLatin1Char(' ') + quillon::vb::dateText(day);
                if (onCall) onCall(which, day);
            };
        };
        r.charges = make(QStringLiteral("charges"));
        r.commission = make(QStringLiteral("commission"));
        r.margin = make(QStringLiteral("margin"));
        return r;
    }
};

} // namespace settlementfixture
