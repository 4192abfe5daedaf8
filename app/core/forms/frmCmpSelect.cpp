/*
 * Shows the profiles of the working context as a numbered list and hands the chosen number to a
 * callback. The constructor fills the list and connects Ok and row activation to accept, which
 * runs the callback while the dialog is still open and keeps its answer for the caller to read.
 */
#include "frmCmpSelect.h"

#include "Context.h"
#include "Seams.h"

#include <QHeaderView>
#include <QLabel>
#include <QPushButton>
#include <QTreeWidget>
#include <QVBoxLayout>

namespace quillon {

namespace {
int twips(int value) { return value / 15; }
} // namespace

frmCmpSelect::frmCmpSelect(const WorkingContext& ctx, std::function<bool(const QString&)> switchTo, QWidget* parent)
    : QDialog(parent), m_switchTo(std::move(switchTo)), m_list(new QTreeWidget(this)) {
    setObjectName(QStringLiteral("frmCmpSelect"));
    setWindowTitle(kAppTitle);
    if (parent) setWindowIcon(parent->windowIcon());
    setModal(true);

    auto* label = new QLabel(QStringLiteral("Company Profiles"), this);
    m_list->setObjectName(QStringLiteral("lvwCompany"));
    m_list->setRootIsDecorated(false);
    m_list->setHeaderLabels({QStringLiteral("No."), QStringLiteral("Company Name")});
    // 300 / 15 gives 20 pixels, so the minimum of 36 applies.
    m_list->header()->resizeSection(0, std::max(twips(300), 36));
    m_list->header()->resizeSection(1, twips(4343));
    // Stops at the smaller of the count and the list's size. Numbers start at 1, so profile n sits
    // at index n - 1.
    for (int n = 1; n <= ctx.vProfileCount && n <= ctx.profiles.size(); ++n) {
        auto* row = new QTreeWidgetItem(m_list, {QString::number(n), ctx.profiles.at(n - 1).name});
        if (n == ctx.vCompanyNo) m_list->setCurrentItem(row);
    }

    auto* ok = new QPushButton(QStringLiteral("Ok"), this);
    ok->setObjectName(QStringLiteral("cmdOk"));
    ok->setDefault(true);
    auto* cancel = new QPushButton(QStringLiteral("Cancel"), this);
    cancel->setObjectName(QStringLiteral("cmdCancel"));
    connect(ok, &QPushButton::clicked, this, &frmCmpSelect::accept);
    connect(cancel, &QPushButton::clicked, this, &frmCmpSelect::reject);
    connect(m_list, &QTreeWidget::itemActivated, this, &frmCmpSelect::accept);

    auto* buttons = new QHBoxLayout;
    buttons->addStretch();
    buttons->addWidget(ok);
    buttons->addWidget(cancel);
    auto* layout = new QVBoxLayout(this);
    layout->addWidget(label);
    layout->addWidget(m_list);
    layout->addLayout(buttons);
    resize(twips(4343) + 60, 220);
}

void frmCmpSelect::accept() {
    QTreeWidgetItem* row = m_list->currentItem();
    // Without a selected row or a callback nothing is switched and m_switched stays true. The
    // callback gets the number as text from the first column.
    if (row && row->isSelected() && m_switchTo) m_switched = m_switchTo(row->text(0));
    QDialog::accept();
}

} // namespace quillon
