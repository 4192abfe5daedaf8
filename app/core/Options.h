#pragma once
// The program's settings as the options dialog shows and saves them: the
// working context's year, exchange, settlement and slab, the report options
// of [Setup] and each enabled exchange's own section of Config.ini.

#include "Context.h"

#include <QList>
#include <QString>
#include <QStringList>

namespace quillon {

struct ExchangeOptions {
    QString exchange;  // the section name
    QString brkgAc, brkCd, trdImp, mrgnMethod, mrgnUcc, mrgnPrcnt, cashR, shareR, baseEx;
    bool operator==(const ExchangeOptions&) const = default;
};

struct OptionValues {
    QString year, exCode, settCode, brokSlab;
    QString pageSize, rptMode, reportFormat, remark;
    bool prnHeader = false, prnFooter = false, prnDtTime = false, prnFinBal = false;
    QList<ExchangeOptions> exchanges;
};

// What the dialog shows on load: the working context, [Setup] PrnFinBal and
// one row per enabled exchange read from its section (keys with the
// company's prefix). An empty preview mode shows "InBuilt", an empty report
// format "New", an empty InterPort "No".
OptionValues loadOptions(const WorkingContext& ctx);

// The drop-down lists' entries.
QStringList yearChoices(WorkingContext& ctx);
QStringList settlementChoices(Database& yearDb, const QString& exCode, bool newestFirst);
QStringList brokerageSlabChoices(Database& yearDb);

// The rate checks of the exchange row: "" when the value passes.
QString checkMarginPercent(const QString& text);
// Passing, shareR receives 100 minus the whole-number cash ratio.
QString checkCashRatio(const QString& text, QString* shareR);
QString checkShareRatio(const QString& text);

struct SaveOutcome {
    bool ok = false;
    bool yearChanged = false;
    QString error;  // why Config.ini could not be written
};

// Writes [Setup] and the exchange sections of Config.ini, then copies the
// values into the working context. Config.ini is written whole or left as
// it was: on failure neither the file nor the context changes.
SaveOutcome saveOptions(WorkingContext& ctx, const OptionValues& values);

} // namespace quillon
