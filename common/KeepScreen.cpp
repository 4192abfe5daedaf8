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

KeepScreen::KeepScreen(QWidget* screen) : m_window(screen ? windowOf(screen) : nullptr) {
    if (!m_window)
        return;
    Holder* h = holderOf(m_window);
    if (!h)
        h = new Holder(m_window);
    ++h->depth;
}

KeepScreen::~KeepScreen() {
    if (!m_window)
        return;
    Holder* h = holderOf(m_window);
    if (!h || --h->depth > 0)
        return;
    if (h->deleteAsked) {
        // Posted from here, the deletion waits for the event loop that runs
        // the screen's code, after that code has returned.
        h->deleteAsked = false;
        m_window->deleteLater();
    }
}

bool KeepScreen::closed() const {
    if (!m_window)
        return true;
    const Holder* h = holderOf(m_window);
    return h && h->deleteAsked;
}

} // namespace quillon
