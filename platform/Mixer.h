#pragma once

#include <chrono>
#include <cstdint>

// The system mixer as the level meter reads it: the four mixer calls, records and
// constants of the Windows multimedia mixer that the meter uses, on this platform.
// Device 0 always exists: the engine plays whether or not a sound server answers yet,
// and sounds once one does. Its wave-output source line has a peak-meter control
// while a playback engine exists; the control reads the signed peak of what the
// engines sound at this moment, which is silence while no server answers. Threads:
// any thread; no call waits.

using MMRESULT = std::uint32_t;
using HMIXER = std::uintptr_t;

constexpr MMRESULT MMSYSERR_NOERROR = 0;
constexpr MMRESULT MMSYSERR_BADDEVICEID = 2;
constexpr MMRESULT MMSYSERR_INVALHANDLE = 5;
constexpr MMRESULT MMSYSERR_NODRIVER = 6;
constexpr MMRESULT MMSYSERR_INVALFLAG = 10;
constexpr MMRESULT MMSYSERR_INVALPARAM = 11;
constexpr MMRESULT MIXERR_INVALLINE = 1024;
constexpr MMRESULT MIXERR_INVALCONTROL = 1025;

constexpr std::uint32_t MIXER_GETLINEINFOF_COMPONENTTYPE = 3;
constexpr std::uint32_t MIXER_GETLINECONTROLSF_ONEBYTYPE = 2;
constexpr std::uint32_t MIXER_GETCONTROLDETAILSF_VALUE = 0;
constexpr std::uint32_t MIXERLINE_COMPONENTTYPE_SRC_WAVEOUT = 0x1008;
constexpr std::uint32_t MIXERCONTROL_CONTROLTYPE_PEAKMETER = 0x10020001;

struct MIXERLINE {
    std::uint32_t cbStruct = 0;
    std::uint32_t dwLineID = 0;
    std::uint32_t dwComponentType = 0;
    std::uint32_t cControls = 0;
    char szName[64] = {};
};

struct MIXERCONTROL {
    std::uint32_t cbStruct = 0;
    std::uint32_t dwControlID = 0;
    std::uint32_t dwControlType = 0;
    std::uint32_t cMultipleItems = 0;
    std::int32_t lMinimum = 0;
    std::int32_t lMaximum = 0;
    char szName[64] = {};
};

struct MIXERLINECONTROLS {
    std::uint32_t cbStruct = 0;
    std::uint32_t dwLineID = 0;
    union {
        std::uint32_t dwControlID = 0;
        std::uint32_t dwControlType;
    };
    std::uint32_t cControls = 0;
    std::uint32_t cbmxctrl = 0;
    MIXERCONTROL *pamxctrl = nullptr;
};

// paDetails points to cChannels values of cbDetails bytes each; the peak meter writes
// one signed 32-bit value per channel.
struct MIXERCONTROLDETAILS {
    std::uint32_t cbStruct = 0;
    std::uint32_t dwControlID = 0;
    std::uint32_t cChannels = 0;
    std::uint32_t cMultipleItems = 0;
    std::uint32_t cbDetails = 0;
    void *paDetails = nullptr;
};

// Only device 0, with no callback and no flags.
MMRESULT mixerOpen(HMIXER *mixer, std::uint32_t deviceId, std::uintptr_t callback,
                   std::uintptr_t instance, std::uint32_t flags);
MMRESULT mixerGetLineInfoA(HMIXER mixer, MIXERLINE *line, std::uint32_t flags);
MMRESULT mixerGetLineControlsA(HMIXER mixer, MIXERLINECONTROLS *controls, std::uint32_t flags);
MMRESULT mixerGetControlDetailsA(HMIXER mixer, MIXERCONTROLDETAILS *details, std::uint32_t flags);
// Tests take device 0 away (0) and give it back (1) to see a player start without a
// mixer; nothing else does.
void setMixerDevicesForTesting(std::uint32_t count);

// This platform's addition: what mixerGetControlDetailsA would have read at an earlier
// moment, up to a few seconds back, so that a meter may draw several readings in one
// wake-up.
MMRESULT mixerGetControlDetailsAt(HMIXER mixer, MIXERCONTROLDETAILS *details, std::uint32_t flags,
                                  std::chrono::steady_clock::time_point moment);
