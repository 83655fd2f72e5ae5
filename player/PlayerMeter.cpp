// The level meter: a chart-recorder trace of the playback peak across picPeakVol. A figure
// stands for 16 ms, the period the original window timers gave Timer6's 1 ms interval, so
// the trace sweeps at the speed users knew; Timer6 itself wakes every 50 ms and draws the
// figures of the periods that ended since, each read for its own moment. Figures go into
// the box's backing image.
#include "app/Jorvane.h"
#include "player/LevelMeterBox.h"
#include "player/PlayerWindow.h"
#include "audio/MeterTrace.h"
#include "audio/MixerLookup.h"
#include "settings/PreferencesWindow.h"

#include <QLineEdit>
#include <QTimer>

namespace {
constexpr std::chrono::milliseconds FigurePeriod{16};
// At most this many figures are made up when the window shows again (about 16 s).
constexpr int MostFiguresCaughtUp = 1000;
} // namespace

void PlayerWindow::connectLevelMeter() {
    connect(m_timer6, &QTimer::timeout, this,
            [this] { drawDueFigures(std::chrono::milliseconds(m_timer6->interval())); });
}

// Not finding the peak meter is no failure of start-up: the meter then draws nothing.
bool PlayerWindow::prepareLevelMeter() {
    const bool found = ::PrepareLevelMeter(MixerHandle, PeakControl, PeakDetails, &m_peakValue);
    ProgressBar2()->setEnabled(found);
    return true;
}

void PlayerWindow::Timer6_Timer() {
    meterFigure(std::chrono::steady_clock::now());
}

// A meter switched on again starts with the periods since its timer started.
void PlayerWindow::drawDueFigures(std::chrono::milliseconds running) {
    const auto now = std::chrono::steady_clock::now();
    const auto earliest = now - std::min(running, FigurePeriod * MostFiguresCaughtUp);
    if (m_nextFigureAt < earliest)
        m_nextFigureAt = earliest + FigurePeriod;
    for (; m_nextFigureAt <= now; m_nextFigureAt += FigurePeriod)
        meterFigure(m_nextFigureAt);
}

// One tick of the meter, reading the peak of the 16 ms heard up to the moment. A failing
// mixer query leaves the value buffer as it was, which is drawn again.
void PlayerWindow::meterFigure(std::chrono::steady_clock::time_point moment) {
    if (!ProgressBar2()->isEnabled())
        return;
    PeakDetails.dwControlID = PeakControl.dwControlID;
    PeakDetails.cMultipleItems = PeakControl.cMultipleItems;
    mixerGetControlDetailsAt(MixerHandle, &PeakDetails, MIXER_GETCONTROLDETAILSF_VALUE, moment);
    LevelValue = MeterTrace::magnitude(m_peakValue);

    const float y = MeterTrace::height(LevelValue);
    m_picPeakVol->drawFigure(TraceX - MeterTrace::FigureWidth, TraceLastY, TraceX, y);
    TraceLastY = y;

    if (const auto next = MeterTrace::advanced(TraceX, m_meterStep))
        TraceX = *next;
    if (TraceX >= MeterTrace::WrapAt) {
        m_picPeakVol->Cls();
        TraceX = 0;
    }
}
