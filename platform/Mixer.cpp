/*
 * Emulates the Windows mixer calls for one device with one wave-output line and one peak-meter
 * control, whose reading comes from PeakTap. Each call checks the handle, pointers, sizes and
 * flags in turn and returns the first error code that applies. The control is reported only while
 * PeakTap::anyTap() is true, so a meter found earlier can start failing with MIXERR_INVALCONTROL.
 */
#include "platform/Mixer.h"

#include "engine/PeakTap.h"

#include <atomic>
#include <cstring>

namespace {

constexpr HMIXER kMixer = 0x4d58;
constexpr std::uint32_t kWaveOutLine = 0x1008;
constexpr std::uint32_t kPeakControl = 1;
// Atomic so that tests may change it while other threads open the mixer.
std::atomic<std::uint32_t> devices{1};

// Copies at most N-1 characters and always ends the array with a nul, so longer names are cut
// short.
template <size_t N> void copyName(char (&target)[N], const char *name) {
    std::strncpy(target, name, N - 1);
    target[N - 1] = '\0';
}

} // namespace

MMRESULT mixerOpen(HMIXER *mixer, std::uint32_t deviceId, std::uintptr_t, std::uintptr_t,
                   std::uint32_t flags) {
    if (!mixer)
        return MMSYSERR_INVALPARAM;
    if (flags != 0)
        return MMSYSERR_INVALFLAG;
    // The device checks come after the argument checks, so a null pointer reports
    // MMSYSERR_INVALPARAM even when there are no devices.
    if (devices == 0)
        return MMSYSERR_NODRIVER;
    if (deviceId != 0)
        return MMSYSERR_BADDEVICEID;
    *mixer = kMixer;
    return MMSYSERR_NOERROR;
}

void setMixerDevicesForTesting(std::uint32_t count) {
    devices = count;
}

MMRESULT mixerGetLineInfoA(HMIXER mixer, MIXERLINE *line, std::uint32_t flags) {
    if (mixer != kMixer)
        return MMSYSERR_INVALHANDLE;
    if (!line)
        return MMSYSERR_INVALPARAM;
    if (flags != MIXER_GETLINEINFOF_COMPONENTTYPE)
        return MMSYSERR_INVALFLAG;
    if (line->dwComponentType != MIXERLINE_COMPONENTTYPE_SRC_WAVEOUT)
        return MIXERR_INVALLINE;
    line->dwLineID = kWaveOutLine;
    line->cControls = 1;
    copyName(line->szName, "Wave Out");
    return MMSYSERR_NOERROR;
}

MMRESULT mixerGetLineControlsA(HMIXER mixer, MIXERLINECONTROLS *controls, std::uint32_t flags) {
    if (mixer != kMixer)
        return MMSYSERR_INVALHANDLE;
    if (!controls || !controls->pamxctrl || controls->cControls < 1 ||
        controls->cbmxctrl < sizeof(MIXERCONTROL))
        return MMSYSERR_INVALPARAM;
    if (flags != MIXER_GETLINECONTROLSF_ONEBYTYPE)
        return MMSYSERR_INVALFLAG;
    if (controls->dwLineID != kWaveOutLine)
        return MIXERR_INVALLINE;
    if (controls->dwControlType != MIXERCONTROL_CONTROLTYPE_PEAKMETER || !PeakTap::anyTap())
        return MIXERR_INVALCONTROL;
    MIXERCONTROL control;
    control.cbStruct = sizeof(MIXERCONTROL);
    control.dwControlID = kPeakControl;
    control.dwControlType = MIXERCONTROL_CONTROLTYPE_PEAKMETER;
    control.cMultipleItems = 0;
    // The range is that of a signed 16-bit sample.
    control.lMinimum = -32768;
    control.lMaximum = 32767;
    copyName(control.szName, "Peak Meter");
    *controls->pamxctrl = control;
    return MMSYSERR_NOERROR;
}

MMRESULT mixerGetControlDetailsA(HMIXER mixer, MIXERCONTROLDETAILS *details, std::uint32_t flags) {
    return mixerGetControlDetailsAt(mixer, details, flags, std::chrono::steady_clock::now());
}

MMRESULT mixerGetControlDetailsAt(HMIXER mixer, MIXERCONTROLDETAILS *details, std::uint32_t flags,
                                  std::chrono::steady_clock::time_point moment) {
    if (mixer != kMixer)
        return MMSYSERR_INVALHANDLE;
    if (!details || !details->paDetails || details->cChannels < 1 ||
        details->cbDetails < sizeof(std::int32_t))
        return MMSYSERR_INVALPARAM;
    if (flags != MIXER_GETCONTROLDETAILSF_VALUE)
        return MMSYSERR_INVALFLAG;
    if (details->dwControlID != kPeakControl || !PeakTap::anyTap())
        return MIXERR_INVALCONTROL;
    const std::int32_t peak = PeakTap::loudestAt(moment);
    auto *bytes = static_cast<unsigned char *>(details->paDetails);
    // The same peak goes to every channel, cbDetails bytes apart; bytes past the first four of
    // each slot are left untouched. With cChannels 2 and cbDetails 8, the writes land at offsets 0
    // and 8.
    for (std::uint32_t channel = 0; channel < details->cChannels; ++channel)
        std::memcpy(bytes + size_t(channel) * details->cbDetails, &peak, sizeof peak);
    return MMSYSERR_NOERROR;
}
