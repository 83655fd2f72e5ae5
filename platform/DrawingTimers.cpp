#include "platform/DrawingTimers.h"

#include <QEvent>
#include <QTimer>
#include <QWidget>

#include <algorithm>

namespace {
constexpr int ParkedInterval = 24 * 60 * 60 * 1000;
} // namespace

DrawingTimers::DrawingTimers(QWidget *window) : QObject(window), m_window(window) {
    m_window->installEventFilter(this);
}

void DrawingTimers::add(QTimer *timer, CatchUp catchUp) {
    m_timers.insert(timer, Entry{timer->interval(), std::move(catchUp)});
    timer->setTimerType(Qt::PreciseTimer);
    if (m_parked)
        timer->setInterval(ParkedInterval);
    connect(timer, &QTimer::timeout, this, [this, timer] { keepInStep(timer); });
}

// A timer whose interval divides this one's or is divided by it, and which is out of
// step with it, starts its count afresh now; from then on the shorter one fires with
// every tick of the longer one.
void DrawingTimers::keepInStep(QTimer *fired) {
    if (m_parked)
        return;
    for (auto it = m_timers.begin(); it != m_timers.end(); ++it) {
        QTimer *other = it.key();
        if (other == fired || !other->isActive())
            continue;
        const int shorter = std::min(other->interval(), fired->interval());
        const int longer = std::max(other->interval(), fired->interval());
        if (shorter <= 0 || longer % shorter != 0)
            continue;
        const int offset = other->remainingTime() % shorter;
        if (offset > 1 && offset < shorter - 1)
            other->start();
    }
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
