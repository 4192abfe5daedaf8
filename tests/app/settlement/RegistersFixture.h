#pragma once
// An upgraded year file and a run context for the daily registers: one
// settlement of NSE-FO (or NSE-EQ) from 01/04/2008 to 05/04/2008, parties,
// series, products and trades given by each test.

#include "../masters/ProductsFixture.h"
#include "IniFile.h"
#include "SettlementRun.h"
#include "VB.h"

#include <QRegularExpression>
#include <QSqlQuery>
#include <QSqlRecord>

namespace registersfixture {

using mastersfixture::insertRows;

inline QDate day(int d) { return QDate(2008, 4, d); }

struct Fixture : productsfixture::Fixture {
    quillon::settlement::RunContext run;

    explicit Fixture(const QString& exchange = QStringLiteral("NSE-FO")) {
        run.db = ctx.vDb.get();
        run.exchange = exchange;
        run.settlement = QStringLiteral("S1");
        run.dateFrom = run.settlementFirstDay = day(1);
        run.dateTo = run.settlementLastDay = day(5);
        run.configPath = ctx.configPath();
        run.applicationTitle = QStringLiteral("Quillon");
        run.prompter = &prompter;
        insertRows(*ctx.vDb,
                   QStringLiteral("INSERT INTO Settlement (ExCode, SettCode, SettDtFrom, SettDtTo, BillDt, BillPrc, "
                                  "CfPrc) VALUES (?, ?, ?, ?, ?, 0, 0)"),
                   {{exchange, "S1", "01/04/2008", "05/04/2008", "05/04/2008"}});
    }

    // Party: code, group, charge code, commission code.
    // The name is the code followed by " NAME".
    void parties(const QList<QVariantList>& rows) {
        QList<QVariantList> full;
        for (const QVariantList& r : rows) full << QVariantList{r[0], QString(r[0].toString() + " NAME"), r[1], r[2], r[3]};
        insertRows(*ctx.vDb,
                   QStringLiteral("INSERT INTO Party (PtyCode, PtyName, Type, \"Group\", ChrgCode, CmsnCode) "
                                  "VALUES (?, ?, 'CUSTOMER', ?, ?, ?)"),
                   full);
    }

    // Series: code, type, option type, strike, market lot, multiplier, product code.
    void series(const QList<QVariantList>& rows) {
        QList<QVariantList> full;
        for (const QVariantList& r : rows)
            full << QVariantList{run.exchange, r[0], QString(r[0].toString() + " NAME"), r[1], r[2], r[3], r[4], r[5],
                                 r[6]};
        insertRows(*ctx.vDb,
                   QStringLiteral("INSERT INTO Script (ExCode, ScpCode, ScpName, ScpType, OpType, StrikePrice, "
                                  "MktLot, Multiplier, ProductCode, ExpiryDate) VALUES (?, ?, ?, ?, ?, ?, ?, ?, ?, "
                                  "'24/04/2008')"),
                   full);
    }

    // Cash product: code, group (NseShort), market lot.
    void cashProducts(const QList<QVariantList>& rows) {
        QList<QVariantList> full;
        for (const QVariantList& r : rows)
            full << QVariantList{run.exchange, r[0], QString(r[0].toString() + " LTD"), r[2], r[1]};
        insertRows(*ctx.vDb,
                   QStringLiteral("INSERT INTO ScriptEquity (ExCode, ScpCode, ScpName, MktLot, Multiplier, "
                                  "QuotMultiplier, NseShort) VALUES (?, ?, ?, ?, 1, 1, ?)"),
                   full);
    }

    // Trade: day, flag, series, qty, price, multiplier, buyer, buyer price,
    // seller, seller price, trade number, BOpenPs, SOpenPs; the trade type
    // comes from the series.
    void trades(const QList<QVariantList>& rows) {
        QSqlQuery q = ctx.vDb->prepare(QStringLiteral(
            "INSERT INTO Trade (ExCode, SettCode, TrdDate, TrdFlag, ScpCode, ScpName, TrdType, Qty, Price, "
            "Multiplier, Buyer, BuyerPrice, Seller, SellerPrice, TrdNo, BOpenPs, SOpenPs, BillFlag, Ucc) "
            "VALUES (?, 'S1', ?, ?, ?, ?, COALESCE((SELECT ScpType FROM Script WHERE ExCode = ? AND ScpCode = ?), "
            "'EQ'), ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, 0, ?)"));
        for (const QVariantList& r : rows) {
            const QVariant ucc = r.size() > 13 ? r[13] : QVariant(QString());
            quillon::Database::execPrepared(
                q, {run.exchange, quillon::vb::dateText(day(r[0].toInt())), r[1], r[2],
                    QString(r[2].toString() + " NAME"), run.exchange, r[2], r[3], r[4], r[5], r[6], r[7], r[8], r[9],
                    r[10], r[11], r[12], ucc});
        }
    }

    // Charge row: code, trade type, base, scrip type, RP flag, scrip code,
    // exemption flag, min rate, charge amount, amount per, round digits,
    // round to, start, end.
    void chargeRows(const QList<QVariantList>& rows) {
        QList<QVariantList> full;
        for (const QVariantList& r : rows)
            full << QVariantList{r[0], run.exchange, r[1], r[3], r[4], "GL" + r[2].toString(), "INCOME " + r[2].toString(),
                                 r[2], r[5], r[6], r[7], r[8], r[9], r[10], r[11], r[12], r[13]};
        insertRows(*ctx.vDb,
                   QStringLiteral("INSERT INTO ChrgMast (ChrgCd, ExCode, TradeType, ScpType, RPFlag, GLCode, GLName, "
                                  "ChargeOn, ScpCode, ExmpFlag, MinRate, ChrgAmt, AmtPer, RndAmt, RndTo, StartDt, "
                                  "EndDt) VALUES (?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?)"),
                   full);
    }

    // Runs one register for these days inside one transaction, as a
    // brokerage run does; a failure rolls the whole of it back.
    void runDays(const std::function<void(quillon::settlement::RunContext&, const QDate&)>& reg,
                 const QList<QDate>& days) {
        quillon::Transaction tx(*ctx.vDb);
        for (const QDate& d : days) reg(run, d);
        tx.commit();
    }

    QList<QVariantList> rows(const QString& sql, const QVariantList& values = {}) {
        QList<QVariantList> out;
        QSqlQuery q = ctx.vDb->exec(sql, values);
        const int n = q.record().count();
        while (q.next()) {
            QVariantList r;
            for (int i = 0; i < n; ++i) r << q.value(i);
            out << r;
        }
        return out;
    }

    // Rows as text, one line each, fields joined by "|"; numbers as
    // written with up to ten decimals and no trailing zeros.
    QStringList lines(const QString& sql, const QVariantList& values = {}) {
        QStringList out;
        for (const QVariantList& r : rows(sql, values)) {
            QStringList cells;
            for (const QVariant& v : r) {
                if (v.isNull())
                    cells << QStringLiteral("NULL");
                else if (v.typeId() == QMetaType::Double || v.typeId() == QMetaType::LongLong ||
                         v.typeId() == QMetaType::Int)
                    cells << QString::number(v.toDouble(), 'f', 10).remove(QRegularExpression("\\.?0+$"));
                else
                    cells << v.toString();
            }
            out << cells.join(QLatin1Char('|'));
        }
        return out;
    }

    void failWrites(const QString& table, const QString& when, const QString& condition = QStringLiteral("1")) {
        ctx.vDb->exec(QStringLiteral("CREATE TRIGGER fail_%1 BEFORE %2 ON %1 WHEN %3 BEGIN SELECT RAISE(ABORT, "
                                     "'forced failure'); END")
                          .arg(table, when, condition));
    }
};

} // namespace registersfixture
