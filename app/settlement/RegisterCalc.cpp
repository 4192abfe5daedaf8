/*
 * Gives the three daily registers their common tools: rounding, reading of stored values,
 * comparison of codes and a cache kept in the run context. beginRun starts with an empty cache,
 * cacheOf hands it out, and renewPart tells a register whether its own part is stale. A change of
 * database, exchange or settlement makes cacheOf start a new cache, in which inRun is false again.
 */
#include "RegisterCalc.h"

#include "BrokerageSlabs.h"
#include "ChargesCalc.h"
#include "CommissionCalc.h"
#include "MarginCalc.h"
#include "VB.h"

#include <cmath>
#include <stdexcept>

namespace quillon::settlement {

DailyRegisters settlementRegisters() {
    DailyRegisters r;
    r.charges = [](RunContext& ctx, const QDate& day) { CalcCharges(ctx, day); };
    r.commission = [](RunContext& ctx, const QDate& day) { CalcCommission(ctx, day); };
    r.margin = [](RunContext& ctx, const QDate& day) { CalcMargin(ctx, day); };
    return r;
}

namespace registers {

double RoundAmount(double value, int rndAmt, const QString& rndTo) {
    return settlement::RoundAmount(value, double(rndAmt), rndTo);
}

namespace {

// Halves away from zero at 2 or 4 decimals. Away from a half the scaled
// value rounds directly (an integer over a power of ten is the double of the
// decimal text); near a half, and for very large values, the decimal rules
// of Format decide.
double roundAway(double value, double scale, const QString& pattern) {
    // 2.345 times 100 comes out just below 234.5, and std::round would give 2.34; lying that close
    // to a half, it goes to Format instead.
    const double x = value * scale;
    if (!std::isfinite(x) || std::abs(x) > 1e12 || std::abs(std::abs(x - std::trunc(x)) - 0.5) < 1e-6)
        return vb::Format(value, pattern).toDouble();
    return std::round(x) / scale;
}

} // namespace

double money2(double value) { return roundAway(value, 100.0, QStringLiteral("0.00")); }

double round4(double value) { return roundAway(value, 10000.0, QStringLiteral("0.0000")); }

int digitsOf(const QVariant& value) {
    if (value.isNull()) return 0;
    bool ok = false;
    const double d = value.toString().trimmed().toDouble(&ok);
    if (!ok) return 0;
    // Out-of-range counts are pulled to the nearest limit: -3 becomes 0 and 14 becomes 10.
    return std::clamp(int(vb::Round(d)), 0, 10);
}

std::optional<QDate> storedDate(const QString& text) {
    if (text.trimmed().isEmpty()) return std::nullopt;
    return vb::parseDate(text.trimmed());
}

QString nocaseKey(const QString& text) {
    QString key = text;
    // toUpper would also fold letters such as é, which NOCASE keeps apart.
    for (QChar& c : key)
        if (c >= u'a' && c <= u'z') c = QChar(c.unicode() - 32);
    return key;
}

bool beginsWith(const QString& text, const QString& prefix) {
    return text.startsWith(prefix, Qt::CaseInsensitive);
}

RegisterCache& cacheOf(RunContext& ctx) {
    RegisterCache* c = ctx.registerCache.get();
    if (!c || c->db != ctx.db || c->exchange != ctx.exchange || c->settlement != ctx.settlement) {
        ctx.registerCache = std::make_shared<RegisterCache>();
        c = ctx.registerCache.get();
        c->db = ctx.db;
        c->exchange = ctx.exchange;
        c->settlement = ctx.settlement;
    }
    return *c;
}

void beginRun(RunContext& ctx) {
    // Dropped even when it matches the run, because cacheOf would otherwise return the old rows.
    ctx.registerCache.reset();
    cacheOf(ctx).inRun = true;
}

bool renewPart(QDate& lastDay, const QDate& day) {
    // After day 5, day 6 keeps the part, while day 5 again or day 4 renews it.
    const bool renew = !lastDay.isValid() || day <= lastDay;
    lastDay = day;
    return renew;
}

void fail(const QString& text) { throw std::runtime_error(text.toStdString()); }

} // namespace registers
} // namespace quillon::settlement
