/*
 * Defines the brokerage slab list and loads, checks, saves and deletes the rows of the Brokerage
 * table behind it. Rows belong to one group when they share the ten header values compared in
 * kKeyWhere; each row adds a type with its rates and rounding. To edit, slabGroupOf turns a row's
 * BrkId into the header, loadSlabGroup fetches the rows of that header, and saveSlabGroup writes
 * them back in one transaction. The save does not call the check functions itself and stores a
 * number it can't read as 0, so the checks have to run before it. Deleting a single row goes
 * through slabRowUse, which protects the last slab of a code that a party uses.
 */
#include "BrokMast.h"

#include "ScriptEq.h"
#include "VB.h"

#include <QSqlQuery>
#include <QSqlRecord>

namespace quillon::tariffs {

using masters::MasterColumn;
using masters::plainCell;

namespace {

// Builds a refusal. No reset leaves the entered text alone, while an empty QString is a reset to
// blank, so the two must not be mixed up. goesOn marks a refusal after which the editor may still
// move on once the value has been reset.
FieldCheck fail(const QString& message, std::optional<QString> reset = std::nullopt, bool goesOn = false,
                Icon icon = Icon::Critical) {
    return FieldCheck{message, std::move(reset), icon, goesOn};
}

const QString kZero = QStringLiteral("0");

TariffListDef makeDef() {
    TariffListDef s;
    const QString num = QStringLiteral("Number");
    const QString date = QStringLiteral("Date");
    // The table holds the side as a digit; the list shows its text.
    auto side = [](const QVariant& v) { return sideText(plainCell(v)); };
    s.list.columns = {
        {QStringLiteral("ExCode"), QStringLiteral("Exchange"), 929, Qt::AlignLeft, {}, {}},
        {QStringLiteral("BrkCode"), QStringLiteral("Code"), 1000, Qt::AlignLeft, upperCell(), {}},
        {QStringLiteral("TrnType"), QStringLiteral("Type"), 585, Qt::AlignHCenter, upperCell(), {}},
        {QStringLiteral("ScpType"), QStringLiteral("ScpType"), 1000, Qt::AlignLeft, upperCell(), {}},
        {QStringLiteral("RPFlag"), QStringLiteral("RP Flag"), 1000, Qt::AlignHCenter, {}, {}},
        {QStringLiteral("BrkType"), QStringLiteral("Side"), 794, Qt::AlignLeft, side, {}},
        {QStringLiteral("DCount"), QStringLiteral("Days"), 800, Qt::AlignRight, {}, {}},
        {QStringLiteral("ScpName"), QStringLiteral("Product"), 1300, Qt::AlignLeft, {}, {}},
        {QStringLiteral("RateFrom"), QStringLiteral("Rate From"), 975, Qt::AlignRight,
         numberCell(QStringLiteral("0.00")), num},
        {QStringLiteral("RateTo"), QStringLiteral("Rate To"), 975, Qt::AlignRight, numberCell(QStringLiteral("0.00")),
         num},
        {QStringLiteral("SlabType"), QStringLiteral("Type"), 599, Qt::AlignHCenter, {}, {}},
        {QStringLiteral("FixRate"), QStringLiteral("Fix Rate"), 900, Qt::AlignRight,
         numberCell(QStringLiteral("0.0000")), num},
        {QStringLiteral("MinRate"), QStringLiteral("Min.Rate"), 900, Qt::AlignRight,
         numberCell(QStringLiteral("0.0000")), num},
        {QStringLiteral("Prcnt"), QStringLiteral("Prcnt (%)"), 900, Qt::AlignRight,
         numberCell(QStringLiteral("0.0000")), num},
        {QStringLiteral("RndAmt"), QStringLiteral("Rnd Amt"), 810, Qt::AlignRight, numberCell(QStringLiteral("0.00")),
         num},
        {QStringLiteral("RndTo"), QStringLiteral("Rnd To"), 689, Qt::AlignLeft, {}, {}},
        {QStringLiteral("StartDt"), QStringLiteral("Start Dt"), 989, Qt::AlignHCenter, {}, date},
        {QStringLiteral("EndDt"), QStringLiteral("End Dt"), 989, Qt::AlignHCenter, {}, date},
    };
    s.list.keyFields = {QStringLiteral("BrkId")};
    s.list.tagField = QStringLiteral("ScpCode");
    s.table = QStringLiteral("Brokerage");
    // BrkId comes last as a tie-breaker, so rows that are equal in the other columns keep a fixed
    // order.
    s.order = QStringLiteral(" ORDER BY ExCode, BrkCode, TrnType, StartDt, EndDt, ScpName, BrkType, BrkId");
    auto field = [](const char* caption, const char* column) {
        return FilterField{QString::fromLatin1(caption), QString::fromLatin1(column), {}};
    };
    // Side needs its own condition builder because the user sees text such as Delivery where the
    // column holds 4.
    s.filterFields = {field("BrkCode", "BrkCode"),
                      field("TrnType", "TrnType"),
                      field("ScpType", "ScpType"),
                      field("RPFlag", "RPFlag"),
                      FilterField{QStringLiteral("Side"), QStringLiteral("BrkType"), sideCondition},
                      field("DCount", "DCount"),
                      field("ScpName", "ScpName")};
    return s;
}

// The position is the stored digit less one, so the order must stay in step with
// brokerageTypeCaptions. Both sideText and sideCondition depend on it.
const QStringList kSides = {QStringLiteral("First"), QStringLiteral("Second"), QStringLiteral("Settl."),
                            QStringLiteral("Delivery"), QStringLiteral("Repeat")};

// Looks at the leading digit only. Type 5 is the one type that uses the Days cell, both in
// checkDays and at save.
bool isTypeFive(const QString& caption) { return caption.trimmed().startsWith(QLatin1Char('5')); }

} // namespace

// Built on the first call and shared from then on; the reference stays valid until the program
// ends.
const TariffListDef& brokerageListDef() {
    static const TariffListDef def = makeDef();
    return def;
}

// The leading digit of a caption is what the save writes to BrkType, and loading picks the caption
// at that digit less one. A caption added or moved must keep both true.
const QStringList& brokerageTypeCaptions() {
    static const QStringList captions = {QStringLiteral("1 - Daily 1st Side"), QStringLiteral("2 - Daily 2nd Side"),
                                         QStringLiteral("3 - Settl. Sqr. Up"), QStringLiteral("4 - Delivery"),
                                         QStringLiteral("5 - Repeat Brokerage")};
    return captions;
}

// Gives "Settl." for "3" or " 3 ", and an empty text for 0, 6, blank or anything that is not a
// whole number.
QString sideText(const QString& brkType) {
    bool ok = false;
    const int n = brkType.trimmed().toInt(&ok);
    return ok && n >= 1 && n <= 5 ? kSides.at(n - 1) : QString();
}

SqlCondition sideCondition(const QString& pattern) {
    // The digit as stored, or the text the Side column shows for it.
    const SqlCondition digit = likeCondition(QStringLiteral("BrkType"), pattern);
    const SqlCondition text = likeCondition(QStringLiteral("SideText"), pattern);
    // Written from kSides so that the filter matches exactly the words the list shows: 4 becomes
    // 'Delivery', and a digit outside 1 to 5 becomes an empty text, as in sideText.
    QString sideSql = QStringLiteral("(CASE trim(BrkType)");
    for (int i = 0; i < kSides.size(); ++i)
        sideSql += QStringLiteral(" WHEN '%1' THEN '%2'").arg(i + 1).arg(kSides.at(i));
    sideSql += QStringLiteral(" ELSE '' END)");
    SqlCondition c;
    c.sql = digit.sql + QStringLiteral(" OR ") + QString(text.sql).replace(QStringLiteral("SideText"), sideSql);
    // The values are bound by position, so they must follow the same order as the two halves of
    // the SQL: digit first, then text.
    c.values = digit.values + text.values;
    return c;
}

// Starts a new group on the current exchange and for the whole financial year; the other members
// keep their defaults.
SlabHeader newSlabHeader(const WorkingContext& ctx) {
    SlabHeader h;
    h.exCode = ctx.vExCode;
    h.startDt = ctx.vYearStart;
    h.endDt = ctx.vYearEnd;
    return h;
}

// Proposes one row each for types 1 and 2, and on a cash exchange also one for type 4, Delivery.
// The rows are marked as added and have no id, since they are not in the table yet. The cells
// follow the order Type, Days, SlabType, FixRate, MinRate, Percnt, RndAmt, RndTo.
QList<GroupRow> newSlabRows(const WorkingContext& ctx) {
    QList<int> types = {1, 2};
    if (masters::isCashExchange(ctx.vExCode))
        types << 4;
    QList<GroupRow> rows;
    for (int t : types) {
        GroupRow r;
        r.added = true;
        r.cells = {brokerageTypeCaptions().at(t - 1), kZero, QStringLiteral("Prcnt"), QStringLiteral("0.0000"),
                   QStringLiteral("0.0000"), QStringLiteral("0.0000"), QStringLiteral("2"), QStringLiteral("Next")};
        rows << r;
    }
    return rows;
}

// Uses the same cell order as newSlabRows. Days starts blank, which passes for the first type but
// must be filled in once type 5 is chosen.
QStringList newEditorRow() {
    return {brokerageTypeCaptions().first(), QString(), QStringLiteral("Prcnt"), kZero, kZero, kZero, kZero,
            QStringLiteral("Next")};
}

FieldCheck checkBrkCode(const QString& code) {
    return code.trimmed().isEmpty() ? fail(QStringLiteral("Brokerage Code is blank."), QString()) : FieldCheck{};
}

// The comparison is exact: a small t or a T with a space after it is refused and reset to T.
FieldCheck checkTrnType(const QString& trnType) {
    static const QStringList kTypes = {QStringLiteral("T"), QStringLiteral("E"), QStringLiteral("B"),
                                       QStringLiteral("C")};
    return kTypes.contains(trnType) ? FieldCheck{}
                                    : fail(QStringLiteral("Invalid transaction type."), QStringLiteral("T"));
}

// A blank code passes and means that the slab has no product. The name is cleared before the
// lookup, so after a blank or unknown code the caller never keeps the name of an earlier product.
// name may be null when only the check is wanted.
FieldCheck checkSlabProduct(Database& db, const QString& exCode, const QString& scpCode, QString* name) {
    if (name)
        name->clear();
    if (scpCode.trimmed().isEmpty())
        return {};
    const QVariant found = db.scalar(
        QStringLiteral("SELECT ScpName FROM ScriptEquity WHERE ExCode = ? AND ScpCode = ?"), {exCode, scpCode.trimmed()});
    if (!found.isValid())
        return fail(QStringLiteral("Invalid Product Code !"), QString(), false, Icon::Exclamation);
    if (name)
        *name = plainCell(found);
    return {};
}

// Both failures reset the box to 0, but only a negative number lets the editor go on: -5 becomes 0
// and the focus may move, while abc becomes 0 and the focus stays. checkRateTo, checkFixRate and
// checkMinRate work in the same way.
FieldCheck checkRateFrom(const QString& text) {
    const std::optional<double> v = numberOf(text);
    if (!v)
        return fail(QStringLiteral("Rate From must be numeric."), kZero);
    if (*v < 0)
        return fail(QStringLiteral("Rate From can not be negative."), kZero, true);
    return {};
}

FieldCheck checkRateTo(const QString& text) {
    const std::optional<double> v = numberOf(text);
    if (!v)
        return fail(QStringLiteral("Rate To can not be negative."), kZero);
    if (*v < 0)
        return fail(QStringLiteral("Rate To can not be negative."), kZero, true);
    return {};
}

// Asks for the whole caption, so a bare 1 is refused. This guarantees that the first character
// taken as BrkType at save is a digit from 1 to 5.
FieldCheck checkSlabType(const QString& caption) {
    return brokerageTypeCaptions().contains(caption.trimmed()) ? FieldCheck{}
                                                               : fail(QStringLiteral("Invalid Type."));
}

// Other types pass whatever the cell holds, because the save writes 0 days for them. For type 5 a
// blank, 0 or 1.5 is refused.
FieldCheck checkDays(const QString& typeCaption, const QString& days) {
    if (!isTypeFive(typeCaption))
        return {};
    const QString t = days.trimmed();
    bool ok = false;
    const qlonglong n = t.toLongLong(&ok);
    if (!ok || n < 1)
        return fail(QStringLiteral("Days must be a whole number of 1 or more."));
    return {};
}

FieldCheck checkSlabKind(const QString& slabType) {
    return slabType.trimmed().isEmpty() ? fail(QStringLiteral("Invalid Slab Type.")) : FieldCheck{};
}

FieldCheck checkFixRate(const QString& text) {
    const std::optional<double> v = numberOf(text);
    if (!v)
        return fail(QStringLiteral("Fix rate can not be empty."), kZero);
    if (*v < 0)
        return fail(QStringLiteral("Fix rate can not be negative."), kZero, true);
    return {};
}

FieldCheck checkMinRate(const QString& text) {
    const std::optional<double> v = numberOf(text);
    if (!v)
        return fail(QStringLiteral("Minimum rate can not be negative."), kZero);
    if (*v < 0)
        return fail(QStringLiteral("Minimum rate can not be negative."), kZero, true);
    return {};
}

// Unlike the rates, a negative percentage does not let the editor go on. Zero is accepted.
FieldCheck checkPercent(const QString& text) {
    const std::optional<double> v = numberOf(text);
    if (!v || *v < 0)
        return fail(QStringLiteral("Invalid percent value."), kZero);
    return {};
}

FieldCheck checkRndAmt(const QString& text) {
    return isRoundDigits(text) ? FieldCheck{} : fail(kRoundDigits, kZero);
}

FieldCheck checkRndTo(const QString& text) {
    return text == QLatin1String("Actual") || text == QLatin1String("Next")
               ? FieldCheck{}
               : fail(kInvalidRoundType, QStringLiteral("Actual"));
}

// Runs the checks on all cells, then returns the first failure in column order together with its
// column, so the caller can point at the cell. A row with both a negative FixRate and a wrong
// RndTo therefore reports FixRate. Missing cells read as empty text, so a row that is too short is
// refused at its first missing cell that may not be blank.
RowCheck checkSlabRow(const QStringList& c) {
    const auto cell = [&c](int i) { return c.value(i); };
    const QList<std::pair<int, FieldCheck>> checks = {
        {Type, checkSlabType(cell(Type))},       {Days, checkDays(cell(Type), cell(Days))},
        {SlabType, checkSlabKind(cell(SlabType))}, {FixRate, checkFixRate(cell(FixRate))},
        {MinRate, checkMinRate(cell(MinRate))},    {Percnt, checkPercent(cell(Percnt))},
        {RndAmt, checkRndAmt(cell(RndAmt))},       {RndTo, checkRndTo(cell(RndTo))},
    };
    // At save a negative number that the editor lets go on (after resetting
    // it) is refused too.
    for (const auto& [i, check] : checks)
        if (!check.passed())
            return {check, i};
    return {};
}

// Finds the group a list row belongs to. The result is empty when the row no longer exists, for
// instance after another user has deleted it.
std::optional<SlabHeader> slabGroupOf(Database& db, const QString& brkId) {
    QSqlQuery q = db.exec(QStringLiteral("SELECT BrkCode, ExCode, TrnType, ScpType, RPFlag, ScpCode, ScpName, "
                                         "RateFrom, RateTo, StartDt, EndDt FROM Brokerage WHERE BrkId = ?"),
                          {brkId});
    if (!q.next())
        return std::nullopt;
    SlabHeader h;
    // The positions follow the column order of the SELECT above; change both together.
    h.brkCode = plainCell(q.value(0));
    h.exCode = plainCell(q.value(1));
    h.trnType = plainCell(q.value(2));
    h.scpType = plainCell(q.value(3));
    h.rpFlag = plainCell(q.value(4));
    h.scpCode = plainCell(q.value(5));
    h.scpName = plainCell(q.value(6));
    h.rateFrom = plainCell(q.value(7));
    h.rateTo = plainCell(q.value(8));
    h.startDt = plainCell(q.value(9));
    h.endDt = plainCell(q.value(10));
    return h;
}

namespace {

// The group key as a condition; NULL and empty text are the same key value
// (the screens write empty text).
const char* const kKeyWhere =
    " WHERE ExCode = ? AND trim(BrkCode) = trim(?) COLLATE NOCASE AND COALESCE(TrnType, '') = ? AND COALESCE(ScpType, '') = ? AND "
    "COALESCE(RPFlag, '') = ? AND trim(COALESCE(ScpCode, '')) = trim(?) COLLATE NOCASE AND RateFrom = ? AND RateTo = ? AND "
    "trim(COALESCE(StartDt, '')) = trim(?) AND trim(COALESCE(EndDt, '')) = trim(?)";

// One value for each question mark of kKeyWhere, in the same order. The rates are bound as
// numbers, so 10 and 10.00 name the same group, and a blank rate counts as 0. ScpName is not part
// of the key.
QVariantList keyValues(const SlabHeader& h) {
    return {textValue(h.exCode),
            textValue(h.brkCode),
            textValue(h.trnType),
            textValue(h.scpType),
            textValue(h.rpFlag),
            textValue(h.scpCode),
            numberOf(h.rateFrom).value_or(0),
            numberOf(h.rateTo).value_or(0),
            textValue(h.startDt),
            textValue(h.endDt)};
}

// Shows 0.5 as 0.5000, and a value that is not a number as 0.0000.
QString fixed4(const QVariant& v) {
    const std::optional<double> d = numberOf(plainCell(v));
    return vb::Format(d.value_or(0), QStringLiteral("0.0000"));
}

} // namespace

// Returns an empty list when no row has this key. Each row keeps its BrkId, by which the save
// later updates or deletes it.
QList<GroupRow> loadSlabGroup(Database& db, const SlabHeader& key) {
    QSqlQuery q = db.exec(QStringLiteral("SELECT BrkId, BrkType, DCount, SlabType, FixRate, MinRate, Prcnt, RndAmt, "
                                         "RndTo FROM Brokerage") +
                              QString::fromLatin1(kKeyWhere) + QStringLiteral(" ORDER BY BrkId"),
                          keyValues(key));
    QList<GroupRow> rows;
    while (q.next()) {
        GroupRow r;
        r.id = plainCell(q.value(0));
        bool ok = false;
        const int type = plainCell(q.value(1)).trimmed().toInt(&ok);
        // A stored type outside 1 to 5 is shown as it stands instead of being turned into a
        // caption; checkSlabType then refuses it until a proper type is chosen.
        r.cells = {ok && type >= 1 && type <= 5 ? brokerageTypeCaptions().at(type - 1) : plainCell(q.value(1)),
                   plainCell(q.value(2)),
                   plainCell(q.value(3)),
                   fixed4(q.value(4)),
                   fixed4(q.value(5)),
                   fixed4(q.value(6)),
                   plainCell(q.value(7)),
                   plainCell(q.value(8))};
        rows << r;
    }
    return rows;
}

// Works on a trimmed copy of the header, so the duplicate test and the stored values agree.
// Duplicate is returned before anything is written.
SlabSave saveSlabGroup(Database& db, bool adding, const SlabHeader& hIn, const QList<GroupRow>& rows) {
    SlabHeader h = hIn;
    h.brkCode = h.brkCode.trimmed();
    h.scpCode = h.scpCode.trimmed();
    h.rateFrom = h.rateFrom.trimmed();
    h.rateTo = h.rateTo.trimmed();
    h.startDt = h.startDt.trimmed();
    h.endDt = h.endDt.trimmed();
    // Opened ahead of the duplicate test so that the test and the writes belong to one
    // transaction.
    Transaction t(db);
    // Only a new group is tested, since a group being edited would find its own rows. Codes are
    // compared without regard to case, so adding ab1 fails when AB1 has the same exchange,
    // product, rates, dates and flags.
    if (adding && db.scalar(QStringLiteral("SELECT 1 FROM Brokerage") + QString::fromLatin1(kKeyWhere) +
                                QStringLiteral(" LIMIT 1"),
                            keyValues(h))
                      .isValid())
        return SlabSave::Duplicate;

    // Gives the 18 values in the order of columns and of the SET list in the update. These three
    // must change together, or values land in the wrong columns.
    auto values = [&h](const GroupRow& r) {
        const QString type = r.cells.value(Type).trimmed();
        // "4 - Delivery" is stored as 4.
        const QString brkType = type.left(1);
        // Days left in the cell from an earlier choice of type 5 are dropped: the other types
        // store 0.
        const qlonglong days = isTypeFive(type) ? r.cells.value(Days).trimmed().toLongLong() : 0;
        return QVariantList{textValue(h.exCode),
                            textValue(h.trnType),
                            textValue(h.scpType),
                            textValue(h.rpFlag),
                            textValue(brkType),
                            textValue(h.scpCode),
                            textValue(h.scpName.trimmed()),
                            numberOf(h.rateFrom).value_or(0),
                            numberOf(h.rateTo).value_or(0),
                            textValue(r.cells.value(SlabType).trimmed()),
                            numberOf(r.cells.value(FixRate)).value_or(0),
                            numberOf(r.cells.value(MinRate)).value_or(0),
                            numberOf(r.cells.value(Percnt)).value_or(0),
                            r.cells.value(RndAmt).trimmed().toInt(),
                            textValue(r.cells.value(RndTo).trimmed()),
                            textValue(h.startDt),
                            textValue(h.endDt),
                            days};
    };
    // BrkCode is left out on purpose of sharing the value list: the insert puts it in front as the
    // 19th value, while the update leaves the stored code untouched.
    const QString columns = QStringLiteral("ExCode, TrnType, ScpType, RPFlag, BrkType, ScpCode, ScpName, RateFrom, "
                                           "RateTo, SlabType, FixRate, MinRate, Prcnt, RndAmt, RndTo, StartDt, EndDt, "
                                           "DCount");
    GroupWrites w;
    w.insert = [&](const GroupRow& r) {
        db.exec(QStringLiteral("INSERT INTO Brokerage (BrkCode, ") + columns +
                    QStringLiteral(") VALUES (?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?)"),
                QVariantList{textValue(h.brkCode)} + values(r));
    };
    // Returns the number of rows changed, which is 0 when the row has disappeared since it was
    // loaded.
    w.update = [&](const GroupRow& r) {
        QSqlQuery q = db.exec(
            QStringLiteral("UPDATE Brokerage SET ExCode = ?, TrnType = ?, ScpType = ?, RPFlag = ?, BrkType = ?, "
                           "ScpCode = ?, ScpName = ?, RateFrom = ?, RateTo = ?, SlabType = ?, FixRate = ?, "
                           "MinRate = ?, Prcnt = ?, RndAmt = ?, RndTo = ?, StartDt = ?, EndDt = ?, DCount = ? "
                           "WHERE BrkId = ?"),
            values(r) + QVariantList{r.id});
        return q.numRowsAffected();
    };
    w.remove = [&](const QString& id) {
        return db.exec(QStringLiteral("DELETE FROM Brokerage WHERE BrkId = ?"), {id}).numRowsAffected();
    };
    // The three functions hold references to local variables, so they may only be used during this
    // call. The commit comes after it, once the row writes are done.
    saveGroupRows(db, rows, w);
    t.commit();
    return SlabSave::Saved;
}

QString lastSlabInUseMessage(const QString& brkCode) {
    return QStringLiteral("Refrence record exist in party master.\n\nThis is the last slab of the brokerage code ") +
           brkCode + QStringLiteral(": it can not be deleted.");
}

// Only reads. When the row is gone, the result is returned with its defaults and no further query
// runs.
SlabRowUse slabRowUse(Database& db, const QString& brkId) {
    SlabRowUse u;
    const QVariant code = db.scalar(QStringLiteral("SELECT BrkCode FROM Brokerage WHERE BrkId = ?"), {brkId});
    if (!code.isValid())
        return u;
    u.exists = true;
    u.brkCode = plainCell(code);
    u.usedByParty = partyUsesCode(db, QStringLiteral("BrkCode"), u.brkCode);
    // Looks for another row with the same code, ignoring case and outer spaces, on whatever
    // exchange. With rows 7 and 8 both under AB1 neither is the last; once 7 is deleted, 8 is.
    u.lastOfCode = !db.scalar(QStringLiteral("SELECT 1 FROM Brokerage WHERE trim(BrkCode) = trim(?) COLLATE NOCASE AND BrkId <> ? "
                                             "LIMIT 1"),
                              {u.brkCode, brkId})
                        .isValid();
    return u;
}

// Repeats the use test inside the transaction instead of relying on an earlier answer, because
// other slabs may have been deleted since. Both conditions are needed for a refusal: a used code
// may lose a slab while another remains, and an unused code may lose its last one.
SlabDelete deleteSlabRow(Database& db, const QString& brkId) {
    Transaction t(db);
    const SlabRowUse u = slabRowUse(db, brkId);
    if (!u.exists)
        return SlabDelete::Gone;
    if (u.usedByParty && u.lastOfCode)
        return SlabDelete::LastInUse;
    db.exec(QStringLiteral("DELETE FROM Brokerage WHERE BrkId = ?"), {brkId});
    t.commit();
    return SlabDelete::Deleted;
}

} // namespace quillon::tariffs
