/*
 * Runs the book, ledger group and ledger account screens as one form. setVState picks the mode,
 * creates the BookEntry that applies the rules and loads the list; until then the record actions
 * return without doing anything. Add and Edit lay the entry row over the disabled list, Save hands
 * the typed texts to BookEntry, and closeEntry gives the list back. Whether an entry is open is
 * read from BookEntry's vRecState, which the methods test before they act. The group list feeds
 * the sub-group list through leaveGroup, which may open a window for a new group instead.
 */
#include "frmBookMast.h"

#include "EntryRow.h"
#include "MasterListView.h"
#include "MasterScreen.h"
#include "SharedForms.h"

#include <QAction>
#include <QComboBox>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QToolBar>
#include <QVBoxLayout>

namespace quillon::masters {

namespace {

// The order of these columns is relied on elsewhere: rowOf reads the cells by position, and the
// constructor places the entry boxes by column number. An alignment other than Centre or Right
// becomes left.
QList<MasterColumn> listColumns() {
    QList<MasterColumn> out;
    for (const ListColumnDef& c : bookListColumns()) {
        MasterColumn m;
        m.key = c.key;
        m.header = c.header;
        m.widthTwips = c.widthTwips;
        m.alignment = c.align == ColumnAlign::Centre ? Qt::AlignHCenter
                      : c.align == ColumnAlign::Right ? Qt::AlignRight
                                                       : Qt::AlignLeft;
        out << m;
    }
    return out;
}

bool blank(const QString& s) { return s.trimmed().isEmpty(); }

} // namespace

// Builds the widgets without a mode. The checks set here pass while m_entry is null, so the form
// can exist before setVState is called.
frmBookMast::frmBookMast(WorkingContext& ctx, const Services& services, QWidget* parent)
    : QWidget(parent), m_ctx(ctx), m_s(services) {
    setObjectName(QStringLiteral("frmBookMast"));
    if (parent)
        setWindowIcon(parent->window()->windowIcon());

    tlbBookMast = makeToolbar(this, QStringLiteral("tlbBookMast"),
                              browseButtons(saveButton(), QStringLiteral("Exit")), actions);
    connect(actions.value(QStringLiteral("Add")), &QAction::triggered, this, &frmBookMast::Add);
    connect(actions.value(QStringLiteral("Edit")), &QAction::triggered, this, &frmBookMast::Edit);
    connect(actions.value(QStringLiteral("Delete")), &QAction::triggered, this, &frmBookMast::Delete);
    connect(actions.value(QStringLiteral("Save")), &QAction::triggered, this, &frmBookMast::Save);
    connect(actions.value(QStringLiteral("Exit")), &QAction::triggered, this, &frmBookMast::Exit);
    createFormHeader(this, QString());
    lblHead = findChild<QLabel*>(QStringLiteral("lblHead"));

    lvwBookView = new MasterListView(QStringLiteral("lvwBookView"), this);
    lvwBookView->setColumns(listColumns());

    QVBoxLayout* body = masterLayout(this, tlbBookMast, {6, 0, 6, 6});
    body->addWidget(lvwBookView);

    // The boxes stand over columns 0 to 4, in the order rowOf reads them. Column 5, the status, is
    // shown in the list but has no box.
    frBookEntry = new EntryRow(QStringLiteral("frBookEntry"), lvwBookView, this);
    mskBookCode = frBookEntry->addText(QStringLiteral("mskBookCode"), 0, kBookCodeLength);
    mskBookName = frBookEntry->addText(QStringLiteral("mskBookName"), 1, kBookNameLength);
    mskBookShort = frBookEntry->addText(QStringLiteral("mskBookShort"), 2, kBookShortLength);
    cmbType = frBookEntry->addCombo(QStringLiteral("cmbType"), 3);
    cmbSubType = frBookEntry->addCombo(QStringLiteral("cmbSubType"), 4);
    frBookEntry->setCheck(mskBookCode, [this] {
        if (!m_entry || !mskBookCode->isEnabled())
            return true;
        // validateCode can change the text it is given, so it works on a copy, which goes back to
        // the box only when it differs.
        QString code = mskBookCode->text();
        const bool ok = m_entry->validateCode(code, listedCodes());
        if (code != mskBookCode->text())
            mskBookCode->setText(code);
        return ok;
    });
    frBookEntry->setCheck(mskBookName, [this] { return !m_entry || m_entry->validateName(mskBookName->text()); });
    // The short is judged together with the group chosen at that moment, so the same text can pass
    // for one group and fail for another.
    frBookEntry->setCheck(mskBookShort, [this] {
        return !m_entry || m_entry->validateShort(mskBookShort->text(), cmbType->currentText());
    });
    frBookEntry->setCheck(cmbType, [this] { return !m_entry || m_entry->validateGroup(cmbType->currentText()); });
    // Enter in the short goes to the group list only while it is enabled.
    frBookEntry->setEnterAction(mskBookShort, [this] {
        if (cmbType->isEnabled())
            cmbType->setFocus();
    });
    frBookEntry->setEnterAction(cmbType, [this] {
        if (!leaveGroup())
            return;
        if (cmbSubType->isEnabled())
            cmbSubType->setFocus();
    });
    // Enter in the sub-group list saves.
    frBookEntry->onSave = [this] {
        if (actions.value(QStringLiteral("Save"))->isEnabled())
            Save();
    };
    cmbType->installEventFilter(this);

    resize(twipsToPixels(8400), twipsToPixels(6000));
    setBrowsing(true);
    previewKeys(this, this);
}

frmBookMast::~frmBookMast() = default;

void frmBookMast::setNewGroupOpener(std::function<void()> open) { m_openNewGroup = std::move(open); }

QString frmBookMast::vState() const { return m_mode ? bookModeState(*m_mode) : QString(); }

QString frmBookMast::vRecState() const { return m_entry ? m_entry->vRecState() : QString(); }

void frmBookMast::error(const QString& text) { m_s.prompter.message(text, Icon::Critical, kAppTitle); }

// Each call makes a new BookEntry, since an entry object is bound to one mode. Without an open
// database the call changes nothing, not even the mode.
void frmBookMast::setVState(const QString& state) {
    const std::optional<BookMode> mode = bookModeFromState(state);
    if (!mode || !m_ctx.vDb)
        return;
    // This has to happen while m_entry is still the old object: replacing it first would leave the
    // entry row open over a disabled list, with a new BookEntry that knows nothing of it.
    if (m_entry && !m_entry->vRecState().isEmpty())
        closeEntry();
    m_mode = mode;
    m_entry = std::make_unique<BookEntry>(*m_ctx.vDb, m_s.prompter, *mode);
    const QString caption = bookModeCaption(*mode);
    setWindowTitle(caption);
    if (lblHead) {
        lblHead->setText(caption.toUpper());
        lblHead->adjustSize();
    }
    SetDataSource(QString());
    // A hidden form gets its header from showEvent, so it is redrawn here only for a form already
    // on screen.
    if (isVisible())
        ShowFormHeader(m_ctx, this, tlbBookMast);
}

void frmBookMast::setBrowsing(bool browsing) {
    setBrowseButtons(actions, browsing);
}

void frmBookMast::SetDataSource(const QString& /*filter*/) {
    if (!m_mode || !m_ctx.vDb)
        return;
    // Errors are collected during the load and reported after the freeze has ended and the busy
    // state is off. If both loads fail, the list's error is the one shown.
    m_s.prompter.setBusy(true);
    QString err, choicesErr;
    QList<BookRow> rows;
    QStringList groups;
    {
        Freeze freeze(this);
        rows = loadBookList(*m_ctx.vDb, *m_mode, &err);
        QList<MasterRow> shown;
        shown.reserve(rows.size());
        // Each row carries its code and status beside its cells; Save finds the row again by the
        // code after a reload.
        for (const BookRow& r : rows)
            shown << MasterRow{r.code, r.status, r.cells()};
        lvwBookView->setRows(shown);
        groups = bookGroupChoices(*m_ctx.vDb, *m_mode, &choicesErr);
        cmbType->clear();
        cmbType->addItems(groups);
        // A book or a group has one group to choose; a ledger account none yet.
        cmbType->setCurrentIndex(*m_mode == BookMode::Ldgr ? -1 : 0);
        cmbSubType->clear();
        cmbSubType->addItems(bookInitialSubGroups(*m_mode));
        cmbSubType->setCurrentIndex(-1);
        mskBookCode->clear();
    }
    m_s.prompter.setBusy(false);
    if (!err.isEmpty())
        error(err);
    else if (!choicesErr.isEmpty())
        error(choicesErr);
}

// Rebuilds the record from the texts on show, without a database read. A missing cell gives an
// empty string, and a null item gives nullopt, which Edit and Delete take as nothing being
// selected.
std::optional<BookRow> frmBookMast::rowOf(const QTreeWidgetItem* item) const {
    if (!item)
        return std::nullopt;
    const QStringList t = MasterListView::textsOf(item);
    BookRow r;
    r.code = t.value(0);
    r.name = t.value(1);
    r.acShort = t.value(2);
    r.group = t.value(3);
    r.subGroup = t.value(4);
    r.status = t.value(5);
    return r;
}

// Reads column 0 of the rows now in the list, so a new code is compared with what the user sees.
QStringList frmBookMast::listedCodes() const {
    QStringList codes;
    for (int i = 0; i < lvwBookView->topLevelItemCount(); ++i)
        codes << lvwBookView->topLevelItem(i)->text(0);
    return codes;
}

// The match ignores case. With the choices CASH and BANK, "bank" selects index 1 and adds nothing,
// "Loans" is appended and selected as index 2, and an empty text gives -1, which leaves nothing
// selected.
void frmBookMast::setChoice(QComboBox* box, const QString& text) {
    int i = box->findText(text, Qt::MatchFixedString);
    if (i < 0 && !text.isEmpty()) {
        // A stored value the choices lack is shown all the same, so an
        // unchanged row saves what it holds.
        box->addItem(text);
        i = box->count() - 1;
    }
    box->setCurrentIndex(i);
}

// Opens an empty entry row under the last row of the list, whichever row was current. A second Add
// during an open entry is refused with a message, and what was typed stays.
void frmBookMast::Add() {
    if (!m_entry)
        return;
    if (!m_entry->vRecState().isEmpty()) {
        error(alreadyInMode(m_entry->vRecState()));
        return;
    }
    m_entry->beginAdd();
    lvwBookView->setEnabled(false);
    QTreeWidgetItem* last = lvwBookView->lastRow();
    lvwBookView->selectRow(last);
    frBookEntry->openBelow(last);
    mskBookCode->clear();
    mskBookName->clear();
    mskBookShort->clear();
    // The sub-group choices of a row edited before do not carry over.
    cmbSubType->clear();
    cmbSubType->addItems(bookInitialSubGroups(*m_mode));
    cmbSubType->setCurrentIndex(-1);
    mskBookCode->setEnabled(true);
    cmbType->setEnabled(true);
    // Edit turns this list off in Book mode, so an add that follows has to turn it on again.
    if (*m_mode == BookMode::Book)
        cmbSubType->setEnabled(true);
    setBrowsing(false);
    mskBookCode->setFocus();
}

void frmBookMast::Edit() {
    if (!m_entry)
        return;
    if (!m_entry->vRecState().isEmpty()) {
        error(alreadyInMode(m_entry->vRecState()));
        return;
    }
    QTreeWidgetItem* item = lvwBookView->currentItem();
    const std::optional<BookRow> row = rowOf(item);
    if (!row)
        return;
    bool groupLocked = false;
    // BookEntry decides before anything on the screen changes, so a refusal needs no clean-up
    // beyond giving the focus back. It also reports through groupLocked whether the group may be
    // changed.
    if (!m_entry->beginEdit(&*row, &groupLocked)) {
        lvwBookView->setFocus();
        return;
    }
    lvwBookView->setEnabled(false);
    frBookEntry->openOver(item);
    mskBookCode->setText(row->code);
    mskBookName->setText(row->name);
    mskBookShort->setText(row->acShort);
    setChoice(cmbType, row->group);
    // The sub-group choices of the row's group, with its sub-group chosen.
    try {
        const GroupLeave leave = leaveGroupList(*m_ctx.vDb, row->group, true, row->subGroup);
        if (leave.subGroups) {
            cmbSubType->clear();
            cmbSubType->addItems(*leave.subGroups);
        }
    } catch (const DbError& e) {
        error(e.text());
    }
    // Must follow the refill, which clears the list. It also runs after a failed lookup, so the
    // stored sub-group is shown and can be saved unchanged.
    setChoice(cmbSubType, row->subGroup);
    // The code never changes; a book the ledger uses keeps its group.
    mskBookCode->setEnabled(false);
    cmbType->setEnabled(!groupLocked);
    cmbSubType->setEnabled(*m_mode != BookMode::Book);
    setBrowsing(false);
    mskBookName->setFocus();
}

void frmBookMast::Delete() {
    if (!m_entry || !m_entry->vRecState().isEmpty())
        return;
    QTreeWidgetItem* item = lvwBookView->currentItem();
    const std::optional<BookRow> row = rowOf(item);
    if (!row)
        return;
    // The row leaves the list only when BookEntry reports the deletion. No reload is made, so the
    // other rows stay where they are.
    if (m_entry->remove(&*row) == BookEntry::DeleteResult::Deleted)
        lvwBookView->removeRow(item);
    lvwBookView->setFocus();
}

// BookEntry's answer decides what follows: Saved closes the entry and reloads, Abandoned closes it
// and leaves the list as it is, and Stay keeps the entry open and moves the focus.
void frmBookMast::Save() {
    if (!m_entry || m_entry->vRecState().isEmpty())
        return;
    const bool adding = m_entry->adding();
    // Taken before the save because closeEntry clears the boxes. A typed " ab1 " becomes the key
    // "AB1"; an edited row keeps its key, since its code box is disabled.
    const QString key = adding ? mskBookCode->text().trimmed().toUpper() : lvwBookView->currentKey();
    switch (m_entry->save(mskBookCode->text(), mskBookName->text(), mskBookShort->text(), cmbType->currentText(),
                          cmbSubType->currentText())) {
    case BookEntry::SaveResult::Saved:
        closeEntry();
        SetDataSource(QString());
        // The reload has replaced the rows, so the saved one is looked up by key. If the fresh
        // list lacks it, no row is selected here.
        if (QTreeWidgetItem* saved = lvwBookView->rowByKey(key))
            lvwBookView->selectRow(saved);
        return;
    case BookEntry::SaveResult::Abandoned:
        closeEntry();
        return;
    case BookEntry::SaveResult::Stay:
        break;
    }
    // Back to the field the refusal is about.
    const QString group = cmbType->currentText().trimmed();
    const bool cashOrBank = group.compare(QLatin1String("CASH"), Qt::CaseInsensitive) == 0 ||
                            group.compare(QLatin1String("BANK"), Qt::CaseInsensitive) == 0;
    const QString acShort = mskBookShort->text().trimmed();
    // An empty short is wrong for a book, and for a ledger account under CASH or BANK. A short
    // that is filled in must have exactly kBookShortLength characters in every mode.
    const bool shortWrong =
        (acShort.isEmpty() && (*m_mode == BookMode::Book || (*m_mode == BookMode::Ldgr && cashOrBank))) ||
        (!acShort.isEmpty() && acShort.size() != kBookShortLength);
    // A missing code, name or group takes precedence over a wrong short. For a ledger account
    // under "Bank" with an empty short, the focus goes to the short if the rest is filled; if the
    // name is empty too, it goes to the code when adding and to the name when editing.
    const bool incomplete = blank(mskBookCode->text()) || blank(mskBookName->text()) || group.isEmpty();
    if (!incomplete && shortWrong)
        mskBookShort->setFocus();
    else
        (adding ? mskBookCode : mskBookName)->setFocus();
}

// The one way out of an entry, used after a save, an abandoned entry, a mode change and a restart
// by startAdding. It discards whatever is still typed.
void frmBookMast::closeEntry() {
    if (m_entry)
        m_entry->close();
    frBookEntry->closeRow();
    mskBookCode->clear();
    mskBookName->clear();
    mskBookShort->clear();
    // The list has to be enabled before it is given the focus below, as a disabled widget cannot
    // take it.
    lvwBookView->setEnabled(true);
    setBrowsing(true);
    lvwBookView->setFocus();
}

void frmBookMast::Exit() { closeScreen(this); }

// Refills the sub-groups for the group just chosen. The flag m_leavingGroup turns away a second
// call while the lookup is running. When there is nothing to do it returns true, so Enter moves
// on.
bool frmBookMast::leaveGroup() {
    if (!m_entry || m_entry->vRecState().isEmpty() || m_leavingGroup || blank(cmbType->currentText()))
        return true;
    m_leavingGroup = true;
    GroupLeave leave;
    try {
        leave = leaveGroupList(*m_ctx.vDb, cmbType->currentText(), m_entry->editing(), cmbSubType->currentText());
    } catch (const DbError& e) {
        m_leavingGroup = false;
        // A failed lookup leaves the sub-group list as it was and still lets the user go on.
        error(e.text());
        return true;
    }
    m_leavingGroup = false;
    if (leave.openNewGroup) {
        openNewGroup();
        // The false keeps the Enter action from moving the focus in this window after another one
        // has been opened.
        return false;
    }
    // With new choices, the sub-group named in the answer is selected, or none if the choices lack
    // it. Without new choices, an edit goes through setChoice, which adds a missing value, and an
    // add leaves the list untouched.
    if (leave.subGroups) {
        cmbSubType->clear();
        cmbSubType->addItems(*leave.subGroups);
        cmbSubType->setCurrentIndex(cmbSubType->findText(leave.subGroup, Qt::MatchFixedString));
    } else if (m_entry->editing()) {
        setChoice(cmbSubType, leave.subGroup);
    }
    return true;
}

void frmBookMast::openNewGroup() {
    if (m_openNewGroup) {
        m_openNewGroup();
        return;
    }
    // Used when no opener was set. The new form joins the same document area, or stands as a
    // window of its own if this form is not inside one.
    auto* form = createBookMast(m_ctx, m_s, nullptr);
    auto* sub = qobject_cast<QMdiSubWindow*>(parentWidget());
    if (QMdiArea* area = sub ? sub->mdiArea() : nullptr) {
        QMdiSubWindow* other = area->addSubWindow(form);
        other->setAttribute(Qt::WA_DeleteOnClose);
        form->show();
        other->show();
        area->setActiveSubWindow(other);
    } else {
        form->show();
    }
    // Called after the form is shown, so that setVState also draws the header and startAdding can
    // add at once.
    form->setVState(QStringLiteral("Group"));
    form->startAdding();
}

// On a visible form an entry already open is closed unsaved before the new one starts. On a hidden
// form the wish is only noted, and showEvent carries it out.
void frmBookMast::startAdding() {
    if (isVisible()) {
        m_addWhenShown = false;
        if (m_entry && !m_entry->vRecState().isEmpty())
            closeEntry();
        Add();
        return;
    }
    m_addWhenShown = true;
}

// Toolbar keys are taken first and go no further. The focus event is passed on after leaveGroup,
// so the combo box still handles it itself.
bool frmBookMast::eventFilter(QObject* watched, QEvent* event) {
    if (masterKeyEvent(event, actions, QStringLiteral("Exit")))
        return true;
    if (watched == cmbType && event->type() == QEvent::FocusOut) {
        // The user leaving the group list (a click, Tab) does what Enter does
        // there, short of moving on.
        const Qt::FocusReason reason = static_cast<QFocusEvent*>(event)->reason();
        if (leftByUser(reason))
            leaveGroup();
    }
    return QWidget::eventFilter(watched, event);
}

void frmBookMast::keyPressEvent(QKeyEvent* event) {
    if (masterKey(event, actions, QStringLiteral("Exit")))
        return;
    QWidget::keyPressEvent(event);
}

void frmBookMast::showEvent(QShowEvent* event) {
    QWidget::showEvent(event);
    ShowFormHeader(m_ctx, this, tlbBookMast);
    auto* sub = qobject_cast<QMdiSubWindow*>(parentWidget());
    // The "centred" property makes this happen at the first show only, so a window the user has
    // moved stays put when shown again.
    if (sub && !property("centred").toBool()) {
        // Centred in the document area.
        setProperty("centred", true);
        if (QMdiArea* area = sub->mdiArea()) {
            // In an area of 1000 by 700, a window of 600 by 800 goes to x = 200 and y = 0: the
            // halved difference of -50 is raised to 0, which keeps the title bar in view.
            const QRect free = area->viewport()->rect();
            sub->move(std::max(0, (free.width() - sub->width()) / 2), std::max(0, (free.height() - sub->height()) / 2));
        }
    }
    // The flag is cleared before Add so that a later show does not add again. Without a mode it
    // stays set and waits for a show after setVState.
    if (m_addWhenShown && m_entry) {
        m_addWhenShown = false;
        Add();
    }
}

frmBookMast* createBookMast(WorkingContext& ctx, const Services& services, QWidget* parent) {
    return deleteOnClose(new frmBookMast(ctx, services, parent));
}

} // namespace quillon::masters
