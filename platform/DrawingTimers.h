#pragma once

#include <QHash>
#include <QObject>
#include <functional>

class QTimer;
class QWidget;

// Timers whose only work is drawing in one window. While the window is hidden (in the
// notification area, behind the strip, minimised) they do not wake the program: each
// one that is switched on is parked on a day-long interval, so that it still counts as
// switched on and can be stopped or started as usual. When the window shows again, each
// is handed the number of its ticks that were missed, to bring its picture up to date
// at once, and runs on at its own interval. Timers whose intervals divide one another
// are kept in step, so that they draw in one wake-up of the program as often as they
// can; they keep time precisely, so that they stay in step. User-interface thread only; the
// timers and the window must outlive this object.
class DrawingTimers : public QObject {
    Q_OBJECT
public:
    using CatchUp = std::function<void(qint64 missedTicks)>;

    explicit DrawingTimers(QWidget *window);
    void add(QTimer *timer, CatchUp catchUp);

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    struct Entry {
        int interval = 0;
        CatchUp catchUp;
    };
    void park();
    void resume();
    void keepInStep(QTimer *fired);

    QWidget *m_window;
    QHash<QTimer *, Entry> m_timers;
    bool m_parked = false;
};
