#include "platform/DrawingTimers.h"

#include <QEvent>
#include <QTimer>
#include <QWidget>

namespace {
constexpr int ParkedInterval = 24 * 60 * 60 * 1000;
} // namespace

DrawingTimers::DrawingTimers(QWidget *window) : QObject(window), m_window(window) {
    m_window->installEventFilter(this);
}

void DrawingTimers::add(QTimer *timer, CatchUp catchUp) {
    m_timers.insert(timer, Entry{timer->interval(), std::move(catchUp)});
    if (m_parked)
        timer->setInterval(ParkedInterval);
}

// Minimising and restoring also send these events, as the window system maps and
// unmaps the window.
bool DrawingTimers::eventFilter(QObject *watched, QEvent *event) {
    if (watched == m_window) {
        if (event->type() == QEvent::Hide)
            park();
        else if (event->type() == QEvent::Show)
            resume();
    }
    return QObject::eventFilter(watched, event);
}

void DrawingTimers::park() {
    if (m_parked)
        return;
    m_parked = true;
    for (auto it = m_timers.begin(); it != m_timers.end(); ++it)
        it.key()->setInterval(ParkedInterval);
}

void DrawingTimers::resume() {
    if (!m_parked)
        return;
    m_parked = false;
    for (auto it = m_timers.begin(); it != m_timers.end(); ++it) {
        QTimer *timer = it.key();
        const Entry &entry = it.value();
        const bool running = timer->isActive();
        const qint64 parkedFor = running ? ParkedInterval - timer->remainingTime() : 0;
        // Setting the interval of a running timer starts its count afresh.
        timer->setInterval(entry.interval);
        if (running)
            entry.catchUp(parkedFor / entry.interval);
    }
}
