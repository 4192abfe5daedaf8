/*
 * Holds the frame that the register screens share, and the margin register built on it.
 * RegisterScreen lays out the filter row, checks each box on Enter or when the user leaves it, and
 * passes the focus along; filter() then collects the values, a loader turns them into lines, and
 * showRegister puts these into the list. Derived screens add their own boxes to m_boxes and decide
 * in afterAccounts what follows the last account box. frmMrgnReg switches between a summary and a
 * detail view through vMrgnState, which decides the columns, the loader and whether the series box
 * is open.
 */
#include "frmMrgnReg.h"

#include "MasterScreen.h"
#include "IniFile.h"
#include "ReportBridge.h"
#include "SharedForms.h"
#include "SqlText.h"
#include "VB.h"
#include "frmPrintOptions.h"

#include <QAction>
#include <QApplication>
#include <QComboBox>
#include <QEvent>
#include <QFocusEvent>
#include <QPointer>
#include <QGridLayout>
#include <QHeaderView>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QMdiSubWindow>
#include <QPushButton>
#include <QToolBar>
#include <QTreeWidget>

namespace quillon::settlement {

namespace {

QLineEdit* box(QWidget* parent, const QString& name, int length) {
    auto* b = new QLineEdit(parent);
    b->setObjectName(name);
    b->setMaxLength(length);
    return b;
}

// Turns a key into a toolbar button. Prnt differs from Print only in its caption and is stored
// under Print, so both registers find the action by that name. Exit and Return keep the key they
// were asked by. An empty or unknown key gives an empty entry.
masters::ToolButton button(const QString& key) {
    if (key == QLatin1String("Add")) return masters::addButton();
    if (key == QLatin1String("Edit")) return masters::editButton();
    if (key == QLatin1String("Delete")) return masters::deleteButton();
    if (key == QLatin1String("Display")) return {key, QStringLiteral("Disp"), QStringLiteral("Display (F7)")};
    if (key == QLatin1String("Print")) return {key, QStringLiteral("Print"), QStringLiteral("Print (Alt+P)")};
    if (key == QLatin1String("Prnt")) return {QStringLiteral("Print"), QStringLiteral("Prnt"), QStringLiteral("Print (Alt+P)")};
    if (key == QLatin1String("Exit") || key == QLatin1String("Return")) return masters::returnButton(key);
    if (key == QLatin1String("Help")) return {key, QStringLiteral("Help"), QString()};
    return {};
}

QBrush brush(const char* name) { return QBrush(QColor(QLatin1String(name))); }

} // namespace

// Rebuilds headers and rows together, since the columns can change from one call to the next.
// Column i of the list, cell i of a line and the indexes in red and blue all count the same way,
// so the loaders must deliver cells in column order.
void showRegister(QTreeWidget* list, const std::vector<RegisterColumn>& columns, const std::vector<RegisterLine>& lines) {
    list->clear();
    QStringList headers;
    for (const RegisterColumn& c : columns)
        headers << c.caption;
    list->setColumnCount(int(columns.size()));
    list->setHeaderLabels(headers);
    for (int i = 0; i < int(columns.size()); ++i) {
        // Widths are given in twips, 15 to a pixel at 96 dpi: 1500 twips make 100 pixels. The
        // division drops any remainder.
        list->setColumnWidth(i, columns[size_t(i)].twips / 15);
        list->headerItem()->setTextAlignment(i, columns[size_t(i)].align | Qt::AlignVCenter);
        setColumnTag(list, i, columns[size_t(i)].sortTag);
    }
    QList<QTreeWidgetItem*> items;
    items.reserve(int(lines.size()));
    for (const RegisterLine& l : lines) {
        auto* item = new QTreeWidgetItem(l.cells);
        // The second bound lets a line carry fewer cells than there are columns. A cell listed in
        // both red and blue turns red.
        for (int i = 0; i < int(columns.size()) && i < l.cells.size(); ++i) {
            item->setTextAlignment(i, columns[size_t(i)].align | Qt::AlignVCenter);
            if (l.red.contains(i))
                item->setForeground(i, brush("red"));
            else if (l.blue.contains(i))
                item->setForeground(i, brush("blue"));
        }
        items << item;
    }
    // The rows are added in one go, which spares the list an update for each of them.
    list->addTopLevelItems(items);
}

RegisterScreen::RegisterScreen(WorkingContext& ctx, const Services& services, const QString& name,
                               const QString& caption, const QString& heading, const QString& toolbarName,
                               const QList<QString>& buttons, const QString& listName, bool descendingSettlements,
                               const QString& legend, QWidget* parent)
    : QWidget(parent), m_ctx(ctx), m_s(services), m_legend(legend), m_descending(descendingSettlements) {
    masters::setUpWindow(this, parent, name, caption);
    // The pickers, the dialog runner and the report runner are kept as functions, so they can be
    // replaced without touching the code that calls them.
    m_pickList = masters::listPicker(m_ctx, this);
    m_pickDate = masters::datePicker(m_ctx, m_s.clock, this);
    m_runDialog = [](frmPrintOptions& d) { d.exec(); };
    m_runReport = [this](const QString& key) { RunReport(key, m_ctx, m_s); };

    QList<masters::ToolButton> tools;
    for (const QString& b : buttons)
        tools << button(b);
    toolbar = masters::makeToolbar(this, toolbarName, tools, actions);
    createFormHeader(this, heading);

    lblTitle = new QLabel(this);
    lblTitle->setObjectName(QStringLiteral("lblTitle"));
    lblTitle->setAutoFillBackground(true);
    lblTitle->setStyleSheet(QStringLiteral("color: white; background-color: #000080; font-weight: bold;"));

    auto* frame = new QWidget(this);
    frame->setObjectName(QStringLiteral("frFilter"));
    // The shared boxes take columns 0 to 5, captions in row 0 and fields in row 1. Derived screens
    // reach the same grid through m_grid and m_body and go on from column 6.
    m_grid = new QGridLayout(frame);
    m_grid->setContentsMargins(0, 0, 0, 0);
    const auto label = [&](const QString& text, int column) { m_grid->addWidget(new QLabel(text, frame), 0, column); };
    label(QStringLiteral("Exchange"), 0);
    cmbExchange = new QComboBox(frame);
    cmbExchange->setObjectName(QStringLiteral("cmbExchange"));
    m_grid->addWidget(cmbExchange, 1, 0);
    label(QStringLiteral("Sett. No."), 1);
    cmbSettCode = new QComboBox(frame);
    cmbSettCode->setObjectName(QStringLiteral("cmbSettCode"));
    cmbSettCode->setEditable(true);
    cmbSettCode->setInsertPolicy(QComboBox::NoInsert);
    m_grid->addWidget(cmbSettCode, 1, 1);
    label(QStringLiteral("Date From"), 2);
    mskDtFrom = box(frame, QStringLiteral("mskDtFrom"), 10);
    m_grid->addWidget(mskDtFrom, 1, 2);
    label(QStringLiteral("Date To"), 3);
    mskDtTo = box(frame, QStringLiteral("mskDtTo"), 10);
    m_grid->addWidget(mskDtTo, 1, 3);
    for (QLineEdit* d : {mskDtFrom, mskDtTo})
        d->setToolTip(QStringLiteral("Press F12 for date calender."));
    label(QStringLiteral("A/c. From"), 4);
    mskAcFrom = box(frame, QStringLiteral("mskAcFrom"), 15);
    m_grid->addWidget(mskAcFrom, 1, 4);
    label(QStringLiteral("A/c. To"), 5);
    mskAcTo = box(frame, QStringLiteral("mskAcTo"), 15);
    m_grid->addWidget(mskAcTo, 1, 5);

    list = new QTreeWidget(this);
    list->setObjectName(listName);
    list->setRootIsDecorated(false);
    list->setUniformRowHeights(true);
    list->setAllColumnsShowFocus(true);
    list->setColumnCount(0);
    QFont f = list->font();
    f.setPointSize(8);
    list->setFont(f);

    QVBoxLayout* body = masters::masterLayout(this, toolbar, QMargins(4, 4, 4, 4));
    body->addWidget(lblTitle);
    body->addWidget(frame);
    body->addWidget(list, 1);
    m_body = frame;

    // Membership in m_boxes is what gives a widget its check on Enter and on leaving, and the
    // selection of its text on entry. A box added later needs both an entry here and its own event
    // filter.
    m_boxes = {cmbExchange, cmbSettCode, mskDtFrom, mskDtTo, mskAcFrom, mskAcTo};
    for (QWidget* w : m_boxes)
        w->installEventFilter(this);
    cmbSettCode->lineEdit()->installEventFilter(this);
    list->installEventFilter(this);
    installEventFilter(this);

    FillExchangeList(m_ctx, cmbExchange);
    // The filter starts with the whole working year.
    mskDtFrom->setText(m_ctx.vYearStart);
    mskDtTo->setText(m_ctx.vYearEnd);
}

// The function is called at once with the list and is not kept.
void RegisterScreen::setFilterMenu(std::function<void(QTreeWidget*)> attach) {
    if (attach)
        attach(list);
}

// Passes the texts on as typed, without trimming. The series is not set here; the margin detail
// view adds it.
RegisterFilter RegisterScreen::filter() const {
    RegisterFilter f;
    f.exchange = cmbExchange->currentText();
    f.settlement = cmbSettCode->currentText();
    f.dateFrom = mskDtFrom->text();
    f.dateTo = mskDtTo->text();
    f.accountFrom = mskAcFrom->text();
    f.accountTo = mskAcTo->text();
    return f;
}

// Returns false every time, so a check can report and refuse in one statement. The focus is set
// after the message, because closing the dialog would otherwise move it again. With a null widget
// the focus is left alone.
bool RegisterScreen::fail(const QString& message, QWidget* focus) {
    m_s.prompter.message(message, Icon::Critical, kAppTitle);
    if (focus)
        focus->setFocus();
    return false;
}

void RegisterScreen::pickCode(QLineEdit* box) {
    if (m_pickList)
        m_pickList(QStringLiteral("Party List"), SqlCondition{}, box);
}

// Each box that passes hands the focus to the next: settlement, date from, date to, account from,
// account to, then afterAccounts. A refused box keeps the focus. The exchange is not handled here
// and simply passes, so the derived screens check it before calling this.
bool RegisterScreen::validate(QWidget* control) {
    try {
        if (control == cmbSettCode) {
            mskDtFrom->setFocus();
            return true;
        }
        if (control == mskDtFrom || control == mskDtTo) {
            auto* d = static_cast<QLineEdit*>(control);
            if (!vb::IsDate(d->text().trimmed()))
                return fail(QStringLiteral("Invalid Date."), d);
            (control == mskDtFrom ? static_cast<QWidget*>(mskDtTo) : static_cast<QWidget*>(mskAcFrom))->setFocus();
            return true;
        }
        if (control == mskAcFrom || control == mskAcTo) {
            auto* a = static_cast<QLineEdit*>(control);
            // An empty account box is accepted, and without a database the code is not looked up.
            // An unknown code is cleared before the message is shown.
            if (!a->text().trimmed().isEmpty() && m_ctx.vDb && !partyExists(*m_ctx.vDb, a->text())) {
                a->clear();
                return fail(QStringLiteral("Invalid A/c Code."), a);
            }
            if (control == mskAcFrom)
                mskAcTo->setFocus();
            else
                afterAccounts();
            return true;
        }
    } catch (const DbError& e) {
        return fail(e.text(), nullptr);
    }
    return true;
}

// Of the filter row only the exchange is carried over; the dialog starts with no settlement and
// the whole working year. These values are set after cmbExchange_Validate so that nothing it does
// to the fields can replace them. The report runs only if the dialog was accepted.
void RegisterScreen::printThrough(const QString& caption, const QString& key) {
    frmPrintOptions d(m_ctx, m_s.prompter, m_s.clock, this);
    d.setWindowTitle(caption);
    // MatchFixedString ignores case. An exchange the dialog does not know gives -1 and leaves its
    // box unselected.
    d.cmbExchange->setCurrentIndex(d.cmbExchange->findText(cmbExchange->currentText(), Qt::MatchFixedString));
    bool cancel = false;
    d.cmbExchange_Validate(cancel);
    d.cmbSettCode->setEnabled(true);
    d.cmbSettCode->setEditText(QString());
    d.mskDtFrom->setText(m_ctx.vYearStart);
    d.mskDtTo->setText(m_ctx.vYearEnd);
    d.mskISINFilt->setEnabled(false);
    if (!printOptionsAccepted(m_ctx, d, m_runDialog))
        return;
    m_runReport(key);
}

// An event may come from the settlement list or from its inner line edit; both count as the list.
// Objects that are not widgets give null, which is never in m_boxes.
QWidget* RegisterScreen::controlOf(QObject* watched) const {
    if (watched == cmbSettCode->lineEdit())
        return cmbSettCode;
    return qobject_cast<QWidget*>(watched);
}

bool RegisterScreen::eventFilter(QObject* watched, QEvent* event) {
    QWidget* control = controlOf(watched);
    if (event->type() == QEvent::KeyPress) {
        auto* key = static_cast<QKeyEvent*>(event);
        if (key->key() == Qt::Key_Return || key->key() == Qt::Key_Enter) {
            // Enter is swallowed only in a filter box; in the result list it goes on to the normal
            // handling.
            if (m_boxes.contains(control)) {
                validate(control);
                return true;
            }
        } else if (key->key() == Qt::Key_F12) {
            if (control == mskDtFrom || control == mskDtTo) {
                if (m_pickDate)
                    m_pickDate(static_cast<QLineEdit*>(control));
                return true;
            }
            if (control == mskAcFrom || control == mskAcTo) {
                pickCode(static_cast<QLineEdit*>(control));
                return true;
            }
        }
    } else if (event->type() == QEvent::FocusOut && watched == control && m_boxes.contains(control) &&
               masters::leftByUser(static_cast<QFocusEvent*>(event)->reason())) {
        // Left by Tab or a click: the box's check; the focus stays where the
        // user sent it unless the box refused its value.
        QMetaObject::invokeMethod(
            this,
            [this, control] {
                // A check that passes moves the focus to the next box, even if the user clicked
                // elsewhere. Going from date from straight to account to, validate would focus
                // date to, so the widget reached by the user is remembered and focused again.
                // QPointer turns null if that widget is destroyed during the check.
                QPointer<QWidget> sent = QApplication::focusWidget();
                if (validate(control) && sent)
                    sent->setFocus();
            },
            Qt::QueuedConnection);
    } else if (event->type() == QEvent::FocusIn && m_boxes.contains(control)) {
        // Queued, so that the mouse press which brought the focus cannot undo the selection.
        QMetaObject::invokeMethod(this, [control] { SelectAllText(control); }, Qt::QueuedConnection);
    }
    return QWidget::eventFilter(watched, event);
}

void RegisterScreen::showEvent(QShowEvent* event) {
    QWidget::showEvent(event);
    ShowFormHeader(m_ctx, this, toolbar);
}

void RegisterScreen::closeEvent(QCloseEvent* event) { QWidget::closeEvent(event); }

// ---- frmMrgnReg ----

frmMrgnReg::frmMrgnReg(WorkingContext& ctx, const Services& services, QWidget* parent)
    : RegisterScreen(ctx, services, QStringLiteral("frmMrgnReg"), QStringLiteral("Margin Register"),
                     QStringLiteral("MARGIN REGISTER"), QStringLiteral("tlbTrade"),
                     {QStringLiteral("Add"), QStringLiteral("Edit"), QStringLiteral("Delete"), QString(),
                      QStringLiteral("Display"), QStringLiteral("Print"), QString(), QStringLiteral("Exit")},
                     QStringLiteral("lvwMrgnReg"), true,
                     QStringLiteral("F9 - ADD | F5 - EDIT | ALT+D - DELETE | F7 - DISPLAY | ALT+P - PRINT | ALT+R - "
                                    "RETURN"),
                     parent) {
    lvwMrgnReg = list;
    // The series box and its name follow the six shared columns, and the name takes the spare
    // width.
    m_grid->addWidget(new QLabel(QStringLiteral("Series"), m_body), 0, 6);
    mskScpCode = box(m_body, QStringLiteral("mskScpCode"), 50);
    m_grid->addWidget(mskScpCode, 1, 6);
    lblScpName = new QLabel(m_body);
    lblScpName->setObjectName(QStringLiteral("lblScpName"));
    m_grid->addWidget(lblScpName, 1, 7);
    m_grid->setColumnStretch(7, 1);
    // The base class has already installed its filters, so this box joins the list and gets its
    // filter separately.
    m_boxes << mskScpCode;
    mskScpCode->installEventFilter(this);

    connect(actions.value(QStringLiteral("Edit")), &QAction::triggered, this, &frmMrgnReg::Edit);
    connect(actions.value(QStringLiteral("Display")), &QAction::triggered, this, &frmMrgnReg::Display);
    connect(actions.value(QStringLiteral("Print")), &QAction::triggered, this, &frmMrgnReg::Print);
    connect(actions.value(QStringLiteral("Exit")), &QAction::triggered, this, &frmMrgnReg::Exit);

    // Starts on the first exchange, or on none if the list is empty.
    cmbExchange->setCurrentIndex(cmbExchange->count() > 0 ? 0 : -1);
    setView(kMarginSummary);
}

// Any state other than detail counts as summary. The two views have different columns, so rows and
// headers are removed and the list stays empty until data is loaded again. The series box is open
// only in the detail view, and afterAccounts depends on that.
void frmMrgnReg::setView(const QString& state) {
    vMrgnState = state == kMarginDetail ? kMarginDetail : kMarginSummary;
    const bool detail = vMrgnState == kMarginDetail;
    lblTitle->setText(detail ? QStringLiteral("CLIENT/SERIESWISE DETAIL MARGIN SUMMARY")
                             : QStringLiteral("CLIENTWISE MARGIN SUMMARY"));
    mskScpCode->setEnabled(detail);
    lvwMrgnReg->clear();
    lvwMrgnReg->setColumnCount(0);
    lvwMrgnReg->setHeaderLabels({});
    cmbExchange->setFocus();
}

// As the rows are loaded before showRegister clears the list, a database error leaves the old rows
// in place. On success the focus moves to the list, which callers that want it elsewhere must
// undo.
void frmMrgnReg::SetDataSource(const QString&) {
    if (!m_ctx.vDb)
        return;
    Freeze freeze(this);
    m_s.prompter.setBusy(true);
    try {
        RegisterFilter f = filter();
        if (vMrgnState == kMarginDetail) {
            f.series = mskScpCode->text();
            // The exchange name is the section of the configuration file from which the two values
            // are read. Columns and loader must get the same pair, or captions and cells would no
            // longer match.
            const QString section = cmbExchange->currentText();
            const QString cash = ReadINI(section, m_ctx.prefixed(QStringLiteral("CashR")), m_ctx.configPath());
            const QString share = ReadINI(section, m_ctx.prefixed(QStringLiteral("ShareR")), m_ctx.configPath());
            showRegister(lvwMrgnReg, marginDetailColumns(cash, share), loadMarginDetail(*m_ctx.vDb, f, cash, share));
        } else {
            showRegister(lvwMrgnReg, marginSummaryColumns(), loadMarginSummary(*m_ctx.vDb, f));
        }
    } catch (const DbError& e) {
        m_s.prompter.setBusy(false);
        m_s.prompter.message(e.text(), Icon::Critical, kAppTitle);
        return;
    }
    m_s.prompter.setBusy(false);
    lvwMrgnReg->setFocus();
}

bool frmMrgnReg::validate(QWidget* control) {
    try {
        if (control == cmbExchange) {
            // An exchange is required here: an empty one is replaced by the first in the list and
            // still refused, so the user sees the replacement before going on.
            if (cmbExchange->currentText().isEmpty()) {
                cmbExchange->setCurrentIndex(cmbExchange->count() > 0 ? 0 : -1);
                return fail(QStringLiteral("Invalid exchange."), cmbExchange);
            }
            cmbSettCode->clear();
            if (m_ctx.vDb)
                cmbSettCode->addItems(tradeSettlements(*m_ctx.vDb, cmbExchange->currentText(), true));
            // Adding items selects the first settlement; emptying the text leaves the choice open.
            cmbSettCode->setEditText(QString());
            cmbSettCode->setFocus();
            return true;
        }
        if (control == mskScpCode) {
            const QString code = mskScpCode->text().trimmed();
            // The name is cleared first, so the old one cannot remain beside an empty or refused
            // code.
            lblScpName->clear();
            if (!code.isEmpty() && m_ctx.vDb) {
                const auto name = seriesName(*m_ctx.vDb, cmbExchange->currentText(), code);
                if (!name) {
                    mskScpCode->clear();
                    fail(QStringLiteral("Invalid Series Code."), mskScpCode);
                    // The refused code has been cleared by now, so this load runs without a
                    // series. It moves the focus to the list, which is why the box is focused
                    // again afterwards.
                    SetDataSource(QString());
                    mskScpCode->setFocus();
                    return false;
                }
                lblScpName->setText(*name);
            }
            // An empty code is valid too and loads the register without a series.
            SetDataSource(QString());
            return true;
        }
    } catch (const DbError& e) {
        return fail(e.text(), nullptr);
    }
    return RegisterScreen::validate(control);
}

// In the detail view the series box comes next and loads the data once it has passed; in the
// summary there is nothing left to enter, so the data is loaded here.
void frmMrgnReg::afterAccounts() {
    if (mskScpCode->isEnabled())
        mskScpCode->setFocus();
    else
        SetDataSource(QString());
}

void frmMrgnReg::pickCode(QLineEdit* box) {
    if (!m_pickList)
        return;
    if (box == mskScpCode) {
        // Cuts the end date down to year and month: 2024-03-31 becomes 2024-03 and then 202403.
        // The condition builds the same six digits from the expiry date, so comparing them as text
        // follows the calendar and keeps series that expire in that month or later.
        const QString month = vb::toIsoDate(mskDtTo->text()).left(7).remove(QLatin1Char('-'));
        m_pickList(QStringLiteral("Scrip List"),
                   SqlCondition{QStringLiteral("ExCode = ? AND substr(CDate(ExpiryDate), 1, 4) || "
                                               "substr(CDate(ExpiryDate), 6, 2) >= ?"),
                                {cmbExchange->currentText(), month}},
                   box);
        return;
    }
    m_pickList(QStringLiteral("Party List"), SqlCondition{QStringLiteral("Type = ?"), {QStringLiteral("Customer")}},
               box);
}

// Works on the current row of the summary only, as MsReceipt is a column of that view. The row is
// passed on as its cell texts in column order. If a value comes back, just that cell is changed
// and the register is not loaded again; without one the row stays as it was.
void frmMrgnReg::Edit() {
    if (vMrgnState != kMarginSummary || !m_ctx.vDb)
        return;
    QTreeWidgetItem* item = lvwMrgnReg->currentItem();
    if (!item)
        return;
    QStringList line;
    for (int i = 0; i < item->columnCount(); ++i)
        line << item->text(i);
    try {
        if (const auto shown = editMarginReceipt(*m_ctx.vDb, m_s.prompter, line))
            item->setText(MsReceipt, *shown);
    } catch (const DbError& e) {
        m_s.prompter.message(e.text(), Icon::Critical, kAppTitle);
    }
}

// Does not load anything itself: it opens the menu at the centre of the Display button, in screen
// coordinates. If the toolbar has no widget for the action, the mouse position is used. Without a
// menu function nothing happens.
void frmMrgnReg::Display() {
    if (m_displayMenu) {
        QWidget* w = toolbar->widgetForAction(actions.value(QStringLiteral("Display")));
        m_displayMenu(w ? w->mapToGlobal(w->rect().center()) : QCursor::pos());
    }
}

void frmMrgnReg::Print() {
    if (vMrgnState == kMarginDetail) {
        m_s.prompter.message(QStringLiteral("This report is under developement.\nIt will be available soon."),
                             Icon::Information, kAppTitle);
        return;
    }
    printThrough(QStringLiteral("Print Option -> Clientwise Margin Summary"), QStringLiteral("MrgnSumm"));
}

void frmMrgnReg::Exit() { masters::closeScreen(this); }

// Keys of this screen are tried before those of the base class, and a handled key stops here. F7
// and Alt+P call the methods directly, and masterKey gets Exit as the name under which this screen
// keeps its return action.
bool frmMrgnReg::eventFilter(QObject* watched, QEvent* event) {
    if (event->type() == QEvent::KeyPress) {
        auto* key = static_cast<QKeyEvent*>(event);
        if (key->key() == Qt::Key_F7 && key->modifiers() == Qt::NoModifier) {
            Display();
            return true;
        }
        if (key->key() == Qt::Key_P && key->modifiers() == Qt::AltModifier) {
            Print();
            return true;
        }
        if (masters::masterKey(key, actions, QStringLiteral("Exit")))
            return true;
        // The base class opens pickers only for the date and account boxes, so F12 in the series
        // box is handled here.
        if (controlOf(watched) == mskScpCode && key->key() == Qt::Key_F12) {
            pickCode(mskScpCode);
            return true;
        }
    }
    return RegisterScreen::eventFilter(watched, event);
}

// The screen deletes itself on closing, so the returned pointer must not be used after that.
frmMrgnReg* createMrgnReg(WorkingContext& ctx, const Services& services, QWidget* parent) {
    return masters::deleteOnClose(new frmMrgnReg(ctx, services, parent));
}

} // namespace quillon::settlement
