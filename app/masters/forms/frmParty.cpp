/*
 * Builds and runs the modal client entry: three frames of fields behind three buttons, filled from
 * a PartyRecord and read back into one on saving. PartyEntry supplies the lists, loads, validates
 * and saves; the form moves text between it and the widgets and decides where the focus goes. The
 * constructor creates the widgets first, then the PartyEntry, then fills the lists and the fields,
 * because filling the fields asks the entry whether a client is being added. Keys arrive through
 * eventFilter or keyPressEvent and meet in handleKey, while check is the one gate for the code,
 * name and group, whether they are left by Enter, by the user's focus move or by a frame button.
 */
#include "frmParty.h"

#include "ListScreen.h"
#include "MasterList.h"
#include "MasterScreen.h"
#include "SharedForms.h"

#include <QAction>
#include <QComboBox>
#include <QFormLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QStackedWidget>
#include <QStatusBar>
#include <QTimer>
#include <QToolBar>
#include <QVBoxLayout>

namespace quillon::masters {

namespace {

// Shown in the status bar and handed out by legend().
const QString kLegend = QStringLiteral("F3 - SAVE | ESC - RETURN");
const QString kAdminNote = QStringLiteral("Notes : Press Alt + F7 To Change Administrative Options.");

// A maxLength of 0 means no limit of the form's own: the box keeps Qt's default of 32767
// characters. The notes box is made that way. The parent owns the box.
QLineEdit* textBox(const QString& name, int maxLength, QWidget* parent) {
    auto* e = new QLineEdit(parent);
    e->setObjectName(name);
    if (maxLength > 0)
        e->setMaxLength(maxLength);
    return e;
}

// An editable box accepts text that is not in its list. NoInsert keeps such text from being added
// as a new item when Enter is pressed, so the list stays as it was loaded.
QComboBox* choiceBox(const QString& name, bool editable, QWidget* parent) {
    auto* c = new QComboBox(parent);
    c->setObjectName(name);
    c->setEditable(editable);
    if (editable)
        c->setInsertPolicy(QComboBox::NoInsert);
    return c;
}

// Qt selects the first item by itself when items are added to an empty box, so the index is set
// back to -1 afterwards. Without that, a list of three entries would open with the first one
// chosen although nobody picked it.
void setChoices(QComboBox* box, const QStringList& items) {
    box->clear();
    box->addItems(items);
    box->setCurrentIndex(-1);
}

// A pick-only list shows the item of this text, or nothing.
void choose(QComboBox* box, const QString& text) { box->setCurrentIndex(box->findText(text, Qt::MatchFixedString)); }

} // namespace

// Leaves a finished form even when the client cannot be loaded; the caller asks loaded() before
// showing it. ctx is kept by reference and has to outlive the form, while services is copied.
frmParty::frmParty(WorkingContext& ctx, const Services& services, const QString& state, const QString& filt,
                   QWidget* parent)
    : QDialog(parent, Qt::Dialog | Qt::WindowTitleHint | Qt::WindowCloseButtonHint | Qt::MSWindowsFixedSizeDialogHint),
      vPtyState(state), vPtyFilt(filt), m_ctx(ctx), m_s(services) {
    setObjectName(QStringLiteral("frmParty"));
    setWindowTitle(QStringLiteral("Party"));
    setModal(true);
    if (parent)
        setWindowIcon(parent->window()->windowIcon());

    // The actions hash is filled here, so the connections that look up "Save" and "Return" have to
    // follow.
    tlbParty = makeToolbar(this, QStringLiteral("tlbParty"), entryButtons(QStringLiteral("Return")), actions);
    connect(actions.value(QStringLiteral("Save")), &QAction::triggered, this, &frmParty::Save);
    connect(actions.value(QStringLiteral("Return")), &QAction::triggered, this, &frmParty::Return);
    createFormHeader(this, QString());
    // The header label is found by its object name after createFormHeader has run; its later use
    // allows for a null result.
    lblHead = findChild<QLabel*>(QStringLiteral("lblHead"));

    cmdGeneral = new QPushButton(QStringLiteral("&General"), this);
    cmdGeneral->setObjectName(QStringLiteral("cmdGeneral"));
    cmdAddress = new QPushButton(QStringLiteral("Mailing &Address"), this);
    cmdAddress->setObjectName(QStringLiteral("cmdAddress"));
    cmdAdmin = new QPushButton(QStringLiteral("Admin &Options"), this);
    cmdAdmin->setObjectName(QStringLiteral("cmdAdmin"));
    // The buttons take no focus: the field left is checked before the
    // frame changes (see showFrame).
    for (QPushButton* b : {cmdGeneral, cmdAddress, cmdAdmin}) {
        // Push buttons in a QDialog are auto-default unless told otherwise, and Enter in a field
        // could then press one of them.
        b->setAutoDefault(false);
        b->setFocusPolicy(Qt::NoFocus);
    }
    connect(cmdGeneral, &QPushButton::clicked, this, &frmParty::showGeneral);
    connect(cmdAddress, &QPushButton::clicked, this, &frmParty::showAddress);
    connect(cmdAdmin, &QPushButton::clicked, this, &frmParty::showAdmin);

    frames = new QStackedWidget(this);
    frames->setObjectName(QStringLiteral("frames"));

    frGeneral = new QGroupBox(QStringLiteral("General Options"), frames);
    frGeneral->setObjectName(QStringLiteral("frGeneral"));
    auto* general = new QFormLayout(frGeneral);
    // Code and name share one length limit with the address boxes below; only the notes are made
    // without it.
    mskCode = textBox(QStringLiteral("mskCode"), kPartyFieldLength, frGeneral);
    mskName = textBox(QStringLiteral("mskName"), kPartyFieldLength, frGeneral);
    txtNotes = textBox(QStringLiteral("txtNotes"), 0, frGeneral);
    general->addRow(QStringLiteral("Code"), mskCode);
    general->addRow(QStringLiteral("Name"), mskName);
    general->addRow(QStringLiteral("Notes"), txtNotes);

    frAddress = new QGroupBox(QStringLiteral("Mailing Address"), frames);
    frAddress->setObjectName(QStringLiteral("frAddress"));
    auto* address = new QFormLayout(frAddress);
    mskAdd1 = textBox(QStringLiteral("mskAdd1"), kPartyFieldLength, frAddress);
    mskAdd2 = textBox(QStringLiteral("mskAdd2"), kPartyFieldLength, frAddress);
    mskAdd3 = textBox(QStringLiteral("mskAdd3"), kPartyFieldLength, frAddress);
    mskCity = textBox(QStringLiteral("mskCity"), kPartyFieldLength, frAddress);
    mskPinCd = textBox(QStringLiteral("mskPinCd"), kPartyFieldLength, frAddress);
    mskPhone = textBox(QStringLiteral("mskPhone"), kPartyFieldLength, frAddress);
    address->addRow(QStringLiteral("Address"), mskAdd1);
    address->addRow(QString(), mskAdd2);
    address->addRow(QString(), mskAdd3);
    address->addRow(QStringLiteral("City"), mskCity);
    address->addRow(QStringLiteral("Pin Code"), mskPinCd);
    address->addRow(QStringLiteral("Phone"), mskPhone);

    frAdmin = new QGroupBox(QStringLiteral("Administrative Options"), frames);
    frAdmin->setObjectName(QStringLiteral("frAdmin"));
    auto* admin = new QFormLayout(frAdmin);
    cmbGroup = choiceBox(QStringLiteral("cmbGroup"), false, frAdmin);
    cmbFamilyCd = choiceBox(QStringLiteral("cmbFamilyCd"), true, frAdmin);
    cmbBrkSlab = choiceBox(QStringLiteral("cmbBrkSlab"), false, frAdmin);
    cmbChrgSlab = choiceBox(QStringLiteral("cmbChrgSlab"), false, frAdmin);
    cmbCommision = choiceBox(QStringLiteral("cmbCommision"), false, frAdmin);
    cmbRPLSlab = choiceBox(QStringLiteral("cmbRPLSlab"), false, frAdmin);
    // The label is kept as a member, unlike those of the other rows, because fillCombos hides it
    // together with its list.
    lblRPLSlab = new QLabel(QStringLiteral("RPL Slab"), frAdmin);
    lblRPLSlab->setObjectName(QStringLiteral("lblRPLSlab"));
    admin->addRow(QStringLiteral("Group"), cmbGroup);
    admin->addRow(QStringLiteral("Family Code"), cmbFamilyCd);
    admin->addRow(QStringLiteral("Brokerage Slab"), cmbBrkSlab);
    admin->addRow(QStringLiteral("Charges Slab"), cmbChrgSlab);
    admin->addRow(QStringLiteral("Commision Slab"), cmbCommision);
    admin->addRow(lblRPLSlab, cmbRPLSlab);
    auto* note = new QLabel(kAdminNote, frAdmin);
    note->setObjectName(QStringLiteral("lblAdminNote"));
    admin->addRow(note);
    // Disabling the group box disables each list inside it. handleKey turns it on with Alt+F7, and
    // until then values() still reads what the lists show, so a stored client's options go back
    // into the record.
    frAdmin->setEnabled(false);

    frames->addWidget(frGeneral);
    frames->addWidget(frAddress);
    frames->addWidget(frAdmin);
    frames->setCurrentWidget(frGeneral);

    // The call hands back the panel label through m_panel1, which must be set before the legend is
    // written and before legend() is called.
    QStatusBar* status = makeStatusBar(this, QStringLiteral("stbParty"), &m_panel1);
    m_panel1->setText(kLegend);

    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(4);
    layout->addWidget(tlbParty);
    auto* buttons = new QHBoxLayout;
    buttons->setContentsMargins(8, 0, 8, 0);
    buttons->addWidget(cmdGeneral);
    buttons->addWidget(cmdAddress);
    buttons->addWidget(cmdAdmin);
    buttons->addStretch(1);
    layout->addLayout(buttons);
    auto* body = new QVBoxLayout;
    body->setContentsMargins(8, 0, 8, 0);
    body->addWidget(frames);
    layout->addLayout(body, 1);
    layout->addWidget(status);
    // Sizes are in twips, 1440 to the inch: 8000 by 5200 is about 5.6 by 3.6 inches.
    resize(twipsToPixels(8000), twipsToPixels(5200));

    // Connected before the record is shown, so the setText calls in showRecord already change the
    // caption; the title is settled again after that call.
    connect(mskCode, &QLineEdit::textChanged, this, &frmParty::updateCaption);
    connect(mskName, &QLineEdit::textChanged, this, &frmParty::updateCaption);

    // Load: the lists, then the client (or empty boxes).
    m_entry = std::make_unique<PartyEntry>(m_ctx, m_s.prompter, vPtyState, vPtyFilt);
    // Needs m_entry, as do showRecord and adding(). Errors from the lists are joined into one
    // message, one per line, and do not stop the form from opening.
    fillCombos();
    if (!m_entry->comboErrors().isEmpty())
        m_s.prompter.message(m_entry->comboErrors().join(QLatin1Char('\n')), Icon::Critical, kAppTitle);
    if (lblHead)
        lblHead->setText(m_entry->heading());
    // Stays empty when adding, and also when the load fails, so showRecord has a record to show in
    // each case.
    PartyRecord rec;
    if (!adding()) {
        try {
            const std::optional<PartyRecord> stored = m_entry->load();
            if (stored) {
                rec = *stored;
            } else {
                // A missing client and a database error end the same way: the user is told,
                // m_loaded goes false and the fields are filled from the empty record.
                m_loaded = false;
                m_s.prompter.message(QStringLiteral("Party ") + vPtyFilt +
                                         QStringLiteral(" is not in the client list."),
                                     Icon::Critical, kAppTitle);
            }
        } catch (const DbError& e) {
            m_loaded = false;
            m_s.prompter.message(e.text(), Icon::Critical, kAppTitle);
        }
        // The code of an existing client is fixed here. check() skips a disabled code box and
        // focusFirstField starts on the name instead.
        mskCode->setEnabled(false);
    }
    showRecord(rec);
    // When editing, the caption is set explicitly because textChanged is not emitted if the text
    // stays the same, as with an empty record. When adding, the plain title replaces whatever the
    // signals left.
    if (!adding())
        updateCaption();
    else
        setWindowTitle(QStringLiteral("Party"));

    // Comes last, since the event filter reaches m_entry and the field pointers, which must all be
    // set by then.
    previewKeys(this, this);
}

frmParty::~frmParty() = default;

// Dereferences m_entry, so it may be called only once the constructor has created it.
bool frmParty::adding() const { return m_entry->adding(); }

QString frmParty::legend() const { return m_panel1->text(); }

// Replaces the contents of the lists and leaves them with no choice made; showRecord picks the
// entries afterwards. The remisier list is filled even when vRPLEnabled is off, and then hidden
// with its label.
void frmParty::fillCombos() {
    const PartyCombos& c = m_entry->combos();
    setChoices(cmbGroup, c.group);
    setChoices(cmbFamilyCd, c.familyCode);
    // Being editable, the family code box has text of its own besides its index, and that is
    // emptied too.
    cmbFamilyCd->setEditText(QString());
    setChoices(cmbBrkSlab, c.brkSlab);
    setChoices(cmbChrgSlab, c.chrgSlab);
    setChoices(cmbCommision, c.cmsnSlab);
    setChoices(cmbRPLSlab, c.rplSlab);
    cmbRPLSlab->setVisible(m_ctx.vRPLEnabled);
    lblRPLSlab->setVisible(m_ctx.vRPLEnabled);
}

// Must run after fillCombos, because a pick-only list can show just what it already holds: a
// stored code missing from its list leaves that list with no choice, and values() then reads an
// empty text for it.
void frmParty::showRecord(const PartyRecord& r) {
    mskCode->setText(r.PtyCode);
    mskName->setText(r.PtyName);
    txtNotes->setText(r.Notes);
    mskAdd1->setText(r.Add1);
    mskAdd2->setText(r.Add2);
    mskAdd3->setText(r.Add3);
    mskCity->setText(r.City);
    mskPinCd->setText(r.PinCd);
    mskPhone->setText(r.Phone);
    choose(cmbGroup, r.Group);
    // The family code is set as text and not looked up, so a stored value that is not in the list
    // still appears and is saved back unchanged.
    cmbFamilyCd->setCurrentIndex(-1);
    cmbFamilyCd->setEditText(r.SubGroup);
    choose(cmbBrkSlab, r.BrkCode);
    // Adding starts with nothing chosen; the empty entries are chosen for
    // the empty codes of a stored client.
    if (adding()) {
        cmbChrgSlab->setCurrentIndex(-1);
        cmbCommision->setCurrentIndex(-1);
        cmbRPLSlab->setCurrentIndex(-1);
    } else {
        choose(cmbChrgSlab, r.ChrgCode);
        choose(cmbCommision, r.CmsnCode);
        choose(cmbRPLSlab, r.RPLCode);
    }
}

// Reads the widgets as they stand, with no trimming or checking. A list without a choice gives an
// empty string.
PartyRecord frmParty::values() const {
    PartyRecord r;
    r.PtyCode = mskCode->text();
    r.PtyName = mskName->text();
    r.Group = cmbGroup->currentText();
    r.SubGroup = cmbFamilyCd->currentText();
    r.BrkCode = cmbBrkSlab->currentText();
    r.ChrgCode = cmbChrgSlab->currentText();
    r.CmsnCode = cmbCommision->currentText();
    // With vRPLEnabled off the record carries an empty code, whatever the hidden list has
    // selected.
    r.RPLCode = m_ctx.vRPLEnabled ? cmbRPLSlab->currentText() : QString();
    r.Add1 = mskAdd1->text();
    r.Add2 = mskAdd2->text();
    r.Add3 = mskAdd3->text();
    r.City = mskCity->text();
    r.PinCd = mskPinCd->text();
    r.Phone = mskPhone->text();
    r.Notes = txtNotes->text();
    return r;
}

void frmParty::updateCaption() { setWindowTitle(PartyEntry::caption(mskCode->text(), mskName->text())); }

// Returns true when the field may be left, which includes fields that have no rule. A validator
// takes its text by reference, and on refusal the text it leaves there goes back into the field.
// Callers put the focus back themselves.
bool frmParty::check(QWidget* field) {
    // A validator that opens a prompt can move the focus and bring a second call here. That inner
    // call passes at once, so one refusal does not start another check.
    if (m_checking)
        return true;
    m_checking = true;
    bool ok = true;
    // Only a new client's code is checked; for a stored client the box is disabled and this branch
    // is skipped.
    if (field == mskCode && adding() && mskCode->isEnabled()) {
        QString code = mskCode->text();
        ok = m_entry->validateCode(code);
        if (!ok)
            mskCode->setText(code);
    } else if (field == mskName) {
        QString name = mskName->text();
        ok = m_entry->validateName(name);
        if (!ok)
            mskName->setText(name);
    } else if (field == cmbGroup) {
        QString group = cmbGroup->currentText();
        ok = m_entry->validateGroup(group);
        if (!ok)
            choose(cmbGroup, group);
    }
    m_checking = false;
    return ok;
}

// The last field of a frame has no next one: after the notes, the phone or the last visible slab
// list, Enter runs the check and the focus stays. For example, from cmbCommision it goes to
// cmbRPLSlab only while vRPLEnabled is set.
void frmParty::enter(QWidget* field) {
    // Enter moves on through each frame's fields; the checked ones move only
    // when their check passes.
    QWidget* next = nullptr;
    if (field == mskCode)
        next = mskName;
    else if (field == mskName)
        next = txtNotes;
    else if (field == mskAdd1)
        next = mskAdd2;
    else if (field == mskAdd2)
        next = mskAdd3;
    else if (field == mskAdd3)
        next = mskCity;
    else if (field == mskCity)
        next = mskPinCd;
    else if (field == mskPinCd)
        next = mskPhone;
    else if (field == cmbGroup)
        next = cmbFamilyCd;
    else if (field == cmbFamilyCd)
        next = cmbBrkSlab;
    else if (field == cmbBrkSlab)
        next = cmbChrgSlab;
    else if (field == cmbChrgSlab)
        next = cmbCommision;
    else if (field == cmbCommision && m_ctx.vRPLEnabled)
        next = cmbRPLSlab;
    if (!check(field)) {
        field->setFocus();
        return;
    }
    if (next)
        next->setFocus();
}

// Picks the starting field of the visible frame. On the general frame that is the code when adding
// and the name when editing, because a disabled box cannot take the focus.
void frmParty::focusFirstField() {
    if (frames->currentWidget() == frAddress)
        mskAdd1->setFocus();
    else if (frames->currentWidget() == frAdmin)
        cmbGroup->setFocus();
    else
        (adding() ? mskCode : mskName)->setFocus();
}

// The frame buttons take no focus, so focusWidget() still names the field the user was typing in
// when one is clicked. Clicking the button of the frame already shown checks nothing and just
// returns to its first field.
void frmParty::showFrame(QWidget* frame) {
    // Leaving a checked field for another frame checks it first; a refused
    // value keeps the frame and the focus.
    QWidget* field = focusWidget();
    // The text box inside the editable list is mapped to the list itself, as in eventFilter.
    if (field && field->parentWidget() == cmbFamilyCd)
        field = cmbFamilyCd;
    if ((field == mskCode || field == mskName || field == cmbGroup) && frames->currentWidget() != frame &&
        !check(field)) {
        field->setFocus();
        return;
    }
    // The field hidden with its frame loses the focus without a check.
    m_switching = true;
    frames->setCurrentWidget(frame);
    m_switching = false;
    focusFirstField();
}

void frmParty::showGeneral() { showFrame(frGeneral); }
void frmParty::showAddress() { showFrame(frAddress); }
void frmParty::showAdmin() { showFrame(frAdmin); }

// Hands the values to PartyEntry and acts on its answer; the field checks of this form are not run
// here, so the rules have to hold in save() itself.
void frmParty::Save() {
    PartyRecord rec = values();
    switch (m_entry->save(rec)) {
    case PartyEntry::SaveResult::Saved:
        // The cast yields null when the caller is gone or is no list screen, and the reload is
        // then skipped. The empty filter makes the list show every client again, and the reload
        // happens before the dialog closes.
        if (auto* list = dynamic_cast<ListScreen*>(vParentForm.data()))
            list->SetDataSource(QString());
        accept();
        return;
    case PartyEntry::SaveResult::Closed:
        reject();
        return;
    case PartyEntry::SaveResult::Stay:
        // The general frame goes to the name, even when adding, where focusFirstField would choose
        // the code.
        if (frames->currentWidget() == frGeneral)
            mskName->setFocus();
        else
            focusFirstField();
        return;
    case PartyEntry::SaveResult::Refused:
    // The form stays open with its text and focus untouched, so the user can correct the entry and
    // save again.
    case PartyEntry::SaveResult::Failed:
        return;
    }
}

void frmParty::Return() { reject(); }

// Returns true when the key is used up. Modifiers are masked to the four real ones, so a keypad
// flag does not spoil the comparison: Escape counts only with none of them held.
bool frmParty::handleKey(QKeyEvent* key) {
    const Qt::KeyboardModifiers mods =
        key->modifiers() & (Qt::ShiftModifier | Qt::ControlModifier | Qt::AltModifier | Qt::MetaModifier);
    if (key->key() == Qt::Key_Escape && mods == Qt::NoModifier) {
        Return();
        return true;
    }
    if (key->key() == Qt::Key_F7 && mods == Qt::AltModifier) {
        // The administrative options open for the rest of the form's life.
        if (frames->currentWidget() == frAdmin && !frAdmin->isEnabled()) {
            frAdmin->setEnabled(true);
            cmbGroup->setFocus();
        }
        // Alt+F7 is consumed on the other frames as well, where it opens nothing.
        return true;
    }
    return masterKey(key, actions);
}

// Sees the events of the watched widgets before they do. Returning true for a key keeps it from
// the field; focus events are passed on, so the widgets still do their own handling.
bool frmParty::eventFilter(QObject* watched, QEvent* event) {
    auto* w = qobject_cast<QWidget*>(watched);
    // An editable list's text box stands for its list.
    QWidget* field = (w && w->parentWidget() == cmbFamilyCd) ? cmbFamilyCd : w;
    if (event->type() == QEvent::KeyPress) {
        auto* key = static_cast<QKeyEvent*>(event);
        if (handleKey(key))
            return true;
        // Enter is taken over only for text boxes and lists inside this form; other widgets keep
        // their own use of it.
        if ((key->key() == Qt::Key_Return || key->key() == Qt::Key_Enter) &&
            (qobject_cast<QLineEdit*>(field) || qobject_cast<QComboBox*>(field)) && isAncestorOf(field)) {
            enter(field);
            return true;
        }
    } else if (event->type() == QEvent::FocusOut && (field == mskCode || field == mskName || field == cmbGroup)) {
        const Qt::FocusReason reason = static_cast<QFocusEvent*>(event)->reason();
        // Only the user leaving a field (a click, Tab) checks it; focus the
        // form moves itself, or a closing form, checks nothing.
        if (leftByUser(reason) && isVisible() && !m_switching && field->isVisible() && !check(field))
            refocusLater(this, field);
    } else if (event->type() == QEvent::FocusIn && qobject_cast<QLineEdit*>(w) && w->parentWidget() != cmbFamilyCd) {
        // After the line edit's own handling of the focus (a click places
        // the cursor).
        QPointer<QWidget> box(w);
        // By the time the timer fires, the box may have been deleted or have lost the focus again,
        // hence the QPointer and the hasFocus test. The timer is tied to the form and does not
        // fire once the form is destroyed.
        QTimer::singleShot(0, this, [box] {
            if (box && box->hasFocus())
                SelectAllText(box);
        });
    }
    return QDialog::eventFilter(watched, event);
}

// Catches keys that no child consumed. QDialog's own handler would click the default button on
// Enter, so Enter stops here.
void frmParty::keyPressEvent(QKeyEvent* event) {
    if (handleKey(event))
        return;
    // Enter presses no default button.
    if (event->key() == Qt::Key_Return || event->key() == Qt::Key_Enter) {
        event->accept();
        return;
    }
    QDialog::keyPressEvent(event);
}

void frmParty::showEvent(QShowEvent* event) {
    QDialog::showEvent(event);
    ShowFormHeader(m_ctx, this, tlbParty);
    if (!m_loaded) {
        // exec() shows the dialog before it starts its event loop, so the close is posted to run
        // inside that loop instead of being made during the show.
        QTimer::singleShot(0, this, &QDialog::reject);
        return;
    }
    focusFirstField();
}

} // namespace quillon::masters
