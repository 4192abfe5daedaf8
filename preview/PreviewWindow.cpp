/*
 * Shows a text report page by page in a read-only box and lets the user search, save and print it.
 * Showing or activating the window runs load, which reads the report and builds the pager; page
 * commands then move the pager and redraw through changePage and showCurrentPage. The caret is the
 * shared position: scroll bar and search both work by moving it, and m_lastHit remembers the last
 * match. Saving and printing use the report held in memory, or the source file when none is
 * loaded. An event filter gives the window the first look at key presses.
 */
#include "PreviewWindow.h"

#include "Printing.h"
#include "Seams.h"
#include "Settings.h"

#include <QAction>
#include <QApplication>
#include <QFileInfo>
#include <QFrame>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QPushButton>
#include <QSaveFile>
#include <QScrollBar>
#include <QStyle>
#include <QTextCursor>
#include <QTextEdit>
#include <QTimer>
#include <QToolBar>
#include <QToolButton>
#include <QVBoxLayout>

namespace quillon::preview {

namespace {

// Screen pixels of a length in twips (15 twips a pixel).
int px(int twips) {
    // Adding 7 before the division rounds to the nearest pixel: 100 twips give 107 / 15 = 7.
    return (twips + 7) / 15;
}

const QString kPageFile = QStringLiteral("Morvale.txt");
const QString kBlockFile = QStringLiteral("Gui.txt");

} // namespace

// Only builds the widgets. The report is not read until the window is shown, so a bad source
// appears as a message in the page box and not as an exception here.
PreviewWindow::PreviewWindow(const ReportRequest& request, const ComponentHost& host, QWidget* parent)
    : QWidget(parent, Qt::Window), m_request(request), m_host(host) {
    setObjectName(QStringLiteral("frmMain"));
    buildUi();
}

PreviewWindow::~PreviewWindow() = default;

// Creates the controls, connects them and installs the key filter. Positions are left to layOut,
// and the scroll bar's final range to load.
void PreviewWindow::buildUi() {
    const QString title = m_request.title.isEmpty() ? QStringLiteral("Preview") : m_request.title;
    setWindowTitle(title);
    setAutoFillBackground(true);
    setBackgroundRole(QPalette::Button);
    resize(px(12000), px(9000));

    // Toolbar, with the title and the page label on its right end.
    m_tbrMain = new QToolBar(this);
    m_tbrMain->setObjectName(QStringLiteral("tbrMain"));
    m_tbrMain->setToolButtonStyle(Qt::ToolButtonIconOnly);
    m_tbrMain->setFocusPolicy(Qt::NoFocus);
    struct Button {
        const char* key;
        QIcon icon;
        const char* tip;
        void (PreviewWindow::*action)();
    };
    QStyle* st = style();
    // A null action stands for closing the window: QWidget::close returns bool and does not fit
    // the member pointer type, so the loop connects it separately.
    const Button buttons[] = {
        {"First", st->standardIcon(QStyle::SP_MediaSkipBackward), "First Page (Ctrl+Home)", &PreviewWindow::firstPage},
        {"Prw", st->standardIcon(QStyle::SP_MediaSeekBackward), "Previous Page (Ctrl+PageUP)",
         &PreviewWindow::previousPage},
        {"Next", st->standardIcon(QStyle::SP_MediaSeekForward), "Next Page(Ctrl+PageDown)", &PreviewWindow::nextPage},
        {"Last", st->standardIcon(QStyle::SP_MediaSkipForward), "Last Page (Ctrl+End)", &PreviewWindow::lastPage},
        {"Print", QIcon::fromTheme(QStringLiteral("document-print"), st->standardIcon(QStyle::SP_ComputerIcon)),
         "Print", &PreviewWindow::openPrintMenu},
        {"Save", st->standardIcon(QStyle::SP_DialogSaveButton), "Save (F3)", &PreviewWindow::saveCopy},
        {"Find", QIcon::fromTheme(QStringLiteral("edit-find"), st->standardIcon(QStyle::SP_FileDialogContentsView)),
         "Find (F10)", &PreviewWindow::showFind},
        {"Close", st->standardIcon(QStyle::SP_DialogCloseButton), "Close (Esc)", nullptr},
    };
    for (const Button& b : buttons) {
        QAction* action = m_tbrMain->addAction(b.icon, QString());
        action->setObjectName(QLatin1String(b.key));
        action->setToolTip(QLatin1String(b.tip));
        if (b.action)
            connect(action, &QAction::triggered, this, b.action);
        else
            connect(action, &QAction::triggered, this, &QWidget::close);
        if (QWidget* button = m_tbrMain->widgetForAction(action)) {
            // Action and button share one name; a lookup has to tell them apart by type, as
            // openPrintMenu does with findChild.
            button->setObjectName(QLatin1String(b.key));
            button->setFocusPolicy(Qt::NoFocus);
        }
        // Wrapped in a QByteArray so that == compares characters and not pointers.
        const QByteArray key(b.key);
        if (key == "Last" || key == "Print" || key == "Find") m_tbrMain->addSeparator();
    }

    // Not part of the toolbar but a sibling that layOut places over its right end. It is created
    // after the toolbar and therefore stacks above it.
    m_picToolBar = new QWidget(this);
    m_picToolBar->setObjectName(QStringLiteral("picToolBar"));
    auto* titleLayout = new QHBoxLayout(m_picToolBar);
    titleLayout->setContentsMargins(px(100), 0, px(100), 0);
    m_lblHedar = new QLabel(title.toUpper(), m_picToolBar);
    m_lblHedar->setObjectName(QStringLiteral("lblHedar"));
    QFont hedarFont(QStringLiteral("SquireD"), 15, QFont::Bold);
    m_lblHedar->setFont(hedarFont);
    m_lblHedar->setStyleSheet(QStringLiteral("color: blue;"));
    m_lblPage = new QLabel(kInitialPageLabel, m_picToolBar);
    m_lblPage->setObjectName(QStringLiteral("lblPage"));
    QFont pageLabelFont(QStringLiteral("Arial"));
    pageLabelFont.setPointSizeF(8.25);
    pageLabelFont.setBold(true);
    m_lblPage->setFont(pageLabelFont);
    m_lblPage->setStyleSheet(QStringLiteral("color: red;"));
    m_lblPage->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
    titleLayout->addWidget(m_lblHedar);
    titleLayout->addSpacing(px(300));
    titleLayout->addWidget(m_lblPage);

    // The page box in its frame, and its scroll bar.
    m_shpBack = new QFrame(this);
    m_shpBack->setObjectName(QStringLiteral("shpBack"));
    // The Window colour set below is painted only because autoFillBackground is on.
    m_shpBack->setAutoFillBackground(true);
    QPalette back = m_shpBack->palette();
    back.setColor(QPalette::Window, QColor(128, 128, 128));
    m_shpBack->setPalette(back);
    m_shpFront = new QFrame(this);
    m_shpFront->setObjectName(QStringLiteral("shpFront"));
    m_shpFront->setFrameShape(QFrame::Box);
    m_shpFront->setAutoFillBackground(true);
    QPalette front = m_shpFront->palette();
    front.setColor(QPalette::Window, Qt::white);
    m_shpFront->setPalette(front);

    m_richDisp = new QTextEdit(this);
    m_richDisp->setObjectName(QStringLiteral("richDisp"));
    m_richDisp->setReadOnly(true);
    m_richDisp->setTextInteractionFlags(Qt::TextSelectableByMouse | Qt::TextSelectableByKeyboard);
    m_richDisp->setLineWrapMode(QTextEdit::NoWrap);
    // The box's own bar stays off: m_vScrollBar moves the caret instead, and the box scrolls to
    // keep the caret in view.
    m_richDisp->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    m_richDisp->setFrameShape(QFrame::NoFrame);
    QPalette page = m_richDisp->palette();
    page.setColor(QPalette::Base, Qt::white);
    page.setColor(QPalette::Text, Qt::black);
    m_richDisp->setPalette(page);
    m_richDisp->setFont(pageFont(settings().rememberedFont));
    m_richDisp->hide();
    connect(m_richDisp, &QTextEdit::cursorPositionChanged, this, &PreviewWindow::caretMoved);

    m_vScrollBar = new QScrollBar(Qt::Vertical, this);
    m_vScrollBar->setObjectName(QStringLiteral("vScrollBar"));
    // Default values serve until load fits the bar to the page.
    const ScrollSettings design;
    m_vScrollBar->setRange(design.minimum, design.maximum);
    m_vScrollBar->setSingleStep(design.singleStep);
    m_vScrollBar->setPageStep(design.pageStep);
    m_vScrollBar->setFocusPolicy(Qt::NoFocus);
    connect(m_vScrollBar, &QScrollBar::valueChanged, this, &PreviewWindow::scrollBarMoved);

    // The find panel, hidden until asked for.
    m_picFind = new QFrame(this);
    m_picFind->setObjectName(QStringLiteral("picFind"));
    m_picFind->setStyleSheet(QStringLiteral("QFrame#picFind { background-color: #ffffc0; border: 1px solid black; }"));
    auto* findLayout = new QVBoxLayout(m_picFind);
    findLayout->setContentsMargins(0, 0, 0, px(100));
    auto* findHeader = new QLabel(QStringLiteral("Find Option"), m_picFind);
    findHeader->setObjectName(QStringLiteral("lblfindhedar"));
    findHeader->setAlignment(Qt::AlignCenter);
    findHeader->setAutoFillBackground(true);
    findHeader->setStyleSheet(QStringLiteral("color: white; background-color: blue; font-weight: bold;"));
    findLayout->addWidget(findHeader);
    auto* findRow = new QHBoxLayout;
    findRow->setContentsMargins(px(150), px(100), px(150), 0);
    findRow->addWidget(new QLabel(QStringLiteral("Find What"), m_picFind));
    m_txtFind = new QLineEdit(m_picFind);
    m_txtFind->setObjectName(QStringLiteral("txtFind"));
    findRow->addWidget(m_txtFind, 1);
    findLayout->addLayout(findRow);
    auto* linkRow = new QHBoxLayout;
    linkRow->setContentsMargins(px(150), 0, px(150), 0);
    linkRow->addStretch();
    const QString linkStyle =
        QStringLiteral("QPushButton { color: blue; text-decoration: underline; border: none; background: none; }");
    m_lblFind = new QPushButton(QStringLiteral("&Find"), m_picFind);
    m_lblFind->setObjectName(QStringLiteral("lblFind"));
    m_lblCancel = new QPushButton(QStringLiteral("&Cancel"), m_picFind);
    m_lblCancel->setObjectName(QStringLiteral("lblCancel"));
    for (QPushButton* link : {m_lblFind, m_lblCancel}) {
        link->setFlat(true);
        // Clicking a link leaves the focus in the find box, so typing and Enter go on working
        // there.
        link->setFocusPolicy(Qt::NoFocus);
        link->setCursor(Qt::PointingHandCursor);
        link->setStyleSheet(linkStyle);
        linkRow->addWidget(link);
    }
    findLayout->addLayout(linkRow);
    // layOut centres the panel by this size, 320 by 100 pixels, and never changes it.
    m_picFind->resize(px(4800), px(1500));
    m_picFind->hide();
    // Stored in upper case at each change. Panel and F11 both search for this stored text, so F11
    // also works while the panel is hidden.
    connect(m_txtFind, &QLineEdit::textChanged, this,
            [](const QString& text) { settings().rememberedFind = text.toUpper(); });
    connect(m_lblFind, &QPushButton::clicked, this, &PreviewWindow::findFromPanel);
    connect(m_lblCancel, &QPushButton::clicked, m_picFind, &QWidget::hide);

    // The print menu beside the "Print" button.
    m_mnuPrint = new QMenu(QStringLiteral("Print"), this);
    m_mnuPrint->setObjectName(QStringLiteral("mnuPrint"));
    QAction* dos = m_mnuPrint->addAction(QStringLiteral("DOS based"));
    dos->setObjectName(QStringLiteral("mnuPrint_Dos"));
    connect(dos, &QAction::triggered, this, &PreviewWindow::printRaw);
    QAction* gui = m_mnuPrint->addAction(QStringLiteral("GUI based"));
    gui->setObjectName(QStringLiteral("mnuPrint_GUI"));
    connect(gui, &QAction::triggered, this, &PreviewWindow::printBlocks);

    // The window sees every key before the control that has the focus; the
    // print menu keeps its own keys (Esc closes it, Enter picks an item).
    installEventFilter(this);
    // Must come after the controls are made, since findChildren sees only existing ones; a control
    // added later needs the filter installed on it separately.
    for (QWidget* child : findChildren<QWidget*>())
        if (child != m_mnuPrint) child->installEventFilter(this);
}

// Takes ownership of the printer. Without one, printBlocks creates a QtBlockPrinter on first use
// and keeps it.
void PreviewWindow::setBlockPrinter(std::unique_ptr<BlockPrinter> printer) {
    m_blockPrinter = std::move(printer);
}

// Before a report is loaded, and after a failed load, this and pageCount both answer 1.
int PreviewWindow::currentPage() const {
    return m_pager ? m_pager->current() : 1;
}

int PreviewWindow::pageCount() const {
    return m_pager ? m_pager->pageCount() : 1;
}

QString PreviewWindow::pageFilePath() const {
    return m_folder.filePath(kPageFile);
}

QString PreviewWindow::blockFilePath() const {
    return m_folder.filePath(kBlockFile);
}

// ---- Showing the report ----------------------------------------------------

void PreviewWindow::showEvent(QShowEvent* event) {
    QWidget::showEvent(event);
    // load returns at once after a first success, so showing the window again keeps the page as it
    // was.
    layOut();
    load();
}

void PreviewWindow::changeEvent(QEvent* event) {
    QWidget::changeEvent(event);
    // ActivationChange also arrives when the window loses activation, hence the second test.
    // Coming back to the window retries a failed load, for instance when the source did not exist
    // before.
    if (event->type() == QEvent::ActivationChange && isActiveWindow()) {
        layOut();
        load();
    }
}

void PreviewWindow::resizeEvent(QResizeEvent* event) {
    QWidget::resizeEvent(event);
    layOut();
}

// Derives every position from the current window size and keeps no state, so it may be repeated
// freely once buildUi has run.
void PreviewWindow::layOut() {
    const int width = this->width();
    const int height = this->height();
    const int toolbarHeight = m_tbrMain->sizeHint().height();
    m_tbrMain->setGeometry(0, 0, width, toolbarHeight);
    const QSize title = m_picToolBar->sizeHint();
    m_picToolBar->setGeometry(width - title.width(), 0, title.width(), toolbarHeight);

    const int backTop = toolbarHeight + px(100);
    // In an 800 by 600 window with a toolbar 30 high, backTop is 37 and this area is 793 by 560.
    // The lower bound of 1 keeps the sizes positive in a tiny window.
    const QRect back(px(50), backTop, std::max(width - px(100), 1), std::max(height - backTop - px(50), 1));
    m_shpBack->setGeometry(back);
    const int barWidth = m_vScrollBar->sizeHint().width();
    const QRect front(px(75), back.top(), std::max(back.width() - px(75) - barWidth, 1),
                      std::max(back.height() - px(50), 1));
    m_shpFront->setGeometry(front);
    // QRect::right is left + width - 1, so one more pixel puts the bar directly beside the page
    // frame.
    m_vScrollBar->setGeometry(front.right() + 1, front.top(), barWidth, front.height());
    // The margin of two pixels leaves the frame's border visible around the text.
    m_richDisp->setGeometry(front.adjusted(2, 2, -2, -2));

    const QSize find = m_picFind->size();
    m_picFind->move((width - find.width()) / 2, (height - find.height() - toolbarHeight) / 2);
    m_picFind->raise();
}

void PreviewWindow::busy(bool on) {
    if (m_host.prompter) m_host.prompter->setBusy(on);
}

// First showing (and every activation until a page could be shown): read the
// report, compute its pages and show the first one.
void PreviewWindow::load() {
    // m_loading drops a nested call, such as an activation arriving while this load is still at
    // work.
    if (!m_firstShow || m_loading) return;
    m_loading = true;
    busy(true);
    m_vScrollBar->hide();

    // isFile is false for a folder too, which is therefore also reported as not found.
    if (!QFileInfo(m_request.source).isFile()) {
        showFailure(QStringLiteral("File Not Found !\n") + m_request.source);
    } else {
        try {
            auto report = std::make_unique<ReportFile>(m_request.source);
            const int length = pageLengthFrom(m_request.pageLength);
            m_report = std::move(report);
            m_pager.emplace(m_report->lineCount(), length);
            m_lblPage->setText(m_pager->label());
            showCurrentPage();
            // Cleared only once the page is up: an exception from showCurrentPage skips this line,
            // and the next activation tries again.
            m_firstShow = false;
            // characterCount includes the closing paragraph mark, so one less is the last caret
            // position: a page holding just "abc" counts 4 and gives 3.
            const ScrollSettings scroll = scrollSettingsFor(m_richDisp->document()->characterCount() - 1);
            m_vScrollBar->setRange(scroll.minimum, scroll.maximum);
            m_vScrollBar->setSingleStep(scroll.singleStep);
            m_vScrollBar->setPageStep(scroll.pageStep);
        } catch (const PreviewError& error) {
            // With no pager the page commands do nothing, and with no report saving and printing
            // turn to the source file.
            m_report.reset();
            m_pager.reset();
            showFailure(QStringLiteral("Error Noumber : %1\n%2").arg(error.number).arg(error.description));
        }
    }

    m_richDisp->show();
    m_vScrollBar->show();
    caretToStart();
    busy(false);
    m_richDisp->setFocus();
    m_loading = false;
}

// The current page: its lines to the page file, the page file into the page
// box, the printer codes rendered.
void PreviewWindow::showCurrentPage() {
    // Needs m_report and m_pager: load sets both before calling, and the page commands check the
    // pager before they reach changePage. Without a valid folder there is nowhere to put the page
    // file, so the error is thrown before anything is written.
    if (!m_folder.isValid()) throw PreviewError{75, QStringLiteral("Path/File access error")};
    writeLines(pageFilePath(), m_report->lines(m_pager->firstLine(), m_pager->pageLength()));
    const ReportFile page(pageFilePath());
    const RenderedText rendered = renderPrinterCodes(pageText(page.lines(0, page.lineCount())), codeColours());
    const QFont font = pageFont(settings().rememberedFont);
    m_richDisp->setFont(font);
    fillDocument(*m_richDisp->document(), rendered, font);
}

// Fills the page box the same way as a report page, with one styled run over the whole text.
// Searching therefore works on the message too, while the page file is left alone.
void PreviewWindow::showFailure(const QString& text) {
    const QFont font = pageFont(settings().rememberedFont);
    m_richDisp->setFont(font);
    RenderedText failure;
    failure.text = text;
    failure.runs.append(StyledRun{0, text.size(), CharStyle{true, kNormalSize, colourFromNumber(255)}});
    fillDocument(*m_richDisp->document(), failure, font);
}

// With reload false nothing is touched. nextPage and previousPage pass on the pager's answer,
// while firstPage and lastPage always ask for a redraw.
void PreviewWindow::changePage(bool reload) {
    if (!reload) return;
    m_lblPage->setText(m_pager->label());
    // A hit is an offset into the page shown and means nothing in another page's text.
    m_lastHit.reset();
    m_richDisp->hide();
    try {
        showCurrentPage();
    } catch (const PreviewError&) {
        // The page box keeps what it holds.
    }
    m_richDisp->show();
    // Hiding a box that has the focus takes the focus away, so it is given back here.
    m_richDisp->setFocus();
    caretToStart();
}

void PreviewWindow::firstPage() {
    if (!m_pager) return;
    m_pager->first();
    changePage(true);
}

void PreviewWindow::previousPage() {
    if (m_pager) changePage(m_pager->previous());
}

void PreviewWindow::nextPage() {
    if (m_pager) changePage(m_pager->next());
}

void PreviewWindow::lastPage() {
    if (!m_pager) return;
    m_pager->last();
    changePage(true);
}

// Setting the position without an anchor also drops any selection. Forgetting the last hit makes
// the next search start afresh from the top.
void PreviewWindow::caretToStart() {
    QTextCursor cursor = m_richDisp->textCursor();
    cursor.setPosition(0);
    m_richDisp->setTextCursor(cursor);
    m_lastHit.reset();
}

// ---- Scroll bar ------------------------------------------------------------

void PreviewWindow::scrollBarMoved(int value) {
    // The scroll bar and the caret move each other. m_syncingScroll marks the side that started,
    // so that its signal does not come back as a second move.
    if (m_syncingScroll) return;
    m_syncingScroll = true;
    QTextCursor cursor = m_richDisp->textCursor();
    const int last = m_richDisp->document()->characterCount() - 1;
    // The bar keeps the range set by load, so on a shorter page its value can lie past the text:
    // 900 on a page whose last position is 500 becomes 500.
    cursor.setPosition(std::clamp(value, 0, std::max(last, 0)));
    m_richDisp->setTextCursor(cursor);
    m_syncingScroll = false;
}

void PreviewWindow::caretMoved() {
    if (m_syncingScroll) return;
    const int caret = m_richDisp->textCursor().selectionStart();
    // A caret outside the bar's range leaves the bar alone; setValue would otherwise force it to
    // the nearest end.
    if (caret < m_vScrollBar->minimum() || caret > m_vScrollBar->maximum()) return;
    // Without the flag, setValue would call scrollBarMoved, whose plain setPosition would wipe out
    // the selection a search or the mouse has just made.
    m_syncingScroll = true;
    m_vScrollBar->setValue(caret);
    m_syncingScroll = false;
}

// ---- Find ------------------------------------------------------------------

void PreviewWindow::showFind() {
    m_picFind->show();
    m_picFind->raise();
    m_txtFind->setFocus(Qt::OtherFocusReason);
    // With the old text selected, typing replaces it.
    m_txtFind->selectAll();
}

void PreviewWindow::findFromPanel() {
    // Takes the remembered text and not the box's content, so a box left untouched searches for
    // what was remembered before. Text of blanks alone is not searched, but blanks around other
    // text are kept.
    const QString text = settings().rememberedFind;
    if (text.trimmed().isEmpty()) return;
    vMasterFind(text);
}

// Searches only the page on display. The caret and the last hit both go to findOnPage, which
// decides where to look next; when nothing is found, the caret and m_lastHit stay as they were.
void PreviewWindow::vMasterFind(const QString& findText) {
    QTextCursor cursor = m_richDisp->textCursor();
    const qsizetype caret = cursor.selectionStart();
    const auto hit = findOnPage(m_richDisp->toPlainText(), findText, caret, m_lastHit);
    if (hit) {
        // The first call sets the anchor and the second drags the caret: a hit at 40 for a text of
        // 5 characters selects 40 to 45, and selectionStart stays 40 for the next search.
        cursor.setPosition(int(*hit));
        cursor.setPosition(int(*hit + findText.size()), QTextCursor::KeepAnchor);
        m_richDisp->setTextCursor(cursor);
        // Stored after setTextCursor, so that a repeated search can tell this match from a caret
        // placed by hand.
        m_lastHit = *hit;
    } else if (m_host.prompter) {
        m_host.prompter->message(QStringLiteral("String Not Found '") + findText + u'\'', Icon::Critical);
    }
}

// ---- Save and print --------------------------------------------------------

std::unique_ptr<ReportFile> PreviewWindow::reportForOutput() const {
    // The copy is taken from the report in memory, so a source file changed since loading does not
    // affect it. Reading the source instead may fail with PreviewError, which both callers catch.
    if (m_report) return std::make_unique<ReportFile>(*m_report);
    return std::make_unique<ReportFile>(m_request.source);
}

QString PreviewWindow::rawCopyPath() const {
    if (!m_report || !m_folder.isValid()) return m_request.source;
    const QString path = m_folder.filePath(QStringLiteral("Print.txt"));
    QSaveFile copy(path);
    // The order matters: commit puts the file in place only after it was opened and all bytes were
    // written. If one step fails, the source file is printed instead.
    if (copy.open(QIODevice::WriteOnly) && copy.write(m_report->bytes()) == m_report->bytes().size() && copy.commit())
        return path;
    return m_request.source;
}

void PreviewWindow::saveCopy() {
    if (!m_host.prompter) return;
    QString name = m_host.prompter->saveFileName(QStringLiteral("Save As"), QString(),
                                                 QStringLiteral("Text Files (*.TxT)"));
    // A blank name is taken as a cancelled dialog.
    if (name.trimmed().isEmpty()) return;
    // Only the last part of the path is tested, so a dot in a folder name does not count:
    // "a.b/list" becomes "a.b/list.TXT", while "list.prn" stays.
    if (!QFileInfo(name).fileName().contains(u'.')) name += QStringLiteral(".TXT");
    try {
        // The whole report as read, codes and all; an existing file is
        // replaced only once the copy is complete.
        const auto report = reportForOutput();
        QSaveFile copy(name);
        if (copy.open(QIODevice::WriteOnly) && copy.write(report->bytes()) == report->bytes().size()) copy.commit();
    } catch (const PreviewError&) {
        // Nothing to copy.
    }
}

void PreviewWindow::openPrintMenu() {
    // This offset of 23 pixels is measured from the button's corner when the button is found, and
    // from the screen's origin otherwise.
    QPoint at(px(350), px(350));
    if (QAction* print = m_tbrMain->findChild<QAction*>(QStringLiteral("Print")))
        if (QWidget* button = m_tbrMain->widgetForAction(print)) at = button->mapToGlobal(at);
    m_mnuPrint->popup(at);
}

void PreviewWindow::printRaw() {
    if (!m_host.prompter) return;
    // The question comes first, so anything but Yes ends here before a copy is written or the
    // spooler is called.
    if (m_host.prompter->yesNo(QStringLiteral("Print Document ?"), Icon::Question) != Answer::Yes) return;
    if (!m_host.commands) return;
    // A setting of blanks counts as none; any other is passed on exactly as stored.
    const QString setting = settings().printerDevice;
    const QString device = setting.trimmed().isEmpty() ? QStringLiteral("LPT1") : setting;
    // Every platform prints raw through the spooler, as the report engine does,
    // and the window prints the report it shows: its own copy, not the file
    // a later run may have written over. The copy lies in the window's own
    // folder, which goes with the window, so the window waits until the
    // spooler has taken the job.
    busy(true);
    // An empty result means success; otherwise it is the text to show. The busy state ends before
    // the message, so the user can answer it normally.
    const QString failure = printRawFile(*m_host.commands, device, rawCopyPath());
    busy(false);
    if (!failure.isEmpty()) m_host.prompter->message(failure, Icon::Critical);
}

void PreviewWindow::printBlocks() {
    try {
        const QFont font = pageFont(settings().rememberedFont);
        if (!m_blockPrinter) m_blockPrinter = std::make_unique<QtBlockPrinter>();
        // Choosing the printer comes first, so the printer and the number of copies are settled
        // before the report is fetched.
        const int copies = m_blockPrinter->choosePrinter(this);
        const auto report = reportForOutput();
        const int length = pageLengthFrom(m_request.pageLength);
        // The block file lies in the window's folder, so printing cannot start without it. The
        // error leaves through the catch below and reaches the user as a message.
        if (!m_folder.isValid()) throw PreviewError{75, QStringLiteral("Path/File access error")};
        printInBlocks(*report, length, blockFilePath(), codeColours(), font, copies, *m_blockPrinter);
    } catch (const PreviewError& error) {
        if (m_host.prompter) m_host.prompter->message(error.description, Icon::None);
    }
}

// ---- Keys and closing ------------------------------------------------------

bool PreviewWindow::eventFilter(QObject* watched, QEvent* event) {
    if (event->type() == QEvent::KeyPress) {
        // Returning true keeps the key from the control; unhandled keys go on to it, so ordinary
        // typing still works.
        if (handleKey(watched, static_cast<QKeyEvent*>(event))) return true;
    } else if (event->type() == QEvent::FocusIn && watched == m_txtFind) {
        // A mouse click sets the caret after the focus has arrived and would undo a selection made
        // now; the zero timer selects once the click has been processed.
        QTimer::singleShot(0, m_txtFind, &QLineEdit::selectAll);
    }
    return QWidget::eventFilter(watched, event);
}

// The window's keys, whichever control has the focus. A key it handles goes
// no further, and the page box's caret goes back to the start of the page
// (not after F11 found text, whose selection stays).
bool PreviewWindow::handleKey(QObject* watched, const QKeyEvent* key) {
    // Keys on the numeric pad carry an extra modifier; removing it lets Ctrl+Home there match as
    // well.
    const Qt::KeyboardModifiers modifiers = key->modifiers() & ~Qt::KeypadModifier;
    // Tested for equality, so Ctrl+Shift+Home is not taken as Ctrl+Home.
    const bool ctrl = modifiers == Qt::ControlModifier;
    const bool alt = modifiers == Qt::AltModifier;
    switch (key->key()) {
    case Qt::Key_PageUp:
    case Qt::Key_P:
        if (ctrl) {
            previousPage();
            break;
        }
        if (alt && key->key() == Qt::Key_P) {
            openPrintMenu();
            break;
        }
        // A plain P or PageUp belongs to the control, which is what lets the letter be typed in
        // the find box.
        return false;
    case Qt::Key_PageDown:
    case Qt::Key_N:
        if (!ctrl) return false;
        nextPage();
        break;
    case Qt::Key_Home:
        if (!ctrl) return false;
        firstPage();
        break;
    case Qt::Key_End:
        if (!ctrl) return false;
        lastPage();
        break;
    case Qt::Key_F3:
        saveCopy();
        break;
    case Qt::Key_F10:
        showFind();
        break;
    case Qt::Key_F11: {
        const QString remembered = settings().rememberedFind;
        if (!remembered.trimmed().isEmpty()) {
            vMasterFind(remembered);
            // Returning here skips caretToStart, which would drop the selection and m_lastHit and
            // send each F11 back to the top.
            return true;
        }
        showFind();
        break;
    }
    case Qt::Key_Escape:
        // Esc works in two steps: the first hides an open find panel, the next closes the window.
        if (m_picFind->isVisible()) {
            m_picFind->hide();
            break;
        }
        close();
        return true;
    case Qt::Key_Return:
    case Qt::Key_Enter:
        // The caret goes to the start first, so Enter in the find box
        // searches from the top of the page.
        caretToStart();
        // In other controls Enter only moves the caret to the start. Returning directly afterwards
        // keeps the selection of a match.
        if (watched == m_txtFind) findFromPanel();
        return true;
    default:
        return false;
    }
    // Reached only by the cases that break. Just the caret moves and not the focus, so the find
    // box opened by F10 keeps the keyboard.
    caretToStart();
    return true;
}

void PreviewWindow::closeEvent(QCloseEvent* event) {
    // Only the family name is kept; pageFont builds the page font from it when a page is next
    // drawn.
    settings().rememberedFont = m_richDisp->font().family();
    QWidget::closeEvent(event);
}

} // namespace quillon::preview
