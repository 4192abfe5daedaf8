#pragma once
// The template report viewer: one window (frmRptViewer) whose one control
// (CRViewer) shows a laid-out template report a page at a time, pages through
// it, zooms, prints it on a Qt printer, saves it as PDF and copies its detail
// rows to a spreadsheet.
//
// The window sees every key first: Esc closes it (and so deletes it); every
// other key goes on to the viewer control, whose paging keys are those of
// the text report previewer (Ctrl+Home, Ctrl+PageUp or Ctrl+P, Ctrl+PageDown
// or Ctrl+N, Ctrl+End). The control fills the window but for a margin of 150
// twips on the right and 200 below.

#include "Components.h"
#include "templates/TemplateRender.h"

#include <QTextDocument>
#include <QWidget>

#include <functional>
#include <optional>

class QAction;
class QKeyEvent;
class QLabel;
class QPrinter;
class QScrollArea;
class QToolBar;

namespace quillon::reports::templates {

// --- the size rule ----------------------------------------------------------

// Twips per pixel at a resolution (15 at 96 dots per inch).
double twipsPerPixel(double dotsPerInch);
// The control's size, in twips, for the window's size: its width less the
// control's left and 150, its height less the control's top and 200. None
// when the result cannot be applied (a negative size, as a minimised window
// gives).
std::optional<QSize> viewerSizeTwips(const QSize& windowTwips, const QPoint& controlTopLeftTwips = {});

// --- the viewer control -------------------------------------------------------

// Asks the user for the printer and its settings; false when cancelled.
// pageCount bounds the page range the user may pick.
using PrinterChooser = std::function<bool(QPrinter& printer, int pageCount, QWidget* parent)>;

class TemplatePageView;

class CRViewer : public QWidget {
    Q_OBJECT
public:
    explicit CRViewer(QWidget* parent = nullptr);
    ~CRViewer() override;

    // Shows a report in place of the one shown so far, from its first page.
    void setReport(const TemplateReport& report, const RenderedReport& rendered);
    const TemplateReport& report() const { return m_report; }
    const RenderedReport& rendered() const { return m_rendered; }

    // The host's seams: the prompter asks where to save the PDF and tells
    // what failed; the commands open the spreadsheet copy.
    void setHost(const ComponentHost& host) { m_host = host; }
    // The print dialog unless set.
    void setPrinterChooser(PrinterChooser chooser);
    // Where the spreadsheet copy goes: the installation's Export folder
    // unless set.
    void setExportFolder(const QString& folder) { m_exportFolder = folder; }

    // Paging: 1-based; 0 of 0 for a report without pages.
    int currentPage() const;
    int pageCount() const;
    void firstPage();
    void previousPage();
    void nextPage();
    void lastPage();
    void showPage(int page);
    // "Page n of m".
    QString pageLabel() const;
    // The shown page as a document; its plain text is the page's text.
    const QTextDocument& pageDocument() const { return m_document; }

    // Zoom, in percent of the 10-point page.
    int zoom() const;
    void zoomIn();
    void zoomOut();

    // The toolbar's commands.
    void print();
    // Returns the file written; empty when cancelled or failed.
    QString savePdf();
    // Returns the workbook written; empty when it could not be written.
    QString copyToSpreadsheet();

    // The viewer's keys; true when the key was one of them (and acted on).
    bool handleKey(const QKeyEvent& key);

protected:
    void keyPressEvent(QKeyEvent* event) override;

private:
    void refresh();
    void setZoomIndex(int index);
    void tell(const QString& text);

    TemplateReport m_report;
    RenderedReport m_rendered;
    ComponentHost m_host;
    PrinterChooser m_chooser;
    QString m_exportFolder;
    int m_page = 0;  // 0-based
    int m_zoomIndex;
    QTextDocument m_document;

    QToolBar* m_toolBar = nullptr;
    QLabel* m_lblPage = nullptr;
    QScrollArea* m_scroll = nullptr;
    TemplatePageView* m_view = nullptr;
    QAction* m_actFirst = nullptr;
    QAction* m_actPrevious = nullptr;
    QAction* m_actNext = nullptr;
    QAction* m_actLast = nullptr;
};

// --- the window ----------------------------------------------------------------

class frmRptViewer : public QWidget {
    Q_OBJECT
public:
    // Deletes itself when closed.
    explicit frmRptViewer(QWidget* parent = nullptr);

    CRViewer* viewer() const { return m_viewer; }
    void setHost(const ComponentHost& host) { m_viewer->setHost(host); }

    // Lays the report out and shows it in place of the one shown. Throws
    // what the layout throws (a template without a definition); the shown
    // report stays then.
    void showReport(const TemplateReport& report);
    // Shows a report already laid out.
    void showRendered(const TemplateReport& report, const RenderedReport& rendered);

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;
    void changeEvent(QEvent* event) override;

private:
    void watchKeys(QObject* object);
    void fitViewer();

    CRViewer* m_viewer = nullptr;
};

} // namespace quillon::reports::templates
