// The level meter: a chart-recorder trace of the playback peak across the meter's box. A
// figure stands for FigurePeriod of sound, so the trace sweeps at its designed speed; the
// meter's timer wakes with the title's, every 100 ms, and draws the figures of the periods
// that ended since, each read for its own moment. Figures go into the box's backing image,
// the figures of one wake-up together.
#include "app/PlaybackSession.h"
#include "audio/MeterTrace.h"
#include "player/LevelMeterBox.h"
#include "player/PlayerWindow.h"

#include <QLineF>
#include <QList>
#include <QTimer>

namespace {
// Each figure of the trace stands for this much sound.
constexpr std::chrono::milliseconds FigurePeriod{16};
// At most this many figures are made up when the window shows again (about 16 s).
constexpr int MostFiguresCaughtUp = 1000;
} // namespace

void PlayerWindow::connectLevelMeter() {
    connect(m_levelMeterTimer, &QTimer::timeout, this,
            [this] { drawDueFigures(std::chrono::milliseconds(m_levelMeterTimer->interval())); });
}

// Not finding the peak meter is no failure of start-up: the meter then draws nothing.
bool PlayerWindow::findPeakMeter() {
    m_session->setPeakMeterFound(m_peakMeter.findPeakControl());
    return true;
}

void PlayerWindow::drawMeterFigure() {
    QList<QLineF> figures;
    meterFigure(std::chrono::steady_clock::now(), figures);
    if (!figures.isEmpty())
        m_levelMeter->drawFigures(figures);
}

// A meter switched on again starts with the periods since its timer started.
void PlayerWindow::drawDueFigures(std::chrono::milliseconds running) {
    const auto now = std::chrono::steady_clock::now();
    const auto earliest = now - std::min(running, FigurePeriod * MostFiguresCaughtUp);
    if (m_nextFigureAt < earliest)
        m_nextFigureAt = earliest + FigurePeriod;
    QList<QLineF> figures;
    for (; m_nextFigureAt <= now; m_nextFigureAt += FigurePeriod)
        meterFigure(m_nextFigureAt, figures);
    if (!figures.isEmpty())
        m_levelMeter->drawFigures(figures);
}

// One figure of the meter, reading the peak of the period heard up to the moment, added
// to the figures still to be drawn. A failing reading gives the previous one, which is
// drawn again. The wrap clears the box at once, and with it the figures not yet drawn,
// which it would have erased.
void PlayerWindow::meterFigure(std::chrono::steady_clock::time_point moment,
                               QList<QLineF> &figures) {
    if (!m_session->peakMeterFound())
        return;
    window();
    const qint32 level = MeterTrace::magnitude(m_peakMeter.peakAt(moment));

    const float y = MeterTrace::height(level);
    figures.append(QLineF(m_traceX - MeterTrace::FigureWidth, m_traceLastY, m_traceX, y));
    m_traceLastY = y;

    if (const auto next = MeterTrace::advanced(m_traceX, m_meterStep))
        m_traceX = *next;
    if (m_traceX >= MeterTrace::WrapAt) {
        figures.clear();
        m_levelMeter->Cls();
        m_traceX = 0;
    }
}
