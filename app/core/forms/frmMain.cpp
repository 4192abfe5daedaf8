/*
 * Builds the main menu panel: a picture with company labels over it on the left and a column of
 * buttons on the right. The buttons hold no logic of their own; they pass requests to the main
 * window, the version dialog or the services. The constructor fills only the status bar, so
 * activate has to run before the name and year labels show anything, and again whenever the
 * working context has changed.
 */
#include "frmMain.h"

#include "MDIMain.h"
#include "SharedProcs.h"
#include "frmVersion.h"

#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLinearGradient>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QPainter>
#include <QPushButton>
#include <QVBoxLayout>

namespace quillon {

const QString frmMain::kWebSite = QStringLiteral("http://www.quillon.example/");

namespace {

// The panel's picture: a quiet gradient with the program's name.
QPixmap panelPicture() {
    // As wide as the area it fills, 600 - 120 = 480 pixels; the label stretches the height from
    // 360 to 400.
    QPixmap pm(480, 360);
    QPainter p(&pm);
    QLinearGradient g(0, 0, 0, pm.height());
    g.setColorAt(0, QColor(0x1f, 0x3a, 0x5f));
    g.setColorAt(1, QColor(0x6f, 0x96, 0xc4));
    // A new pixmap has undefined content, so the gradient has to cover all of it before the text
    // is drawn.
    p.fillRect(pm.rect(), g);
    p.setPen(QColor(255, 255, 255, 220));
    QFont f = p.font();
    f.setPixelSize(44);
    f.setBold(true);
    p.setFont(f);
    p.drawText(QRect(0, 40, pm.width(), 80), Qt::AlignCenter, kAppTitle);
    f.setPixelSize(15);
    f.setBold(false);
    p.setFont(f);
    p.drawText(QRect(0, 110, pm.width(), 30), Qt::AlignCenter, QStringLiteral("Broker's Back Office"));
    return pm;
}

} // namespace

frmMain::frmMain(MDIMain& main, WorkingContext& ctx, Services services, QWidget* parent)
    : QWidget(parent), m_main(main), m_ctx(ctx), m_s(services) {
    setObjectName(QStringLiteral("frmMain"));
    setWindowTitle(QStringLiteral("Main Menu"));
    setWindowIcon(main.windowIcon());
    setFixedSize(600, 400);

    Image2 = new QLabel(this);
    Image2->setObjectName(QStringLiteral("Image2"));
    Image2->setPixmap(panelPicture());
    Image2->setScaledContents(true);

    picMenu = new QWidget(this);
    picMenu->setObjectName(QStringLiteral("picMenu"));
    picMenu->setFixedWidth(120);
    picMenu->setAutoFillBackground(true);
    // The layout is set on picMenu, and addButton makes its buttons children of picMenu, so
    // picMenu must exist before the first of them.
    auto* buttons = new QVBoxLayout(picMenu);
    buttons->setContentsMargins(8, 8, 8, 8);
    buttons->setSpacing(6);
    cmdShare = addButton("cmdShare", QStringLiteral("Share"));
    cmdFinance = addButton("cmdFinance", QStringLiteral("Finance"));
    cmdMaster = addButton("cmdMaster", QStringLiteral("Master"));
    cmdUtility = addButton("cmdUtility", QStringLiteral("Utility"));
    cmdCompany = addButton("cmdCompany", QStringLiteral("Cmpny"));
    cmdBackup = addButton("cmdBackup", QStringLiteral("New"));
    cmdTools = addButton("cmdTools", QStringLiteral("Tools"));
    cmdQuit = addButton("cmdQuit", QStringLiteral("&Quit"));
    for (QPushButton* b : {cmdShare, cmdFinance, cmdMaster, cmdUtility, cmdCompany, cmdBackup, cmdTools, cmdQuit})
        buttons->addWidget(b);

    auto* left = new QWidget(this);
    left->setObjectName(QStringLiteral("picInfo"));
    auto* grid = new QGridLayout(left);
    // The empty first row takes all spare height and pushes the labels to the bottom.
    grid->setRowStretch(0, 1);
    auto caption = [left](const QString& text) {
        auto* l = new QLabel(text, left);
        l->setStyleSheet(QStringLiteral("color: white; font-weight: bold;"));
        return l;
    };
    lblOwnName = new QLabel(left);
    lblOwnName->setObjectName(QStringLiteral("lblOwnName"));
    lblOwnInfo = new QLabel(left);
    lblOwnInfo->setObjectName(QStringLiteral("lblOwnInfo"));
    for (QLabel* l : {lblOwnName, lblOwnInfo}) l->setStyleSheet(QStringLiteral("color: white;"));
    lblWebSite = new QLabel(left);
    lblWebSite->setObjectName(QStringLiteral("lblWebSite"));
    lblWebSite->setText(QStringLiteral("<a href=\"%1\" style=\"color: #ffffcc;\">%1</a>").arg(kWebSite));
    // With this off, a click on the link raises linkActivated, and the address is opened through
    // the program's own command service instead of by Qt.
    lblWebSite->setOpenExternalLinks(false);
    lblWebSite->setCursor(Qt::PointingHandCursor);
    connect(lblWebSite, &QLabel::linkActivated, this, [this] { lblWebSite_Click(); });
    grid->addWidget(caption(QStringLiteral("Company         :")), 1, 0);
    grid->addWidget(lblOwnName, 1, 1);
    grid->addWidget(caption(QStringLiteral("Year            :")), 2, 0);
    grid->addWidget(lblOwnInfo, 2, 1);
    grid->addWidget(lblWebSite, 3, 0, 1, 2);
    grid->setColumnStretch(1, 1);

    auto* row = new QHBoxLayout(this);
    row->setContentsMargins(0, 0, 0, 0);
    row->setSpacing(0);
    row->addWidget(left, 1);
    row->addWidget(picMenu);
    // The picture is in no layout; stretchImage places it. It has to lie below its siblings or it
    // would cover the labels.
    Image2->lower();

    // Each menu button opens its menu of the main window at the button's centre.
    const QList<QPair<QPushButton*, QString>> menus = {{cmdShare, kMenuShare},
                                                       {cmdFinance, kMenuFinance},
                                                       {cmdMaster, kMenuMaster},
                                                       {cmdUtility, kMenuUtility},
                                                       {cmdTools, kMenuTools}};
    // The connections outlive the loop, so each lambda holds its own copy of the button and the
    // menu name; plain copies are made first because C++17 lambdas cannot capture structured
    // bindings. The centre is worked out at the click, so it is right after the window has moved.
    for (const auto& [button, name] : menus) {
        QPushButton* b = button;
        const QString menuName = name;
        connect(b, &QPushButton::clicked, this, [this, b, menuName] { m_main.popupNamed(menuName, buttonCentre(b)); });
    }
    connect(cmdCompany, &QPushButton::clicked, this, &frmMain::cmdCompany_Click);
    connect(cmdBackup, &QPushButton::clicked, this, &frmMain::cmdBackup_Click);
    connect(cmdQuit, &QPushButton::clicked, this, &frmMain::cmdQuit_Click);

    // On load: the company's name in the status bar.
    m_main.setOwnName(m_ctx.vOwnerInfo[0]);
}

// Adds no button to the layout; the constructor does that in a loop of its own, which sets the
// order from top to bottom.
QPushButton* frmMain::addButton(const char* name, const QString& caption) {
    auto* b = new QPushButton(caption, picMenu);
    b->setObjectName(QString::fromLatin1(name));
    b->setMinimumHeight(36);
    b->setAutoDefault(false);
    return b;
}

QPoint frmMain::buttonCentre(QPushButton* button) const { return button->mapToGlobal(button->rect().center()); }

// Covers everything left of the button column.
void frmMain::stretchImage() { Image2->setGeometry(0, 0, width() - picMenu->width(), height()); }

// Needs Image2 and picMenu. The constructor fixes the size before they exist, which works because
// Qt holds the resize event of a hidden widget back until it is shown.
void frmMain::resizeEvent(QResizeEvent* event) {
    QWidget::resizeEvent(event);
    stretchImage();
}

// Moves the surrounding sub-window, not the panel itself, and does nothing when the direct parent
// is not a sub-window inside an area.
void frmMain::centre() {
    auto* sub = qobject_cast<QMdiSubWindow*>(parentWidget());
    if (!sub || !sub->mdiArea()) return;
    const QSize area = sub->mdiArea()->viewport()->size();
    // Never goes below 0, so the top left corner stays in view in a small area: 500 wide with a
    // 620 wide window would give -60 and becomes 0.
    sub->move(std::max(0, (area.width() - sub->width()) / 2), std::max(0, (area.height() - sub->height()) / 2));
}

// Reads the name and year afresh each time, which is how a change of company reaches the labels.
void frmMain::activate() {
    centre();
    stretchImage();
    lblOwnName->setText(m_ctx.vOwnerInfo[0]);
    lblOwnInfo->setText(GetYearPeriodText(m_ctx).toUpper());
    cmdShare->setFocus();
}

void frmMain::cmdCompany_Click() { m_main.openCompanySelection(); }

// The dialog lives on the stack, so exec has to block until it is closed.
void frmMain::cmdBackup_Click() {
    frmVersion version(this);
    version.exec();
}

void frmMain::cmdQuit_Click() {
    // Anything but a clear Yes keeps the program running.
    if (m_s.prompter.yesNo(QStringLiteral("Are You Sure ?"), Icon::Question, kAppTitle) != Answer::Yes) return;
    // Ends the program as closing the main window does.
    m_main.close();
}

// The address is passed as a separate argument to the desktop's opener, which picks the user's
// browser.
void frmMain::lblWebSite_Click() { m_s.commands.startDetached(QStringLiteral("xdg-open"), {kWebSite}); }

} // namespace quillon
