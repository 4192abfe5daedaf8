/*
 * Lets the user divide one staged trade into parts for several clients, in a modal window. The
 * caller sets vTradeId and the labels first, because Display and Save read the trade's series and
 * quantity back from the label texts. Display turns the count into proposed rows, openEditor lays
 * a strip of boxes over the current row, and enterQty writes accepted values back and adjusts
 * m_total. Save gathers the rows, hands them to saveTradeSplit and closes or stays open by its
 * outcome. The event filter drives these steps from the keyboard, and m_checking stops its focus
 * checks from nesting.
 */
#include "frmTradeSplit.h"

#include "Pickers.h"
#include "SharedForms.h"
#include "TradeSplit.h"

#include <QEvent>
#include <QFocusEvent>
#include <QFrame>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QStatusBar>
#include <QTreeWidget>
#include <QVBoxLayout>

namespace quillon::trades {

namespace {
// Converts twips to pixels at 15 to the pixel (1440 to the inch at 96 dpi) and drops the
// remainder: 2424 gives 161 and 1000 gives 66.
int twips(int t) { return t / 15; }
constexpr int kSeriesTwips = 2424, kCodeTwips = 1000, kNameTwips = 2747, kQtyTwips = 1000;
} // namespace

frmTradeSplit::frmTradeSplit(WorkingContext& ctx, const Services& services, QWidget* parent)
    : QDialog(parent), m_ctx(ctx), m_s(services) {
    setObjectName(QStringLiteral("frmTradeSplit"));
    setWindowTitle(QStringLiteral("Trade Split Window"));
    setModal(true);
    if (parent) setWindowIcon(parent->window()->windowIcon());

    auto* head = new QGridLayout;
    // Adds one caption with its red value label below it and returns the label. The texts stay
    // empty here; the caller has to fill them before Display or Save reads them.
    const auto value = [&](const QString& caption, const QString& name, int column) {
        head->addWidget(new QLabel(caption, this), 0, column);
        auto* label = new QLabel(this);
        label->setObjectName(name);
        label->setStyleSheet(QStringLiteral("color: red"));
        head->addWidget(label, 1, column);
        return label;
    };
    lblTrdNo = value(QStringLiteral("Trade No."), QStringLiteral("lblTrdNo"), 0);
    lblSeries = value(QStringLiteral("Series"), QStringLiteral("lblSeries"), 1);
    lblBuySell = value(QStringLiteral("Buy / Sell"), QStringLiteral("lblBuySell"), 2);
    lblQty = value(QStringLiteral("Quantity"), QStringLiteral("lblQty"), 3);
    lblPrice = value(QStringLiteral("Price"), QStringLiteral("lblPrice"), 4);
    lblClCode = value(QStringLiteral("Client Code"), QStringLiteral("lblClCode"), 5);

    auto* countRow = new QHBoxLayout;
    countRow->addWidget(new QLabel(QStringLiteral("No. Of Split Trades"), this));
    mskSplitQty = new QLineEdit(this);
    mskSplitQty->setObjectName(QStringLiteral("mskSplitQty"));
    // Four characters cap the count at 9999 parts, which also bounds the number of rows Display
    // can create.
    mskSplitQty->setMaxLength(4);
    countRow->addWidget(mskSplitQty);
    cmdDisplay = new QPushButton(QStringLiteral("&Display"), this);
    cmdDisplay->setObjectName(QStringLiteral("cmdDisplay"));
    // In a dialog a push button is auto-default unless told otherwise, so Enter in a text box
    // could click it. Enter is given its meaning per control in eventFilter instead.
    cmdDisplay->setAutoDefault(false);
    countRow->addWidget(cmdDisplay);
    cmdSave = new QPushButton(QStringLiteral("&Save"), this);
    cmdSave->setObjectName(QStringLiteral("cmdSave"));
    cmdSave->setAutoDefault(false);
    countRow->addWidget(cmdSave);
    countRow->addStretch(1);

    lvwTrdSplit = new QTreeWidget(this);
    lvwTrdSplit->setObjectName(QStringLiteral("lvwTrdSplit"));
    lvwTrdSplit->setRootIsDecorated(false);
    lvwTrdSplit->setUniformRowHeights(true);

    // The strip is a child of the dialog but goes into no layout, so it can float over the list.
    // openEditor gives it its position and size each time it opens.
    frEntry = new QFrame(this);
    frEntry->setObjectName(QStringLiteral("frEntry"));
    auto* entry = new QHBoxLayout(frEntry);
    entry->setContentsMargins(0, 0, 0, 0);
    entry->setSpacing(0);
    lblSeriesName = new QLabel(frEntry);
    lblSeriesName->setObjectName(QStringLiteral("lblSeriesName"));
    mskClCode = new QLineEdit(frEntry);
    mskClCode->setObjectName(QStringLiteral("mskClCode"));
    lblClName = new QLabel(frEntry);
    lblClName->setObjectName(QStringLiteral("lblClName"));
    mskQty = new QLineEdit(frEntry);
    mskQty->setObjectName(QStringLiteral("mskQty"));
    mskQty->setAlignment(Qt::AlignRight);
    for (QWidget* w : {static_cast<QWidget*>(lblSeriesName), static_cast<QWidget*>(mskClCode),
                       static_cast<QWidget*>(lblClName), static_cast<QWidget*>(mskQty)})
        entry->addWidget(w);
    frEntry->setAutoFillBackground(true);
    frEntry->hide();

    stbTrdSplit = new QStatusBar(this);
    stbTrdSplit->setObjectName(QStringLiteral("stbTrdSplit"));
    stbTrdSplit->setSizeGripEnabled(false);
    stbPanel1 = new QLabel(QStringLiteral("ENTER - EDIT | ESC - EXIT"), stbTrdSplit);
    stbPanel2 = new QLabel(stbTrdSplit);
    stbTrdSplit->addWidget(stbPanel1, 1);
    stbTrdSplit->addWidget(stbPanel2, 1);

    auto* layout = new QVBoxLayout(this);
    layout->addLayout(head);
    layout->addLayout(countRow);
    layout->addWidget(lvwTrdSplit, 1);
    layout->addWidget(stbTrdSplit);

    connect(cmdDisplay, &QPushButton::clicked, this, &frmTradeSplit::Display);
    connect(cmdSave, &QPushButton::clicked, this, &frmTradeSplit::Save);
    // Each control that eventFilter compares against must be in this list; one left out loses its
    // Enter, F12, Escape and focus handling.
    for (QWidget* w : {static_cast<QWidget*>(mskSplitQty), static_cast<QWidget*>(lvwTrdSplit),
                       static_cast<QWidget*>(mskClCode), static_cast<QWidget*>(mskQty),
                       static_cast<QWidget*>(cmdDisplay), static_cast<QWidget*>(cmdSave)})
        w->installEventFilter(this);

    // The default picker; setPickList replaces it. The lambda reads m_ctx when it runs, so the
    // context must outlive the window.
    m_pickList = [this](const QString& caption, const SqlCondition& filter, QLineEdit* code, QLineEdit* name) {
        PickFromList(m_ctx, caption, filter, code, name, this);
    };
    // The width is the four columns plus 600 twips to spare: 7771 twips give 518 pixels, and the
    // height of 5200 gives 346.
    resize(twips(kSeriesTwips + kCodeTwips + kNameTwips + kQtyTwips + 600), twips(5200));
    LayoutSplitList();
    showTotal();
}

// Sets up the headings and widths once. Display later clears the rows only, so the columns and any
// width the user has dragged stay.
void frmTradeSplit::LayoutSplitList() {
    lvwTrdSplit->setColumnCount(4);
    lvwTrdSplit->setHeaderLabels({QStringLiteral("Series"), QStringLiteral("Cl.Code"), QStringLiteral("Cl.Name"),
                                  QStringLiteral("Qty")});
    const int widths[] = {kSeriesTwips, kCodeTwips, kNameTwips, kQtyTwips};
    for (int i = 0; i < 4; ++i) lvwTrdSplit->setColumnWidth(i, twips(widths[i]));
    lvwTrdSplit->headerItem()->setTextAlignment(3, Qt::AlignRight);
}

void frmTradeSplit::showTotal() { stbPanel2->setText(QStringLiteral("Total : ") + QString::number(m_total)); }

// The check for Enter in the count box. A refused count is replaced by 2, so the box holds a
// usable value again, and only an accepted count moves the focus to Display. The focus-out branch
// of eventFilter repeats the test without that move, since the user has already chosen where to
// go.
bool frmTradeSplit::checkSplitQty() {
    if (const std::optional<QString> message = checkSplitCount(mskSplitQty->text())) {
        m_s.prompter.message(*message, Icon::Critical);
        mskSplitQty->setText(QStringLiteral("2"));
        return false;
    }
    cmdDisplay->setFocus();
    return true;
}

void frmTradeSplit::Display() {
    // The editor works on the list's current item, and clear() below deletes the items, so the
    // strip has to be closed first. Whatever was typed in the rows is lost with them.
    closeEditor();
    // The button can be clicked with an unchecked count, so the number of parts is held at 2 or
    // more here too.
    const int parts = qMax(2, splitCount(mskSplitQty->text()));
    const QList<qint64> quantities = proposedParts(tradeQuantity(lblQty->text()).value_or(0), parts);
    lvwTrdSplit->clear();
    m_total = 0;
    QList<QTreeWidgetItem*> items;
    for (qint64 q : quantities) {
        auto* item = new QTreeWidgetItem(QStringList{lblSeries->text(), QString(), QString(), QString::number(q)});
        item->setTextAlignment(3, Qt::AlignRight);
        items << item;
        // The total is summed from the proposed parts themselves, so it matches the rows even if
        // they do not add up to the trade's quantity.
        m_total += q;
    }
    lvwTrdSplit->addTopLevelItems(items);
    // With a current row set, Enter in the list can open the editor at once; openEditor does
    // nothing without one.
    if (!items.isEmpty()) lvwTrdSplit->setCurrentItem(items.first());
    showTotal();
    lvwTrdSplit->setFocus();
}

void frmTradeSplit::openEditor() {
    QTreeWidgetItem* item = lvwTrdSplit->currentItem();
    if (!item) return;
    const QRect row = lvwTrdSplit->visualItemRect(item);
    // visualItemRect answers in viewport coordinates, which start below the header, while the
    // strip is placed in the dialog's coordinates, hence the mapping.
    const QPoint topLeft = lvwTrdSplit->viewport()->mapTo(this, row.topLeft());
    frEntry->setGeometry(lvwTrdSplit->mapTo(this, QPoint(0, 0)).x() + 1, topLeft.y(), lvwTrdSplit->width() - 1,
                         qMax(row.height(), mskClCode->sizeHint().height()));
    // The widths come from the live columns, so the boxes still line up after the user has resized
    // a column.
    lblSeriesName->setFixedWidth(lvwTrdSplit->columnWidth(0));
    mskClCode->setFixedWidth(lvwTrdSplit->columnWidth(1));
    lblClName->setFixedWidth(lvwTrdSplit->columnWidth(2));
    mskQty->setFixedWidth(lvwTrdSplit->columnWidth(3));
    lblSeriesName->setText(item->text(0));
    mskClCode->setText(item->text(1));
    lblClName->setText(item->text(2));
    mskQty->setText(item->text(3));
    // The list is disabled while the strip is open so that the current row cannot move: enterQty
    // writes to whichever item is current at that time.
    lvwTrdSplit->setEnabled(false);
    frEntry->show();
    frEntry->raise();
    mskClCode->setFocus();
    SelectAllText(mskClCode);
}

// Looks the typed code up and shows the customer's name on success. With no database open the name
// stays unset, so the code is refused like an unknown one. A refusal sends the focus back to the
// code box and leaves the old name standing.
bool frmTradeSplit::checkClientCode() {
    std::optional<QString> name;
    try {
        if (m_ctx.vDb) name = customerName(*m_ctx.vDb, mskClCode->text());
    } catch (const DbError& e) {
        m_s.prompter.message(e.text(), Icon::Critical);
        mskClCode->setFocus();
        return false;
    }
    if (!name) {
        m_s.prompter.message(kInvalidSplitCode, Icon::Critical);
        mskClCode->setFocus();
        return false;
    }
    lblClName->setText(*name);
    return true;
}

bool frmTradeSplit::enterQty() {
    QTreeWidgetItem* item = lvwTrdSplit->currentItem();
    if (!item) return false;
    // The part's client is checked again (the box can be left by the
    // program's own focus moves).
    if (!checkClientCode()) return false;
    const std::optional<qint64> qty = partQuantity(mskQty->text());
    if (!qty) {
        m_s.prompter.message(kInvalidSplitQty, Icon::Critical);
        mskQty->setFocus();
        return false;
    }
    // Only the difference is added, and the old quantity is read from the row before it is
    // overwritten below. With a total of 100, changing a part from 50 to 30 gives 80. The total is
    // not compared with the trade's quantity here, so parts can be edited one after another.
    m_total += *qty - tradeQuantity(item->text(3)).value_or(0);
    item->setText(1, mskClCode->text().trimmed().toUpper());
    item->setText(2, lblClName->text());
    item->setText(3, QString::number(*qty));
    showTotal();
    closeEditor();
    return true;
}

void frmTradeSplit::closeEditor() {
    // Callers may close without knowing whether the strip is open. The early return also keeps the
    // focus where it is when there is nothing to close.
    if (!frEntry->isVisible()) return;
    frEntry->hide();
    lvwTrdSplit->setEnabled(true);
    lvwTrdSplit->setFocus();
}

void frmTradeSplit::Save() {
    if (!m_ctx.vDb) return;
    SplitContext c;
    c.tradeId = vTradeId;
    c.tradeQuantity = lblQty->text();
    // The parts are taken from the rows, not from the boxes: an edit not yet accepted by enterQty
    // is not part of the save. A quantity that cannot be read counts as 0.
    for (int i = 0; i < lvwTrdSplit->topLevelItemCount(); ++i) {
        const QTreeWidgetItem* item = lvwTrdSplit->topLevelItem(i);
        c.parts << SplitPart{item->text(1), item->text(2), tradeQuantity(item->text(3)).value_or(0)};
    }
    c.computerName = m_s.host.computerName();
    c.prompter = &m_s.prompter;
    c.db = m_ctx.vDb.get();
    const SplitResult r = saveTradeSplit(c);
    switch (r.outcome) {
    case SplitOutcome::Saved:
        // The import screen's refresh runs before the dialog closes, so its grid is already
        // reloaded when the modal call returns.
        if (onSaved) onSaved();
        accept();
        return;
    case SplitOutcome::Closed:
        reject();
        return;
    // For the other outcomes the window stays open with its rows intact, and the list gets the
    // focus so the parts can be corrected.
    default:
        closeEditor();
        lvwTrdSplit->setFocus();
        return;
    }
}

bool frmTradeSplit::eventFilter(QObject* watched, QEvent* event) {
    if (event->type() == QEvent::KeyPress) {
        auto* key = static_cast<QKeyEvent*>(event);
        const bool enter = key->key() == Qt::Key_Return || key->key() == Qt::Key_Enter;
        if (key->key() == Qt::Key_Escape) {
            // Tested before the per-control keys, so Escape in the row editor also closes the
            // whole window and not just the strip.
            reject();
            return true;
        }
        if (watched == mskSplitQty && enter) {
            checkSplitQty();
            return true;
        }
        if (watched == lvwTrdSplit && enter) {
            openEditor();
            return true;
        }
        if (watched == mskClCode && enter) {
            if (checkClientCode()) {
                mskQty->setFocus();
                SelectAllText(mskQty);
            }
            return true;
        }
        if (watched == mskClCode && key->key() == Qt::Key_F12) {
            // The picker fills two temporary boxes rather than the real ones. If nothing is chosen
            // the code stays empty and the editor keeps what it had.
            QLineEdit name;
            QLineEdit code;
            // The flag switches off the focus-out checks while the picker is open, so a half-typed
            // code is not refused behind it.
            m_checking = true;
            m_pickList(QStringLiteral("Party List"), SqlCondition{QStringLiteral("upper(Type) = 'CUSTOMER'"), {}}, &code,
                       &name);
            m_checking = false;
            if (!code.text().isEmpty()) {
                mskClCode->setText(code.text());
                lblClName->setText(name.text());
            }
            mskClCode->setFocus();
            return true;
        }
        if (watched == mskQty && enter) {
            enterQty();
            return true;
        }
        if ((watched == cmdDisplay || watched == cmdSave) && enter) {
            // With auto-default off, the button does not react to Enter by itself, so the click is
            // made here.
            static_cast<QPushButton*>(watched)->click();
            return true;
        }
    } else if (event->type() == QEvent::FocusOut && !m_checking) {
        const auto reason = static_cast<QFocusEvent*>(event)->reason();
        // Only a mouse click, Tab or Backtab counts as leaving a box. Focus moved by setFocus or
        // by another window opening has a different reason and starts no check.
        const bool byUser = reason == Qt::MouseFocusReason || reason == Qt::TabFocusReason ||
                            reason == Qt::BacktabFocusReason;
        if (byUser && watched == mskSplitQty) {
            m_checking = true;
            if (checkSplitCount(mskSplitQty->text())) {
                m_s.prompter.message(kSplitCountMessage, Icon::Critical);
                mskSplitQty->setText(QStringLiteral("2"));
            }
            m_checking = false;
        } else if (byUser && watched == mskClCode && frEntry->isVisible()) {
            m_checking = true;
            checkClientCode();
            m_checking = false;
        }
    } else if (event->type() == QEvent::FocusIn &&
               (watched == mskSplitQty || watched == mskClCode || watched == mskQty)) {
        QWidget* w = static_cast<QWidget*>(watched);
        // Queued so that it runs after the click that brought the focus; the mouse press would
        // otherwise place the cursor and drop the selection. The this context cancels the call if
        // the window is destroyed first.
        QMetaObject::invokeMethod(this, [w] { SelectAllText(w); }, Qt::QueuedConnection);
    }
    return QDialog::eventFilter(watched, event);
}

} // namespace quillon::trades
