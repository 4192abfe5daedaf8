/*
 * Shows a fixed list of release notes in a small dialog centred on the screen. The constructor
 * fills the list widget from lines, which builds the texts without needing a window, so they can
 * also be read on their own.
 */
#include "frmVersion.h"

#include <QGuiApplication>
#include <QListWidget>
#include <QScreen>
#include <QVBoxLayout>

namespace quillon {

// The list and layout are children of the dialog and are deleted with it. parent may be null: the
// icon is then left alone and the primary screen is used.
frmVersion::frmVersion(QWidget* parent)
    : QDialog(parent, Qt::Dialog | Qt::WindowTitleHint | Qt::WindowCloseButtonHint | Qt::MSWindowsFixedSizeDialogHint) {
    setObjectName(QStringLiteral("frmVersion"));
    setWindowTitle(QStringLiteral("New Updates"));
    if (parent) setWindowIcon(parent->window()->windowIcon());
    lvVersion = new QListWidget(this);
    lvVersion->setObjectName(QStringLiteral("lvVersion"));
    lvVersion->addItems(lines());
    auto* layout = new QVBoxLayout(this);
    layout->addWidget(lvVersion);
    // Must come before the move, which uses rect() to find the dialog's own centre.
    setFixedSize(560, 300);
    // Centres on the screen's available area, not on the parent. An area of 1920 by 1040 at the
    // origin gives (959, 519) - (279, 149) = (680, 370). Without a screen the position is left to
    // the window system.
    if (QScreen* screen = parent ? parent->screen() : QGuiApplication::primaryScreen())
        move(screen->availableGeometry().center() - rect().center());
}

// Returns the heading followed by one indented entry for each change; the order here is the order
// shown.
QStringList frmVersion::lines() {
    const QString indent = QStringLiteral("     ");
    QStringList out = {QStringLiteral("Version 6.50")};
    for (const char* line : {"Exchange Interportability -> Merge Trades in single Settlement",
                             "Brokerage Calc -> Auto Process Brokerage After C/F Process on Expiry",
                             "Finance -> Multi-Year Compare Balance Sheet - Profit & Loss Statement",
                             "Reporting -> Script Filter Option in Sauda Register (Cumulative) Report & Export",
                             "General/Book Master -> Sorting Option",
                             "Brokerage -> When Brkg is Higher Than Mkt Price Then Negative Posting Should be Done",
                             "Year-End C/F -> Auto Create Series In New Year While Sauda C/F Process in New Year",
                             "Ledger -> Multi-Level Ledger View",
                             "Posting of Zero Amount Bill in Ledger",
                             "Ledger -> Filter For ALL/Bills/JV/Pymt-Rcpt",
                             "Detail Bill -> Remove Expiried Pos on Expiry Date",
                             "View -> General/Party Ledger view with zero balance / non zero balance"})
        out << indent + QString::fromUtf8(line);
    return out;
}

} // namespace quillon
