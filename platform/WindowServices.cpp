#include "platform/WindowServices.h"

#include <QCoreApplication>
#include <QCursor>
#include <QDesktopServices>
#include <QGuiApplication>
#include <QMouseEvent>
#include <QPointer>
#include <QScreen>
#include <QUrl>
#include <QWidget>
#include <QWindow>

#include <algorithm>

namespace {
std::function<void(const QString &)> &urlOpener() {
    static std::function<void(const QString &)> opener;
    return opener;
}
// The window manager takes over the pointer once a move starts, so the move waits until
// the pointer leaves the drag distance with its button still held: a press and release in
// place stay a click or the first half of a double-click.
class PendingMove : public QObject {
    // Pixels of pointer travel that make a press a move: small, since the window stays
    // behind the pointer by this much, and yet more than a hand's jitter between clicks.
    static constexpr int MoveThreshold = 3;

public:
    static PendingMove &instance() {
        static PendingMove *pending = new PendingMove(qApp);
        return *pending;
    }

    void arm(QWindow *window) {
        m_window = window;
        m_start = QCursor::pos();
    }

protected:
    bool eventFilter(QObject *, QEvent *event) override {
        if (m_window.isNull())
            return false;
        if (event->type() == QEvent::MouseButtonRelease) {
            m_window = nullptr;
        } else if (event->type() == QEvent::MouseMove) {
            const auto *move = static_cast<QMouseEvent *>(event);
            if (move->buttons() == Qt::NoButton) {
                m_window = nullptr;
            } else if ((move->globalPosition().toPoint() - m_start).manhattanLength() >=
                       MoveThreshold) {
                std::exchange(m_window, nullptr)->startSystemMove();
            }
        }
        return false;
    }

private:
    explicit PendingMove(QObject *parent) : QObject(parent) { qApp->installEventFilter(this); }

    QPointer<QWindow> m_window;
    QPoint m_start;
};
} // namespace

void DragWindow(QWidget *window) {
    if (!window)
        return;
    if (QWindow *handle = window->window()->windowHandle())
        PendingMove::instance().arm(handle);
}

void KeepOnScreen(QWidget *window) {
    QWidget *top = window ? window->window() : nullptr;
    if (!top)
        return;
    const QRect frame = top->frameGeometry();
    QScreen *screen = QGuiApplication::screenAt(frame.center());
    if (!screen)
        screen = top->screen();
    if (!screen)
        return;
    const QRect area = screen->availableGeometry();
    const int x = std::max(area.left(), std::min(frame.left(), area.right() + 1 - frame.width()));
    const int y = std::max(area.top(), std::min(frame.top(), area.bottom() + 1 - frame.height()));
    if (x != frame.left() || y != frame.top())
        top->move(top->pos() + QPoint(x - frame.left(), y - frame.top()));
}

void MakeTopmost(QWidget *window) {
    if (!window)
        return;
    QWidget *top = window->window();
    if (top->windowFlags().testFlag(Qt::WindowStaysOnTopHint))
        return;
    // Changing the flags of a shown window hides it; show it again where it was.
    const bool wasVisible = top->isVisible();
    top->setWindowFlag(Qt::WindowStaysOnTopHint, true);
    if (wasVisible)
        top->show();
}

void OpenUrl(const QString &address) {
    if (urlOpener())
        urlOpener()(address);
    else
        QDesktopServices::openUrl(QUrl(address, QUrl::StrictMode));
    QCoreApplication::processEvents();
}

void setUrlOpenerForTesting(std::function<void(const QString &)> opener) {
    urlOpener() = std::move(opener);
}

void prepareWindowSystem() {
    if (!qEnvironmentVariableIsSet("QT_XCB_NO_MITSHM"))
        qputenv("QT_XCB_NO_MITSHM", "1");
}
