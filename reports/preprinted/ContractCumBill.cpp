// The contract-cum-bill (GenerateBillTWB): per party of a billed settlement
// a combined contract note and bill on wide 48-line stationery: a 17-line
// header, a body of 20 lines with the trades by series and a net line after
// every series, the party's charges, and an 11-line footer that carries the
// party's totals and the net amount due on its last page.
//
// A series is closed (its net line written and its sums cleared) when the
// series changes, when the party changes and at the end, so every series of
// every party has its net line and no series sums two parties' trades.

#include "preprinted/ContractCumBill.h"

#include "Seams.h"
#include "VB.h"
#include "engine/Print.h"
#include "preprinted/PreprintedForm.h"
#include "preprinted/Trades.h"

#include <QFileInfo>
#include <QTime>

namespace quillon::reports::preprinted {

namespace {

constexpr int kFormLength = 48;
constexpr int kBody = 19;  // B: body lines before the footer's filling

const QString kNoRecord = QStringLiteral("No record found.");

// A stored trade time as "HH:MM:SS" ("9:05:07" -> "09:05:07"). An imported
// trade keeps the exchange's activity time with its date ("12/01/2009
// 10:15:00"): the time after the date is taken. A text of no known form
// shows its last 8 characters, as the other contract notes show it.
QString timeText(const QVariant& value) {
    if (value.isNull()) return {};
    const QString stored = value.toString().trimmed();
    const qsizetype blank = stored.indexOf(u' ');
    const QStringList candidates = {stored, blank < 0 ? QString() : stored.mid(blank + 1).trimmed()};
    for (const QString& candidate : candidates) {
        if (candidate.isEmpty()) continue;
        for (const char* form : {"H:m:s", "HH:mm:ss", "H:mm:ss", "h:mm:ss AP", "H:m"}) {
            const QTime time = QTime::fromString(candidate, QLatin1String(form));
            if (time.isValid()) return time.toString(QStringLiteral("HH:mm:ss"));
        }
    }
    return stored.right(8);
}

class ContractCumBill {
public:
    ContractCumBill(PreprintedForm& form, Database& db, const QString& exchange, const QString& settlement,
                    const QString& period)
        : m_form(form), m_db(db), m_exchange(exchange), m_settlement(settlement), m_period(period) {}

    void write(const QList<TradeLine>& lines) {
        for (const PartyRows& rows : byParty(lines)) {
            m_party = &lines[rows.first];
            m_series = m_party->scpCode;
            header();
            for (qsizetype i = rows.first; i < rows.end; ++i) record(lines[i]);
            closeSeries();
            charges();
            footer(true);
        }
    }

private:
    void header() {
        const TradeLine& p = *m_party;
        auto& w = m_form.out();
        auto part = [&](const char* column) { return text(p[column]); };
        const QString address1 = part("Add1") + u' ' + part("Add2") + u' ' + part("Add3");
        const QString address2 = part("City") + u' ' + part("PinCd");
        const QString billDate = text(p["BillDt"]);
        w.code(PrinterCode::CondensedOff);
        m_form.endLine();
        m_form.blank(6);
        w.tab(4).code(PrinterCode::BoldOn).print(part("PtyName")).code(PrinterCode::BoldOff);
        w.code(PrinterCode::CondensedOn).tab(145).print(text(p["BillNo"])).code(PrinterCode::CondensedOff);
        m_form.endLine();
        w.spc(4).left(address1, 100).code(PrinterCode::CondensedOn).spc(51).print(billDate);
        w.code(PrinterCode::CondensedOff);
        m_form.endLine();
        w.spc(4).left(address2, 100).code(PrinterCode::CondensedOn).spc(51).print(m_period);
        w.code(PrinterCode::CondensedOff);
        m_form.endLine();
        w.spc(4).print(QStringLiteral("PAN No. ")).left(part("Notes"), 20).spc(58)
            .print(QStringLiteral("CONTRACT-CUM-BILL"));
        m_form.endLine();
        m_form.blank();
        w.tab(14).print(p.party);
        m_form.endLine();
        w.tab(98).print(billDate);
        m_form.endLine();
        m_form.blank(2);
        w.code(PrinterCode::CondensedOn);
        m_form.endLine();
        m_n = 0;
    }

    void nextPage() {
        footer(false);
        header();
    }

    void record(const TradeLine& t) {
        if (t.scpCode != m_series) {
            closeSeries();
            m_series = t.scpCode;
        }
        if (m_n >= kBody) nextPage();
        auto& w = m_form.out();
        const double bought = t.buy ? qAbs(t.qty) : 0;
        const double sold = t.sale ? t.qty : 0;
        w.left(text(t["OrdNo"]), 19).left(text(t["TrdNo"]), 8).left(timeText(t["TrdTime"]), 9);
        w.left(text(t["ScpName"]), 26).left(dayMonth(t["ExpiryDate"]), 9);
        w.right(bought == 0 ? QString() : num(bought, QStringLiteral("0")), 7);
        w.right(sold == 0 ? QString() : num(sold, QStringLiteral("0")), 7);
        w.spc(7).right(text(t["TrdFlag"]), 3).number(numOrBlank(t["Price"]), 12);
        const QString brokerage = num(qAbs(t.brok));
        w.right(brokerage == QLatin1String("0.00") ? QString() : brokerage, 12);
        w.number(num(qAbs(t.netPrice)), 15).spc(12);
        w.right(t.amount < 0 ? num(qAbs(t.amount)) : QString(), 16);
        w.right(t.amount > 0 ? num(t.amount) : QString(), 16).spc(9);
        m_form.endLine();
        ++m_n;
        if (t.amount > 0) {
            m_partySale += qAbs(t.amount);
            m_seriesSale += qAbs(t.amount);
        } else {
            m_partyPurchase += qAbs(t.amount);
            m_seriesPurchase += qAbs(t.amount);
        }
    }

    // The net line of the series in hand; three body lines.
    void closeSeries() {
        if (kBody - m_n < 3) nextPage();
        const double difference = qAbs(m_seriesSale) - qAbs(m_seriesPurchase);
        const int column = difference > 0 ? 148 : 164;
        auto& w = m_form.out();
        w.tab(column).print(QString(15, u'-'));
        m_form.endLine();
        w.tab(column - 1).number(num(qAbs(difference)), 16);
        m_form.endLine();
        m_form.blank();
        m_seriesSale = 0;
        m_seriesPurchase = 0;
        m_n += 3;
    }

    void charges() {
        QList<Charge> rows;
        skipFailure([&] { rows = chargesOf(m_db, m_exchange, m_settlement, m_party->party); });
        for (const Charge& c : rows) {
            if (m_n >= kBody) nextPage();
            auto& w = m_form.out();
            w.tab(37).left(c.glName, 29).tab(c.broker() ? 136 : 151).number(num(number(c.amount)), 12);
            m_form.endLine();
            (c.broker() ? m_partySale : m_partyPurchase) += qAbs(number(c.amount));
            ++m_n;
        }
    }

    void footer(bool last) {
        m_form.blank(kBody + 1 - m_n);
        auto& w = m_form.out();
        if (last) {
            const double net = m_partySale - m_partyPurchase;
            const double shown = vb::Round(net, 2);
            const QString label = shown < 0   ? QStringLiteral("Amount due to us:") + blanks(21)
                                  : shown > 0 ? QStringLiteral("Amount due to you:") + blanks(5)
                                              : blanks(17);
            w.tab(148).code(PrinterCode::BoldOn).number(num(m_partyPurchase), 15).number(num(m_partySale), 15);
            m_form.endLine();
            w.tab(125).print(label).number(num(qAbs(net)), 15).code(PrinterCode::BoldOff);
            m_form.endLine();
            m_form.blank();
            m_partySale = 0;
            m_partyPurchase = 0;
        } else {
            m_form.blank(3);
        }
        m_form.endPage();
        m_n = 0;
    }

    PreprintedForm& m_form;
    Database& m_db;
    QString m_exchange;
    QString m_settlement;
    QString m_period;
    const TradeLine* m_party = nullptr;
    QString m_series;
    int m_n = 0;
    double m_partySale = 0;
    double m_partyPurchase = 0;
    double m_seriesSale = 0;
    double m_seriesPurchase = 0;
};

} // namespace

void GenerateBillTWB(Print& engine, const QVariantList&) {
    // The file lies in the installation folder, beside the Report folder.
    FrameContext context = engine.frameContext();
    context.reportFolder = QFileInfo(context.reportFolder).absolutePath();
    ReportRun run(context);
    runReport(run, OnError::PassToCaller, [&] {
        Database& db = engine.database();
        const ReportRequest& request = engine.request();
        const QString exchange = request.RptExCode.trimmed();
        const QString settlement = request.RptSettCode.trimmed();

        const auto billed = billedSettlement(db, exchange, settlement);
        if (!billed) {
            if (Prompter* prompter = engine.host().prompter) prompter->message(kBillIncomplete, Icon::Critical);
            return;
        }
        const TradeQuery query = billQuery(request);
        const QList<TradeLine> lines = selectTrades(db, query);
        if (lines.isEmpty()) {
            sayNoRecords(engine, kNoRecord);
            return;
        }

        run.start(run.userFileName(QStringLiteral("BillCnt")), QStringLiteral("Half"), QStringLiteral("48/72"));
        PreprintedForm form(run, kFormLength);
        ContractCumBill(form, db, exchange, settlement, billed->period()).write(lines);
        deliver(run, kPreprintedTitle, kFormLength);
    });
}

} // namespace quillon::reports::preprinted
