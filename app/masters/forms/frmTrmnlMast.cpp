/*
 * Keeps the list of terminal IDs, each tied to an exchange, an account and a broker, with one
 * entry row for adding and editing. Add and Edit fill the row and set m_state, and Save checks the
 * enabled fields, writes the entry and closes the row. A failed check or write leaves the row open
 * with the cursor in the box at fault or the values untouched. The database id of the row being
 * edited travels in the exchange box's "Tag" property, from Edit through Save to closeEntry.
 * Closing an entry always reloads the list, even when nothing was saved.
 */
#include "frmTrmnlMast.h"

#include "EntryRow.h"
#include "MasterListView.h"
#include "MasterScreen.h"
#include "Pickers.h"
#include "SharedForms.h"
#include "TrmnlMast.h"

#include <QAction>
#include <QApplication>
#include <QComboBox>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QStatusBar>
#include <QToolBar>
#include <QVBoxLayout>

namespace quillon::masters {

namespace {
const QString kBrowseLegend = QStringLiteral("F9 - ADD | F5 - EDIT | ALT+D - DEL | ALT+R - RETURN");
const QString kEntryLegend = QStringLiteral("F3 - SAVE");
} // namespace

// The default account and broker picker is set first, then the toolbar, list and status bar that
// the later steps use. setBrowsing needs both the actions and m_panel1, and SetDataSource needs
// the list with its columns.
frmTrmnlMast::frmTrmnlMast(WorkingContext& ctx, const Services& services, QWidget* parent)
    : QWidget(parent, Qt::Window | Qt::WindowTitleHint | Qt::WindowCloseButtonHint | Qt::MSWindowsFixedSizeDialogHint),
      m_ctx(ctx), m_s(services) {
    setUpWindow(this, parent, QStringLiteral("frmTrmnlMast"), QStringLiteral("Terminal ID Master"));
    m_pick = listPicker(m_ctx, this);

    tlbTrmnl = makeToolbar(this, QStringLiteral("tlbTrmnl"), browseButtons(saveButton()), actions);
    connect(actions.value(QStringLiteral("Add")), &QAction::triggered, this, &frmTrmnlMast::Add);
    connect(actions.value(QStringLiteral("Edit")), &QAction::triggered, this, &frmTrmnlMast::Edit);
    connect(actions.value(QStringLiteral("Delete")), &QAction::triggered, this, &frmTrmnlMast::Delete);
    connect(actions.value(QStringLiteral("Save")), &QAction::triggered, this, &frmTrmnlMast::Save);
    connect(actions.value(QStringLiteral("Return")), &QAction::triggered, this, &frmTrmnlMast::Return);
    createFormHeader(this, QStringLiteral("TERMINAL ID MASTER"));

    lvwTrmnl = new MasterListView(QStringLiteral("lvwTrmnl"), this);
    lvwTrmnl->setColumns(trmnlListDef().columns);
    QStatusBar* status = makeStatusBar(this, QStringLiteral("stTrmnl"), &m_panel1);

    QVBoxLayout* body = masterLayout(this, tlbTrmnl, {6, 0, 6, 0}, status);
    body->addWidget(lvwTrmnl);

    frEntry = new EntryRow(QStringLiteral("frEntry"), lvwTrmnl, this);
    cmbE_ExCode = frEntry->addCombo(QStringLiteral("cmbE_ExCode"), 0);
    mskE_TrmnlId = frEntry->addText(QStringLiteral("mskE_TrmnlId"), 1, 100);
    // The picker is called through m_pick at the time of use, so one set later by setPickList
    // serves both code boxes.
    mskE_AcCd = frEntry->addCode(QStringLiteral("mskE_AcCd"), 2, [this](QLineEdit* box) {
        m_pick(QStringLiteral("Party List"), accountPickFilter(), box);
        // The name comes from the context, where the list leaves it, and is shown in capitals as
        // checkAccount does. With an empty code the name is cleared, so that no name stands beside
        // a blank account.
        lblE_AcName->setText(box->text().trimmed().isEmpty() ? QString() : m_ctx.vListName.toUpper());
    });
    lblE_AcName = frEntry->addLabel(QStringLiteral("lblE_AcName"), 3);
    mskE_Broker = frEntry->addCode(QStringLiteral("mskE_Broker"), 4, [this](QLineEdit* box) {
        m_pick(QStringLiteral("Party List"), brokerPickFilter(), box);
    }, 50);
    frEntry->setCheck(cmbE_ExCode, [this] { return checkExchange(); });
    frEntry->setCheck(mskE_TrmnlId, [this] { return checkTerminalId(); });
    frEntry->setCheck(mskE_AcCd, [this] { return checkAccount(); });
    frEntry->setCheck(mskE_Broker, [this] { return checkBroker(); });
    // The row's own save obeys the Save action, so it is ignored while that action is disabled.
    frEntry->onSave = [this] {
        if (actions.value(QStringLiteral("Save"))->isEnabled())
            Save();
    };

    FillExchangeList(m_ctx, cmbE_ExCode);
    setFixedSize(twipsToPixels(9000), twipsToPixels(6000));
    setBrowsing(true);
    previewKeys(this, this);
    SetDataSource(QString());
}

void frmTrmnlMast::setPickList(PickList pick) { m_pick = std::move(pick); }

QString frmTrmnlMast::legend() const { return m_panel1->text(); }

// An empty title falls back to the application's title. Messages about a duplicate terminal pass
// their own.
void frmTrmnlMast::error(const QString& text, const QString& title) {
    m_s.prompter.message(text, Icon::Critical, title.isEmpty() ? kAppTitle : title);
}

void frmTrmnlMast::setBrowsing(bool browsing) {
    setBrowseButtons(actions, browsing);
    m_panel1->setText(browsing ? kBrowseLegend : kEntryLegend);
}

// Stores the filter before loading, because closeEntry reloads with it.
void frmTrmnlMast::SetDataSource(const QString& filter) {
    m_filter = filter;
    const QString err = lvwTrmnl->load(m_ctx.vDb.get(), trmnlListDef(), trmnlListQuery(filter));
    if (!err.isEmpty())
        error(err);
}

// Like the other field checks, it shows its own message, moves the focus to the box and returns
// false. Save relies on that and adds no message.
bool frmTrmnlMast::checkExchange() {
    const QString msg = checkTrmnlExchange(cmbE_ExCode->currentText());
    if (msg.isEmpty())
        return true;
    error(msg);
    cmbE_ExCode->setFocus();
    return false;
}

// Checks for a blank first, then, for a new entry, for a terminal ID already held under the chosen
// exchange. The result depends on the exchange box, which is why Save checks that box before this
// one.
bool frmTrmnlMast::checkTerminalId() {
    const QString msg = checkTrmnlIdBlank(mskE_TrmnlId->text());
    if (!msg.isEmpty()) {
        error(msg);
        mskE_TrmnlId->clear();
        mskE_TrmnlId->setFocus();
        return false;
    }
    // An edit skips the search: its ID box is locked, and the row would find itself as a
    // duplicate.
    if (m_state == QLatin1String("Add")) {
        try {
            // Thrown to the handler just below, so a missing database is reported in the same way
            // as a failed query.
            if (!m_ctx.vDb)
                throw DbError(QStringLiteral("No database is open."));
            if (terminalIdExists(*m_ctx.vDb, cmbE_ExCode->currentText(), mskE_TrmnlId->text())) {
                error(kDuplicateTerminal, kTerminalCheckTitle);
                mskE_TrmnlId->setFocus();
                return false;
            }
        } catch (const DbError& e) {
            error(e.text(), kTerminalCheckTitle);
            mskE_TrmnlId->setFocus();
            return false;
        }
    }
    return true;
}

// Besides judging the code it fills in the account name, which Save then stores with the entry.
// Without a database name stays empty, so the code is refused as invalid.
bool frmTrmnlMast::checkAccount() {
    std::optional<QString> name;
    try {
        if (m_ctx.vDb)
            name = accountName(*m_ctx.vDb, mskE_AcCd->text());
    } catch (const DbError& e) {
        // A failed query says nothing about the code, so the typed text is kept here. The code is
        // cleared only when the lookup finds no account.
        error(e.text());
        mskE_AcCd->setFocus();
        return false;
    }
    if (!name) {
        error(kInvalidCode);
        mskE_AcCd->clear();
        lblE_AcName->clear();
        mskE_AcCd->setFocus();
        return false;
    }
    lblE_AcName->setText(name->toUpper());
    return true;
}

bool frmTrmnlMast::checkBroker() {
    bool ok = false;
    try {
        // Without a database the test is false and the query is not run, so the code is refused as
        // invalid.
        ok = m_ctx.vDb && brokerAccepted(*m_ctx.vDb, mskE_Broker->text());
    } catch (const DbError& e) {
        error(e.text());
        mskE_Broker->setFocus();
        return false;
    }
    if (!ok) {
        error(kInvalidCode);
        mskE_Broker->clear();
        mskE_Broker->setFocus();
        return false;
    }
    return true;
}

// Does nothing while an entry is open, so a second F9 cannot wipe the values being typed.
void frmTrmnlMast::Add() {
    if (!m_state.isEmpty())
        return;
    m_state = QStringLiteral("Add");
    lvwTrmnl->setEnabled(false);
    QTreeWidgetItem* last = lvwTrmnl->lastRow();
    lvwTrmnl->selectRow(last);
    cmbE_ExCode->setCurrentIndex(cmbE_ExCode->findText(m_ctx.vExCode));
    // A new entry has no database id. The empty value reads as 0 in Save, and a stale id from an
    // earlier edit cannot be carried along.
    cmbE_ExCode->setProperty("Tag", QVariant());
    mskE_TrmnlId->clear();
    mskE_AcCd->clear();
    lblE_AcName->clear();
    mskE_Broker->clear();
    cmbE_ExCode->setEnabled(true);
    mskE_TrmnlId->setEnabled(true);
    frEntry->openOver(last);
    setBrowsing(false);
    cmbE_ExCode->setFocus();
}

void frmTrmnlMast::Edit() {
    if (!m_state.isEmpty())
        return;
    QTreeWidgetItem* row = lvwTrmnl->currentItem();
    if (!row)
        return;
    m_state = QStringLiteral("Edit");
    lvwTrmnl->setEnabled(false);
    // An exchange missing from the box is added for this edit, because otherwise findText would
    // give -1 and the box would show nothing.
    if (cmbE_ExCode->findText(row->text(0)) < 0)
        cmbE_ExCode->addItem(row->text(0));
    cmbE_ExCode->setCurrentIndex(cmbE_ExCode->findText(row->text(0)));
    // Keeps the id that editTerminal needs to find the record. The list's visible columns do not
    // supply it.
    cmbE_ExCode->setProperty("Tag", MasterListView::tagOf(row));
    mskE_TrmnlId->setText(row->text(1));
    mskE_AcCd->setText(row->text(2));
    lblE_AcName->setText(row->text(3));
    mskE_Broker->setText(row->text(4));
    // The exchange and the ID stay fixed during an edit. Being disabled, they are also passed over
    // by the checks in Save.
    cmbE_ExCode->setEnabled(false);
    mskE_TrmnlId->setEnabled(false);
    frEntry->openOver(row);
    setBrowsing(false);
    mskE_AcCd->setFocus();
}

void frmTrmnlMast::Delete() {
    if (!m_state.isEmpty())
        return;
    QTreeWidgetItem* row = lvwTrmnl->currentItem();
    if (!row || !m_ctx.vDb)
        return;
    if (m_s.prompter.yesNo(QStringLiteral("Delete entry ?"), Icon::Question, kAppTitle) != Answer::Yes)
        return;
    // The busy state is ended on both paths before a message is shown, so the user is not asked to
    // answer a box while the program shows as busy.
    m_s.prompter.setBusy(true);
    try {
        // The record goes first and the row after it. If the deletion throws, removeRow is skipped
        // and the list still shows the terminal.
        deleteTerminal(*m_ctx.vDb, MasterListView::tagOf(row).toLongLong());
        lvwTrmnl->removeRow(row);
        m_s.prompter.setBusy(false);
        m_s.prompter.message(QStringLiteral("Entry deleted sucessfully."), Icon::Information, kAppTitle);
    } catch (const DbError& e) {
        m_s.prompter.setBusy(false);
        error(e.text());
    }
    lvwTrmnl->setFocus();
}

// Answering anything but Yes skips the write and goes straight to closeEntry, which drops the
// typed values. A failed check, a duplicate or a database error returns earlier and keeps the
// entry open.
void frmTrmnlMast::Save() {
    if (m_state.isEmpty())
        return;
    if (m_s.prompter.yesNo(QStringLiteral("Are You Sure ?"), Icon::Question, kAppTitle) == Answer::Yes) {
        const bool adding = m_state == QLatin1String("Add");
        // Fields left without Enter are checked before anything is written.
        for (QWidget* field : {static_cast<QWidget*>(cmbE_ExCode), static_cast<QWidget*>(mskE_TrmnlId),
                               static_cast<QWidget*>(mskE_AcCd), static_cast<QWidget*>(mskE_Broker)}) {
            // The first failing field ends the save. The order matters: the ID is judged against
            // the exchange, and the account check refreshes the name before the entry below is
            // built from it.
            if (field->isEnabled() && !frEntry->check(field))
                return;
        }
        TrmnlEntry entry{cmbE_ExCode->currentText(), mskE_TrmnlId->text(), mskE_AcCd->text(),
                         lblE_AcName->text(), mskE_Broker->text(), cmbE_ExCode->property("Tag").toLongLong()};
        try {
            if (!m_ctx.vDb)
                throw DbError(QStringLiteral("No database is open."));
            if (adding) {
                // The insert can still answer Duplicate after the ID check has passed, so the
                // result is handled here as well, with the same message.
                if (addTerminal(*m_ctx.vDb, entry) == TrmnlSave::Duplicate) {
                    error(kDuplicateTerminal, kTerminalCheckTitle);
                    mskE_TrmnlId->setFocus();
                    return;
                }
            } else {
                editTerminal(*m_ctx.vDb, entry);
            }
        } catch (const DbError& e) {
            error(e.text());
            return;
        }
        // Sounds only after a write that succeeded.
        QApplication::beep();
    }
    closeEntry();
}

// Resets the row and its id, then returns to browsing. It serves both a saved and an abandoned
// entry.
void frmTrmnlMast::closeEntry() {
    // An exchange added for the edit of a row of a disabled exchange goes.
    FillExchangeList(m_ctx, cmbE_ExCode);
    frEntry->clearFields();
    cmbE_ExCode->setProperty("Tag", QVariant());
    m_state.clear();
    lvwTrmnl->setEnabled(true);
    frEntry->closeRow();
    setBrowsing(true);
    // The reload is what brings a saved entry into the list, as Save does not touch the rows
    // itself.
    SetDataSource(m_filter);
    lvwTrmnl->setFocus();
}

void frmTrmnlMast::Return() { closeScreen(this); }

// Lets the screen's shortcuts act before the focused box sees the key. Other events go on as
// usual.
bool frmTrmnlMast::eventFilter(QObject* watched, QEvent* event) {
    if (masterKeyEvent(event, actions))
        return true;
    return QWidget::eventFilter(watched, event);
}

void frmTrmnlMast::keyPressEvent(QKeyEvent* event) {
    if (masterKey(event, actions))
        return;
    QWidget::keyPressEvent(event);
}

void frmTrmnlMast::showEvent(QShowEvent* event) {
    QWidget::showEvent(event);
    ShowFormHeader(m_ctx, this, tlbTrmnl);
}

// The window is returned without being shown and deletes itself when closed, so the pointer is not
// valid after that.
QWidget* createTrmnlMast(WorkingContext& ctx, const Services& services, QWidget* parent) {
    return deleteOnClose(new frmTrmnlMast(ctx, services, parent));
}

} // namespace quillon::masters
