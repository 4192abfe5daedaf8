#include "KeepScreen.h"

#include <QEvent>
#include <QMdiSubWindow>

namespace quillon {

namespace {

// Lives on the held window; swallows its deletion while held.
class Holder : public QObject {
public:
    explicit Holder(QWidget* window) : QObject(window) {
        setObjectName(QStringLiteral("KeepScreenHolder"));
        window->installEventFilter(this);
    }
    int depth = 0;
    bool deleteAsked = false;

    bool eventFilter(QObject* watched, QEvent* event) override {
        if (event->type() == QEvent::DeferredDelete && watched == parent() && depth > 0) {
            deleteAsked = true;
            return true;
        }
        return false;
    }
};

Holder* holderOf(QWidget* window) {
    return window->findChild<Holder*>(QStringLiteral("KeepScreenHolder"), Qt::FindDirectChildrenOnly);
}

} // namespace

QWidget* KeepScreen::windowOf(QWidget* widget) {
    for (QWidget* w = widget; w; w = w->parentWidget()) {
        if (qobject_cast<QMdiSubWindow*>(w) || w->isWindow())
            return w;
    }
    return nullptr;
}

namespace {

// The widgets a close deletes: the window, and in an MDI subwindow the
// screen it holds too (a screen deleted on close is closed with it).
QList<QWidget*> heldBy(QWidget* window) {
    QList<QWidget*> out{window};
    if (const auto* sub = qobject_cast<QMdiSubWindow*>(window); sub && sub->widget())
        out << sub->widget();
    return out;
}

} // namespace

KeepScreen::KeepScreen(QWidget* screen) {
    QWidget* window = screen ? windowOf(screen) : nullptr;
    if (!window)
        return;
    for (QWidget* w : heldBy(window)) {
        Holder* h = holderOf(w);
        if (!h)
            h = new Holder(w);
        ++h->depth;
        m_held << w;
    }
}

KeepScreen::~KeepScreen() {
    for (const QPointer<QWidget>& w : std::as_const(m_held)) {
        Holder* h = w ? holderOf(w) : nullptr;
        if (!h || --h->depth > 0)
            continue;
        if (h->deleteAsked) {
            // Posted from here, the deletion waits for the event loop that runs
            // the screen's code, after that code has returned.
            h->deleteAsked = false;
            w->deleteLater();
        }
    }
}

bool KeepScreen::closed() const {
    if (m_held.isEmpty())
        return true;
    for (const QPointer<QWidget>& w : m_held) {
        const Holder* h = w ? holderOf(w) : nullptr;
        if (!w || (h && h->deleteAsked))
            return true;
    }
    return false;
}

} // namespace quillon
