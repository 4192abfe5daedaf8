/*
 * Turns the stored CmsnReg rows into display lines in one pass over a query sorted by account. The
 * filter boxes become SQL conditions with bound values. Each row is then formatted, added to
 * running sums and pushed, and a change of account closes the previous group with its total. The
 * sums are taken from the formatted text, so a total agrees with the figures printed above it.
 */
#include "CommissionRegister.h"

#include "VB.h"

#include <QSqlQuery>
#include <QVariant>

namespace quillon::settlement {

namespace {

// A stored amount as the register shows it: 0.00 for anything that is not a number.
QString shownAmount(const QVariant& v) {
    if (v.isNull())
        return amountText(0);
    // A column may hold its amount as text; that goes through the VB number rules, and text they
    // reject counts as 0.
    if (v.typeId() == QMetaType::QString) {
        const auto n = vb::numericValue(v.toString());
        return amountText(n ? *n : 0);
    }
    bool ok = false;
    const double d = v.toDouble(&ok);
    return amountText(ok ? d : 0);
}

// Fills one empty cell for each column up to CrPosting, so a total line can assign its cells by
// index.
RegisterLine blankLine() {
    RegisterLine l;
    l.kind = RegisterLine::Kind::Blank;
    for (int i = 0; i <= CrPosting; ++i)
        l.cells << QString();
    return l;
}

} // namespace

// The order must follow CommissionColumn, whose values index the cells of a line.
std::vector<RegisterColumn> commissionColumns() {
    const Qt::Alignment r = Qt::AlignRight, c = Qt::AlignHCenter, l = Qt::AlignLeft;
    return {{QStringLiteral("A/c Code"), 900, l, {}},
            {QStringLiteral("A/c Name"), 2232, l, {}},
            {QStringLiteral("Exchange"), 1000, r, {}},
            {QStringLiteral("Sett No"), 1000, c, {}},
            {QStringLiteral("Date"), 1000, c, QStringLiteral("Date")},
            {QStringLiteral("Ref Code"), 900, c, {}},
            {QStringLiteral("Brkg Amt"), 1500, r, QStringLiteral("Number")},
            {QStringLiteral("Cmsn Amt"), 1500, r, QStringLiteral("Number")},
            {QStringLiteral("A/c Posting"), 1000, c, {}}};
}

std::vector<RegisterLine> loadCommissionRegister(Database& db, const RegisterFilter& f) {
    // Conditions and values grow in step, because the placeholders are bound by position.
    QStringList where;
    QVariantList values;
    if (!f.exchange.trimmed().isEmpty()) {
        where << QStringLiteral("ExCode = ?");
        values << f.exchange.trimmed();
    }
    if (!f.settlement.trimmed().isEmpty()) {
        where << QStringLiteral("SettCode = ?");
        values << f.settlement.trimmed();
    }
    // Both ends must be dates; with only one filled in, the register is not limited by date.
    if (vb::IsDate(f.dateFrom.trimmed()) && vb::IsDate(f.dateTo.trimmed())) {
        where << QStringLiteral("CDate(Dt) BETWEEN ? AND ?");
        values << vb::toIsoDate(f.dateFrom.trimmed()) << vb::toIsoDate(f.dateTo.trimmed());
    }
    if (!f.accountFrom.trimmed().isEmpty() && !f.accountTo.trimmed().isEmpty()) {
        where << QStringLiteral("PtyCode >= ? AND PtyCode <= ?");
        values << f.accountFrom.trimmed() << f.accountTo.trimmed();
    }
    // PtyCode sorts first to keep an account's rows together, which the totals below rely on.
    QSqlQuery q = db.exec(QStringLiteral("SELECT PtyCode, PtyName, ExCode, SettCode, Dt, RefCode, BrkgAmt, Amount, "
                                         "PostFlag FROM CmsnReg") +
                              (where.isEmpty() ? QString() : QStringLiteral(" WHERE ") + where.join(QStringLiteral(" AND "))) +
                              QStringLiteral(" ORDER BY PtyCode, PtyName, ExCode, SettCode, CDate(Dt), RefCode"),
                          values);
    std::vector<RegisterLine> out;
    QString account;
    qint64 brokerage = 0, commission = 0;
    const auto total = [&] {
        out.push_back(blankLine());
        RegisterLine t = blankLine();
        t.kind = RegisterLine::Kind::Total;
        t.cells[CrName] = QStringLiteral("TOTAL");
        t.cells[CrBrokerage] = paiseText(brokerage);
        t.cells[CrCommission] = paiseText(commission);
        t.red = {CrName, CrBrokerage, CrCommission};
        out.push_back(t);
        out.push_back(blankLine());
        // Cleared here so that the next account starts from zero.
        brokerage = commission = 0;
    };
    bool any = false;
    while (q.next()) {
        const QString code = q.value(0).toString().trimmed().toUpper();
        // Runs before the new row is added, so its amounts fall to the next account; `any`
        // prevents a total ahead of the first row.
        if (any && code != account)
            total();
        any = true;
        account = code;
        RegisterLine l;
        const QString brkg = shownAmount(q.value(6));
        const QString cmsn = shownAmount(q.value(7));
        l.cells << code << q.value(1).toString().trimmed().toUpper() << q.value(2).toString().trimmed().toUpper()
                << q.value(3).toString().trimmed().toUpper() << q.value(4).toString()
                << q.value(5).toString().trimmed().toUpper() << brkg << cmsn
                << (q.value(8).toInt() == -1 ? QStringLiteral("Yes") : QStringLiteral("No"));
        // Sums whole paise of the rounded text: two amounts of 10.004 show as 10.00 each and total
        // 20.00, not 20.01.
        brokerage += paiseOf(brkg);
        commission += paiseOf(cmsn);
        out.push_back(l);
    }
    // The last account has no following row to close it; an empty result gets no total.
    if (any)
        total();
    return out;
}

} // namespace quillon::settlement
