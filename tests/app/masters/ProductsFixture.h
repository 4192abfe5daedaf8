/*
 * Runs the year upgrade on top of the base fixture, then offers a set of products and series for
 * tests to insert. The base constructor has already added BrokerCode to TrmnlMast, so the upgrade
 * here meets a file that has this column.
 */
#pragma once
// The masters fixture brought up to date (ISIN of products, no-delivery
// periods), with a few products, series, trades, prices and periods.

#include "MastersFixture.h"
#include "Upgrade.h"

namespace productsfixture {

struct Fixture : mastersfixture::Fixture {
    Fixture() {
        const quillon::UpgradeResult r = quillon::UpgradeYearDatabase(ctx, false);
        // A failed upgrade aborts the whole test program, as no test could run on the
        // half-prepared file.
        if (!r.ok)
            qFatal("upgrade failed: %s", qPrintable(r.error));
    }

    // ISIN is filled, null or empty, and FREE has a fractional lot of 2.5. RELI differs from its
    // symbol RELIANCE, so a lookup by code and one by symbol give different results.
    void products() {
        mastersfixture::insertRows(
            *ctx.vDb,
            QStringLiteral("INSERT INTO ScriptEquity (ExCode, ScpCode, ScpName, MktLot, Multiplier, QuotMultiplier, "
                           "NseSymbol, NseShort, ISIN) VALUES (?, ?, ?, ?, ?, ?, ?, ?, ?)"),
            {
                {"NSE-EQ", "ACC", "Acc Ltd", 1, 1, 1, "ACC", "EQ", "INE012A01025"},
                {"NSE-EQ", "INFY", "Infosys", 1, 1, 1, "INFY", "EQ", "INE009A01021"},
                {"NSE-EQ", "OBR", "O'Brien 100% _Ltd", 1, 1, 1, "OBR", "BE", "US0000000001"},
                {"NSE-EQ", "FREE", "Unused Ltd", 2.5, 1, 1, "FREE", "EQ", "INE000000009"},
                {"NSE-FO", "NIFTY", "Nifty Index", 50, 1, 1, "NIFTY", "IDX", QVariant()},
                {"NSE-FO", "RELI", "Reliance", 150, 1, 1, "RELIANCE", "STK", ""},
                {"MCX", "GOLD", "Gold", 1, 100, 10, "GOLD", "COM", QVariant()},
            });
        // The RELIANCE rows hold a null, an empty and a foreign ProductCode, so their symbol is
        // what ties them to RELI. RELIF090430 is on two exchanges, so a change to one must also
        // match ExCode.
        mastersfixture::insertRows(
            *ctx.vDb,
            QStringLiteral("INSERT INTO Script (ExCode, ScpCode, ScpName, NseSymbol, ProductCode) VALUES (?, ?, ?, ?, ?)"),
            {
                {"NSE-FO", "NIFTYF090430", "NIFTY APR FUT", "NIFTY", "NIFTY"},
                {"NSE-FO", "RELIF090430", "RELIANCE APR FUT", "RELIANCE", QVariant()},
                {"NSE-FO", "RELIF090528", "RELIANCE MAY FUT", "RELIANCE", ""},
                {"NSE-FO", "RELIF090625", "RELIANCE JUN FUT", "RELIANCE", "OTHER"},
                {"BSE-FO", "RELIF090430", "RELIANCE APR FUT", "RELIANCE", QVariant()},
            });
    }

    int count(const QString& sql, const QVariantList& values = {}) {
        return ctx.vDb->scalar(sql, values).toInt();
    }
};

} // namespace productsfixture
