// The level meter: a chart-recorder trace of the playback peak across picPeakVol. Timer6
// ticks every 16 ms, the period the original window timers gave its 1 ms interval, so the
// trace sweeps at the speed users knew. Figures go into the box's backing image.
#include "app/Jorvane.h"
#include "app/PeakVolBox.h"
#include "app/frmPlayer.h"
#include "audio/MeterTrace.h"
#include "audio/Module2.h"
#include "settings/frmPref.h"

#include <QLineEdit>
#include <QTimer>

void frmPlayer::connectLevelMeter() {
    connect(m_timer6, &QTimer::timeout, this, &frmPlayer::Timer6_Timer);
}

// Not finding the peak meter is no failure of start-up: the meter then draws nothing.
bool frmPlayer::prepareLevelMeter() {
    const bool found = ::PrepareLevelMeter(MixerHandle, PeakControl, PeakDetails, &m_peakValue);
    ProgressBar2()->setEnabled(found);
    return true;
}

// A failing mixer query leaves the value buffer as it was, which is drawn again.
void frmPlayer::Timer6_Timer() {
    if (!ProgressBar2()->isEnabled())
        return;
    PeakDetails.dwControlID = PeakControl.dwControlID;
    PeakDetails.cMultipleItems = PeakControl.cMultipleItems;
    mixerGetControlDetailsA(MixerHandle, &PeakDetails, MIXER_GETCONTROLDETAILSF_VALUE);
    LevelValue = MeterTrace::magnitude(m_peakValue);

    const float y = MeterTrace::height(LevelValue);
    m_picPeakVol->drawFigure(TraceX - MeterTrace::FigureWidth, TraceLastY, TraceX, y);
    TraceLastY = y;

    if (const auto next = MeterTrace::advanced(TraceX, jorvane().pref()->Int2()->text()))
        TraceX = *next;
    if (TraceX >= MeterTrace::WrapAt) {
        m_picPeakVol->Cls();
        TraceX = 0;
    }
}
