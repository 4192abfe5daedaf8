#pragma once
// The preview window: one report text file, a page at a time, with its
// printer codes shown as sizes, boldness and colours. From it the user pages
// (toolbar and keys), finds text on the shown page, saves a copy of the whole
// file and prints it.
//
// Each window keeps its own report: the source path, page length and title
// it was opened with, and the file's bytes as it read them at its first
// showing, so that a later preview (which changes the shared settings, and
// may write the same report file again) leaves an open window as it was. The
// colours, the printer device, the remembered font and the remembered search
// text are read from the shared settings when they are needed.
//
// The shown page is written to the page file "Morvale.txt" and the blocks of
// a page-printer print to "Gui.txt", both in a private temporary folder of
// the window that goes with it.

#include "Components.h"
#include "ReportPages.h"

#include <QTemporaryDir>
#include <QWidget>

#include <memory>
#include <optional>

class QFrame;
class QLabel;
class QLineEdit;
class QMenu;
class QPushButton;
class QScrollBar;
class QTextEdit;
class QToolBar;
class QKeyEvent;

namespace quillon::preview {

class BlockPrinter;

// What a window shows, taken from the settings when it opens.
struct ReportRequest {
    QString source;
    QString pageLength;
    QString title;    // empty: "Preview"
};

class PreviewWindow : public QWidget {
    Q_OBJECT
public:
    PreviewWindow(const ReportRequest& request, const ComponentHost& host, QWidget* parent = nullptr);
    ~PreviewWindow() override;

    // Finds text on the shown page, from the caret on (after the previous
    // hit when the caret still stands on it), and selects it; reports
    // "String Not Found '...'" otherwise.
    void vMasterFind(const QString& findText);

    // The page printer for "GUI based" printing; a Qt printer with its print
    // dialog unless set.
    void setBlockPrinter(std::unique_ptr<BlockPrinter> printer);

    // The toolbar's actions and the print menu's items.
    void firstPage();
    void previousPage();
    void nextPage();
    void lastPage();
    void openPrintMenu();
    void saveCopy();
    void showFind();
    void printRaw();       // "DOS based"
    void printBlocks();    // "GUI based"

    int currentPage() const;
    int pageCount() const;
    QString pageFilePath() const;
    QString blockFilePath() const;

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;
    void showEvent(QShowEvent* event) override;
    void changeEvent(QEvent* event) override;
    void closeEvent(QCloseEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;

private:
    void buildUi();
    void layOut();
    void load();
    void showCurrentPage();
    void changePage(bool reload);
    void showFailure(const QString& text);
    bool handleKey(QObject* watched, const QKeyEvent* key);
    void caretToStart();
    void findFromPanel();
    void scrollBarMoved(int value);
    void caretMoved();
    void busy(bool on);
    std::unique_ptr<ReportFile> reportForOutput() const;
    // The file raw printing hands to the spooler: the window's own copy of
    // the report in its folder, else the source.
    QString rawCopyPath() const;

    ReportRequest m_request;
    ComponentHost m_host;
    QTemporaryDir m_folder;
    std::unique_ptr<ReportFile> m_report;
    std::optional<Pager> m_pager;
    std::unique_ptr<BlockPrinter> m_blockPrinter;
    bool m_firstShow = true;
    bool m_loading = false;
    bool m_syncingScroll = false;
    // Where the last find's hit starts, while the caret may still stand on it.
    std::optional<qsizetype> m_lastHit;

    QToolBar* m_tbrMain = nullptr;
    QWidget* m_picToolBar = nullptr;
    QLabel* m_lblHedar = nullptr;
    QLabel* m_lblPage = nullptr;
    QFrame* m_shpBack = nullptr;
    QFrame* m_shpFront = nullptr;
    QTextEdit* m_richDisp = nullptr;
    QScrollBar* m_vScrollBar = nullptr;
    QFrame* m_picFind = nullptr;
    QLineEdit* m_txtFind = nullptr;
    QPushButton* m_lblFind = nullptr;
    QPushButton* m_lblCancel = nullptr;
    QMenu* m_mnuPrint = nullptr;
};

} // namespace quillon::preview
