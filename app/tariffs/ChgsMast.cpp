/*
 * Prepares, checks and stores charge records of ChrgMast, held as text fields in a ChargeEntry. A
 * record starts in newCharge or loadCharge, the single-field checks judge it, checkChargeSave runs
 * them together, and addCharge or editCharge writes it through chargeValues. The two write
 * functions refuse no field themselves and turn unreadable numbers into 0, so checkChargeSave has
 * to come first. Each write or delete has its own Transaction, and a path that leaves before
 * commit() writes nothing. Nothing is remembered between calls except constant texts and lists.
 */
#include "ChgsMast.h"

#include "VB.h"

#include <QSqlQuery>

namespace quillon::tariffs {

using masters::plainCell;

namespace {

// Builds a refusal with the Critical icon. An empty QString as reset blanks the field after the
// message, while nullopt proposes no new text at all, so the two are not interchangeable.
FieldCheck fail(const QString& message, std::optional<QString> reset = std::nullopt, bool goesOn = false) {
    return FieldCheck{message, std::move(reset), Icon::Critical, goesOn};
}

const QString kZero = QStringLiteral("0");

// GLCode is carried as the tag although no column shows it. The sort ends in ChrgID, so records
// with equal exchange, code and trade type still come in a fixed order.
TariffListDef makeDef() {
    TariffListDef s;
    const QString num = QStringLiteral("Number");
    const QString date = QStringLiteral("Date");
    auto dateCell = [](const QVariant& v) { return storedDate(plainCell(v)); };
    s.list.columns = {
        {QStringLiteral("ExCode"), QStringLiteral("Exchange"), 929, Qt::AlignLeft, {}, {}},
        {QStringLiteral("ChrgCd"), QStringLiteral("Code"), 600, Qt::AlignLeft, {}, {}},
        {QStringLiteral("TradeType"), QStringLiteral("Type"), 585, Qt::AlignHCenter, {}, {}},
        {QStringLiteral("ScpType"), QStringLiteral("ScpType"), 1000, Qt::AlignHCenter, {}, {}},
        {QStringLiteral("RPFlag"), QStringLiteral("RPFlag"), 1000, Qt::AlignHCenter, {}, {}},
        {QStringLiteral("GLName"), QStringLiteral("A/c Name"), 1934, Qt::AlignLeft, {}, {}},
        {QStringLiteral("ChargeOn"), QStringLiteral("C.On"), 569, Qt::AlignHCenter, {}, {}},
        {QStringLiteral("ExmpFlag"), QStringLiteral("Exmp.Flag"), 1000, Qt::AlignHCenter, {}, {}},
        {QStringLiteral("ScpName"), QStringLiteral("Product"), 1500, Qt::AlignLeft, {}, {}},
        {QStringLiteral("MinRate"), QStringLiteral("Min.Rate"), 900, Qt::AlignRight, numberCell(QStringLiteral("0.00")),
         num},
        {QStringLiteral("ChrgAmt"), QStringLiteral("Chrg.Amt"), 900, Qt::AlignRight, numberCell(QStringLiteral("0.00")),
         num},
        {QStringLiteral("AmtPer"), QStringLiteral("Amt.Per"), 1000, Qt::AlignRight, numberCell(QStringLiteral("0.00")),
         num},
        {QStringLiteral("RndAmt"), QStringLiteral("Rnd Amt."), 810, Qt::AlignRight, numberCell({}, true), num},
        {QStringLiteral("RndTo"), QStringLiteral("Rnd To"), 689, Qt::AlignLeft, {}, {}},
        {QStringLiteral("StartDt"), QStringLiteral("Start Date"), 1000, Qt::AlignHCenter, dateCell, date},
        {QStringLiteral("EndDt"), QStringLiteral("End Date"), 1000, Qt::AlignHCenter, dateCell, date},
    };
    s.list.keyFields = {QStringLiteral("ChrgID")};
    s.list.tagField = QStringLiteral("GLCode");
    s.table = QStringLiteral("ChrgMast");
    s.order = QStringLiteral(" ORDER BY ExCode, ChrgCd, TradeType, ChrgID");
    for (const char* f : {"ChrgCd", "TradeType", "ScpType", "RPFlag", "GLName", "ChargeOn"})
        s.filterFields << FilterField{QString::fromLatin1(f), QString::fromLatin1(f), {}};
    return s;
}

// Shared by the minimum rate and charge amount checks. Both refusals offer "0" as the new text,
// but only a negative number sets goesOn: "abc" gives goesOn false, "-5" gives goesOn true, and
// "0" passes.
FieldCheck nonNegative(const QString& text, const QString& message) {
    const std::optional<double> v = numberOf(text);
    if (!v)
        return fail(message, kZero);
    if (*v < 0)
        return fail(message, kZero, true);
    return {};
}

} // namespace

const TariffListDef& chargesListDef() {
    static const TariffListDef def = makeDef();
    return def;
}

const QStringList& chargeOnTexts() {
    static const QStringList texts = {
        QStringLiteral("TTN - T/O Net Rate"),          QStringLiteral("BTN - Buy T/O Net Rate"),
        QStringLiteral("STN - Sell T/O Net Rate"),     QStringLiteral("TTA - T/O Avg. Rate"),
        QStringLiteral("BTA - Buy T/O Avg. Rate"),     QStringLiteral("STA - Sell T/O Avg. Rate"),
        QStringLiteral("TTQ - T/O Qty / Mkt Lot"),     QStringLiteral("TDN - Delivery T/O Net Rate"),
        QStringLiteral("TDA - Delivery T/O Avg Rate"), QStringLiteral("BDN - Buy Delivery T/O Net Rate"),
        QStringLiteral("SDN - Sell Delivery T/O Net Rate"), QStringLiteral("TSQ - Squered Off T/O Net Rate"),
        QStringLiteral("TSA - Squered Off T/O Avg Rate"), QStringLiteral("BR - Brokerage Amt."),
        QStringLiteral("RND - Round Off Amount"),      QStringLiteral("FOP - Fresh O/S Position"),
        QStringLiteral("TOC - T/O Trade Count"),       QStringLiteral("DSC - Delivery Script Count")};
    return texts;
}

// "BR - Brokerage Amt." gives "BR". A text without a "-" comes back whole and trimmed, so a bare
// code passes through unchanged.
QString chargeOnCode(const QString& text) { return text.section(QLatin1Char('-'), 0, 0).trimmed(); }

// Searches by running chargeOnCode over each list text, so the codes are kept in one place only.
// The comparison is case-sensitive: "TTN " finds its text, "ttn" finds none.
QString chargeOnText(const QString& code) {
    for (const QString& t : chargeOnTexts())
        if (chargeOnCode(t) == code.trimmed())
            return t;
    return {};
}

// Fields not set here keep the defaults of ChargeEntry. Among them amtPer is "0", which
// checkAmountPer refuses, so a new charge can't pass checkChargeSave until an amount above 0 is
// typed.
ChargeEntry newCharge(const WorkingContext& ctx) {
    ChargeEntry e;
    e.exCode = ctx.vExCode;
    e.startDt = ctx.vYearStart;
    e.endDt = ctx.vYearEnd;
    return e;
}

std::optional<ChargeEntry> loadCharge(Database& db, const QString& chrgId) {
    QSqlQuery q = db.exec(QStringLiteral("SELECT ChrgCd, ExCode, TradeType, ScpType, RPFlag, GLCode, GLName, StartDt, "
                                         "EndDt, ChargeOn, ExmpFlag, ScpCode, ScpName, MinRate, ChrgAmt, AmtPer, "
                                         "RndAmt, RndTo FROM ChrgMast WHERE ChrgID = ?"),
                          {chrgId});
    if (!q.next())
        return std::nullopt;
    // Reads by position: the indexes below follow the order of the SELECT list, so a column
    // inserted in the middle shifts all that come after it.
    auto v = [&q](int i) { return plainCell(q.value(i)); };
    ChargeEntry e;
    e.chrgCd = v(0);
    e.exCode = v(1);
    e.tradeType = v(2);
    e.scpType = v(3);
    e.rpFlag = v(4);
    e.glCode = v(5);
    e.glName = v(6);
    e.startDt = storedDate(v(7));
    e.endDt = storedDate(v(8));
    // A stored code that is not in the list becomes an empty text here, and checkChargeOn then
    // refuses the record until a charge type is chosen.
    e.chargeOn = chargeOnText(v(9));
    // A NULL flag is shown as "No", the same value a new ChargeEntry starts with.
    e.exmpFlag = q.value(10).isNull() ? QStringLiteral("No") : v(10);
    e.scpCode = v(11);
    e.scpName = v(12);
    e.minRate = v(13);
    e.chrgAmt = v(14);
    e.amtPer = v(15);
    e.rndAmt = v(16);
    e.rndTo = v(17);
    return e;
}

FieldCheck checkChargeCode(const QString& code) {
    return code.trimmed().isEmpty() ? fail(QStringLiteral("Code is blank."), QString()) : FieldCheck{};
}

// The match is exact, with no trimming or change of case, so "b" is refused. No reset text is
// offered.
FieldCheck checkTradeType(const QString& type) {
    static const QStringList kTypes = {QStringLiteral("B"), QStringLiteral("T"), QStringLiteral("E"),
                                       QStringLiteral("C")};
    return kTypes.contains(type) ? FieldCheck{} : fail(QStringLiteral("Invalid trn. type."));
}

// The name is emptied before the lookup, so a refused code never leaves the name of an earlier
// account behind. Pass nullptr when only the verdict matters.
FieldCheck checkIncomeAccount(Database& db, const QString& code, QString* name) {
    if (name)
        name->clear();
    // A blank code skips the query and counts as not found. COALESCE gives an account without a
    // name an empty text, so it can be accepted with an empty name.
    const QVariant found =
        code.trimmed().isEmpty()
            ? QVariant()
            : db.scalar(QStringLiteral("SELECT COALESCE(PtyName, '') FROM Party WHERE PtyCode = ? AND Type = 'INCOME'"),
                        {code.trimmed()});
    if (!found.isValid())
        return fail(QStringLiteral("Invalid a/c code."), QString());
    if (name)
        *name = found.toString().trimmed().toUpper();
    return {};
}

// The whole list text has to match, not just its code, because chargeOnCode cuts the code from it
// when the record is written. A refusal falls back to the first text of the list.
FieldCheck checkChargeOn(const QString& text) {
    return chargeOnTexts().contains(text) ? FieldCheck{}
                                          : fail(QStringLiteral("Invalid charge type."), chargeOnTexts().first());
}

FieldCheck checkChargeMinRate(const QString& text) {
    return nonNegative(text, QStringLiteral("Minimum rate can not be negative."));
}

FieldCheck checkChargeAmount(const QString& text) {
    return nonNegative(text, QStringLiteral("Charge amount can not be negative."));
}

// Tested in three steps because the replies differ: text that is no number and negative numbers
// are reset to "0", whereas 0 itself gets a message without a reset, as "0" would be refused
// again.
FieldCheck checkAmountPer(const QString& text) {
    const std::optional<double> v = numberOf(text);
    if (!v)
        return fail(QStringLiteral("Amount must be numeric."), kZero);
    if (*v < 0)
        return fail(QStringLiteral("Amount must not be negative."), kZero);
    if (*v == 0)
        return fail(QStringLiteral("Amount Per must be more than 0."));
    return {};
}

FieldCheck checkChargeRndAmt(const QString& text) {
    return isRoundDigits(text) ? FieldCheck{} : fail(kRoundDigits, kZero);
}

FieldCheck checkChargeRndTo(const QString& text) {
    return text == QLatin1String("Actual") || text == QLatin1String("Next")
               ? FieldCheck{}
               : fail(kInvalidRoundType, QStringLiteral("Actual"));
}

// All the checks run, the account lookup included, before the loop looks at the first result. The
// order of the list therefore decides which failure is reported, not which checks are run.
ChargeCheck checkChargeSave(const WorkingContext& ctx, Database& db, const ChargeEntry& e, bool adding) {
    using F = ChargeField;
    QList<std::pair<F, FieldCheck>> checks;
    // The code is checked only for a new record, because editCharge leaves ChrgCd as stored.
    if (adding)
        checks << std::pair{F::Code, checkChargeCode(e.chrgCd)};
    checks << std::pair{F::Exchange, checkExchange(e.exCode)} << std::pair{F::TradeType, checkTradeType(e.tradeType)}
           << std::pair{F::Account, checkIncomeAccount(db, e.glCode, nullptr)}
           << std::pair{F::StartDate, checkStartDate(ctx, e.startDt)}
           << std::pair{F::EndDate, checkEndDate(ctx, e.startDt, e.endDt)}
           << std::pair{F::ChargeOn, checkChargeOn(e.chargeOn)}
           << std::pair{F::MinRate, checkChargeMinRate(e.minRate)}
           << std::pair{F::ChrgAmt, checkChargeAmount(e.chrgAmt)} << std::pair{F::AmtPer, checkAmountPer(e.amtPer)}
           << std::pair{F::RndAmt, checkChargeRndAmt(e.rndAmt)} << std::pair{F::RndTo, checkChargeRndTo(e.rndTo)};
    for (const auto& [field, check] : checks)
        if (!check.passed())
            return {check, field};
    return {};
}

// Tests only that both texts can be read as numbers. Zero in both fields gives true.
bool minAndChargeAreNumbers(const ChargeEntry& e) {
    return numberOf(e.minRate).has_value() && numberOf(e.chrgAmt).has_value();
}

QString chargeGoneMessage(const QString& chrgId) { return rowVanishedMessage(chrgId); }

QString lastChargeInUseMessage(const QString& chrgCd) {
    return QStringLiteral("Refrence record exist in party master.\n\nThis is the last charge of the code ") + chrgCd +
           QStringLiteral(": it can not be deleted.");
}

namespace {

// The values for every column except ChrgCd, shared by both statements: addCharge puts the code in
// front, editCharge puts ChrgID behind. The order here must match the column order of the INSERT
// and the UPDATE; a change in one needs the same change in the other two.
QVariantList chargeValues(const ChargeEntry& e) {
    return {textValue(e.exCode.trimmed()),
            textValue(e.tradeType),
            textValue(e.scpType),
            textValue(e.rpFlag),
            textValue(e.glCode.trimmed()),
            textValue(e.glName),
            textValue(chargeOnCode(e.chargeOn)),
            textValue(e.scpCode.trimmed()),
            textValue(e.scpName),
            numberOf(e.minRate).value_or(0),
            numberOf(e.chrgAmt).value_or(0),
            numberOf(e.amtPer).value_or(0),
            textValue(storedDate(e.startDt)),
            textValue(storedDate(e.endDt)),
            e.rndAmt.trimmed().toInt(),
            textValue(e.rndTo),
            textValue(e.exmpFlag)};
}

} // namespace

// The 18 placeholders are the code followed by the 17 entries of chargeValues. The new ChrgID is
// taken from the query that did the insert.
qint64 addCharge(Database& db, const ChargeEntry& e) {
    Transaction t(db);
    QSqlQuery q = db.exec(QStringLiteral("INSERT INTO ChrgMast (ChrgCd, ExCode, TradeType, ScpType, RPFlag, GLCode, "
                                         "GLName, ChargeOn, ScpCode, ScpName, MinRate, ChrgAmt, AmtPer, StartDt, "
                                         "EndDt, RndAmt, RndTo, ExmpFlag) VALUES (?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, "
                                         "?, ?, ?, ?, ?, ?, ?)"),
                          QVariantList{textValue(e.chrgCd.trimmed())} + chargeValues(e));
    const qint64 id = q.lastInsertId().toLongLong();
    t.commit();
    return id;
}

void editCharge(Database& db, const QString& chrgId, const ChargeEntry& e) {
    Transaction t(db);
    QSqlQuery q = db.exec(QStringLiteral("UPDATE ChrgMast SET ExCode = ?, TradeType = ?, ScpType = ?, RPFlag = ?, "
                                         "GLCode = ?, GLName = ?, ChargeOn = ?, ScpCode = ?, ScpName = ?, "
                                         "MinRate = ?, ChrgAmt = ?, AmtPer = ?, StartDt = ?, EndDt = ?, RndAmt = ?, "
                                         "RndTo = ?, ExmpFlag = ? WHERE ChrgID = ?"),
                          chargeValues(e) + QVariantList{chrgId});
    // No row matched the ChrgID, so the record was removed since it was loaded. Throwing before
    // commit() reports this to the caller instead of letting the edit vanish silently.
    if (q.numRowsAffected() == 0)
        throw DbError(chargeGoneMessage(chrgId));
    t.commit();
}

// The code is read from the stored row, not taken from the caller, so the test below concerns the
// code the record carries now. Gone and LastInUse both return before anything is deleted.
ChargeDelete deleteCharge(Database& db, const QString& chrgId) {
    Transaction t(db);
    const QVariant code = db.scalar(QStringLiteral("SELECT ChrgCd FROM ChrgMast WHERE ChrgID = ?"), {chrgId});
    if (!code.isValid())
        return ChargeDelete::Gone;
    const QString chrgCd = plainCell(code);
    // True when no other record has the code, ignoring outer spaces and letter case: with "ST1"
    // and "st1 " stored, neither is the last. ChrgID <> ? keeps the record itself from being
    // counted.
    const bool last = !db.scalar(QStringLiteral("SELECT 1 FROM ChrgMast WHERE trim(ChrgCd) = trim(?) COLLATE NOCASE AND ChrgID <> ? "
                                                "LIMIT 1"),
                                 {chrgCd, chrgId})
                           .isValid();
    // The parties are searched only for the last record of a code. While another record still
    // carries it, a party's code keeps a match and this one can go.
    if (last && partyUsesCode(db, QStringLiteral("ChrgCode"), chrgCd))
        return ChargeDelete::LastInUse;
    db.exec(QStringLiteral("DELETE FROM ChrgMast WHERE ChrgID = ?"), {chrgId});
    t.commit();
    return ChargeDelete::Deleted;
}

} // namespace quillon::tariffs
