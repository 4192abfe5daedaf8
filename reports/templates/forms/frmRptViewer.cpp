/*
 * Shows a laid-out report in a window with paging, zoom, printing, PDF and spreadsheet commands.
 * frmRptViewer owns a CRViewer, keeps it fitted to the window and filters key presses before the
 * focused control gets them. CRViewer holds copies of the report and its pages; changes of report,
 * page or zoom end in refresh, which brings the document, the label, the buttons and the painted
 * view into step. Print and Save PDF work from the stored pages, whereas the spreadsheet copy
 * builds its table from the report itself. The user is asked and told through the host's prompter,
 * so setHost has to come before commands that need it.
 */
#include "templates/forms/frmRptViewer.h"

#include "Installation.h"
#include "ReportWriter.h"
#include "Seams.h"
#include "SpreadsheetExport.h"
#include "Sheet.h"
#include "templates/forms/TemplatePages.h"

#include <QAction>
#include <QApplication>
#include <QDir>
#include <QEvent>
#include <QFileInfo>
#include <QKeyEvent>
#include <QLabel>
#include <QPainter>
#include <QPrintDialog>
#include <QPrinter>
#include <QScrollArea>
#include <QStyle>
#include <QToolBar>
#include <QVBoxLayout>

#include <cmath>
#include <exception>

namespace quillon::reports::templates {

namespace {

const int kZooms[] = {50, 75, 100, 125, 150, 200, 300};
const int kZoomCount = int(sizeof kZooms / sizeof kZooms[0]);
const int kDefaultZoom = 2;  // 100 %

// The grey around the sheet and the sheet's own margin, in pixels.
const int kGap = 12;
// This margin is for 100 % and grows with the zoom; the grey gap keeps its size.
const int kPaperMargin = 24;

// Settings made in the dialog land in the caller's printer. The upper limit is at least 1, so the
// range stays valid for a report without pages.
bool defaultChooser(QPrinter& printer, int pageCount, QWidget* parent) {
    QPrintDialog dialog(&printer, parent);
    dialog.setMinMax(1, std::max(pageCount, 1));
    dialog.setOption(QAbstractPrintDialog::PrintPageRange, true);
    return dialog.exec() == QDialog::Accepted;
}

// The host's busy pointer while a command runs.
class Busy {
public:
    explicit Busy(Prompter* prompter) : m_prompter(prompter) {
        if (m_prompter) m_prompter->setBusy(true);
    }
    // Runs on early returns and exceptions too, so each setBusy(true) is matched by a
    // setBusy(false).
    ~Busy() {
        if (m_prompter) m_prompter->setBusy(false);
    }
    Busy(const Busy&) = delete;
    Busy& operator=(const Busy&) = delete;

private:
    Prompter* m_prompter;
};

QString fileBase(const RenderedReport& rendered, const TemplateReport& report) {
    // Only the last suffix is dropped: "bill.new.rpt" gives "bill.new". The title, then "Report",
    // stand in when the template has no file name.
    QString base = QFileInfo(report.templateFile).completeBaseName();
    if (base.isEmpty()) base = rendered.title.simplified();
    if (base.isEmpty()) base = QStringLiteral("Report");
    return base;
}

} // namespace

// The shown page on a sheet of paper, painted as the printer paints it.
class TemplatePageView : public QWidget {
public:
    explicit TemplatePageView(QWidget* parent) : QWidget(parent) {
        setObjectName(QStringLiteral("pageView"));
        setFocusPolicy(Qt::StrongFocus);
        setAutoFillBackground(false);
    }

    // Hides QWidget::show() with a different job: it sets what is painted. The pointer is kept,
    // not the report, so the caller's object must outlive the view or be replaced by another call.
    // The scroll area does not resize its widget, so the view has to take its new size itself.
    void show(const RenderedReport* report, int page, int zoom) {
        m_report = report;
        m_page = page;
        m_zoom = zoom;
        resize(sizeHint());
        update();
    }

    QSize sizeHint() const override {
        const QSizeF sheet = sheetSize();
        return {int(std::ceil(sheet.width())) + 2 * kGap, int(std::ceil(sheet.height())) + 2 * kGap};
    }

protected:
    void paintEvent(QPaintEvent*) override {
        QPainter painter(this);
        painter.fillRect(rect(), palette().color(QPalette::Dark));
        if (!m_report || m_page < 0 || m_page >= m_report->pages.size()) return;
        const QRectF sheet(QPointF(kGap, kGap), sheetSize());
        painter.fillRect(sheet, Qt::white);
        const double margin = kPaperMargin * m_zoom / 100.0;
        // Uses the same zoomed margin as sheetSize, so the target has the size of the zoomed page
        // and the text fills the sheet up to its margins.
        paintTemplatePage(painter, *m_report, m_page, sheet.adjusted(margin, margin, -margin, -margin));
    }

private:
    QSizeF sheetSize() const {
        if (!m_report) return {};
        // Points to pixels times zoom: at 96 dpi and 150 % the scale is 96 / 72 * 1.5 = 2, and the
        // margin becomes 24 * 1.5 = 36 pixels on each side.
        const double scale = logicalDpiX() / 72.0 * m_zoom / 100.0;
        const QSizeF page = templatePageSize(*m_report, 10) * scale;
        const double margin = kPaperMargin * m_zoom / 100.0;
        return {page.width() + 2 * margin, page.height() + 2 * margin};
    }

    const RenderedReport* m_report = nullptr;
    int m_page = 0;
    int m_zoom = 100;
};

// --- the size rule ----------------------------------------------------------------

double twipsPerPixel(double dotsPerInch) {
    // A twip is 1/1440 inch, so 96 dpi gives 15 twips per pixel, which is also the fallback when
    // the resolution is not positive.
    return dotsPerInch > 0 ? 1440.0 / dotsPerInch : 15.0;
}

// Takes 150 twips off the width and 200 off the height beyond the control's own offset. A window
// of 13350 x 7590 with the control at 0,0 gives 13200 x 7390. A negative result yields no size;
// zero is still accepted.
std::optional<QSize> viewerSizeTwips(const QSize& windowTwips, const QPoint& controlTopLeftTwips) {
    const int width = windowTwips.width() - controlTopLeftTwips.x() - 150;
    const int height = windowTwips.height() - controlTopLeftTwips.y() - 200;
    if (width < 0 || height < 0) return std::nullopt;
    return QSize(width, height);
}

// --- the viewer control -----------------------------------------------------------

CRViewer::CRViewer(QWidget* parent) : QWidget(parent), m_chooser(defaultChooser), m_zoomIndex(kDefaultZoom) {
    setObjectName(QStringLiteral("CRViewer"));
    setFocusPolicy(Qt::StrongFocus);

    m_toolBar = new QToolBar(this);
    m_toolBar->setObjectName(QStringLiteral("tbrViewer"));
    m_toolBar->setFocusPolicy(Qt::NoFocus);
    QStyle* s = style();
    auto add = [this](const QString& name, const QIcon& icon, const QString& text, const QString& tip,
                      void (CRViewer::*slot)()) {
        QAction* action = m_toolBar->addAction(icon, text);
        action->setObjectName(name);
        action->setToolTip(tip);
        connect(action, &QAction::triggered, this, slot);
        return action;
    };
    m_actFirst = add(QStringLiteral("actFirst"), s->standardIcon(QStyle::SP_MediaSkipBackward),
                     QStringLiteral("First"), QStringLiteral("First page (Ctrl+Home)"), &CRViewer::firstPage);
    m_actPrevious = add(QStringLiteral("actPrevious"), s->standardIcon(QStyle::SP_MediaSeekBackward),
                        QStringLiteral("Previous"), QStringLiteral("Previous page (Ctrl+PgUp)"), &CRViewer::previousPage);
    m_lblPage = new QLabel(m_toolBar);
    m_lblPage->setObjectName(QStringLiteral("lblPage"));
    m_lblPage->setMargin(6);
    m_toolBar->addWidget(m_lblPage);
    m_actNext = add(QStringLiteral("actNext"), s->standardIcon(QStyle::SP_MediaSeekForward), QStringLiteral("Next"),
                    QStringLiteral("Next page (Ctrl+PgDn)"), &CRViewer::nextPage);
    m_actLast = add(QStringLiteral("actLast"), s->standardIcon(QStyle::SP_MediaSkipForward), QStringLiteral("Last"),
                    QStringLiteral("Last page (Ctrl+End)"), &CRViewer::lastPage);
    m_toolBar->addSeparator();
    add(QStringLiteral("actZoomOut"), QIcon(), QStringLiteral("Zoom -"), QStringLiteral("Zoom out (Ctrl+-)"),
        &CRViewer::zoomOut);
    add(QStringLiteral("actZoomIn"), QIcon(), QStringLiteral("Zoom +"), QStringLiteral("Zoom in (Ctrl++)"),
        &CRViewer::zoomIn);
    m_toolBar->addSeparator();
    add(QStringLiteral("actPrint"), QIcon(), QStringLiteral("Print"), QStringLiteral("Print the report"),
        &CRViewer::print);
    auto* savePdfAction = m_toolBar->addAction(QStringLiteral("Save PDF"));
    savePdfAction->setObjectName(QStringLiteral("actSavePdf"));
    savePdfAction->setToolTip(QStringLiteral("Save the report as a PDF file"));
    connect(savePdfAction, &QAction::triggered, this, [this] { savePdf(); });
    auto* copyAction = m_toolBar->addAction(QStringLiteral("Copy to Spreadsheet"));
    copyAction->setObjectName(QStringLiteral("actCopySheet"));
    copyAction->setToolTip(QStringLiteral("Copy the detail rows to a spreadsheet"));
    connect(copyAction, &QAction::triggered, this, [this] { copyToSpreadsheet(); });

    m_scroll = new QScrollArea(this);
    m_scroll->setObjectName(QStringLiteral("scrPage"));
    m_scroll->setWidgetResizable(false);
    m_scroll->setAlignment(Qt::AlignHCenter | Qt::AlignTop);
    m_scroll->setBackgroundRole(QPalette::Dark);
    m_view = new TemplatePageView(m_scroll);
    m_scroll->setWidget(m_view);
    // Focus given to the viewer goes to the page view.
    setFocusProxy(m_view);

    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
    layout->addWidget(m_toolBar);
    layout->addWidget(m_scroll, 1);

    // Must come last: refresh uses the label, the four paging actions and the page view created
    // above.
    refresh();
}

CRViewer::~CRViewer() = default;

// Takes copies, so the caller's objects may go away afterwards. The page view points at
// m_rendered, a member whose address stays the same from one report to the next. The page goes
// back to the first, the zoom stays as the user left it.
void CRViewer::setReport(const TemplateReport& report, const RenderedReport& rendered) {
    m_report = report;
    m_rendered = rendered;
    m_page = 0;
    refresh();
}

void CRViewer::setPrinterChooser(PrinterChooser chooser) {
    // An empty chooser restores the dialog, so print can call m_chooser without testing it.
    m_chooser = chooser ? std::move(chooser) : PrinterChooser(defaultChooser);
}

int CRViewer::pageCount() const {
    return int(m_rendered.pages.size());
}

int CRViewer::currentPage() const {
    // Counted from 1 for the user, while m_page counts from 0; 0 means there are no pages.
    return pageCount() == 0 ? 0 : m_page + 1;
}

void CRViewer::showPage(int page) {
    if (pageCount() == 0) return;
    // The clamp lets the paging commands step blindly: Previous on page 1 asks for page 0 and
    // stays on page 1.
    m_page = std::clamp(page, 1, pageCount()) - 1;
    refresh();
}

void CRViewer::firstPage() {
    showPage(1);
}

void CRViewer::previousPage() {
    showPage(currentPage() - 1);
}

void CRViewer::nextPage() {
    showPage(currentPage() + 1);
}

void CRViewer::lastPage() {
    showPage(pageCount());
}

QString CRViewer::pageLabel() const {
    return QStringLiteral("Page %1 of %2").arg(currentPage()).arg(pageCount());
}

int CRViewer::zoom() const {
    return kZooms[m_zoomIndex];
}

void CRViewer::zoomIn() {
    setZoomIndex(m_zoomIndex + 1);
}

void CRViewer::zoomOut() {
    setZoomIndex(m_zoomIndex - 1);
}

void CRViewer::setZoomIndex(int index) {
    // Zooming past either end stays at 50 % or 300 %, and zoom() can index kZooms without a check.
    m_zoomIndex = std::clamp(index, 0, kZoomCount - 1);
    refresh();
}

// Call after a change to the report, page or zoom. With no pages, current page and page count are
// both 0, so all four paging buttons are disabled.
void CRViewer::refresh() {
    fillTemplatePageDocument(m_document, m_rendered, m_page);
    m_lblPage->setText(pageLabel());
    const int page = currentPage();
    m_actFirst->setEnabled(page > 1);
    m_actPrevious->setEnabled(page > 1);
    m_actNext->setEnabled(page < pageCount());
    m_actLast->setEnabled(page < pageCount());
    m_view->show(&m_rendered, m_page, zoom());
}

void CRViewer::tell(const QString& text) {
    // Without a prompter the failure goes unreported.
    if (m_host.prompter) m_host.prompter->message(text, Icon::Critical);
}

void CRViewer::print() {
    if (pageCount() == 0) return;
    QPrinter printer(QPrinter::HighResolution);
    printer.setDocName(m_rendered.title);
    // Set before the chooser runs, so the dialog starts from the fitting orientation and a choice
    // made there is not overwritten.
    orientForReport(printer, m_rendered);
    if (!m_chooser(printer, pageCount(), this)) return;
    // Starts after the chooser, so the pointer is not busy while the user picks a printer.
    Busy busy(m_host.prompter);
    const bool range = printer.printRange() == QPrinter::PageRange;
    // Zeros stand for the whole report, so the printer's from and to count only when a page range
    // was chosen.
    const QString failure =
        paintTemplatePages(printer, m_rendered, range ? printer.fromPage() : 0, range ? printer.toPage() : 0);
    if (!failure.isEmpty()) tell(failure);
}

// Returns the path written, or an empty text when there is no prompter, the user cancels or the
// write fails. Only the last of these shows a message.
QString CRViewer::savePdf() {
    if (!m_host.prompter) return {};
    const QString suggested =
        QDir(exportFolder(installationFolder())).filePath(fileBase(m_rendered, m_report) + QStringLiteral(".pdf"));
    QString path = m_host.prompter->saveFileName(QStringLiteral("Save As PDF"), suggested,
                                                 QStringLiteral("PDF Files (*.pdf)"));
    if (path.trimmed().isEmpty()) return {};
    // A name typed as "bill" becomes "bill.pdf"; one that already has a suffix, such as
    // "bill.txt", is kept.
    if (QFileInfo(path).suffix().isEmpty()) path += QStringLiteral(".pdf");
    QString failure;
    {
        Busy busy(m_host.prompter);
        failure = writeTemplatePdf(m_rendered, path, m_rendered.title);
    }
    if (!failure.isEmpty()) {
        tell(QStringLiteral("The PDF file could not be saved: %1").arg(failure));
        return {};
    }
    return path;
}

QString CRViewer::copyToSpreadsheet() {
    QString failure;
    try {
        // Declared inside the try block, so an exception ends the busy state before tell shows its
        // message.
        Busy busy(m_host.prompter);
        sheets::Sheet sheet;
        fillTemplateSheet(sheet, templateTable(m_report));
        const QString folder = m_exportFolder.isEmpty() ? exportFolder(installationFolder()) : m_exportFolder;
        QDir().mkpath(folder);
        // Only the file name of the suggested path is used, since deliverSheet takes the folder
        // separately.
        const QString name = QFileInfo(nextSpreadsheetPath(folder)).fileName();
        const QString path = sheets::deliverSheet(sheet, folder, name, nullptr);
        // Without a program to open it the copy is still there: say where.
        if (m_host.commands && !m_host.commands->openWithDesktop(path) && m_host.prompter)
            m_host.prompter->message(spreadsheetNotOpenedText(path), Icon::Information);
        // The path is returned even when no program opened the file, because the copy has been
        // written by then.
        return path;
    } catch (const ReportFileError& error) {
        failure = error.description();
    } catch (const std::exception& error) {
        failure = QString::fromStdString(error.what());
    }
    tell(QStringLiteral("The spreadsheet could not be written: %1").arg(failure));
    return {};
}

// Returns true when the key was a command, which tells the caller to stop passing it on. The
// keypad flag is ignored, so Ctrl with the keypad's plus zooms as well; Ctrl together with another
// modifier is not taken.
bool CRViewer::handleKey(const QKeyEvent& key) {
    const Qt::KeyboardModifiers modifiers = key.modifiers() & ~Qt::KeypadModifier;
    if (modifiers != Qt::ControlModifier) return false;
    switch (key.key()) {
    case Qt::Key_Home:
        firstPage();
        return true;
    case Qt::Key_PageUp:
    case Qt::Key_P:
        previousPage();
        return true;
    case Qt::Key_PageDown:
    case Qt::Key_N:
        nextPage();
        return true;
    case Qt::Key_End:
        lastPage();
        return true;
    case Qt::Key_Plus:
    case Qt::Key_Equal:
        zoomIn();
        return true;
    case Qt::Key_Minus:
        zoomOut();
        return true;
    case Qt::Key_0:
        setZoomIndex(kDefaultZoom);
        return true;
    default:
        return false;
    }
}

// Serves a viewer used outside frmRptViewer. Inside that window the event filter has already
// consumed the command keys, and only the others arrive here.
void CRViewer::keyPressEvent(QKeyEvent* event) {
    if (handleKey(*event)) return;
    QWidget::keyPressEvent(event);
}

// --- the window -------------------------------------------------------------------

frmRptViewer::frmRptViewer(QWidget* parent) : QWidget(parent, Qt::Window) {
    setObjectName(QStringLiteral("frmRptViewer"));
    setWindowTitle(QStringLiteral("Report Viewer"));
    // Closing deletes the window, so it must be created with new, and holders need a guarded
    // pointer.
    setAttribute(Qt::WA_DeleteOnClose);
    // The design size, 13350 x 7590 twips, until the window is maximised.
    resize(890, 506);
    m_viewer = new CRViewer(this);
    m_viewer->move(0, 0);
    // Comes after the viewer is built, so that its toolbar, scroll area and page view are covered
    // as well.
    watchKeys(this);
    // A hidden widget gets its resize event only when it is shown, so the first fit is made by
    // hand.
    fitViewer();
}

void frmRptViewer::showReport(const TemplateReport& report) {
    const RenderedReport rendered = renderTemplate(report);
    showRendered(report, rendered);
}

void frmRptViewer::showRendered(const TemplateReport& report, const RenderedReport& rendered) {
    m_viewer->setReport(report, rendered);
}

// Key preview: the window filters the keys of itself and of every control
// on it, so it sees each key before the control with the focus does.
void frmRptViewer::watchKeys(QObject* object) {
    // Qt calls a filter installed twice on the same object only once, so meeting a widget again
    // does no harm.
    object->installEventFilter(this);
    for (QObject* child : object->children())
        if (child->isWidgetType()) watchKeys(child);
}

bool frmRptViewer::eventFilter(QObject* watched, QEvent* event) {
    switch (event->type()) {
    // Widgets added later are watched too, so the preview covers controls created after the
    // constructor ran.
    case QEvent::ChildAdded: {
        QObject* child = static_cast<QChildEvent*>(event)->child();
        if (child->isWidgetType()) watchKeys(child);
        break;
    }
    case QEvent::KeyPress: {
        const auto* key = static_cast<QKeyEvent*>(event);
        if (key->key() == Qt::Key_Escape) {
            close();
            // Reporting the key as handled stops it from reaching a control on a window that is
            // closing.
            return true;
        }
        // Every other key goes on to the viewer.
        if (m_viewer->handleKey(*key)) return true;
        break;
    }
    default:
        break;
    }
    return QWidget::eventFilter(watched, event);
}

void frmRptViewer::resizeEvent(QResizeEvent* event) {
    QWidget::resizeEvent(event);
    fitViewer();
}

void frmRptViewer::changeEvent(QEvent* event) {
    QWidget::changeEvent(event);
    if (event->type() == QEvent::WindowStateChange) fitViewer();
}

// Resizes only the child, so it does not set off another resize of the window. At 96 dpi a window
// of 890 x 506 pixels is 13350 x 7590 twips, and the viewer gets 13200 / 15 = 880 by 7390 / 15,
// rounded to 493. A minimised window is skipped and fitted when its state changes back.
void frmRptViewer::fitViewer() {
    if (isMinimized()) return;
    const double tpp = twipsPerPixel(logicalDpiX());
    const QSize windowTwips(int(std::lround(width() * tpp)), int(std::lround(height() * tpp)));
    const QPoint topLeftTwips(int(std::lround(m_viewer->x() * tpp)), int(std::lround(m_viewer->y() * tpp)));
    const std::optional<QSize> twips = viewerSizeTwips(windowTwips, topLeftTwips);
    // A window too small for the margins leaves the viewer at its last size.
    if (!twips) return;
    m_viewer->resize(int(std::lround(twips->width() / tpp)), int(std::lround(twips->height() / tpp)));
}

} // namespace quillon::reports::templates
