/*
 * Shows the derivative series in a list and lets the user filter, add, edit and delete them from a
 * toolbar or the keyboard. Building the screen loads no rows; they arrive when SetDataSource or
 * the Filter button turns its input into an SqlCondition and hands it to load. Add and Edit go
 * through m_openEntry, by default a modal frmScript that runs the current filter again after a
 * save. Delete works from the selected row's key and takes the row out only once the database call
 * has succeeded.
 */
#include "frmScpMast.h"

#include "KeepScreen.h"

#include "MasterListView.h"
#include "MasterScreen.h"
#include "ScpMast.h"
#include "SharedForms.h"
#include "frmScript.h"

#include <QAction>
#include <QComboBox>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QToolBar>
#include <QVBoxLayout>

namespace quillon::masters {

const QString frmScpMast::kLegend =
    QStringLiteral("F1 - HELP | F9 - ADD | F5 - EDIT | ALT+D - DELETE | ALT+P - PRINT | ALT+R - RETURN");

frmScpMast::frmScpMast(WorkingContext& ctx, const Services& services, AddProductHook addProduct, QWidget* parent)
    : QWidget(parent), m_ctx(ctx), m_s(services), m_addProduct(std::move(addProduct)) {
    setObjectName(QStringLiteral("frmScpMast"));
    setWindowTitle(QStringLiteral("Series Master"));
    // The entry lives on the stack until exec returns. A save reloads the list with whatever the
    // filter boxes hold at that moment, not with the condition the list was last loaded under.
    m_openEntry = [this](const QString& status, const QString& recFilter) {
        frmScript entry(m_ctx, m_s, status, recFilter, QStringLiteral("frmScpMast"), m_addProduct, this);
        entry.onSaved = [this] { cmdFilter_Click(); };
        entry.exec();
    };

    tlbIsin = makeToolbar(this, QStringLiteral("tlbIsin"),
                          browseButtons(printButton(), QStringLiteral("Exit")), actions);
    // makeToolbar has to run first, because these lookups by name depend on the hash it fills. A
    // name it did not fill in would give a null action and leave that button without effect.
    connect(actions.value(QStringLiteral("Add")), &QAction::triggered, this, &frmScpMast::Add);
    connect(actions.value(QStringLiteral("Edit")), &QAction::triggered, this, &frmScpMast::Edit);
    connect(actions.value(QStringLiteral("Delete")), &QAction::triggered, this, &frmScpMast::Delete);
    connect(actions.value(QStringLiteral("Print")), &QAction::triggered, this, &frmScpMast::Print);
    connect(actions.value(QStringLiteral("Exit")), &QAction::triggered, this, &frmScpMast::Exit);
    createFormHeader(this, QStringLiteral("SERIES MASTER"));

    Frame1 = new QFrame(this);
    Frame1->setObjectName(QStringLiteral("Frame1"));
    Frame1->setFrameShape(QFrame::StyledPanel);
    auto* filters = new QHBoxLayout(Frame1);
    cmbExchange = new QComboBox(Frame1);
    cmbExchange->setObjectName(QStringLiteral("cmbExchange"));
    cmbFields = new QComboBox(Frame1);
    cmbFields->setObjectName(QStringLiteral("cmbFields"));
    mskFilter = new QLineEdit(Frame1);
    mskFilter->setObjectName(QStringLiteral("mskFilter"));
    cmdFilter = new QPushButton(QStringLiteral("Filter"), Frame1);
    cmdFilter->setObjectName(QStringLiteral("cmdFilter"));
    cmdFilter->setAutoDefault(false);
    filters->addWidget(new QLabel(QStringLiteral("Exchange"), Frame1));
    filters->addWidget(cmbExchange);
    filters->addWidget(new QLabel(QStringLiteral("Filter"), Frame1));
    filters->addWidget(cmbFields);
    filters->addWidget(mskFilter, 1);
    filters->addWidget(cmdFilter);
    connect(cmdFilter, &QPushButton::clicked, this, &frmScpMast::cmdFilter_Click);

    lvwDeriScpMast = new MasterListView(QStringLiteral("lvwDeriScpMast"), this);
    lvwDeriScpMast->setColumns(scpListDef().columns);

    QVBoxLayout* body = masterLayout(this, tlbIsin, {6, 0, 6, 6});
    body->addWidget(Frame1);
    body->addWidget(lvwDeriScpMast, 1);

    resetFilterControls();
    resize(twipsToPixels(14000), twipsToPixels(7000));
    previewKeys(this, this);
}

// Replaces the default opener as a whole, including its reload after a save, so a replacement that
// changes data has to refresh the list itself.
void frmScpMast::setOpenEntry(OpenEntry open) { m_openEntry = std::move(open); }

void frmScpMast::error(const QString& text) { m_s.prompter.message(text, Icon::Critical, kAppTitle); }

// ALL is appended after the exchanges, so the last index selects it: with three exchanges in the
// box it is the fourth entry, index 3. No field is selected, and the text in mskFilter is left as
// it was.
void frmScpMast::resetFilterControls() {
    FillExchangeList(m_ctx, cmbExchange);
    cmbExchange->addItem(QStringLiteral("ALL"));
    cmbExchange->setCurrentIndex(cmbExchange->count() - 1);
    cmbFields->clear();
    for (const auto& f : scpFilterFields())
        cmbFields->addItem(f.first);
    cmbFields->setCurrentIndex(-1);
}

// An empty string from the list means success. The focus moves to the list after a failure too,
// but a load on a hidden screen does not claim it.
void frmScpMast::load(const SqlCondition& condition) {
    const QString err = lvwDeriScpMast->load(m_ctx.vDb.get(), scpListDef(), scpListQuery(condition));
    if (!err.isEmpty())
        error(err);
    if (lvwDeriScpMast->isEnabled() && isVisible())
        lvwDeriScpMast->setFocus();
}

// Takes its criterion from the caller and neither reads nor changes the filter boxes, so the next
// Filter click goes back to what they show.
void frmScpMast::SetDataSource(const QString& filter) {
    load(filterCondition(scpListDef(), filter));
}

void frmScpMast::cmdFilter_Click() {
    load(scpFilterCondition(cmbExchange->currentText(), cmbFields->currentText(), mskFilter->text()));
}

// The entry is a child of this screen: a close while it waits must not
// delete the screen (and the entry with it) under the call.
void frmScpMast::Add() {
    KeepScreen keep(this);
    m_openEntry(QStringLiteral("Add"), QString());
}

void frmScpMast::Edit() {
    if (!lvwDeriScpMast->currentItem())
        return;
    KeepScreen keep(this);
    // The row's key is passed on unchanged; frmScript splits it at the first bar to find the
    // record.
    m_openEntry(QStringLiteral("Edit"), lvwDeriScpMast->currentKey());
}

void frmScpMast::Delete() {
    QTreeWidgetItem* row = lvwDeriScpMast->currentItem();
    if (!row || !m_ctx.vDb)
        return;
    const QString key = lvwDeriScpMast->currentKey();
    const QString ex = key.section(QLatin1Char('|'), 0, 0);
    // Without an end index, section returns everything after the first bar, so NSE|ABC|1 gives
    // exchange NSE and code ABC|1.
    const QString code = key.section(QLatin1Char('|'), 1);
    if (m_s.prompter.yesNo(seriesDeleteQuestion(row->text(0), row->text(1)), Icon::Question, kAppTitle) !=
        Answer::Yes) {
        lvwDeriScpMast->setFocus();
        return;
    }
    // The busy state covers just the database call. Each way out below ends it before a message is
    // shown.
    m_s.prompter.setBusy(true);
    try {
        if (deleteSeries(*m_ctx.vDb, ex, code) == SeriesDelete::InUse) {
            m_s.prompter.setBusy(false);
            error(seriesInUseMessage());
            lvwDeriScpMast->setFocus();
            return;
        }
    } catch (const DbError& e) {
        m_s.prompter.setBusy(false);
        error(e.text());
        return;
    }
    m_s.prompter.setBusy(false);
    // Removing the single row keeps the current filter result on screen without another query.
    lvwDeriScpMast->removeRow(row);
    m_s.prompter.message(QStringLiteral("Series Deleted Sucessfully."), Icon::Information, kAppTitle);
    lvwDeriScpMast->setFocus();
}

void frmScpMast::Print() {
    m_s.prompter.message(QStringLiteral("This option is under construction."), Icon::Information, kAppTitle);
}

void frmScpMast::Exit() { closeScreen(this); }

bool frmScpMast::handleKey(QKeyEvent* key) {
    return masterKey(key, actions, QStringLiteral("Exit")) || printKey(key, actions);
}

// Sees a key before the watched widget does, and returning true keeps the key from it. The toolbar
// keys are tried first; enterMovesOn then gets the boxes in the order they stand on the screen.
bool frmScpMast::eventFilter(QObject* watched, QEvent* event) {
    if (event->type() == QEvent::KeyPress) {
        auto* key = static_cast<QKeyEvent*>(event);
        if (handleKey(key) || enterMovesOn(watched, key, {cmbExchange, cmbFields, mskFilter, cmdFilter}))
            return true;
    }
    return QWidget::eventFilter(watched, event);
}

void frmScpMast::keyPressEvent(QKeyEvent* event) {
    if (handleKey(event))
        return;
    QWidget::keyPressEvent(event);
}

// The filter boxes go back to ALL and no field on each show, while rows loaded earlier stay in the
// list until the next load.
void frmScpMast::showEvent(QShowEvent* event) {
    QWidget::showEvent(event);
    ShowFormHeader(m_ctx, this, tlbIsin);
    resetFilterControls();
    cmbExchange->setFocus();
}

frmScpMast* createScpMast(WorkingContext& ctx, const Services& services, AddProductHook addProduct, QWidget* parent) {
    return deleteOnClose(new frmScpMast(ctx, services, std::move(addProduct), parent));
}

} // namespace quillon::masters
