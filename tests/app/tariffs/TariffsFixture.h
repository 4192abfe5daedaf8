/*
 * Adds tariff data to the year file that the products fixture prepares. Constructing a Fixture
 * inserts the products and the parties; slabs and charges are left to the test, which calls just
 * the ones it needs, in either order. Their rows use the codes the parties carry, so a test can
 * compare a code in use with a free one. failWrites then makes a chosen kind of write fail, and
 * idOf reads back a generated id.
 */
#pragma once
// An upgraded year file for the tariff screens: products, a client carrying
// brokerage and charge codes, income accounts, and a few slab groups and
// charge records.

#include "../masters/ProductsFixture.h"

namespace tariffsfixture {

struct Fixture : productsfixture::Fixture {
    Fixture() {
        products();
        // C001 carries B1 and CH1, which slabs and charges define. C002 carries B9, a code that
        // slabs does not insert. The name of STAMP has small letters and a space at its end, while
        // the charge record holds STAMP DUTY.
        mastersfixture::insertRows(
            *ctx.vDb,
            QStringLiteral("INSERT INTO Party (PtyCode, PtyName, Type, \"Group\", BrkCode, ChrgCode) "
                           "VALUES (?, ?, ?, ?, ?, ?)"),
            {
                {"C001", "Client One", "CUSTOMER", "CLIENT", "B1", "CH1"},
                {"STAX", "Service Tax", "INCOME", QVariant(), QVariant(), QVariant()},
                {"STAMP", "stamp duty ", "INCOME", QVariant(), QVariant(), QVariant()},
                {"C002", "Client Two", "CUSTOMER", "CLIENT", "B9", QVariant()},
            });
    }

    // Slab groups: B1 on NSE-FO (two rows), B2 on NSE-EQ (one row), O'B on MCX.
    void slabs() {
        // The two B1 rows differ in BrkType and Prcnt alone, so they form one group of two rows.
        // O'B has a quote in its code, ends on 30/09/2008 instead of at the year end, and has the
        // narrow range 9 to 10.
        mastersfixture::insertRows(
            *ctx.vDb,
            QStringLiteral("INSERT INTO Brokerage (BrkCode, ExCode, TrnType, ScpType, RPFlag, BrkType, ScpCode, "
                           "ScpName, RateFrom, RateTo, SlabType, FixRate, MinRate, Prcnt, RndAmt, RndTo, StartDt, "
                           "EndDt, DCount) VALUES (?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?)"),
            {
                {"B1", "NSE-FO", "T", "", "Yes", "1", "", "", 0, 999999, "Prcnt", 0, 0.01, 0.05, 2, "Next",
                 "01/04/2008", "31/03/2009", 0},
                {"B1", "NSE-FO", "T", "", "Yes", "2", "", "", 0, 999999, "Prcnt", 0, 0.01, 0.03, 2, "Next",
                 "01/04/2008", "31/03/2009", 0},
                {"B2", "NSE-EQ", "T", "", "No", "4", "ACC", "Acc Ltd", 10, 100, "Prcnt", 5, 0, 0, 2, "Actual",
                 "01/04/2008", "31/03/2009", 0},
                {"O'B", "MCX", "C", "FUT", "No", "5", "", "", 9, 10, "Prcnt", 0, 0, 0.1, 2, "Next",
                 "01/04/2008", "30/09/2008", 3},
            });
    }

    void charges() {
        // CH1 is a complete record. CH2 has an end date and a rounding amount that cannot be read,
        // and no exemption flag, to see how the screens treat such values.
        mastersfixture::insertRows(
            *ctx.vDb,
            QStringLiteral("INSERT INTO ChrgMast (ChrgCd, ExCode, TradeType, ScpType, RPFlag, GLCode, GLName, "
                           "ChargeOn, ScpCode, ScpName, MinRate, ChrgAmt, AmtPer, StartDt, EndDt, RndAmt, RndTo, "
                           "ExmpFlag) VALUES (?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?)"),
            {
                {"CH1", "NSE-FO", "T", "", "Yes", "STAX", "SERVICE TAX", "TTN", "", "", 0, 10.5, 100000,
                 "01/04/2008", "31/03/2009", 2, "Next", "No"},
                {"CH2", "NSE-EQ", "B", "", "No", "STAMP", "STAMP DUTY", "BR", "G:EQ,BE", "", 1, 9, 100, "01/04/2008",
                 "bad", "x", "Actual", QVariant()},
            });
    }

    // Gives the first value as text, whatever its type in the table, ready to compare with a
    // list's text.
    QString idOf(const QString& sql, const QVariantList& values = {}) {
        return ctx.vDb->scalar(sql, values).toString();
    }

    // A trigger that makes any write of the table fail with this text.
    void failWrites(const QString& table, const QString& when) {
        // The second argument names the operation, such as INSERT or UPDATE. The trigger's name
        // comes from the table alone, so one table can have one such trigger at a time.
        ctx.vDb->exec(QStringLiteral("CREATE TRIGGER fail_%1 BEFORE %2 ON %1 BEGIN SELECT RAISE(ABORT, 'forced "
                                     "failure'); END")
                          .arg(table, when));
    }
};

} // namespace tariffsfixture
