/*
 * Holds the rules of manual trade entry as free functions over texts, with the database as the
 * only shared state. The look-ups and box checks can be called one at a time while the user types,
 * and saveTradeEntry calls many of them again within its transaction before it writes. For an
 * edit, loadTrade comes first: its result is both what the boxes show and the baseline that the
 * save compares against to decide which values stay as stored. A refusal names the box it
 * concerns, whereas a database error sets a separate flag.
 */
#include "TradeEntry.h"

#include "IniFile.h"
#include "VB.h"

#include <QSqlQuery>
#include <cmath>

namespace quillon::trades {

namespace {

// A number column as the labels show it: CStr, empty for NULL.
QString numberText(const QVariant& v) {
    if (v.isNull())
        return {};
    bool ok = false;
    const double d = v.toDouble(&ok);
    return ok ? vb::CStr(d) : v.toString();
}

QString text(const QVariant& v) { return v.isNull() ? QString() : v.toString(); }

// Used for codes, types and flags, so " b" equals "B". Two blank texts are equal as well.
bool sameText(const QString& a, const QString& b) {
    return a.trimmed().compare(b.trimmed(), Qt::CaseInsensitive) == 0;
}

// The stored date of a typed one: zero-padded "dd/mm/yyyy".
QString storedDate(const QString& typed) {
    const auto d = vb::parseDate(typed.trimmed());
    return d ? vb::dateText(*d) : typed.trimmed();
}

// Empty or non-numeric text gives the fallback, so a caller cannot tell it from a typed number of
// the same value.
double numberOr(const QString& t, double fallback) {
    const auto v = vb::numericValue(t.trimmed());
    return v ? *v : fallback;
}

// Leaves saved and error false, which is how a caller tells a refused entry from a failed database
// call.
EntrySaveResult refuse(const QString& message, EntryField field) {
    EntrySaveResult r;
    r.message = message;
    r.field = field;
    return r;
}

} // namespace

QString bfFlagMessage(const QString& settFrom) {
    return QStringLiteral("B/f sauda can be entered only in ") + settFrom + QStringLiteral(" date.");
}

QString cfFlagMessage(const QString& settTo) {
    return QStringLiteral("C/f sauda can be entered only in ") + settTo + QStringLiteral(" date.");
}

bool isCashSegment(const QString& exchange) {
    return exchange.trimmed().endsWith(QLatin1String("-EQ"), Qt::CaseInsensitive);
}

QStringList entryFlags() {
    return {QStringLiteral("B"), QStringLiteral("C"), QStringLiteral("E"), QStringLiteral("S"), QStringLiteral("T")};
}

QStringList entryTradeTypes(const QString& exchange) {
    const QString ex = exchange.trimmed().toUpper();
    if (isCashSegment(ex))
        return {QStringLiteral("EQ")};
    if (ex == QLatin1String("NSE-FO") || ex == QLatin1String("BSE-FO") || ex == QLatin1String("MCX-FO"))
        return {QStringLiteral("FUTSTK"), QStringLiteral("FUTIDX"), QStringLiteral("FUTIVX"), QStringLiteral("OPTSTK"),
                QStringLiteral("OPTIDX")};
    if (ex == QLatin1String("NSE-CD") || ex == QLatin1String("BSE-CD"))
        return {QStringLiteral("FUTCUR"), QStringLiteral("OPTCUR")};
    // Every exchange not matched above ends up here, so a new exchange code offers these types
    // until it is given its own branch.
    return {QStringLiteral("FUTCOM"), QStringLiteral("FUTIDX"), QStringLiteral("OPTFUT")};
}

QStringList entryCallPut(const QString& exchange) {
    if (isCashSegment(exchange))
        return {};
    return {QStringLiteral("CE"), QStringLiteral("PE")};
}

bool isOptionTradeType(const QString& type) { return type.trimmed().startsWith(QLatin1String("OPT"), Qt::CaseInsensitive); }

bool isFutureTradeType(const QString& type) { return type.trimmed().startsWith(QLatin1String("FUT"), Qt::CaseInsensitive); }

// The null text returned for a future is turned into empty text by textValue before it is bound.
QString storedOptionType(const QString& tradeType, const QString& callPut) {
    return isOptionTradeType(tradeType) ? callPut.trimmed() : QString();
}

namespace {
// Text columns hold empty text, never NULL.
QVariant textValue(const QString& s) { return s.isNull() ? QVariant(QStringLiteral("")) : QVariant(s); }
} // namespace

QList<EntrySettlement> entrySettlements(Database& db, const QString& exchange) {
    QList<EntrySettlement> out;
    // DISTINCT compares all four columns, so a code whose rows differ in dates or billed state
    // still comes back more than once; the loop below drops the repeats.
    QSqlQuery q = db.exec(QStringLiteral("SELECT DISTINCT SettCode, SettDtFrom, SettDtTo, BillPrc FROM Settlement "
                                         "WHERE ExCode = ? ORDER BY SettCode DESC"),
                          {exchange});
    while (q.next()) {
        EntrySettlement s;
        s.code = text(q.value(0));
        s.from = text(q.value(1));
        s.to = text(q.value(2));
        // A NULL BillPrc converts to 0 and so counts as not billed.
        s.billed = q.value(3).toInt() != 0;
        // One entry per code (two rows of one code differing in their dates keep the first).
        bool seen = false;
        for (const EntrySettlement& e : out)
            seen = seen || sameText(e.code, s.code);
        if (!seen)
            out << s;
    }
    return out;
}

std::optional<EntrySettlement> matchSettlement(const QList<EntrySettlement>& list, const QString& typed) {
    if (typed.trimmed().isEmpty())
        return std::nullopt;
    for (const EntrySettlement& s : list)
        if (sameText(s.code, typed))
            return s;
    return std::nullopt;
}

QString settlementTip(const EntrySettlement& s) {
    return QStringLiteral("Date From ") + s.from + QStringLiteral(" To ") + s.to;
}

// Both ends of the settlement are allowed. A settlement whose own dates cannot be read refuses
// every trade date as out of range, because no range can be tested.
QString checkTradeDate(const QString& text, const QString& settFrom, const QString& settTo) {
    const auto d = vb::parseDate(text.trimmed());
    if (!d)
        return kInvalidDate;
    const auto from = vb::parseDate(settFrom);
    const auto to = vb::parseDate(settTo);
    if (!from || !to || *d < *from || *d > *to)
        return kDateOutOfRange;
    return {};
}

// Only B and C are tied to a date: B to the settlement's first day and C to its last. Any other
// flag that is not empty passes, whatever the date, and is not compared with entryFlags.
QString checkTradeFlag(const QString& flag, const QString& date, const QString& settFrom, const QString& settTo) {
    const QString f = flag.trimmed().toUpper();
    if (f.isEmpty())
        return kFlagEmpty;
    const auto d = vb::parseDate(date.trimmed());
    // The dates are compared as parsed values, so padding makes no difference. An unreadable
    // settlement date is an empty optional, which never equals a real date, and the flag is
    // refused.
    if (f == QLatin1String("B") && (!d || d != vb::parseDate(settFrom)))
        return bfFlagMessage(settFrom);
    if (f == QLatin1String("C") && (!d || d != vb::parseDate(settTo)))
        return cfFlagMessage(settTo);
    return {};
}

std::optional<SeriesInfo> lookupSeries(Database& db, const QString& exchange, const QString& code,
                                       const QString& tradeType, const QString& callPut) {
    const QString c = code.trimmed();
    if (c.isEmpty())
        return std::nullopt;
    QSqlQuery q;
    if (isCashSegment(exchange)) {
        q = db.exec(QStringLiteral("SELECT ScpCode, ScpName, MktLot, Multiplier FROM ScriptEquity "
                                   "WHERE ExCode = ? AND ScpCode = ?"),
                    {exchange, c});
        if (!q.next())
            return std::nullopt;
        // The product query selects no expiry, so MktLot is column 2 here but column 3 in the
        // series query below. Changing either column list means changing its indexes too.
        return SeriesInfo{text(q.value(0)), text(q.value(1)), QString(), numberText(q.value(2)),
                          numberText(q.value(3))};
    }
    QString sql = QStringLiteral("SELECT ScpCode, ScpName, ExpiryDate, MktLot, Multiplier FROM Script "
                                 "WHERE ExCode = ? AND ScpCode = ? AND ScpType = ?");
    QVariantList values{exchange, c, tradeType.trimmed()};
    // The test is "not FUT" rather than "is OPT", so a type with neither prefix is also matched on
    // its option type. The extra placeholder and its value must be added together, as values are
    // bound by position.
    if (!isFutureTradeType(tradeType)) {
        sql += QStringLiteral(" AND OpType = ?");
        values << callPut.trimmed();
    }
    q = db.exec(sql, values);
    if (!q.next())
        return std::nullopt;
    return SeriesInfo{text(q.value(0)), text(q.value(1)), text(q.value(2)), numberText(q.value(3)),
                      numberText(q.value(4))};
}

// Used by loadTrade, where the row's code is enough to fetch the lot, multiplier and expiry.
// Unlike lookupSeries, it does not check that the series has the trade's type.
std::optional<SeriesInfo> lookupSeriesByCode(Database& db, const QString& exchange, const QString& code) {
    const QString c = code.trimmed();
    if (c.isEmpty())
        return std::nullopt;
    const bool cash = isCashSegment(exchange);
    // The NULL stands in for the product's missing expiry, so both queries have the same column
    // positions and share one return. text() turns it into an empty expiry.
    QSqlQuery q = db.exec(cash ? QStringLiteral("SELECT ScpCode, ScpName, NULL, MktLot, Multiplier FROM ScriptEquity "
                                                "WHERE ExCode = ? AND ScpCode = ?")
                               : QStringLiteral("SELECT ScpCode, ScpName, ExpiryDate, MktLot, Multiplier FROM Script "
                                                "WHERE ExCode = ? AND ScpCode = ?"),
                          {exchange, c});
    if (!q.next())
        return std::nullopt;
    return SeriesInfo{text(q.value(0)), text(q.value(1)), text(q.value(2)), numberText(q.value(3)),
                      numberText(q.value(4))};
}

std::optional<EntryPick> seriesPick(const QString& exchange, const QString& tradeType, const QString& callPut,
                                    const QString& tradeDate) {
    if (isCashSegment(exchange))
        return EntryPick{QStringLiteral("Product List"), SqlCondition{QStringLiteral("ExCode = ?"), {exchange}}};
    if (tradeType.trimmed().isEmpty())
        return std::nullopt;
    EntryPick pick{QStringLiteral("Scrip List"),
                   SqlCondition{QStringLiteral("ExCode = ? AND ScpType = ?"), {exchange, tradeType.trimmed()}}};
    // Follows the same rule as lookupSeries, so that the picker does not offer a series which the
    // look-up would then reject for its option type.
    if (!isFutureTradeType(tradeType)) {
        pick.filter.sql += QStringLiteral(" AND OpType = ?");
        pick.filter.values << callPut.trimmed();
    }
    if (const auto d = vb::parseDate(tradeDate.trimmed())) {
        // Year and month are compared as six-digit text, which sorts in time order: 202412 comes
        // before 202501. An expiry earlier in the trade date's own month stays in the list,
        // because the day is not compared.
        pick.filter.sql += QStringLiteral(" AND strftime('%Y%m', CDate(ExpiryDate)) >= ?");
        pick.filter.values << d->toString(QStringLiteral("yyyyMM"));
    }
    return pick;
}

EntryPick partyPick() {
    return {QStringLiteral("Party List"), SqlCondition{QStringLiteral("Type = ?"), {QStringLiteral("Customer")}}};
}

std::optional<PartyInfo> lookupParty(Database& db, const QString& code) {
    const QString c = code.trimmed();
    if (c.isEmpty())
        return std::nullopt;
    // Group is an SQL keyword and has to stay quoted.
    QSqlQuery q = db.exec(QStringLiteral("SELECT PtyCode, PtyName, \"Group\" FROM Party WHERE PtyCode = ?"), {c});
    if (!q.next())
        return std::nullopt;
    return PartyInfo{text(q.value(0)), text(q.value(1)), text(q.value(2))};
}

QString defaultBroker(const WorkingContext& ctx, const QString& exchange) {
    return ReadINI(exchange, ctx.prefixed(QStringLiteral("BrkCd")), ctx.configPath());
}

// The group is compared without regard to case or outer spaces. With no broker configured, the
// result is whatever ReadINI gives for a missing key.
QString buyerForSeller(const WorkingContext& ctx, const QString& exchange, const PartyInfo& seller) {
    if (seller.group.trimmed().compare(QLatin1String("CLIENT"), Qt::CaseInsensitive) == 0)
        return defaultBroker(ctx, exchange);
    return {};
}

masters::FieldCheck checkQuantity(const QString& text) {
    const auto v = vb::numericValue(text.trimmed());
    // Written as "not above 0" so that a NaN is refused along with zero, negative and non-numeric
    // text. The second member of the result is the text the box is reset to.
    if (!v || !(*v > 0))
        return {kQtyNotPositive, QStringLiteral("0")};
    return {};
}

masters::FieldCheck checkPrice(const QString& text) {
    const auto v = vb::numericValue(text.trimmed());
    if (!v || !(*v > 0))
        return {kPriceNotPositive, QStringLiteral("0")};
    return {};
}

// With a lot of 25, 100 fits and 110 leaves 10, so it does not. A quantity that is not a number
// also returns true; checkQuantity is what refuses it.
bool quantityFitsLot(const QString& qty, const QString& mktLot) {
    const auto lotValue = vb::numericValue(mktLot.trimmed());
    const auto qtyValue = vb::numericValue(qty.trimmed());
    if (!lotValue || !qtyValue)
        return true;
    // Both as whole numbers, half to even as VB's Mod takes them.
    const double lot = vb::Round(*lotValue);
    // Rounding comes before the zero test because a lot of 0.5 rounds to 0, and fmod by 0 would
    // give NaN. A lot of 2.5 becomes 2, so a quantity of 5 leaves 1 and does not fit.
    const double q = vb::Round(*qtyValue);
    if (lot == 0)
        return true;
    return std::fmod(q, lot) == 0;
}

// The exchange argument only selects the table for the series look-up; the trade is found by its
// id alone, and its own exchange goes into exCode.
std::optional<StoredTrade> loadTrade(Database& db, const QString& exchange, qint64 tradeId) {
    QSqlQuery q = db.exec(QStringLiteral("SELECT ExCode, SettCode, TrdDate, TrdFlag, TrdType, InsType, ScpCode, "
                                         "ScpName, Qty, Price, Seller, SellerPrice, Buyer, BuyerPrice FROM Trade "
                                         "WHERE TradeId = ?"),
                          {tradeId});
    if (!q.next())
        return std::nullopt;
    StoredTrade t;
    t.tradeId = tradeId;
    t.exCode = text(q.value(0));
    TradeEntryValues& v = t.values;
    v.settlement = text(q.value(1));
    v.tradeDate = text(q.value(2));
    v.flag = text(q.value(3));
    v.tradeType = text(q.value(4));
    v.callPut = text(q.value(5));
    v.scpCode = text(q.value(6));
    v.scpName = text(q.value(7));
    v.qty = numberText(q.value(8));
    // The box shows four decimals, so the full value is kept beside it: 101.23456 shows as
    // "101.2346". The save compares the box texts and then writes this number, so an untouched
    // price is not rounded. A NULL price gives 0 here and an empty box.
    t.price = q.value(9).toDouble();
    v.price = q.value(9).isNull() ? QString() : vb::Format(t.price, QStringLiteral("0.0000"));
    v.seller = text(q.value(10));
    v.sellerPrice = numberText(q.value(11));
    v.buyer = text(q.value(12));
    v.buyerPrice = numberText(q.value(13));
    // The series or product of the row, read by its code alone.
    if (const auto s = lookupSeriesByCode(db, exchange, v.scpCode)) {
        v.mktLot = s->mktLot;
        v.multiplier = s->multiplier.isEmpty() ? QString()
                                               : vb::Format(numberOr(s->multiplier, 0), QStringLiteral("0.0000"));
        t.expiry = s->expiry;
    }
    if (const auto p = lookupParty(db, v.seller))
        t.sellerName = p->name;
    if (const auto p = lookupParty(db, v.buyer))
        t.buyerName = p->name;
    return t;
}

// The checks run in a fixed order and the first failure returns, so one message is given at a
// time. Every refusal leaves before the commit. For an edit, original must be what loadTrade gave
// when the entry was opened, since it supplies the row id, the unrounded price and the texts that
// decide what counts as unchanged.
EntrySaveResult saveTradeEntry(Database& db, const QString& exchange, const TradeEntryValues& values,
                               const std::optional<StoredTrade>& original) {
    const bool editing = original.has_value();
    try {
        Transaction tx(db);

        // The row under edit, as it is stored now: it may have been deleted or
        // billed since the entry was opened.
        std::optional<StoredTrade> stored;
        if (editing) {
            stored = loadTrade(db, exchange, original->tradeId);
            if (!stored)
                return refuse(kTradeGone, EntryField::None);
            // Looks at the settlement the row belongs to now, under the row's own exchange.
            // Without this, a billed trade could be moved out by choosing an open settlement in
            // the box. A settlement that is not found does not block the edit.
            const auto was = matchSettlement(entrySettlements(db, stored->exCode), stored->values.settlement);
            if (was && was->billed)
                return refuse(kEditLocked, EntryField::Settlement);
        }
        const QString& locked = editing ? kEditLocked : kAddLocked;
        // Null for a new trade, which makes each "as stored" test below false and so forces the
        // full checks.
        const TradeEntryValues* before = editing ? &original->values : nullptr;

        // Settlement, date and flag.
        const auto sett = matchSettlement(entrySettlements(db, exchange), values.settlement);
        if (!sett)
            return refuse(kInvalidSettlement, EntryField::Settlement);
        if (sett->billed)
            return refuse(locked, EntryField::Settlement);
        // Settlement, date and flag are judged as a group, because the date is valid only within
        // its settlement and the flag only on its date. Changing one of them brings back the
        // checks of both date and flag.
        const bool whenAsStored = before && sameText(before->settlement, values.settlement) &&
                                  before->tradeDate.trimmed() == values.tradeDate.trimmed() &&
                                  sameText(before->flag, values.flag);
        if (!whenAsStored) {
            if (const QString m = checkTradeDate(values.tradeDate, sett->from, sett->to); !m.isEmpty())
                return refuse(m, EntryField::TradeDate);
            if (const QString m = checkTradeFlag(values.flag, values.tradeDate, sett->from, sett->to); !m.isEmpty())
                return refuse(m, EntryField::Flag);
        } else if (values.flag.trimmed().isEmpty()) {
            return refuse(kFlagEmpty, EntryField::Flag);
        }

        // Trade type, option type and series.
        if (values.tradeType.trimmed().isEmpty())
            return refuse(kInvalidTradeType, EntryField::TradeType);
        const bool option = isOptionTradeType(values.tradeType);
        if (option && values.callPut.trimmed().isEmpty())
            return refuse(kInvalidOptType, EntryField::CallPut);
        if (values.scpCode.trimmed().isEmpty())
            return refuse(kInvalidCode, EntryField::Series);
        // Unless the look-up below replaces them, the name and multiplier come from the entry's
        // values. An unchanged series can thus be saved even when its master row has gone.
        QString scpCode = values.scpCode.trimmed();
        QString scpName = values.scpName;
        QString multiplier = values.multiplier;
        const bool seriesAsStored = before && sameText(before->scpCode, values.scpCode) &&
                                    sameText(before->tradeType, values.tradeType) &&
                                    (!option || sameText(before->callPut, values.callPut));
        if (!seriesAsStored) {
            const auto s = lookupSeries(db, exchange, values.scpCode, values.tradeType, values.callPut);
            if (!s)
                return refuse(kInvalidCode, EntryField::Series);
            scpCode = s->code;
            scpName = s->name;
            multiplier = s->multiplier;
        }

        // Quantity, price and parties.
        if (!checkQuantity(values.qty).passed())
            return refuse(kQtyNotPositive, EntryField::Qty);
        // An edit that leaves the price box as loaded keeps the stored price.
        const bool priceAsStored = editing && values.price.trimmed() == original->values.price.trimmed();
        if (!priceAsStored && !checkPrice(values.price).passed())
            return refuse(kPriceNotPositive, EntryField::Price);
        // Parties are looked up even in an edit that leaves them alone, so a trade whose party was
        // deleted cannot be saved. The code written is the Party row's, not the typed text.
        const auto seller = lookupParty(db, values.seller);
        if (!seller)
            return refuse(kInvalidCode, EntryField::Seller);
        const auto buyer = lookupParty(db, values.buyer);
        if (!buyer)
            return refuse(kInvalidCode, EntryField::Buyer);

        const double qty = numberOr(values.qty, 0);
        const double price = priceAsStored ? original->price : numberOr(values.price, 0);
        // An empty or unreadable multiplier is stored as 1, which leaves a product of quantity and
        // price unchanged.
        const double mult = multiplier.trimmed().isEmpty() ? 1.0 : numberOr(multiplier, 1.0);
        // Client prices: the market price, except in an edit that keeps the
        // stored price, which keeps the client prices (and their brokerage).
        double buyerPrice = price;
        double sellerPrice = price;
        // For example, a trade at 100 with client prices 100.5 and 99.5 keeps all three while the
        // price box is untouched. Typing 101 sets all three to 101.
        if (priceAsStored) {
            buyerPrice = numberOr(values.buyerPrice, price);
            sellerPrice = numberOr(values.sellerPrice, price);
        }
        const QString flag = values.flag.trimmed();
        const QString tradeType = values.tradeType.trimmed();
        // An edit that leaves type and option type as stored writes them back as they were.
        const bool optionAsStored = before && sameText(before->tradeType, values.tradeType) &&
                                    before->callPut.trimmed() == values.callPut.trimmed();
        const QString insType =
            optionAsStored ? values.callPut.trimmed() : storedOptionType(values.tradeType, values.callPut);
        const QString date = storedDate(values.tradeDate);

        EntrySaveResult r;
        if (!editing) {
            // The values are bound by position and must follow the column list, in which Buyer
            // comes before Seller. BillFlag starts at 0, and the UPDATE below leaves both it and
            // ExCode alone.
            QSqlQuery q = db.exec(
                QStringLiteral("INSERT INTO Trade (ExCode, SettCode, TrdDate, TrdFlag, TrdType, InsType, ScpCode, "
                               "ScpName, Qty, Price, Multiplier, Buyer, BuyerPrice, Seller, SellerPrice, BillFlag) "
                               "VALUES (?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, 0)"),
                {textValue(exchange), textValue(sett->code), textValue(date), textValue(flag), textValue(tradeType),
                 textValue(insType), textValue(scpCode), textValue(scpName), qty, price, mult, textValue(buyer->code),
                 buyerPrice, textValue(seller->code), sellerPrice});
            r.tradeId = q.lastInsertId().toLongLong();
        } else {
            QSqlQuery q = db.exec(
                QStringLiteral("UPDATE Trade SET SettCode = ?, TrdDate = ?, TrdFlag = ?, TrdType = ?, InsType = ?, "
                               "ScpCode = ?, ScpName = ?, Qty = ?, Price = ?, Multiplier = ?, Buyer = ?, "
                               "BuyerPrice = ?, Seller = ?, SellerPrice = ? WHERE TradeId = ?"),
                {textValue(sett->code), textValue(whenAsStored ? values.tradeDate.trimmed() : date), textValue(flag),
                 textValue(tradeType), textValue(insType), textValue(scpCode), textValue(scpName), qty, price, mult,
                 textValue(buyer->code), buyerPrice, textValue(seller->code), sellerPrice, original->tradeId});
            if (q.numRowsAffected() != 1)
                return refuse(kTradeGone, EntryField::None);
            r.tradeId = original->tradeId;
        }
        tx.commit();
        // Set only after the commit has returned, so a commit that throws cannot be reported as
        // saved.
        r.saved = true;
        return r;
    } catch (const DbError& e) {
        // A fresh result, so the id of an insert that was not committed does not reach the caller.
        EntrySaveResult r;
        r.error = true;
        r.message = e.text();
        return r;
    }
}

} // namespace quillon::trades
