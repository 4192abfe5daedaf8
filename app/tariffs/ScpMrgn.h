#pragma once
// The scripwise margin entry's rules, without widgets: the search bar and
// the list of ScpMrgn rows it selects, the in-place row editor's modes,
// defaults and checks, saving one row (duplicates refused on add and on edit)
// and deleting a row that the margin register does not use.

#include "Context.h"
#include "Database.h"
#include "MasterList.h"
#include "Seams.h"
#include "SqlText.h"

#include <QString>
#include <QStringList>
#include <optional>

namespace quillon::tariffs {

inline const QString kScpMrgnCaption = QStringLiteral("Scripwise Margin Entry");
inline const QString kScpMrgnHeading = QStringLiteral("SCRIPWISE MARGIN ENTRY");
inline const QString kScpMrgnBrowseLegend =
    QStringLiteral("F1 - HELP | F9 - ADD | F5 - EDIT | ALT+D - DELETE | ALT+R - RETURN");
inline const QString kScpMrgnEditLegend = QStringLiteral("F3 - SAVE");

inline const QString kInvalidSeries = QStringLiteral("Invalid Series.");
inline const QString kInvalidSettNo = QStringLiteral("Invalid sett. no.");
inline const QString kInvalidTrdDate = QStringLiteral("Invalid Date.");
inline const QString kMarginNotNumeric = QStringLiteral("Margin (%) must be numeric.");
inline const QString kMarginRange = QStringLiteral("Margin (%) must be in between 0 to 100.");
inline const QString kMarginSaveQuestion = QStringLiteral("Save entry ?");
inline const QString kMarginDuplicate = QStringLiteral("Duplicate entry found.");
inline const QString kMarginDeleteQuestion = QStringLiteral("Delete entry ?");
inline const QString kMarginInUse =
    QStringLiteral("You cann't delete scrip now.\nFirst delete all trade from this scrip.");
inline const QString kMarginDeleted = QStringLiteral("Entry deleted sucessfully.");

// The list lvwScpMrgn; each row's tag (and key after "M") is its ScpMrgnId.
const masters::MasterListDef& scpMrgnListDef();

// What the search bar holds.
struct MarginSearch {
    QString exchange;
    QString settlement;
    QString series;
    QString seriesName;
};
// The rows of the non-empty search fields, by exchange, settlement, trade
// date (as its stored text) and series name.
masters::MasterQuery scpMrgnListQuery(const MarginSearch& search);

// The distinct settlements of an exchange, latest number first. Throws DbError.
QStringList settlementsOf(Database& db, const QString& exchange);
// The name of a series of the exchange; nothing when it has none. Throws DbError.
std::optional<QString> seriesName(Database& db, const QString& exchange, const QString& code);

enum class MarginField {
    SearchExchange, SearchSettlement, SearchSeries, Display,
    Exchange, Settlement, TrdDate, Series, Margin, Save, List
};
enum class MarginMode { Browse, Add, Edit };
enum class MarginSave { Saved, Closed, Stay, Refused, Failed };
enum class MarginDelete { NothingSelected, Declined, Gone, InUse, Failed, Deleted };

struct MarginEditor {
    QString exchange;
    QString settlement;
    QString trdDate;
    QString series;
    QString seriesName;
    QString margin;
};

// The screen's state and rules. Checks show their own messages (critical)
// through the prompter and give the field that takes the focus next.
class ScpMrgnEntry {
public:
    ScpMrgnEntry(WorkingContext& ctx, Prompter& prompter, Clock& clock);

    // The search bar; opening sets the exchange to the current one.
    MarginSearch search;
    QStringList searchSettlements;
    // Enter in the exchange: its settlements (none for an empty exchange).
    MarginField checkSearchExchange();
    // Enter in the series: empty goes to Display; else a series of the search
    // exchange (its name shown), or "Invalid Series." clearing code and name.
    MarginField checkSearchSeries();
    SqlCondition searchSeriesPickFilter() const;
    masters::MasterQuery listQuery() const { return scpMrgnListQuery(search); }

    MarginMode mode() const { return m_mode; }
    bool browsing() const { return m_mode == MarginMode::Browse; }
    // Add, Edit and Delete are enabled while browsing, Save while editing.
    QString legend() const { return browsing() ? kScpMrgnBrowseLegend : kScpMrgnEditLegend; }

    MarginEditor editor;
    QStringList editorSettlements;
    // The company's enabled exchanges in their fixed order.
    QStringList exchanges() const;

    // Add: the search exchange (else the first exchange), its settlements,
    // the search settlement (else the first), today, no series, margin "0".
    MarginField openAdd();
    // Edit of the listed row id: its stored values. No row (0): nothing
    // happens; a row that is gone is reported and the editor stays closed.
    // Throws DbError.
    MarginField openEdit(qint64 scpMrgnId);
    // Closes the editor without writing (the save's No, the end of a save).
    void close();

    // The editor's checks (each does nothing while browsing).
    MarginField checkExchange();
    MarginField checkSettlement();
    MarginField checkTrdDate();
    MarginField checkSeries();
    // An accepted margin gives Save: the screen starts the save.
    MarginField checkMargin();
    // F12 on the series: the exchange's series expiring in the trade date's
    // month or later.
    SqlCondition seriesPickFilter() const;

    // "Save entry ?"; Yes: every check again, then the insert (Add) or the
    // update of the row (Edit) in one transaction; a row with the same
    // exchange, settlement, date and series refused on both. Saved: the
    // screen reloads the list; the editor is closed (also on No).
    MarginSave save(MarginField* focus = nullptr);

    // Delete of the listed row id (0: nothing): the question, then in one
    // transaction the margin register test and the delete.
    MarginDelete deleteRow(qint64 scpMrgnId);

private:
    MarginField fail(const QString& message, MarginField focus);
    QString today() const;

    WorkingContext& m_ctx;
    Prompter& m_prompter;
    Clock& m_clock;
    MarginMode m_mode = MarginMode::Browse;
    qint64 m_id = 0;
    QString m_rowSettlement;
};

} // namespace quillon::tariffs
