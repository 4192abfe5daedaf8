/*
 * Posts the remisier sharing of a bill as Ledger rows under one journal serial. PostRemisierShare
 * takes the beneficiary rows of the code from RemisierRun, checks the accounts they name, writes
 * the share rows through LedgerWriter and then charges back commission. RemisierRun lives for a
 * whole bill run: it caches master data and remembers in its two lists what earlier bills have
 * already posted. JournalSerials reads the first number when it is asked for and counts on in
 * memory from there, so one object must serve all journals of the run.
 */
#include "RemisierShare.h"

#include "SqliteStatement.h"
#include "VB.h"
#include "Voucher.h"

#include <QSqlQuery>
#include <cmath>

namespace quillon::settlement {

namespace {

QString upperKey(const QString& text) { return text.trimmed().toUpper(); }

bool sameText(const QString& a, const QString& b) { return a.trimmed().compare(b.trimmed(), Qt::CaseInsensitive) == 0; }

} // namespace

// ---------------------------------------------------------------------------
// Journal serials and Ledger rows

JournalSerials::JournalSerials(Database& db, QString type, QString book, QString date)
    : m_db(db), m_type(std::move(type)), m_book(std::move(book)), m_date(std::move(date)) {}

QString JournalSerials::current() {
    if (m_next == 0) {
        // The first four characters are kept as a fixed prefix and the rest is read as the
        // counter. A text of four characters or fewer has no counter and is refused, as is one
        // whose counter cannot be read.
        const QString first = finance::GetSerialNo(m_db, m_type, m_book, m_date);
        const std::optional<qint64> counter = first.size() > 4 ? finance::serialCounter(first.mid(4)) : std::nullopt;
        if (!counter) throw DbError(QStringLiteral("No journal serial for the date \"%1\".").arg(m_date));
        m_prefix = first.left(4);
        m_next = *counter;
    }
    return m_prefix + finance::serialCounterText(m_next);
}

void JournalSerials::use() {
    // Loads the counter if nobody has asked for a serial yet. Without this call the increment
    // would turn 0 into 1, and the real starting number would never be read.
    current();
    ++m_next;
}

QString JournalSerials::take() {
    const QString serial = current();
    ++m_next;
    return serial;
}

LedgerWriter::LedgerWriter(Database& db, QString book, QString settlement, QString date)
    : m_book(std::move(book)), m_settlement(std::move(settlement)), m_date(std::move(date)),
      m_insert(std::make_unique<SqliteStatement>(
          db, QStringLiteral("INSERT INTO Ledger (Type, BookCode, SettCode, Dt, SrNo, PtyCode, PtyName, DAmt, CAmt, "
                             "\"Desc\") VALUES (?, ?, ?, ?, ?, ?, ?, ?, ?, ?)"))) {}

// Defined here because the header only declares SqliteStatement, and unique_ptr needs the complete
// type to delete it.
LedgerWriter::~LedgerWriter() = default;

// The bind positions follow the column list of the INSERT in the constructor; a change to one
// needs the same change in the other.
void LedgerWriter::write(const LedgerRow& row) {
    SqliteStatement& s = *m_insert;
    s.bindText(1, row.type);
    s.bindText(2, m_book);
    s.bindText(3, m_settlement);
    s.bindText(4, m_date);
    s.bindText(5, row.serial);
    s.bindText(6, row.party);
    // A missing name is stored as empty text, while a null narration is handed on as it is.
    s.bindText(7, row.partyName.isNull() ? QStringLiteral("") : row.partyName);
    s.bindDouble(8, row.debit);
    s.bindDouble(9, row.credit);
    s.bindText(10, row.narration);
    s.exec();
}

// ---------------------------------------------------------------------------
// The run's state

RemisierRun::RemisierRun(Database& database, QString settlementCode, JournalSerials& journalSerials,
                         LedgerWriter& ledgerWriter, bool wholeBill)
    : db(database), settlement(std::move(settlementCode)), serials(journalSerials), ledger(ledgerWriter),
      wholeBillCrossPosting(wholeBill) {}

const QList<RemisierRun::Beneficiary>& RemisierRun::beneficiaries(const QString& exchange, const QString& rplCode) {
    // One exchange is held at a time. Asking for another clears and refills the map, so a list
    // returned earlier must not be used after that.
    if (!m_loaded || m_loadedExchange.compare(exchange, Qt::CaseInsensitive) != 0) {
        // Every code's rows of the exchange, in stored order, read once.
        m_codes.clear();
        QSqlQuery q = db.exec(QStringLiteral("SELECT RPLCode, Type, GLCode, GLName, RPLRate, CrossPosting, "
                                             "RevPosting, RevBrkg FROM RPLMast WHERE ExCode = ? ORDER BY RPLId"),
                              {exchange});
        while (q.next()) {
            Beneficiary b;
            b.type = q.value(1).toString();
            b.glCode = q.value(2).toString();
            b.glName = q.value(3).toString();
            b.rate = q.value(4).toDouble();
            b.crossPosting = q.value(5).toString().trimmed();
            b.revPosting = q.value(6).toString().trimmed();
            b.revBrkg = q.value(7).toString();
            m_codes[upperKey(q.value(0).toString())].append(b);
        }
        m_loadedExchange = exchange;
        m_loaded = true;
        // The totals are keyed by code alone and would be taken for the new exchange's if they
        // stayed. Account names are looked up without an exchange and can be kept.
        m_commission.clear();
    }
    // Lets an unknown code return a reference to an empty list without adding an entry to the map.
    static const QList<Beneficiary> none;
    const auto it = m_codes.constFind(upperKey(rplCode));
    return it == m_codes.cend() ? none : it.value();
}

QString RemisierRun::accountName(const QString& code, const QString& what, const QString& rplCode) {
    const QString key = upperKey(code);
    const auto it = m_names.constFind(key);
    if (it != m_names.cend()) return it.value();
    QSqlQuery q = db.exec(QStringLiteral("SELECT PtyName FROM Party WHERE PtyCode = ?"), {code.trimmed()});
    // The refusal is thrown before anything is cached, so only names that were found are
    // remembered.
    if (!q.next())
        throw PostingRefused(QStringLiteral("The %1 account \"%2\" of the remisier code \"%3\" is not in the party "
                                            "master.")
                                 .arg(what, code, rplCode));
    const QString name = q.value(0).toString();
    m_names.insert(key, name);
    return name;
}

const QList<RemisierRun::CommissionTotal>& RemisierRun::commissionTotals(const QString& exchange,
                                                                         const QString& rplCode) {
    const QString key = upperKey(rplCode);
    auto it = m_commission.find(key);
    // An empty list is a valid cached answer too: a code without commission is queried once, not
    // again for each bill. The reference holds only until the hash next changes.
    if (it != m_commission.end()) return it.value();
    // Commission of the code whose master posts to the ledger, per
    // commission account. A master row is looked for, not joined, so that
    // two master rows of one account and code do not count its commission twice.
    QList<CommissionTotal> totals;
    QSqlQuery q = db.exec(
        QStringLiteral("SELECT r.PtyCode, r.PtyName, sum(r.Amount) FROM CmsnReg r "
                       "WHERE r.ExCode = ? AND r.SettCode = ? AND r.CmsnCode = ? AND EXISTS (SELECT 1 FROM CmsnMast m "
                       "WHERE m.ExCode = r.ExCode AND m.AcCode = r.PtyCode AND m.CmsnCode = r.CmsnCode "
                       "AND COALESCE(m.LdgrPosting, 0) <> 0) "
                       "GROUP BY r.PtyCode, r.PtyName ORDER BY r.PtyCode, r.PtyName"),
        {exchange, settlement, rplCode});
    while (q.next())
        totals.append({q.value(0).toString(), q.value(1).toString(), q.value(2).toDouble()});
    return m_commission.insert(key, totals).value();
}

// ---------------------------------------------------------------------------
// The posting

QString remisierNumber(double value) { return vb::CStr(value); }

void PostRemisierShare(RemisierRun& run, const QString& exchange, const QString& rplCode, const QString& partyCode,
                       const QString& partyName, double billAmount, double mrAmount) {
    // The reference stays good for the whole call, since accountName and commissionTotals do not
    // touch the map it points into.
    const QList<RemisierRun::Beneficiary>& rows = run.beneficiaries(exchange, rplCode);
    if (rows.isEmpty()) return;

    // Accounts first: a code naming an account that is not in the party
    // master posts nothing at all.
    QHash<QString, QString> names;
    for (const RemisierRun::Beneficiary& b : rows) {
        // Without a cross-posting account the row uses only its own glName and the party's name,
        // so there is nothing to look up.
        if (b.crossPosting.isEmpty()) continue;
        names.insert(upperKey(b.crossPosting), run.accountName(b.crossPosting, QStringLiteral("cross posting"), rplCode));
        // Whole-bill mode never posts to the reverse-posting account, so a missing one stops the
        // bill only in the other mode.
        if (!run.wholeBillCrossPosting && !b.revPosting.isEmpty())
            names.insert(upperKey(b.revPosting),
                         run.accountName(b.revPosting, QStringLiteral("reverse posting"), rplCode));
    }

    // Fetched once for all rows of the call. The counter moves on only after the last row, at the
    // end.
    const QString serial = run.serials.current();
    bool posted = false;
    auto post = [&](const QString& code, const QString& name, double debit, double credit, const QString& text) {
        run.ledger.write({QStringLiteral("VJV"), serial, code, name, debit, credit, text});
        posted = true;
    };

    for (const RemisierRun::Beneficiary& b : rows) {
        // Only the type MRAmt takes the market-rate amount; any other type, an empty one included,
        // shares the bill amount.
        const bool marketRate = b.type.trimmed().compare(QLatin1String("MRAmt"), Qt::CaseInsensitive) == 0;
        const double base = marketRate ? mrAmount : billAmount;
        const double share = b.rate * base / 100.0;
        // Splits the signed share into two amounts that are never negative. A rate of 10 on 1000
        // gives c = 100 and d = 0; on -500 it gives c = 0 and d = 50, which turns every posting
        // below to the other side.
        const double c = share > 0 ? share : 0.0;
        const double d = share > 0 ? 0.0 : std::fabs(share);
        const double wholeCredit = base > 0 ? base : 0.0;
        const double wholeDebit = base < 0 ? std::fabs(base) : 0.0;
        const QString baseText = remisierNumber(base);
        const QString rateText = remisierNumber(b.rate);
        auto billText = [&](const QString& code) {
            // The three texts are filled in one pass, so a percent sign inside a code is not taken
            // for a placeholder. The bare "%:" has no digit after it and stays as written.
            return QStringLiteral("RPL:%1,BILL:%2,%:%3").arg(code, baseText, rateText);
        };

        // The plain case is a mirrored pair: for a share of 100 the beneficiary is credited 100
        // and the party debited 100. It ends here, so such rows never reach the commission
        // charge-back.
        if (b.crossPosting.isEmpty()) {
            post(b.glCode, b.glName, d, c, billText(partyCode));
            post(partyCode, partyName, c, d, billText(b.glCode));
            continue;
        }

        const QString crossName = names.value(upperKey(b.crossPosting));
        post(b.glCode, b.glName, c, d, billText(partyCode));
        // For a bill of 1000 at 10 percent the beneficiary is debited 100 and credited 1000, the
        // party is debited 1000 and the cross-posting account credited 100. The beneficiary is
        // left with a credit of 900, and the four rows balance.
        if (run.wholeBillCrossPosting) {
            const QString whole = QStringLiteral("RPL:%1,%:100").arg(partyCode);
            post(b.glCode, b.glName, wholeDebit, wholeCredit, whole);
            post(partyCode, partyName, wholeCredit, wholeDebit, whole);
            post(b.crossPosting, crossName, d, c, billText(partyCode));
        } else {
            const QString crossKey = upperKey(exchange + QLatin1Char('-') + b.crossPosting + QLatin1Char('-') + rplCode +
                                              QLatin1Char('-') + partyCode);
            // Several beneficiary rows may name the same cross-posting account. The whole bill
            // goes there once for each exchange, account, code and party in a run, while the share
            // rows around it are posted every time.
            if (!run.crossList.contains(crossKey)) {
                post(b.crossPosting, crossName, wholeDebit, wholeCredit,
                     QStringLiteral("RPL:%1,BILL:%2,%:100").arg(partyCode, baseText));
                run.crossList.insert(crossKey);
            }
            // The share is booked to the reverse-posting account when the code names one,
            // otherwise to the party itself.
            if (!b.revPosting.isEmpty())
                post(b.revPosting, names.value(upperKey(b.revPosting)), c, d, billText(partyCode));
            else
                post(partyCode, partyName, c, d, billText(partyCode));
        }

        // The beneficiary's share of the code's commission, charged back once
        // per run.
        const QString reverseKey =
            upperKey(exchange + QLatin1Char('-') + b.glCode + QLatin1Char('-') + rplCode);
        // The key leaves out the party because the totals cover the code's whole settlement.
        // Charging them on each party's bill would repeat the same commission.
        if (run.reverseList.contains(reverseKey)) continue;
        const bool toBeneficiary = b.revBrkg.trimmed().compare(QLatin1String("Beneficiary"), Qt::CaseInsensitive) == 0;
        bool shared = false;
        for (const RemisierRun::CommissionTotal& t : run.commissionTotals(exchange, rplCode)) {
            // With "Beneficiary" a total counts only when it is booked on this beneficiary's own
            // account. Otherwise the share of every total is posted to the beneficiary's account,
            // whichever account earned it.
            if (toBeneficiary && !sameText(t.account, b.glCode)) continue;
            // A total of 400 at a rate of 25 is charged back as a debit of 100; a total of -400
            // gives a credit of 100.
            const double r = std::fabs(b.rate * t.total / 100.0);
            const double debit = t.total > 0 ? r : 0.0;
            const double credit = t.total > 0 ? 0.0 : r;
            const QString text =
                QStringLiteral("REMISER SHARING (REVERSE):%1,%:%2").arg(remisierNumber(t.total), rateText);
            if (toBeneficiary)
                post(t.account, t.accountName, debit, credit, text);
            else
                post(b.glCode, b.glName, debit, credit, text);
            shared = true;
        }
        // Noted only when a row was written. If no total applied, the next bill with this code
        // looks again, using the cached totals.
        if (shared) run.reverseList.insert(reverseKey);
    }
    // Moves the counter past this journal's number, so that the next journal of the run does not
    // share it.
    if (posted) run.serials.use();
}

} // namespace quillon::settlement
