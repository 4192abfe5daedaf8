/*
 * Builds the header boxes of a remisier sharing group and ties them to the rules object, entry,
 * which holds the values and the checks. The constructor makes the boxes, registers a check for
 * most of them, sets the pickers and the Enter steps, and loads the group last. After that,
 * toRules copies the boxes into entry.header and fromRules copies them back, while widgetOf turns
 * a field named by the rules into the box that shows it. Saving and the rows list are left to the
 * base class.
 */
#include "frmRPLEntry.h"

#include "EntryRow.h"
#include "MasterListView.h"
#include "SharedForms.h"

#include <QComboBox>
#include <QGridLayout>
#include <QLabel>
#include <QLineEdit>
#include <QStatusBar>
#include <QToolBar>
#include <QVBoxLayout>

namespace quillon::tariffs {

frmRPLEntry::frmRPLEntry(WorkingContext& ctx, const Services& services, const QString& status,
                         const QString& vExFilter, const QString& vFilter, QWidget* parent)
    : GroupEntryDialog(ctx, services, QStringLiteral("frmRPLEntry"), kRplListCaption, kRplEntryHeading, parent),
      entry(ctx, services.prompter, status, vExFilter, vFilter), vStatus(status) {
    // The box pointers have no value until these lines run, so the fields, pickers and layout
    // below must come after them.
    mskCode = lineEdit(QStringLiteral("mskCode"), 50);
    cmbExchange = combo(QStringLiteral("cmbExchange"), {});
    FillExchangeList(m_ctx, cmbExchange);
    cmbTrdType = combo(QStringLiteral("cmbTrdType"), RplEntry::typeList());
    cmbRevBrkg = combo(QStringLiteral("cmbRevBrkg"), RplEntry::revBrkgList());
    mskStartDt = dateEdit(QStringLiteral("mskStartDt"));
    mskEndDt = dateEdit(QStringLiteral("mskEndDt"));
    mskCrossPosting = lineEdit(QStringLiteral("mskCrossPosting"), 50);
    mskRevPosting = lineEdit(QStringLiteral("mskRevPosting"), 50);

    // Pairs each check with the field it belongs to, so that run knows which box is being checked.
    // Trn Type is added without a check.
    addField(mskCode, [this] { return run([this] { return entry.checkCode(); }, GroupField::Code); });
    addField(cmbExchange, [this] { return run([this] { return entry.checkExchange(); }, GroupField::Exchange); });
    addField(cmbTrdType);
    addField(cmbRevBrkg, [this] { return run([this] { return entry.checkRevBrkg(); }, GroupField::RevBrkg); });
    addField(mskStartDt, [this] { return run([this] { return entry.checkStartDate(); }, GroupField::StartDate); });
    addField(mskEndDt, [this] { return run([this] { return entry.checkEndDate(); }, GroupField::EndDate); });
    addField(mskCrossPosting, [this] {
        return run([this] { return entry.checkCrossPosting(); }, GroupField::CrossPosting);
    });
    addField(mskRevPosting,
             [this] { return run([this] { return entry.checkRevPosting(); }, GroupField::RevPosting); });
    setPick(mskStartDt, [this] { pickDate(mskStartDt); });
    setPick(mskEndDt, [this] { pickDate(mskEndDt); });
    // Both posting boxes share one picker, which needs to know the box because it also stores the
    // ledger name there.
    setPick(mskCrossPosting, [this] { pickPosting(mskCrossPosting); });
    setPick(mskRevPosting, [this] { pickPosting(mskRevPosting); });

    buildRows(QStringLiteral("RPLId"), QStringLiteral("GL Code"), QStringLiteral("GL Name"),
              QStringLiteral("RPLRate"));
    // An empty Cross Posting goes straight to the rows list.
    setEnterAction(mskCrossPosting, [this] {
        // Blanks count as empty: "  " goes to the rows and skips Rev Posting, while "A12" moves on
        // to Rev Posting.
        if (mskCrossPosting->text().trimmed().isEmpty())
            go(GroupField::Rows);
        else
            mskRevPosting->setFocus();
    });
    setEnterAction(mskRevPosting, [this] { go(GroupField::Rows); });

    layoutHeader({{0, 0, QStringLiteral("Code"), mskCode},
                  {0, 1, QStringLiteral("Exchange"), cmbExchange},
                  {0, 2, QStringLiteral("Trn Type"), cmbTrdType},
                  {1, 0, QStringLiteral("Rev Brokerage"), cmbRevBrkg},
                  {1, 1, QStringLiteral("Start Date"), mskStartDt},
                  {1, 2, QStringLiteral("End Date"), mskEndDt},
                  {2, 0, QStringLiteral("Cross Posting"), mskCrossPosting},
                  {2, 1, QStringLiteral("Rev Posting"), mskRevPosting}},
                 7800, 6400);
    // Comes last, when every box exists. A virtual call made from here reaches the overrides of
    // this class, which the base constructor could not do.
    loadGroup(mskCode, cmbExchange);
}

// Copies the texts as they stand, without trimming or checking them. A header field added here
// needs its counterpart in fromRules, or the two sides drift apart.
void frmRPLEntry::toRules() {
    RplHeader& h = entry.header;
    h.code = mskCode->text();
    h.exchange = cmbExchange->currentText();
    h.type = cmbTrdType->currentText();
    h.revBrkg = cmbRevBrkg->currentText();
    h.startDt = mskStartDt->text();
    h.endDt = mskEndDt->text();
    h.crossPosting = mskCrossPosting->text();
    h.revPosting = mskRevPosting->text();
    // The ledger names have no box of their own. They are kept in the tooltips of the posting
    // boxes, so a tooltip set for another purpose would end up in the header as a name.
    h.crossName = mskCrossPosting->toolTip();
    h.revName = mskRevPosting->toolTip();
}

// The reverse of toRules. It overwrites what is in the boxes, so typed text that has not been
// copied to the header is lost.
void frmRPLEntry::fromRules() {
    const RplHeader& h = entry.header;
    mskCode->setText(h.code);
    setComboText(cmbExchange, h.exchange);
    setComboText(cmbTrdType, h.type);
    setComboText(cmbRevBrkg, h.revBrkg);
    mskStartDt->setText(h.startDt);
    mskEndDt->setText(h.endDt);
    mskCrossPosting->setText(h.crossPosting);
    mskRevPosting->setText(h.revPosting);
    mskCrossPosting->setToolTip(h.crossName);
    mskRevPosting->setToolTip(h.revName);
}

// Covers the header boxes alone. A field without one, such as Rows, gives null, and a caller must
// expect that.
QWidget* frmRPLEntry::widgetOf(GroupField field) {
    switch (field) {
    case GroupField::Code: return mskCode;
    case GroupField::Exchange: return cmbExchange;
    case GroupField::Type: return cmbTrdType;
    case GroupField::RevBrkg: return cmbRevBrkg;
    case GroupField::StartDate: return mskStartDt;
    case GroupField::EndDate: return mskEndDt;
    case GroupField::CrossPosting: return mskCrossPosting;
    case GroupField::RevPosting: return mskRevPosting;
    default: return nullptr;
    }
}

void frmRPLEntry::pickPosting(QLineEdit* box) {
    pickList(QStringLiteral("Ledger A/c List"), customerPickFilter(), box);
    // Runs after the picker has returned, since the name is read from the shared context. toRules
    // later takes this upper-case text as crossName or revName.
    box->setToolTip(m_ctx.vListName.trimmed().toUpper());
}

} // namespace quillon::tariffs
