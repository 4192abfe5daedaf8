/*
 * Moves the option values between the working context, Config.ini and a plain struct that a dialog
 * can edit. Loading takes most values from the context, but PrnFinBal and the exchange rows from
 * the file. Saving writes the file key by key first and touches the context after the last write
 * has succeeded. The three check functions return a message for a bad rate; saveOptions calls none
 * of them, so a caller has to run them before it saves. The choice lists come from queries on the
 * databases.
 */
#include "Options.h"

#include "IniFile.h"
#include "SharedProcs.h"
#include "YearManager.h"

#include <QFile>
#include <QSaveFile>
#include <cmath>

namespace quillon {

static const QString kSetupSection = QStringLiteral("Setup");

// Reduces any text to "1" or "0": " 1 " gives "1", while "", "True" and "2" give "0".
static QString flag(const QString& text) { return text.trimmed() == QLatin1String("1") ? QStringLiteral("1") : QStringLiteral("0"); }

OptionValues loadOptions(const WorkingContext& ctx) {
    const IniFile ini(ctx.configPath());
    OptionValues v;
    v.year = ctx.vYearCode;
    v.exCode = ctx.vExCode;
    v.settCode = ctx.vSettCode;
    v.brokSlab = ctx.vBrokSlab;
    v.pageSize = ctx.vPageSize;
    // A blank mode or format is replaced in the returned values alone; the context keeps its blank
    // until the options are saved.
    v.rptMode = ctx.vRptMode.trimmed().isEmpty() ? QStringLiteral("InBuilt") : ctx.vRptMode;
    v.reportFormat = ctx.vReportFormat.trimmed().isEmpty() ? QStringLiteral("New") : ctx.vReportFormat;
    v.remark = ctx.vRemark;
    v.prnHeader = flag(ctx.vPrnHeader) == QLatin1String("1");
    v.prnFooter = flag(ctx.vPrnFooter) == QLatin1String("1");
    v.prnDtTime = flag(ctx.vPrnDtTime) == QLatin1String("1");
    // Read from the file because saveOptions does not copy this flag into the context. Its key
    // carries no company prefix, unlike the exchange keys below.
    v.prnFinBal = flag(ini.value(kSetupSection, QStringLiteral("PrnFinBal"))) == QLatin1String("1");
    for (const QString& ex : exchangeList(ctx.vExchangeFlags)) {
        auto read = [&](const char* key) { return ini.value(ex, ctx.prefixed(QString::fromLatin1(key))); };
        // The values fill ExchangeOptions by position. All its members are strings, so a changed
        // order there or here would still compile and put values under the wrong names.
        ExchangeOptions e{ex,           read("BrkgAc"), read("BrkCd"),  read("TrdImp"), read("MrgnMethod"),
                          read("MrgnUcc"), read("MrgnPrcnt"), read("CashR"), read("ShareR"), read("BaseEx")};
        if (e.baseEx.isEmpty()) e.baseEx = QStringLiteral("No");
        v.exchanges << e;
    }
    return v;
}

QStringList yearChoices(WorkingContext& ctx) {
    QStringList out;
    for (const YearRow& y : loadYears(*ctx.vSetupDb, ctx.vCompanyCode)) out << y.yearCode;
    return out;
}

// Grouping gives each code one row, and MIN(rowid) stands for its first appearance: rows A, B, A
// give A, B in table order and B, A with newestFirst. Newest means the highest SettCode; no date
// is looked at.
QStringList settlementChoices(Database& yearDb, const QString& exCode, bool newestFirst) {
    QStringList out;
    // Each code once; without the ordering in the table's order.
    QSqlQuery q = yearDb.exec(QStringLiteral("SELECT SettCode FROM Settlement WHERE ExCode = ? GROUP BY SettCode ") +
                                  (newestFirst ? QStringLiteral("ORDER BY SettCode DESC") : QStringLiteral("ORDER BY MIN(rowid)")),
                              {exCode});
    while (q.next()) out << q.value(0).toString();
    return out;
}

QStringList brokerageSlabChoices(Database& yearDb) {
    QStringList out;
    QSqlQuery q = yearDb.exec(QStringLiteral("SELECT DISTINCT BrkCode FROM Brokerage WHERE BrkCode IS NOT NULL"));
    while (q.next()) out << q.value(0).toString();
    // DISTINCT promises no order, so the list is sorted here without regard to letter case: "b1"
    // comes between "A1" and "C1".
    out.sort(Qt::CaseInsensitive);
    return out;
}

static bool number(const QString& text, double* value) {
    bool ok = false;
    *value = text.trimmed().toDouble(&ok);
    return ok && std::isfinite(*value);
}

QString checkMarginPercent(const QString& text) {
    double v = 0;
    if (!number(text, &v)) return QStringLiteral("Margin (%) must be numeric.");
    if (v < 0) return QStringLiteral("Margin (%) must be positive.");
    // The limit is tested on the rounded value, with halves going to the even number: 100.5
    // becomes 100 and passes, 100.6 becomes 101 and is refused. The two ratio checks below test
    // the value unrounded.
    if (std::nearbyint(v) > 100) return QStringLiteral("Margin (%) can not be greater than 100 %");
    return {};
}

QString checkCashRatio(const QString& text, QString* shareR) {
    double v = 0;
    if (!number(text, &v)) return QStringLiteral("Cash Margin Ratio must be numeric.");
    if (v < 0) return QStringLiteral("Cash Margin Ratio must be positive.");
    if (v > 100) return QStringLiteral("Cash Margin Ratio must not be greater than 100 %");
    // Reached after every test has passed, so on an error the caller's text stays as it was. 33.5
    // rounds to 34 and gives "66"; 32.5 rounds to 32 and gives "68".
    if (shareR) *shareR = QString::number(100 - static_cast<long>(std::nearbyint(v)));  // half to even, as CInt
    return {};
}

// Looks at this ratio alone; whether it and the cash ratio add up to 100 is not tested here.
QString checkShareRatio(const QString& text) {
    double v = 0;
    if (!number(text, &v)) return QStringLiteral("Share Margin Ratio must be numeric.");
    if (v < 0) return QStringLiteral("Share Margin Ratio must be positive.");
    if (v > 100) return QStringLiteral("Share Margin Ratio must not be greater than 100 %");
    return {};
}

SaveOutcome saveOptions(WorkingContext& ctx, const OptionValues& v) {
    SaveOutcome out;
    const QString path = ctx.configPath();
    // Keep the file's bytes so that a write failing half way puts it back.
    QByteArray before;
    const bool existed = QFile::exists(path);
    if (existed) {
        QFile f(path);
        // An existing file that cannot be opened ends the save before the first write, since there
        // would be no bytes to put back.
        if (!f.open(QIODevice::ReadOnly)) {
            out.error = f.errorString();
            return out;
        }
        before = f.readAll();
    }
    IniFile ini(path);
    QList<std::pair<QString, std::pair<QString, QString>>> writes;
    auto put = [&](const QString& section, const QString& key, const QString& value) {
        writes.append({section, {key, value}});
    };
    put(kSetupSection, ctx.prefixed(QStringLiteral("Year")), v.year);
    put(kSetupSection, ctx.prefixed(QStringLiteral("SettCode")), v.settCode.trimmed());
    put(kSetupSection, ctx.prefixed(QStringLiteral("ExCode")), v.exCode);
    put(kSetupSection, ctx.prefixed(QStringLiteral("BrokSlab")), v.brokSlab);
    put(kSetupSection, QStringLiteral("PageSize"), v.pageSize.trimmed());
    put(kSetupSection, QStringLiteral("RptMode"), v.rptMode.trimmed());
    put(kSetupSection, QStringLiteral("ReportFormat"), v.reportFormat.trimmed());
    // Trimming and upper-casing must stay the same as in the assignment to ctx.vRemark below, or
    // the file and the running program would hold different texts.
    put(kSetupSection, QStringLiteral("Remark"), v.remark.trimmed().toUpper());
    put(kSetupSection, QStringLiteral("PrnHeader"), v.prnHeader ? QStringLiteral("1") : QStringLiteral("0"));
    put(kSetupSection, QStringLiteral("PrnFooter"), v.prnFooter ? QStringLiteral("1") : QStringLiteral("0"));
    put(kSetupSection, QStringLiteral("PrnDtTime"), v.prnDtTime ? QStringLiteral("1") : QStringLiteral("0"));
    put(kSetupSection, QStringLiteral("PrnFinBal"), v.prnFinBal ? QStringLiteral("1") : QStringLiteral("0"));
    for (const ExchangeOptions& e : v.exchanges) {
        // Keys and values are paired by index, so a new option needs an entry at the same place in
        // both lists.
        const QStringList keys = {QStringLiteral("BrkgAc"), QStringLiteral("BrkCd"),     QStringLiteral("TrdImp"),
                                  QStringLiteral("MrgnMethod"), QStringLiteral("MrgnUcc"), QStringLiteral("MrgnPrcnt"),
                                  QStringLiteral("CashR"),  QStringLiteral("ShareR"),    QStringLiteral("BaseEx")};
        const QStringList values = {e.brkgAc, e.brkCd, e.trdImp, e.mrgnMethod, e.mrgnUcc,
                                    e.mrgnPrcnt, e.cashR, e.shareR, e.baseEx};
        for (int i = 0; i < keys.size(); ++i) put(e.exchange, ctx.prefixed(keys[i]), values[i].trimmed());
    }
    for (const auto& w : writes) {
        // Keys before the failing one may already be written, so the whole file goes back.
        // QSaveFile replaces it on commit in one step; a file that did not exist before is deleted
        // instead.
        if (!ini.setValue(w.first, w.second.first, w.second.second)) {
            out.error = ini.errorString();
            if (existed) {
                QSaveFile back(path);
                if (back.open(QIODevice::WriteOnly)) {
                    back.write(before);
                    back.commit();
                }
            } else {
                QFile::remove(path);
            }
            return out;
        }
    }
    // Must come before the next line, which overwrites the old year code; after it the comparison
    // would always be false.
    out.yearChanged = v.year != ctx.vYearCode;
    ctx.vYearCode = v.year;
    ctx.vExCode = v.exCode;
    ctx.vSettCode = v.settCode.trimmed();
    ctx.vBrokSlab = v.brokSlab;
    ctx.vPageSize = v.pageSize.trimmed();
    ctx.vRptMode = v.rptMode.trimmed();
    ctx.vReportFormat = v.reportFormat.trimmed();
    ctx.vRemark = v.remark.trimmed().toUpper();
    ctx.vPrnHeader = v.prnHeader ? QStringLiteral("1") : QStringLiteral("0");
    ctx.vPrnFooter = v.prnFooter ? QStringLiteral("1") : QStringLiteral("0");
    ctx.vPrnDtTime = v.prnDtTime ? QStringLiteral("1") : QStringLiteral("0");
    out.ok = true;
    return out;
}

} // namespace quillon
