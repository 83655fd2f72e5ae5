#pragma once

#include "platform/Mixer.h"

#include <QtGlobal>
#include <chrono>
#include <cstdint>

// The level meter's source: the mixer's peak meter on the wave output, which reads the
// peak of what the player's engine sends to the speakers. Open the mixer, then find the
// meter once; readings are signed and may be negative. Not copyable: the details record
// points into the object. User-interface thread only.
class PeakMeter {
public:
    PeakMeter() = default;
    PeakMeter(const PeakMeter &) = delete;
    PeakMeter &operator=(const PeakMeter &) = delete;

    // Opens mixer device 0; false when there is none.
    bool openMixer();
    // Looks up the peak meter of the wave-output line; false when the mixer has none.
    bool findPeakControl();
    // The peak of the sound heard during the period that ends at moment, as far back as
    // the mixer remembers. A failed reading gives the previous one again.
    qint32 peakAt(std::chrono::steady_clock::time_point moment);

private:
    HMIXER m_mixer = 0;
    MIXERCONTROL m_control;
    MIXERCONTROLDETAILS m_details;
    std::int32_t m_value = 0;
};
