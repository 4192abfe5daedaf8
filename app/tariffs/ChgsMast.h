#pragma once
// The charges master's rules, without widgets: the list of ChrgMast
// (frmChgsMast), the entry's field checks, reading and saving one charge
// record, and deleting one (the last record of a code a party carries is
// kept).

#include "TariffCommon.h"

namespace quillon::tariffs {

const TariffListDef& chargesListDef();

// The 18 texts of the Charge Type list ("TTN - T/O Net Rate" ...), in order.
const QStringList& chargeOnTexts();
// The stored code of a list text: the text before its first "-", trimmed.
QString chargeOnCode(const QString& text);
// The list text of a code; empty for a code not in the list.
QString chargeOnText(const QString& code);

// The entry's fields as typed.
struct ChargeEntry {
    QString chrgCd;
    QString exCode;
    QString tradeType = QStringLiteral("B");
    QString scpType;
    QString rpFlag = QStringLiteral("Yes");
    QString glCode;
    QString glName;
    QString startDt;
    QString endDt;
    QString chargeOn = QStringLiteral("TTN - T/O Net Rate");
    QString exmpFlag = QStringLiteral("No");
    QString scpCode;
    QString scpName;
    QString minRate = QStringLiteral("0");
    QString chrgAmt = QStringLiteral("0");
    QString amtPer = QStringLiteral("0");
    QString rndAmt = QStringLiteral("2");
    QString rndTo = QStringLiteral("Next");
};

// A new record: the current exchange and the year's dates.
ChargeEntry newCharge(const WorkingContext& ctx);
// The record with this ChrgID; nothing when it is gone. Throws DbError.
std::optional<ChargeEntry> loadCharge(Database& db, const QString& chrgId);

FieldCheck checkChargeCode(const QString& code);
FieldCheck checkTradeType(const QString& type);
// An INCOME party; name receives its name in upper case. Throws DbError.
FieldCheck checkIncomeAccount(Database& db, const QString& code, QString* name);
FieldCheck checkChargeOn(const QString& text);
FieldCheck checkChargeMinRate(const QString& text);
FieldCheck checkChargeAmount(const QString& text);
// Numeric and more than 0 (a charge per 0 of base cannot be worked out).
FieldCheck checkAmountPer(const QString& text);
FieldCheck checkChargeRndAmt(const QString& text);
FieldCheck checkChargeRndTo(const QString& text);

// Which field a save check names.
enum class ChargeField { None, Code, Exchange, TradeType, Account, StartDate, EndDate, ChargeOn, MinRate, ChrgAmt,
                         AmtPer, RndAmt, RndTo };
struct ChargeCheck {
    FieldCheck check;
    ChargeField field = ChargeField::None;
};
// Every field's check again, before anything is written (F3 saves from any
// field). Throws DbError.
ChargeCheck checkChargeSave(const WorkingContext& ctx, Database& db, const ChargeEntry& e, bool adding);

// Before the save question: Min. Rate and Chrg Amt must both hold numbers.
inline const QString kMinChargeNotNumbers = QStringLiteral("Min./Charge Amount both can not be zero");
bool minAndChargeAreNumbers(const ChargeEntry& e);
inline const QString kSaveEntryQuestion = QStringLiteral("Save Entry ?");
inline const QString kEntryDeleted = QStringLiteral("Entry deleted sucessfully.");
inline const QString kChargeDeleteQuestion = QStringLiteral("Delete entry ?");
QString chargeGoneMessage(const QString& chrgId);
QString lastChargeInUseMessage(const QString& chrgCd);

// Adds the record; returns its ChrgID. Throws DbError.
qint64 addCharge(Database& db, const ChargeEntry& e);
// Updates every column but the code of the record; a record that is gone
// throws DbError(chargeGoneMessage). Throws DbError.
void editCharge(Database& db, const QString& chrgId, const ChargeEntry& e);

enum class ChargeDelete { Deleted, LastInUse, Gone };
// Deletes the one record unless it is the last record of a code a party
// carries (Party.ChrgCode); one transaction. Throws DbError.
ChargeDelete deleteCharge(Database& db, const QString& chrgId);

} // namespace quillon::tariffs
