/*
 * Builds the screen that stages trades from a text file, lists the staged rows, lets client codes
 * be corrected, trades be split and codes be replaced, and then saves the result. StagedRowsModel
 * holds the row ids in list order and reads the cells page by page when the view asks for them.
 * The header boxes are checked by validate() on Enter, their values are copied into a context
 * struct, and the work itself is done by free functions such as ImportTrades and
 * SaveImportedTrades. Staged rows belong to a computer name, so grid, import, save and replace
 * pass the same one. Methods that can wait in a nested event loop hold a KeepScreen, and most of
 * them ask it afterwards whether the screen was closed.
 */
#include "frmTradeImport.h"

#include "IniFile.h"
#include "MarginImport.h"
#include "MasterScreen.h"
#include "KeepScreen.h"
#include "Pickers.h"
#include "SharedForms.h"
#include "TradeImport.h"
#include "frmProgressMeter.h"
#include "frmScriptEq.h"
#include "GridColumns.h"
#include "frmTradeSplit.h"

#include <QAction>
#include <QComboBox>
#include <QEvent>
#include <QFileInfo>
#include <QFrame>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QMdiSubWindow>
#include <QMenu>
#include <QPushButton>
#include <QSqlQuery>
#include <QToolBar>
#include <QTreeView>
#include <QVBoxLayout>

namespace quillon::trades {

namespace {
// Converts twips to pixels at 96 dpi, where 1440 twips make an inch and 15 make a pixel. The
// division drops the rest, so 150 gives 10 and 100 gives 6.
int twips(int t) { return t / 15; }
} // namespace

// ---------------------------------------------------------------- the model

void StagedRowsModel::reload(Database& db, const QString& uid, bool cash, const QString& sortKey,
                             const QString& sortTag, bool descending) {
    // Reads the ids alone, in display order; the cells follow through page(). The query runs
    // before the reset begins, so when it throws a DbError the model still shows its former rows
    // and the view is not left inside a half-done reset.
    QList<qint64> ids;
    QSqlQuery q = db.exec(gridOrderSql(sortKey, sortTag, descending), {uid});
    while (q.next()) ids << q.value(0).toLongLong();
    // Ids, columns and cached pages change together between begin and end. Old pages are indexed
    // by row position, so keeping them under a new order would show the wrong trades.
    beginResetModel();
    m_db = &db;
    m_cash = cash;
    m_columns = gridColumns(cash);
    m_ids = std::move(ids);
    m_pages.clear();
    endResetModel();
}

// Empties the list but keeps the database, the columns and the cash setting, so the headers stay
// as they are.
void StagedRowsModel::clear() {
    beginResetModel();
    m_ids.clear();
    m_pages.clear();
    endResetModel();
}

// Makes one row read again from the database after its stored data changed. The cache holds whole
// pages, so the row's page is dropped, while the view is told about this row alone. Order,
// selection and scroll position stay.
void StagedRowsModel::refreshRow(int row) {
    m_pages.remove(row / kPage);
    emit dataChanged(index(row, 0), index(row, columnCount() - 1));
}

// The model is a flat table: a valid parent is itself a row and has no children, which is why both
// counts are 0 for it.
int StagedRowsModel::rowCount(const QModelIndex& parent) const { return parent.isValid() ? 0 : int(m_ids.size()); }

int StagedRowsModel::columnCount(const QModelIndex& parent) const {
    return parent.isValid() ? 0 : int(m_columns.size());
}

// Returns the cells of page p, from the cache or read now. With a page size of 100, page 2 would
// cover rows 200 to 299, or end earlier at the last id. The reference points into m_pages, so it
// must not be kept across another call, which may clear or extend the cache.
const QList<QStringList>& StagedRowsModel::page(int p) const {
    auto it = m_pages.constFind(p);
    if (it != m_pages.cend()) return *it;
    // The bound on memory is kept by dropping the whole cache, not the oldest page; pages still on
    // view are simply read again.
    if (m_pages.size() >= kMaxPages) m_pages.clear();
    QList<QStringList> rows;
    const int first = p * kPage;
    const int last = qMin<int>(first + kPage, m_ids.size());
    try {
        // One prepared statement serves the whole page, with only the id changing from row to row.
        QSqlQuery q = m_db->prepare(gridRowSql());
        for (int r = first; r < last; ++r) {
            Database::execPrepared(q, {m_ids.at(r)});
            QList<QVariant> fields;
            if (q.next())
                for (int i = 0; i < gGridFields; ++i) fields << q.value(i);
            // Releases the finished result before the same statement is executed again for the
            // next id.
            q.finish();
            // An id whose row no longer exists still adds an empty entry. Skipping it would shift
            // the later rows of the page by one against m_ids.
            rows << (fields.isEmpty() ? QStringList() : gridCells(fields, m_cash));
        }
    } catch (const DbError&) {
        // A row that cannot be read shows empty.
    }
    // The page is stored even when an error cut it short, so repainting does not run the failing
    // query for each cell. Rows past the cut have no entry, and cellsAt() gives an empty list for
    // them.
    return *m_pages.insert(p, rows);
}

// Returns a copy of a row's cells, which stays valid after the cache changes. An unknown row, or a
// model never loaded, gives an empty list, so callers can use value(i) without a check of their
// own. If pages held 100 rows, row 250 would be entry 50 of page 2.
QStringList StagedRowsModel::cellsAt(int row) const {
    if (row < 0 || row >= m_ids.size() || !m_db) return {};
    return page(row / kPage).value(row % kPage);
}

QVariant StagedRowsModel::data(const QModelIndex& index, int role) const {
    if (!index.isValid() || index.row() >= m_ids.size()) return {};
    const int column = index.column();
    // Alignment is answered from the column table and needs no database read.
    if (role == Qt::TextAlignmentRole)
        return QVariant::fromValue(m_columns.value(column).alignment | Qt::AlignVCenter);
    if (role == Qt::DisplayRole) return cellsAt(index.row()).value(column);
    if (role == Qt::ForegroundRole) {
        // Column 1 is blue in both layouts and column 2 only for a cash exchange. Column 3 holds
        // the side: "B" is blue and anything else red, an unreadable row's empty cell included.
        if (column == 1 || (m_cash && column == 2)) return QColor(Qt::blue);
        if (column == 3)
            return cellsAt(index.row()).value(3) == QLatin1String("B") ? QColor(Qt::blue) : QColor(Qt::red);
    }
    return {};
}

QVariant StagedRowsModel::headerData(int section, Qt::Orientation orientation, int role) const {
    if (orientation != Qt::Horizontal || section >= m_columns.size()) return {};
    if (role == Qt::DisplayRole) return m_columns.at(section).header;
    if (role == Qt::TextAlignmentRole) return QVariant::fromValue(m_columns.at(section).alignment | Qt::AlignVCenter);
    return {};
}

// ---------------------------------------------------------------- the screen

frmTradeImport::frmTradeImport(WorkingContext& ctx, const Services& services, QWidget* parent)
    : QWidget(parent), m_ctx(ctx), m_s(services) {
    masters::setUpWindow(this, parent, QStringLiteral("frmTradeImport"), QStringLiteral("Trade Import"));

    // The first name of each button is its key in actions. Later code looks the actions up by
    // these keys and uses the result without a null check, so a renamed key must be changed
    // everywhere.
    tlbTradeImport = masters::makeToolbar(this, QStringLiteral("tlbTradeImport"),
                                          {{QStringLiteral("Save"), QStringLiteral("Save"), QStringLiteral("Save (F3)")},
                                           {},
                                           {QStringLiteral("Split"), QStringLiteral("Split"),
                                            QStringLiteral("Split Trades (F11)")},
                                           {QStringLiteral("Replace"), QStringLiteral("Rplc"),
                                            QStringLiteral("Party Code Find && Replace (F10)")},
                                           {},
                                           {QStringLiteral("Return"), QStringLiteral("Rtrn"),
                                            QStringLiteral("Return (Alt+R)")}},
                                          actions);
    // Both start off because no rows are staged yet. Import() enables Split once it has staged
    // rows and sets Replace by the row count.
    actions.value(QStringLiteral("Split"))->setEnabled(false);
    actions.value(QStringLiteral("Replace"))->setEnabled(false);
    connect(actions.value(QStringLiteral("Save")), &QAction::triggered, this, &frmTradeImport::Save);
    connect(actions.value(QStringLiteral("Split")), &QAction::triggered, this, &frmTradeImport::Split);
    connect(actions.value(QStringLiteral("Replace")), &QAction::triggered, this, &frmTradeImport::Replace);
    connect(actions.value(QStringLiteral("Return")), &QAction::triggered, this, &frmTradeImport::Return);
    createFormHeader(this, QStringLiteral("TRADE IMPORT"));

    frTradePath = new QFrame(this);
    frTradePath->setObjectName(QStringLiteral("frTradePath"));
    frTradePath->setFrameShape(QFrame::StyledPanel);
    auto* grid = new QGridLayout(frTradePath);
    const auto caption = [&](const QString& text, int row, int column) {
        grid->addWidget(new QLabel(text, frTradePath), row, column);
    };
    // Makes a named box and places it in one grid cell. A mask is set only when one is passed.
    const auto lineEdit = [&](const QString& name, int row, int column, const QString& mask = {}) {
        auto* box = new QLineEdit(frTradePath);
        box->setObjectName(name);
        if (!mask.isEmpty()) box->setInputMask(mask);
        grid->addWidget(box, row, column);
        return box;
    };
    caption(QStringLiteral("Exchange"), 0, 0);
    cmbExchange = new QComboBox(frTradePath);
    cmbExchange->setObjectName(QStringLiteral("cmbExchange"));
    grid->addWidget(cmbExchange, 0, 1);
    caption(QStringLiteral("Sett. No."), 0, 2);
    cmbSettCode = new QComboBox(frTradePath);
    cmbSettCode->setObjectName(QStringLiteral("cmbSettCode"));
    cmbSettCode->setEditable(true);
    cmbSettCode->setInsertPolicy(QComboBox::NoInsert);
    grid->addWidget(cmbSettCode, 0, 3);
    caption(QStringLiteral("Date From"), 0, 4);
    mskDtFrom = lineEdit(QStringLiteral("mskDtFrom"), 0, 5);
    mskDtFrom->setReadOnly(true);
    caption(QStringLiteral("To"), 0, 6);
    mskDtTo = lineEdit(QStringLiteral("mskDtTo"), 0, 7);
    mskDtTo->setReadOnly(true);
    caption(QStringLiteral("Trade Date"), 1, 0);
    // With this mask the box's text keeps its slashes even when nothing is typed, so an unfilled
    // date reads "//" and a test for an empty string would not catch it.
    mskSaudaDt = lineEdit(QStringLiteral("mskSaudaDt"), 1, 1, QStringLiteral("99/99/9999"));
    caption(QStringLiteral("Broker Code"), 1, 2);
    mskBrkCode = lineEdit(QStringLiteral("mskBrkCode"), 1, 3);
    mskBrkCode->setMaxLength(10);
    lblBrkName = new QLabel(frTradePath);
    lblBrkName->setObjectName(QStringLiteral("lblBrkName"));
    grid->addWidget(lblBrkName, 1, 4, 1, 4);
    caption(QStringLiteral("Trd. Source"), 2, 0);
    cmbTrdType = new QComboBox(frTradePath);
    cmbTrdType->setObjectName(QStringLiteral("cmbTrdType"));
    grid->addWidget(cmbTrdType, 2, 1);
    caption(QStringLiteral("User Id"), 2, 2);
    mskUserId = lineEdit(QStringLiteral("mskUserId"), 2, 3);
    caption(QStringLiteral("Party Code"), 2, 4);
    mskPCodeFilt = lineEdit(QStringLiteral("mskPCodeFilt"), 2, 5);
    caption(QStringLiteral("Path"), 3, 0);
    txtPath = lineEdit(QStringLiteral("txtPath"), 3, 1);
    // The helper has put the box into a single cell; adding it again moves it so that it spans
    // five columns.
    grid->addWidget(txtPath, 3, 1, 1, 5);
    cmdPath = new QPushButton(QStringLiteral("Browse"), frTradePath);
    cmdPath->setObjectName(QStringLiteral("cmdPath"));
    cmdPath->setAutoDefault(false);
    grid->addWidget(cmdPath, 3, 6);
    cmdImport = new QPushButton(QStringLiteral("&Import"), frTradePath);
    cmdImport->setObjectName(QStringLiteral("cmdImport"));
    cmdImport->setAutoDefault(false);
    grid->addWidget(cmdImport, 3, 7);

    lblTitle = new QLabel(this);
    lblTitle->setObjectName(QStringLiteral("lblTitle"));
    lvwTrdImp = new QTreeView(this);
    lvwTrdImp->setObjectName(QStringLiteral("lvwTrdImp"));
    lvwTrdImp->setRootIsDecorated(false);
    // One row's height stands for all of them. Otherwise the view would have to measure the rows
    // one by one, pulling page after page from the database.
    lvwTrdImp->setUniformRowHeights(true);
    lvwTrdImp->setAllColumnsShowFocus(true);
    lvwTrdImp->setSelectionMode(QAbstractItemView::SingleSelection);
    lvwTrdImp->setEditTriggers(QAbstractItemView::NoEditTriggers);
    m_model = new StagedRowsModel(this);
    lvwTrdImp->setModel(m_model);
    lvwTrdImp->header()->setSectionsClickable(true);
    // Sorts by the clicked column by reloading the ids in the new order. A first click sorts
    // ascending, a second on the same key descending, and another column starts ascending again.
    // Clicks before the first GridLayOut() are ignored, as there are no loaded rows to order.
    connect(lvwTrdImp->header(), &QHeaderView::sectionClicked, this, [this](int section) {
        if (!m_ctx.vDb || !m_gridLoaded) return;
        const GridColumn column = m_model->columns().value(section);
        m_sortDescending = m_sortKey == column.key ? !m_sortDescending : false;
        m_sortKey = column.key;
        try {
            m_model->reload(*m_ctx.vDb, m_s.host.computerName(), m_model->cash(), column.key, column.tag,
                            m_sortDescending);
        } catch (const DbError& e) {
            m_s.prompter.message(e.text(), Icon::Critical);
        }
    });

    // The inline client-code strip.
    frEntry = new QFrame(this);
    frEntry->setObjectName(QStringLiteral("frEntry"));
    // The strip lies on top of a list row and must paint its own background, or the row's text
    // would show through. It is in no layout; openEntry() places it.
    frEntry->setAutoFillBackground(true);
    auto* strip = new QHBoxLayout(frEntry);
    // Without margins and spacing the parts' widths add up exactly as the column widths do, which
    // keeps each part over its column.
    strip->setContentsMargins(0, 0, 0, 0);
    strip->setSpacing(0);
    const auto stripLabel = [&](const QString& name) {
        auto* label = new QLabel(frEntry);
        label->setObjectName(name);
        strip->addWidget(label);
        return label;
    };
    lblTrdNo = stripLabel(QStringLiteral("lblTrdNo"));
    lblSecNm = stripLabel(QStringLiteral("lblSecNm"));
    lblExpDt = stripLabel(QStringLiteral("lblExpDt"));
    lblBuySell = stripLabel(QStringLiteral("lblBuySell"));
    lblQty = stripLabel(QStringLiteral("lblQty"));
    lblPrice = stripLabel(QStringLiteral("lblPrice"));
    mskPtyCode = new QLineEdit(frEntry);
    mskPtyCode->setObjectName(QStringLiteral("mskPtyCode"));
    strip->addWidget(mskPtyCode);
    lblPtyName = stripLabel(QStringLiteral("lblPtyName"));
    lblTrdDtTime = stripLabel(QStringLiteral("lblTrdDtTime"));
    lblUserId = stripLabel(QStringLiteral("lblUserId"));
    // The parts take their columns' widths; the rest of the row is left
    // empty, so that each part stays over its own column.
    strip->addStretch(1);
    frEntry->hide();

    mnuReplace = new QMenu(QStringLiteral("Replace"), this);
    mnuReplace->setObjectName(QStringLiteral("mnuReplace"));
    mnuReplace_Single = mnuReplace->addAction(QStringLiteral("Replace (Single Trade)"));
    mnuReplace_Single->setObjectName(QStringLiteral("mnuReplace_Single"));
    mnuReplace_Multiple = mnuReplace->addAction(QStringLiteral("Replace (Multiple Trade For Single Order No.)"));
    mnuReplace_Multiple->setObjectName(QStringLiteral("mnuReplace_Multiple"));
    mnuReplace_Series = mnuReplace->addAction(QStringLiteral("Replace (Multiple Trade For Single Series)"));
    mnuReplace_Series->setObjectName(QStringLiteral("mnuReplace_Series"));
    // The three entries differ only in the kind they pass to replace().
    connect(mnuReplace_Single, &QAction::triggered, this, [this] { replace(ReplaceKind::Single); });
    connect(mnuReplace_Multiple, &QAction::triggered, this, [this] { replace(ReplaceKind::Order); });
    connect(mnuReplace_Series, &QAction::triggered, this, [this] { replace(ReplaceKind::Series); });

    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(twips(150), 0, twips(150), twips(100));
    // A layout's menu bar sits above its contents and outside the margins, so the toolbar spans
    // the full width.
    layout->setMenuBar(tlbTradeImport);
    layout->addWidget(frTradePath);
    layout->addWidget(lblTitle);
    layout->addWidget(lvwTrdImp, 1);

    connect(cmdImport, &QPushButton::clicked, this, &frmTradeImport::Import);
    connect(cmdPath, &QPushButton::clicked, this, &frmTradeImport::Browse);

    // The screen sees every key first.
    for (QWidget* w : findChildren<QWidget*>())
        if (!qobject_cast<QMenu*>(w)) w->installEventFilter(this);

    // Made after the loop above, so the progress window's own keys do not pass through this
    // screen's filter.
    m_progress = new frmProgressMeter(this);
    // The defaults for the dialogs and the popup menu. The screen's methods call these members and
    // not the dialogs directly, so replacing a member changes what every such call opens.
    m_pickList = [this](const QString& caption, const SqlCondition& filter, QLineEdit* code, QLineEdit* name) {
        PickFromList(m_ctx, caption, filter, code, name, this);
    };
    m_pickDate = [this](QLineEdit* box) { PickDate(m_ctx, m_s.clock, box, this); };
    m_productEntry = [this](const ProductPreset& preset) { runProductEntry(preset); };
    m_runSplit = [](frmTradeSplit& split) { split.exec(); };
    m_popup = [](QMenu* menu, const QPoint& at) { menu->exec(at); };

    // Load: the exchanges with the current one, the sources, the
    // settlements with the current one and its dates, the default broker.
    FillExchangeList(m_ctx, cmbExchange);
    // findText gives -1 for an exchange that is not listed. The box then has no choice, and
    // validate() reports it as invalid.
    cmbExchange->setCurrentIndex(cmbExchange->findText(m_ctx.vExCode));
    cmbTrdType->addItems({QStringLiteral("Ftp"), QStringLiteral("Online")});
    cmbTrdType->setCurrentIndex(-1);
    // Needs the exchange to be chosen already, since the list is read for it. The load also
    // empties the box, so the current settlement is written in afterwards.
    loadSettlements();
    cmbSettCode->setEditText(m_ctx.vSettCode);
    if (m_ctx.vDb) {
        try {
            // An unknown settlement or a failing read leaves both dates blank, and the screen
            // opens all the same; Enter in the settlement box looks the dates up again and reports
            // errors.
            if (const auto period = marginSettlement(*m_ctx.vDb, cmbExchange->currentText(), m_ctx.vSettCode)) {
                mskDtFrom->setText(period->from);
                mskDtTo->setText(period->to);
            }
        } catch (const DbError&) {
        }
    }
    mskBrkCode->setText(
        ReadINI(cmbExchange->currentText(), m_ctx.prefixed(QStringLiteral("BrkCd")), m_ctx.configPath()));
}

// The exchange's settlements, highest first.
void frmTradeImport::loadSettlements() {
    // Clearing an editable combo also clears its typed text, so callers set the settlement after
    // this call. Without a database, or after an error, the list stays empty.
    cmbSettCode->clear();
    if (!m_ctx.vDb) return;
    try {
        cmbSettCode->addItems(marginSettlements(*m_ctx.vDb, cmbExchange->currentText()));
    } catch (const DbError&) {
    }
}

void frmTradeImport::showEvent(QShowEvent* event) {
    QWidget::showEvent(event);
    ShowFormHeader(m_ctx, this, tlbTradeImport);
}

// Shows the message, then moves the focus, so the box has it once the user has answered. The fixed
// false lets a check end with "return fail(...)".
bool frmTradeImport::fail(const QString& message, QWidget* focus) {
    m_s.prompter.message(message, Icon::Critical);
    if (focus) focus->setFocus();
    return false;
}

// Runs the check of one header box and on success moves the focus to the next, from exchange
// through to the Import button. On failure it tells the user and returns false with the focus on
// the same box. Import() and Save() read the boxes without calling this, so they cannot count on a
// box having passed.
bool frmTradeImport::validate(QWidget* control) {
    if (control == cmbExchange) {
        if (cmbExchange->currentText().isEmpty()) {
            // Picks the first exchange before complaining, so a second Enter accepts it.
            cmbExchange->setCurrentIndex(0);
            return fail(kInvalidExchange, cmbExchange);
        }
        loadSettlements();
        // The current settlement, or without one the first (highest) of the list.
        cmbSettCode->setEditText(m_ctx.vSettCode.isEmpty() ? cmbSettCode->itemText(0) : m_ctx.vSettCode);
        // The preferred source is configured per exchange. A missing or unlisted value gives -1,
        // which leaves the source for the user to choose.
        cmbTrdType->setCurrentIndex(cmbTrdType->findText(
            ReadINI(cmbExchange->currentText(), m_ctx.prefixed(QStringLiteral("TrdImp")), m_ctx.configPath())));
        cmbSettCode->setFocus();
        return true;
    }
    if (control == cmbSettCode) {
        const QString code = cmbSettCode->currentText().trimmed();
        if (code.isEmpty()) return fail(kInvalidValan, cmbSettCode);
        // Stays empty both for an unknown settlement and without a database; the two cases get the
        // same message.
        std::optional<SettlementPeriod> period;
        try {
            if (m_ctx.vDb) period = marginSettlement(*m_ctx.vDb, cmbExchange->currentText(), code);
        } catch (const DbError& e) {
            return fail(e.text(), cmbSettCode);
        }
        if (!period) return fail(kInvalidValan, cmbSettCode);
        // These dates are the range the trade date is checked against, so the settlement has to be
        // accepted before the date.
        mskDtFrom->setText(period->from);
        mskDtTo->setText(period->to);
        mskSaudaDt->setFocus();
        return true;
    }
    if (control == mskSaudaDt) {
        // An empty message means the date passed.
        const QString message = checkSaudaDate(mskSaudaDt->text(), mskDtFrom->text(), mskDtTo->text());
        if (!message.isEmpty()) return fail(message, mskSaudaDt);
        mskBrkCode->setFocus();
        return true;
    }
    if (control == mskBrkCode) {
        std::optional<QString> name;
        try {
            if (m_ctx.vDb) name = partyName(*m_ctx.vDb, mskBrkCode->text());
        } catch (const DbError& e) {
            return fail(e.text(), mskBrkCode);
        }
        if (!name) return fail(kInvalidBroker, mskBrkCode);
        lblBrkName->setText(*name);
        cmbTrdType->setFocus();
        return true;
    }
    if (control == cmbTrdType) {
        if (cmbTrdType->currentText().isEmpty()) {
            cmbTrdType->setCurrentIndex(0);
            return fail(kInvalidSource, cmbTrdType);
        }
        mskUserId->setFocus();
        return true;
    }
    // These three filters and the path have no check here; Enter only moves on.
    if (control == mskUserId) mskPCodeFilt->setFocus();
    else if (control == mskPCodeFilt) txtPath->setFocus();
    else if (control == txtPath) cmdImport->setFocus();
    return true;
}

void frmTradeImport::Browse() {
    const QString chosen = m_s.prompter.openFileName(QStringLiteral("Open"), QString(),
                                                     QStringLiteral("Text File (*.txt *.csv)"));
    if (!chosen.isEmpty()) m_lastBrowse = chosen;
    // Runs after a cancelled dialog too: the box then returns to the file last chosen here,
    // replacing a path typed in the meantime.
    txtPath->setText(m_lastBrowse);
}

// Collects the boxes and settings into an ImportContext, runs the import and then sets grid,
// focus, buttons and header by its outcome.
void frmTradeImport::Import() {
    if (!m_ctx.vDb) return;
    // The import's questions and messages wait in nested loops: a close
    // meanwhile leaves the screen whole until this returns, and untouched.
    KeepScreen keep(this);
    // Declared after keep, so it is destroyed first and ends while the screen is still held.
    Freeze freeze(this);
    const QString exchange = cmbExchange->currentText();
    // The choice is remembered and passed in again at the next import, next to the exchange's
    // configured value.
    m_formatExchange = chooseFormatExchange(
        m_s.prompter, exchange, ReadINI(exchange, m_ctx.prefixed(QStringLiteral("BaseEx")), m_ctx.configPath()),
        m_formatExchange);
    ImportContext c;
    c.file = txtPath->text();
    c.exchange = exchange;
    c.formatExchange = m_formatExchange;
    c.source = cmbTrdType->currentText();
    c.settlement = cmbSettCode->currentText().trimmed();
    c.saudaDate = mskSaudaDt->text();
    c.userIdFilter = mskUserId->text();
    c.partyFilter = mskPCodeFilt->text();
    c.brokerCode = mskBrkCode->text();
    c.configPath = m_ctx.configPath();
    c.iniPrefix = m_ctx.vIniPrefix;
    c.computerName = m_s.host.computerName();
    c.gridLoaded = m_gridLoaded;
    c.prompter = &m_s.prompter;
    c.progress = m_progress;
    c.db = m_ctx.vDb.get();
    const ImportResult r = ImportTrades(c);
    // From here on the code touches widgets, so it stops at once when the user closed the screen
    // during the import.
    if (keep.closed()) return;
    if (r.outcome == ImportOutcome::Imported || (r.outcome == ImportOutcome::Stopped && m_gridLoaded)) {
        // A stop has cleared this workstation's rows too: the grid shows so.
        GridLayOut();
        lvwTrdImp->setFocus();
        // An import that staged no rows does not turn Split on.
        if (r.outcome == ImportOutcome::Imported && r.staged > 0) actions.value(QStringLiteral("Split"))->setEnabled(true);
    } else if (r.outcome == ImportOutcome::NotRun && !QFileInfo::exists(c.file)) {
        txtPath->setFocus();
    } else if (r.outcome == ImportOutcome::Stopped) {
        // Reached by a stop before any grid was loaded, where there is no list to return to.
        txtPath->setFocus();
    } else if (r.outcome == ImportOutcome::NotRun && m_gridLoaded) {
        // The import did not run although the file exists: the rows already listed are still
        // valid, so the focus goes back to them.
        lvwTrdImp->setFocus();
    }
    // The header stays locked over staged rows. A refused import (no file, a
    // date that is not the file's, a stop) with nothing in the list leaves it
    // open, so the exchange, settlement or date the message is about can be
    // put right.
    const bool refused = r.outcome != ImportOutcome::Imported && m_model->rowCount() == 0;
    // For example, a refused import while 40 rows are still listed gives false, and the three
    // boxes stay locked because those rows were staged under their values. With 0 rows they open.
    cmbExchange->setEnabled(refused);
    cmbSettCode->setEnabled(refused);
    mskSaudaDt->setEnabled(refused);
    actions.value(QStringLiteral("Replace"))->setEnabled(m_model->rowCount() > 0);
    update();
}

// Reloads the staged rows in their default order and lays out columns, title and current row. It
// runs after an import, a split or a replace, so a sort chosen by header click is lost each time.
void frmTradeImport::GridLayOut() {
    if (!m_ctx.vDb) return;
    const QString exchange = cmbExchange->currentText();
    try {
        m_sortKey.clear();
        m_sortDescending = false;
        m_model->reload(*m_ctx.vDb, m_s.host.computerName(), isCashExchange(exchange));
    } catch (const DbError&) {
        // As the list always did: a failing step is passed over.
    }
    // Set even when the reload failed. From now on header clicks sort, SetDataSource() reloads,
    // and the next import is told that a grid exists.
    m_gridLoaded = true;
    const QList<GridColumn>& columns = m_model->columns();
    for (int i = 0; i < columns.size(); ++i) {
        lvwTrdImp->setColumnHidden(i, false);
        lvwTrdImp->setColumnWidth(i, twips(columns.at(i).twips));
    }
    fitColumnsToText(lvwTrdImp);
    // The date in the title is the file's last-modified date, not the trade date box. When the
    // path is empty or unreadable the former title stays.
    const QFileInfo file(txtPath->text());
    if (!txtPath->text().isEmpty() && file.isFile() && file.isReadable())
        lblTitle->setText(QStringLiteral("Trade Date : %1, Trade Count : %2")
                              .arg(file.lastModified().date().toString(QStringLiteral("dd/MM/yyyy")))
                              .arg(m_model->rowCount())
                              .toUpper());
    // A model reset drops the current row. Taking the first one gives the keyboard actions, such
    // as Enter to correct a code, a row to work on.
    if (m_model->rowCount() > 0 && !lvwTrdImp->currentIndex().isValid())
        lvwTrdImp->setCurrentIndex(m_model->index(0, 0));
}

void frmTradeImport::SetDataSource(const QString& /*filter*/) {
    // The filter is ignored; the grid is reloaded whole, and only when it was loaded before.
    if (m_gridLoaded) GridLayOut();
}

// Returns the current row only if it is also selected, otherwise -1. The two can differ in Qt, and
// split, replace and the code strip must not act on a row that is not highlighted.
int frmTradeImport::selectedRow() const {
    const QModelIndex current = lvwTrdImp->currentIndex();
    if (!current.isValid() || !lvwTrdImp->selectionModel()->isRowSelected(current.row(), QModelIndex()))
        return -1;
    return current.row();
}

void frmTradeImport::runProductEntry(const ProductPreset& preset) {
    // The form is a child of the screen but lives on the stack. If the screen were deleted during
    // exec(), it would delete the form as well, so it has to be held until the form is gone.
    KeepScreen keep(this);  // the entry belongs to this screen
    masters::frmScriptEq form(m_ctx, m_s, QStringLiteral("Add"), QStringLiteral("frmTradeImport"), QString(), this);
    if (!preset.exCode.isEmpty()) {
        form.mskScpCode->setText(preset.scpCode);
        form.mskNseSymbol->setText(preset.nseSymbol);
        form.mskNseShort->setText(preset.nseShort);
        // For a cash product the code is filled and locked; otherwise it is filled but may be
        // changed.
        if (preset.cash) {
            form.mskScpName->setText(preset.scpName);
            form.mskScpCode->setEnabled(false);
            form.mskMktLot->setText(preset.mktLot);
            form.mskISIN->setText(preset.isin);
        }
        if (preset.lockExchange) {
            form.setExchange(preset.exCode);
            form.cmbExchange->setEnabled(false);
        }
        if (preset.enableMultipliers) {
            form.mskMultiplier->setEnabled(true);
            form.mskQuotMultiplier->setEnabled(true);
        }
    }
    form.exec();
}

void frmTradeImport::addProduct() { m_productEntry(ProductPreset{}); }

// Saves the staged rows for the exchange, settlement, date and broker in the boxes. A missing
// party brings the user back to a fresh list, success closes the screen, and other outcomes leave
// everything as it stands.
void frmTradeImport::Save() {
    if (!m_ctx.vDb) return;
    KeepScreen keep(this);
    SaveContext c;
    c.exchange = cmbExchange->currentText();
    c.settlement = cmbSettCode->currentText().trimmed();
    c.saudaDate = mskSaudaDt->text();
    c.brokerCode = mskBrkCode->text();
    c.computerName = m_s.host.computerName();
    c.prompter = &m_s.prompter;
    c.progress = m_progress;
    c.db = m_ctx.vDb.get();
    // Lets the save open the product entry itself, with a preset, in the middle of its run.
    c.addProduct = m_productEntry;
    const SaveResult r = SaveImportedTrades(c);
    if (keep.closed()) return;
    if (r.outcome == SaveOutcome::PartyMissing) {
        GridLayOut();
        lvwTrdImp->setFocus();
    } else if (r.outcome == SaveOutcome::Saved) {
        Return();
    }
}

// Opens the split dialog for the selected row. It repeats the button's enabled test, so a direct
// call obeys the same rule as the toolbar.
void frmTradeImport::Split() {
    const int row = selectedRow();
    if (row < 0 || !actions.value(QStringLiteral("Split"))->isEnabled()) return;
    // Copied before the dialog opens, because a save in it reloads the model and row numbers may
    // then mean other trades. The cells used are 0 trade number, 1 series, 3 side, 4 quantity, 5
    // price and 6 client code.
    const QStringList cells = m_model->cellsAt(row);
    KeepScreen keep(this);
    frmTradeSplit split(m_ctx, m_s, this);
    split.vTradeId = m_model->tradeIdAt(row);
    split.lblTrdNo->setText(cells.value(0));
    split.lblSeries->setText(cells.value(1));
    split.lblBuySell->setText(cells.value(3));
    split.lblQty->setText(cells.value(4));
    split.lblPrice->setText(cells.value(5));
    split.lblClCode->setText(cells.value(6));
    split.onSaved = [this] { GridLayOut(); };
    m_runSplit(split);
    if (keep.closed()) return;
    lvwTrdImp->setFocus();
}

void frmTradeImport::Replace() {
    // The toolbar may have no widget for the action; the menu then opens at the screen's top left
    // corner.
    QWidget* button = tlbTradeImport->widgetForAction(actions.value(QStringLiteral("Replace")));
    const QPoint at = button ? button->mapToGlobal(button->rect().center()) : mapToGlobal(QPoint(0, 0));
    KeepScreen keep(this);  // the menu and the replace it runs
    m_popup(mnuReplace, at);
}

// Runs one of the three replace kinds. The order number and series of the selected row are passed
// along; without a selection both stay empty and hasSelection is false.
void frmTradeImport::replace(ReplaceKind kind) {
    if (!m_ctx.vDb) return;
    ReplaceContext c;
    c.kind = kind;
    const int row = selectedRow();
    c.hasSelection = row >= 0;
    if (c.hasSelection) {
        const QStringList cells = m_model->cellsAt(row);
        // The order number is the last column, counted from the end because the column set depends
        // on the exchange being cash or not.
        c.orderNo = cells.value(m_model->columnCount() - 1);
        c.series = cells.value(1);
    }
    c.cash = m_model->cash();
    c.computerName = m_s.host.computerName();
    c.prompter = &m_s.prompter;
    c.db = m_ctx.vDb.get();
    KeepScreen keep(this);
    const ReplaceResult r = replaceClientCode(c);
    if (keep.closed()) return;
    // The reload is skipped in one case only: an order or series replace that did not run and had
    // no selected row.
    if (r.outcome != ReplaceOutcome::NotRun || kind == ReplaceKind::Single || c.hasSelection) GridLayOut();
}

void frmTradeImport::Return() { masters::closeScreen(this); }

// Lays the strip over the selected row, fills it with that row's cells and starts editing the
// client code. Enter leads to enterPtyCode(), Esc to closeEntry().
void frmTradeImport::openEntry() {
    const int row = selectedRow();
    if (row < 0) return;
    const QStringList cells = m_model->cellsAt(row);
    const QRect rect = lvwTrdImp->visualRect(m_model->index(row, 0));
    // visualRect is relative to the viewport, which begins below the header, so the top is mapped
    // from there. The left edge is taken from the list itself.
    const QPoint top = lvwTrdImp->viewport()->mapTo(this, rect.topLeft());
    const QPoint left = lvwTrdImp->mapTo(this, QPoint(0, 0));
    frEntry->setGeometry(left.x() + 1, top.y(), lvwTrdImp->width() - 1,
                         qMax(rect.height() + 2, mskPtyCode->sizeHint().height()));
    // The order must match the grid's columns: index i picks the part, its column width, its cell
    // and its alignment.
    QList<QWidget*> parts = {lblTrdNo, lblSecNm, lblExpDt, lblBuySell, lblQty, lblPrice, mskPtyCode, lblPtyName,
                             lblTrdDtTime, lblUserId};
    for (int i = 0; i < parts.size(); ++i) {
        parts.at(i)->setFixedWidth(lvwTrdImp->columnWidth(i));
        if (auto* label = qobject_cast<QLabel*>(parts.at(i))) {
            label->setText(cells.value(i));
            label->setAlignment(m_model->columns().value(i).alignment | Qt::AlignVCenter);
        }
    }
    // The code box is no label, so the loop gave it a width but no text.
    mskPtyCode->setText(cells.value(6));
    // Keeps the current row from changing while the strip lies over it, since enterPtyCode() asks
    // for the row again.
    lvwTrdImp->setEnabled(false);
    frEntry->show();
    frEntry->raise();
    mskPtyCode->setFocus();
    SelectAllText(mskPtyCode);
}

// Applies the typed code to the row's trade. On success the name is shown, the row is read again
// and the strip closes. On an error or a rejected code the strip stays open for another try.
bool frmTradeImport::enterPtyCode() {
    // Falls back to the current row when none is selected; the strip was opened on that row.
    const int row = selectedRow() >= 0 ? selectedRow() : lvwTrdImp->currentIndex().row();
    if (row < 0 || !m_ctx.vDb) return false;
    std::optional<QString> name;
    try {
        name = correctClientCode(*m_ctx.vDb, m_s.host.computerName(), m_model->tradeIdAt(row), mskPtyCode->text());
    } catch (const DbError& e) {
        return fail(e.text(), mskPtyCode);
    }
    if (!name) {
        // A rejected code is wiped along with the name, so no name of an earlier code remains
        // beside it.
        mskPtyCode->clear();
        lblPtyName->clear();
        return fail(kInvalidPartyCode, mskPtyCode);
    }
    lblPtyName->setText(*name);
    // Reads just this row's page again, where GridLayOut() would reset the sort and the position.
    m_model->refreshRow(row);
    closeEntry();
    return true;
}

void frmTradeImport::closeEntry() {
    frEntry->hide();
    // Must come before setFocus, as a disabled widget does not accept the focus.
    lvwTrdImp->setEnabled(true);
    lvwTrdImp->setFocus();
}

// Maps the widget that really gets an event to the control the code compares with: an editable
// combo's keys arrive at its inner line edit, and some of the list's events at its viewport.
// Objects that are no widgets give null.
QWidget* frmTradeImport::controlOf(QObject* watched) const {
    if (cmbSettCode->lineEdit() && watched == cmbSettCode->lineEdit()) return cmbSettCode;
    if (watched == lvwTrdImp->viewport()) return lvwTrdImp;
    return qobject_cast<QWidget*>(watched);
}

// Handles the keys that work anywhere on the screen and returns true when the key is used up. Only
// Shift, Ctrl and Alt count as modifiers, so the keypad flag does not spoil a match. F3 is used up
// even while Save is off.
bool frmTradeImport::screenKey(QKeyEvent* key) {
    const auto mods = key->modifiers() & (Qt::ShiftModifier | Qt::ControlModifier | Qt::AltModifier);
    if (key->key() == Qt::Key_F3 && mods == Qt::NoModifier) {
        if (actions.value(QStringLiteral("Save"))->isEnabled()) Save();
        return true;
    }
    if (key->key() == Qt::Key_F10 && mods == Qt::NoModifier) {
        Replace();  // also while the button is off
        return true;
    }
    if (key->key() == Qt::Key_R && mods == Qt::AltModifier) {
        Return();
        return true;
    }
    return false;
}

bool frmTradeImport::eventFilter(QObject* watched, QEvent* event) {
    QWidget* control = controlOf(watched);
    if (event->type() == QEvent::KeyPress) {
        auto* key = static_cast<QKeyEvent*>(event);
        const bool enter = key->key() == Qt::Key_Return || key->key() == Qt::Key_Enter;
        // The code box comes first because its Enter, Esc and F12 have their own meaning. Its
        // other keys go on to screenKey(), so F3 saves from here too.
        if (control == mskPtyCode) {
            if (enter) {
                enterPtyCode();
                return true;
            }
            if (key->key() == Qt::Key_Escape) {
                closeEntry();
                return true;
            }
            if (key->key() == Qt::Key_F12) {
                // The picker writes into temporary boxes, so a cancelled pick leaves the typed
                // code as it was.
                QLineEdit code, name;
                m_pickList(QStringLiteral("Party List"), SqlCondition{QStringLiteral("upper(Type) = 'CUSTOMER'"), {}},
                           &code, &name);
                if (!code.text().isEmpty()) {
                    mskPtyCode->setText(code.text());
                    lblPtyName->setText(name.text());
                }
                mskPtyCode->setFocus();
                return true;
            }
        }
        if (screenKey(key)) return true;
        if (control == lvwTrdImp) {
            if (key->key() == Qt::Key_F9) {
                addProduct();
                return true;
            }
            if (key->key() == Qt::Key_F11) {
                if (actions.value(QStringLiteral("Split"))->isEnabled()) Split();
                return true;
            }
            if (enter) {
                openEntry();
                return true;
            }
            // The list handles the remaining keys itself, such as the arrows.
            return false;
        }
        if (enter && (control == cmbExchange || control == cmbSettCode || control == mskSaudaDt ||
                      control == mskBrkCode || control == cmbTrdType || control == mskUserId ||
                      control == mskPCodeFilt || control == txtPath)) {
            // The key is used up whether or not the check passes, as validate() has already placed
            // the focus.
            validate(control);
            return true;
        }
        // With autoDefault off the button would not react to Enter by itself.
        if (enter && control == cmdImport) {
            Import();
            return true;
        }
        if (key->key() == Qt::Key_F12 && control == mskSaudaDt) {
            m_pickDate(mskSaudaDt);
            return true;
        }
        if (key->key() == Qt::Key_F12 && control == mskBrkCode) {
            QLineEdit name;
            m_pickList(QStringLiteral("Party List"),
                       SqlCondition{QStringLiteral("upper(Type) = 'CUSTOMER' AND upper(\"Group\") = 'BROKER'"), {}},
                       mskBrkCode, &name);
            lblBrkName->setText(name.text());
            return true;
        }
    } else if (event->type() == QEvent::FocusIn &&
               (control == mskPCodeFilt || control == mskSaudaDt || control == mskPtyCode || control == mskBrkCode ||
                control == mskUserId || control == txtPath)) {
        // The filter sees the event before the box does, so the selection is queued until the box
        // has handled its focus. With this as context, Qt drops the call if the screen is gone by
        // then.
        QMetaObject::invokeMethod(this, [control] { SelectAllText(control); }, Qt::QueuedConnection);
    }
    return QWidget::eventFilter(watched, event);
}

frmTradeImport* createTradeImport(WorkingContext& ctx, const Services& services, QWidget* parent) {
    auto* form = new frmTradeImport(ctx, services, parent);
    // The screen deletes itself when closed, so the returned pointer must not be used after that.
    form->setAttribute(Qt::WA_DeleteOnClose);
    return form;
}

} // namespace quillon::trades
