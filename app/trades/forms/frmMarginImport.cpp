/*
 * Collects exchange, settlement, date, file type and path, and runs a margin import or export with
 * them. Enter leads through the fields: eventFilter catches the key, validate checks the current
 * control, fills what depends on it and moves the focus on. Each step builds on the one before:
 * the exchange gives the settlements, the settlement gives the period, the period bounds the date,
 * and all but the period go into the proposed path. setFormMode decides which file types are
 * offered and which branch Process takes; after Process the form closes.
 */
#include "frmMarginImport.h"

#include "Installation.h"
#include "MarginImport.h"
#include "MasterScreen.h"
#include "Pickers.h"
#include "SharedForms.h"
#include "frmProgressMeter.h"

#include <QComboBox>
#include <QEvent>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QMdiSubWindow>
#include <QPushButton>

namespace quillon::trades {

namespace {
// 15 twips to a pixel at 96 pixels per inch; the division drops the rest, so 2900 becomes 193.
int twips(int t) { return t / 15; }
} // namespace

// The controls and their event filters must exist before the load steps at the end, which call
// validate and setFormMode and so write to nearly all of them.
frmMarginImport::frmMarginImport(WorkingContext& ctx, const Services& services, QWidget* parent)
    : QWidget(parent), m_ctx(ctx), m_s(services) {
    setObjectName(QStringLiteral("frmMarginImport"));
    setWindowTitle(QStringLiteral("Import Margin"));
    if (parent)
        setWindowIcon(parent->window()->windowIcon());

    auto* grid = new QGridLayout;
    const auto caption = [&](const QString& text, int row, int column = 0) {
        auto* label = new QLabel(text, this);
        grid->addWidget(label, row, column);
        return label;
    };

    caption(QStringLiteral("Exchange"), 0);
    cmbExchange = new QComboBox(this);
    cmbExchange->setObjectName(QStringLiteral("cmbExchange"));
    grid->addWidget(cmbExchange, 0, 1);

    caption(QStringLiteral("Sett. No."), 0, 2);
    cmbSettCode = new QComboBox(this);
    cmbSettCode->setObjectName(QStringLiteral("cmbSettCode"));
    // Makes the box typable and creates the inner line edit that the event filter and controlOf
    // rely on; without this call lineEdit() would be null.
    cmbSettCode->setEditable(true);
    // A typed settlement stays out of the list, which holds only what the database returned.
    cmbSettCode->setInsertPolicy(QComboBox::NoInsert);
    grid->addWidget(cmbSettCode, 0, 3);

    caption(QStringLiteral("Date From"), 1);
    // This label and lblDtTo are more than display: validate reads the period back from them when
    // it checks the date.
    lblDtFrom = new QLabel(this);
    lblDtFrom->setObjectName(QStringLiteral("lblDtFrom"));
    lblDtFrom->setFrameShape(QFrame::Panel);
    lblDtFrom->setFrameShadow(QFrame::Sunken);
    grid->addWidget(lblDtFrom, 1, 1);
    caption(QStringLiteral("Date To"), 1, 2);
    lblDtTo = new QLabel(this);
    lblDtTo->setObjectName(QStringLiteral("lblDtTo"));
    lblDtTo->setFrameShape(QFrame::Panel);
    lblDtTo->setFrameShadow(QFrame::Sunken);
    grid->addWidget(lblDtTo, 1, 3);

    caption(QStringLiteral("Date"), 2);
    mskDate = new QLineEdit(this);
    mskDate->setObjectName(QStringLiteral("mskDate"));
    // Each 9 stands for a digit. With the mask set, a blank box reads as "//" and not as an empty
    // text, so isEmpty() cannot tell whether a date was entered.
    mskDate->setInputMask(QStringLiteral("99/99/9999"));
    grid->addWidget(mskDate, 2, 1);

    caption(QStringLiteral("File Type"), 2, 2);
    cmbFileType = new QComboBox(this);
    cmbFileType->setObjectName(QStringLiteral("cmbFileType"));
    grid->addWidget(cmbFileType, 2, 3);

    caption(QStringLiteral("Path"), 3);
    auto* pathRow = new QHBoxLayout;
    txtPath = new QLineEdit(this);
    txtPath->setObjectName(QStringLiteral("txtPath"));
    cmbPath = new QPushButton(QStringLiteral("Browse"), this);
    cmbPath->setObjectName(QStringLiteral("cmbPath"));
    cmbPath->setAutoDefault(false);
    pathRow->addWidget(txtPath, 1);
    pathRow->addWidget(cmbPath);
    grid->addLayout(pathRow, 3, 1, 1, 3);

    cmdProcess = new QPushButton(QStringLiteral("&Process"), this);
    cmdProcess->setObjectName(QStringLiteral("cmdProcess"));
    cmdProcess->setAutoDefault(false);
    cmdExit = new QPushButton(QStringLiteral("E&xit"), this);
    cmdExit->setObjectName(QStringLiteral("cmdExit"));
    cmdExit->setAutoDefault(false);
    auto* buttons = new QHBoxLayout;
    buttons->addStretch(1);
    buttons->addWidget(cmdProcess);
    buttons->addWidget(cmdExit);

    auto* layout = new QVBoxLayout(this);
    layout->addLayout(grid);
    layout->addLayout(buttons);

    connect(cmdProcess, &QPushButton::clicked, this, &frmMarginImport::Process);
    connect(cmdExit, &QPushButton::clicked, this, &frmMarginImport::Exit);
    connect(cmbPath, &QPushButton::clicked, this, &frmMarginImport::Browse);

    // Enter walks the controls in this order.
    setTabOrder(cmbExchange, cmbSettCode);
    setTabOrder(cmbSettCode, mskDate);
    setTabOrder(mskDate, cmbFileType);
    setTabOrder(cmbFileType, txtPath);
    setTabOrder(txtPath, cmbPath);
    setTabOrder(cmbPath, cmdProcess);
    setTabOrder(cmdProcess, cmdExit);
    // The settlement box is watched together with its inner line edit, since keys and focus may
    // reach either of them; controlOf maps both to the box.
    for (QWidget* w : {static_cast<QWidget*>(cmbExchange), static_cast<QWidget*>(cmbSettCode),
                       static_cast<QWidget*>(cmbSettCode->lineEdit()), static_cast<QWidget*>(mskDate),
                       static_cast<QWidget*>(cmbFileType), static_cast<QWidget*>(txtPath)})
        w->installEventFilter(this);

    // The default picker for F12 on the date; setPickDate replaces it.
    m_pickDate = [this](QLineEdit* box) { PickDate(m_ctx, m_s.clock, box, this); };
    m_progress = new frmProgressMeter(this);

    setFixedSize(twips(7200), twips(2900));

    // Load: the current exchange, its settlements, the mode's file types.
    FillExchangeList(m_ctx, cmbExchange);
    cmbExchange->setCurrentIndex(cmbExchange->findText(m_ctx.vExCode));
    // Fills the settlement list for the exchange just chosen, as Enter on the exchange box would.
    validate(cmbExchange);
    // The file type box is still empty here, so this call cannot take the early return and always
    // loads a list.
    setFormMode(QString());
}

// A real change of mode reloads the file types and clears the path, as the old path belonged to
// the other mode. The count test lets the first call through even if vFormMode already equals the
// wanted mode.
void frmMarginImport::setFormMode(const QString& mode) {
    // The same mode again (its menu item chosen while the screen is open)
    // keeps what was entered.
    if (cmbFileType->count() > 0 && marginFormMode(mode) == vFormMode)
        return;
    vFormMode = marginFormMode(mode);
    cmbFileType->clear();
    cmbFileType->addItems(marginFileTypes(vFormMode));
    cmbFileType->setCurrentIndex(0);
    txtPath->clear();
}

void frmMarginImport::setPickDate(std::function<void(QLineEdit*)> pick) { m_pickDate = std::move(pick); }

// An empty message counts as success. Otherwise the message goes to masters::refuse along with the
// control concerned, and its answer becomes the result of validate.
bool frmMarginImport::fail(const QString& message, QWidget* focus) {
    if (message.isEmpty())
        return true;
    return masters::refuse(m_s.prompter, message, focus);
}

// Checks one control and, if it passes, sets the focus on the next. A control without a branch of
// its own passes unchanged.
bool frmMarginImport::validate(QWidget* control) {
    if (control == cmbExchange) {
        if (cmbExchange->currentText().isEmpty())
            return fail(QStringLiteral("Invalid exchange."), cmbExchange);
        // Emptied before the query, so after a database error no settlements of the previous
        // exchange remain; the box can still be typed into.
        cmbSettCode->clear();
        if (m_ctx.vDb) {
            try {
                cmbSettCode->addItems(marginSettlements(*m_ctx.vDb, cmbExchange->currentText()));
            } catch (const DbError& e) {
                m_s.prompter.message(e.text(), Icon::Critical, kAppTitle);
            }
        }
        // Set after the items are added, because filling an empty combo box selects its first
        // entry and would overwrite this text.
        cmbSettCode->setEditText(m_ctx.vSettCode);
        cmbSettCode->setFocus();
        return true;
    }
    if (control == cmbSettCode) {
        // Stays empty for an unknown settlement, a missing database and a database error alike, so
        // all three end in the refusal below. After a database error the user sees that message
        // first.
        std::optional<SettlementPeriod> period;
        if (m_ctx.vDb) {
            try {
                period = marginSettlement(*m_ctx.vDb, cmbExchange->currentText(), cmbSettCode->currentText());
            } catch (const DbError& e) {
                m_s.prompter.message(e.text(), Icon::Critical, kAppTitle);
            }
        }
        if (!period) {
            cmbSettCode->setEditText(QString());
            return fail(QStringLiteral("Invalid settlement no."), cmbSettCode);
        }
        lblDtFrom->setText(period->from);
        lblDtTo->setText(period->to);
        // Starts the date at the first day of the period, a value the user can accept with Enter.
        mskDate->setText(period->from);
        mskDate->setFocus();
        return true;
    }
    if (control == mskDate) {
        // Uses the period held in the labels, so a settlement must have been accepted before the
        // date can be judged.
        const QString message = checkMarginDate(mskDate->text(), {lblDtFrom->text(), lblDtTo->text()});
        if (!message.isEmpty()) {
            // A refused date is replaced by the first day of the period, so the box does not keep
            // the wrong one.
            mskDate->setText(lblDtFrom->text());
            return fail(message, mskDate);
        }
        cmbFileType->setFocus();
        return true;
    }
    if (control == cmbFileType) {
        if (cmbFileType->currentText().isEmpty())
            return fail(QStringLiteral("Invalid file type."), cmbFileType);
        const QString proposed = proposedMarginPath(exportFolder(m_ctx.installFolder), cmbExchange->currentText(),
                                                    cmbFileType->currentText(), mskDate->text());
        // Without a proposal the path typed or browsed earlier is kept.
        if (!proposed.isEmpty())
            txtPath->setText(proposed);
        txtPath->setFocus();
        return true;
    }
    if (control == txtPath) {
        cmbPath->setFocus();
        return true;
    }
    return true;
}

// Treats the inner line edit as the settlement box, so the comparisons in validate and eventFilter
// need to know only one of them. An object that is no widget gives null.
QWidget* frmMarginImport::controlOf(QObject* watched) const {
    if (watched == cmbSettCode->lineEdit())
        return cmbSettCode;
    return qobject_cast<QWidget*>(watched);
}

// Handles Enter, F12 on the date, and the selecting of text on entry. That selection is queued
// with the form as its context, so it is dropped if the form is destroyed first.
bool frmMarginImport::eventFilter(QObject* watched, QEvent* event) {
    QWidget* control = controlOf(watched);
    if (event->type() == QEvent::KeyPress) {
        auto* key = static_cast<QKeyEvent*>(event);
        if (key->key() == Qt::Key_Return || key->key() == Qt::Key_Enter) {
            validate(control);
            // Enter is used up whether or not the check passed, so the control does not act on it
            // a second time.
            return true;
        }
        if (key->key() == Qt::Key_F12 && control == mskDate) {
            if (m_pickDate)
                m_pickDate(mskDate);
            // F12 on the date is used up even when no picker is set.
            return true;
        }
    } else if (event->type() == QEvent::FocusIn && (control == cmbSettCode || control == mskDate || control == txtPath)) {
        // After the focus change has settled, so a click does not undo it.
        QMetaObject::invokeMethod(this, [control] { SelectAllText(control); }, Qt::QueuedConnection);
    }
    // A focus event goes on to the control as usual; only the keys handled above are held back.
    return QWidget::eventFilter(watched, event);
}

void frmMarginImport::Browse() {
    if (cmbFileType->currentText() == kContractMasterType)
        m_browseFilter = QStringLiteral("Text file (*.txt *.csv)");
    // An export starts browsing in the export folder; an import passes no folder.
    const QString dir = vFormMode == kMarginExportMode ? exportFolder(m_ctx.installFolder) : QString();
    const QString chosen = m_s.prompter.openFileName(QStringLiteral("Browse"), dir, m_browseFilter);
    if (!chosen.isEmpty())
        txtPath->setText(chosen);
}

// Reads the fields once and runs the branch for the current mode. The outcome of the run is not
// looked at: the form closes either way, and also when there is no database.
void frmMarginImport::Process() {
    if (m_ctx.vDb) {
        const QString exCode = cmbExchange->currentText();
        const QString settCode = cmbSettCode->currentText();
        const QString date = mskDate->text();
        if (vFormMode == kMarginExportMode) {
            // Leaves the choice in the shared context as well as in the export's own argument. The
            // screen has a single date, so it serves as both ends of the range.
            m_ctx.request.ExCode = exCode;
            m_ctx.request.SettCode = settCode;
            m_ctx.request.DtFrom = date;
            m_ctx.request.DtTo = date;
            m_ctx.request.FilePath = txtPath->text();
            MarginExportContext c{*m_ctx.vDb, m_s.prompter, m_ctx.configPath(), exportFolder(m_ctx.installFolder),
                                  exCode, settCode, date, txtPath->text()};
            runMarginExport(c);
        } else {
            // Only the import is given the file type and the progress.
            MarginImportContext c{*m_ctx.vDb, m_s.prompter, *m_progress, m_ctx.configPath(), exCode, settCode, date,
                                  cmbFileType->currentText(), txtPath->text()};
            runMarginImport(c);
        }
    }
    // Kept last, since createMarginImport marks the form for deletion once it is closed.
    Exit();
}

// Inside the work area the surrounding sub-window is closed, which closes the form with it; a form
// standing alone closes itself.
void frmMarginImport::Exit() {
    if (auto* sub = qobject_cast<QMdiSubWindow*>(parentWidget()))
        sub->close();
    else
        close();
}

// The form deletes itself when closed, so the pointer is good only until then.
frmMarginImport* createMarginImport(WorkingContext& ctx, const Services& services, QWidget* parent) {
    auto* form = new frmMarginImport(ctx, services, parent);
    form->setAttribute(Qt::WA_DeleteOnClose);
    return form;
}

} // namespace quillon::trades
