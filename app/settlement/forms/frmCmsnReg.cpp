/*
 * Shows the commission summary per client on the filter frame that RegisterScreen provides. Enter
 * leads through the filter boxes to the Display button, which reads the filter, loads the rows and
 * shows them in the list. The exchange check and the step after the last account box are its own;
 * the other boxes are checked by the base class. Toolbar, button and F7 all end in SetDataSource.
 */
#include "frmCmsnReg.h"

#include "CommissionRegister.h"
#include "MasterScreen.h"
#include "SharedForms.h"

#include <QAction>
#include <QComboBox>
#include <QGridLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QToolBar>
#include <QTreeWidget>

namespace quillon::settlement {

frmCmsnReg::frmCmsnReg(WorkingContext& ctx, const Services& services, QWidget* parent)
    : RegisterScreen(ctx, services, QStringLiteral("frmCmsnReg"), QStringLiteral("Commission Register"),
                     QStringLiteral("COMMISSION REGISTER"), QStringLiteral("tlbCmsnReg"),
                     {QStringLiteral("Display"), QStringLiteral("Prnt"), QString(), QStringLiteral("Return"), QString(),
                      QStringLiteral("Help")},
                     QStringLiteral("lvwCmsnReg"), false, QStringLiteral("F7 - DISPLAY | ALT+P - PRINT | ALT+R - RETURN"),
                     parent) {
    lvwCmsnReg = list;
    lblTitle->setText(QStringLiteral("CLIENTWISE COMMISSION SUMMARY"));
    // The base class fills columns 0 to 5 of the filter grid, so the button goes into column 6 and
    // the empty column 7 takes the spare width.
    cmdDisplay = new QPushButton(QStringLiteral("Display"), m_body);
    cmdDisplay->setObjectName(QStringLiteral("cmdDisplay"));
    cmdDisplay->setAutoDefault(false);
    m_grid->addWidget(cmdDisplay, 1, 6);
    m_grid->setColumnStretch(7, 1);
    // The button gets the filter for its keys but is not added to m_boxes, so entering or leaving
    // it starts no box check.
    cmdDisplay->installEventFilter(this);
    enableColumnSort(lvwCmsnReg);

    connect(cmdDisplay, &QPushButton::clicked, this, [this] { SetDataSource(QString()); });
    // The toolbar's Display runs the frame's Display; Help has no text behind it.
    connect(actions.value(QStringLiteral("Display")), &QAction::triggered, cmdDisplay, &QPushButton::click);
    // The button was asked for as Prnt, but that is only its caption; its action is stored under
    // Print.
    connect(actions.value(QStringLiteral("Print")), &QAction::triggered, this, &frmCmsnReg::Print);
    connect(actions.value(QStringLiteral("Return")), &QAction::triggered, this, &frmCmsnReg::Return);
    // The screen opens without an exchange, which its check accepts.
    cmbExchange->setCurrentIndex(-1);
}

// The rows are loaded before showRegister clears the list, so after a database error the previous
// rows are still there. Busy is switched off before the message appears, and the focus goes to the
// list only on success.
void frmCmsnReg::SetDataSource(const QString&) {
    if (!m_ctx.vDb)
        return;
    Freeze freeze(this);
    m_s.prompter.setBusy(true);
    try {
        showRegister(lvwCmsnReg, commissionColumns(), loadCommissionRegister(*m_ctx.vDb, filter()));
    } catch (const DbError& e) {
        m_s.prompter.setBusy(false);
        m_s.prompter.message(e.text(), Icon::Critical, kAppTitle);
        return;
    }
    m_s.prompter.setBusy(false);
    lvwCmsnReg->setFocus();
}

bool frmCmsnReg::validate(QWidget* control) {
    if (control == cmbExchange) {
        // No exchange: the settlements are simply emptied.
        cmbSettCode->clear();
        if (!cmbExchange->currentText().isEmpty() && m_ctx.vDb) {
            try {
                cmbSettCode->addItems(tradeSettlements(*m_ctx.vDb, cmbExchange->currentText(), false));
            } catch (const DbError& e) {
                return fail(e.text(), cmbExchange);
            }
        }
        // Adding the settlements makes the first one current; the text is emptied so that no
        // settlement is chosen until the user picks one.
        cmbSettCode->setEditText(QString());
        cmbSettCode->setFocus();
        return true;
    }
    return RegisterScreen::validate(control);
}

// Reached when the second account box has passed. With the button focused, a further Enter
// displays the register.
void frmCmsnReg::afterAccounts() { cmdDisplay->setFocus(); }

void frmCmsnReg::Print() {
    printThrough(QStringLiteral("Print Option -> Clientwise Commission Summary"), QStringLiteral("CmsnReg"));
}

void frmCmsnReg::Return() { masters::closeScreen(this); }

bool frmCmsnReg::eventFilter(QObject* watched, QEvent* event) {
    if (event->type() == QEvent::KeyPress) {
        auto* key = static_cast<QKeyEvent*>(event);
        // Answers true even for a disabled action, so the key goes no further.
        const auto press = [this](const QString& name) {
            QAction* a = actions.value(name);
            if (a && a->isEnabled())
                a->trigger();
            return true;
        };
        if (key->key() == Qt::Key_F7 && key->modifiers() == Qt::NoModifier)
            return press(QStringLiteral("Display"));
        if (key->modifiers() == Qt::AltModifier && key->key() == Qt::Key_P)
            return press(QStringLiteral("Print"));
        if (key->modifiers() == Qt::AltModifier && key->key() == Qt::Key_R)
            return press(QStringLiteral("Return"));
        // With autoDefault off, the button does not react to Enter by itself, so the click is made
        // here.
        if (watched == cmdDisplay && (key->key() == Qt::Key_Return || key->key() == Qt::Key_Enter)) {
            cmdDisplay->click();
            return true;
        }
    }
    return RegisterScreen::eventFilter(watched, event);
}

frmCmsnReg* createCmsnReg(WorkingContext& ctx, const Services& services, QWidget* parent) {
    return masters::deleteOnClose(new frmCmsnReg(ctx, services, parent));
}

} // namespace quillon::settlement
