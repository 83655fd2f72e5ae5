/*
 * Wraps the mixer: openMixer fills m_mixer, findPeakControl fills the control and points its
 * details at m_value, and peakAt reads into that buffer.
 */
#include "platform/PeakMeter.h"

#include "platform/MixerLookup.h"

bool PeakMeter::openMixer() {
    return mixerOpen(&m_mixer, 0, 0, 0, 0) == MMSYSERR_NOERROR;
}

bool PeakMeter::findPeakControl() {
    return PrepareLevelMeter(m_mixer, m_control, m_details, &m_value);
}

qint32 PeakMeter::peakAt(std::chrono::steady_clock::time_point moment) {
    m_details.dwControlID = m_control.dwControlID;
    m_details.cMultipleItems = m_control.cMultipleItems;
    mixerGetControlDetailsAt(m_mixer, &m_details, MIXER_GETCONTROLDETAILSF_VALUE, moment);
    return m_value;
}
