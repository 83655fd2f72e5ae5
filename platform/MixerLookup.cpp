/*
 * Finds a control by component type and control type through the two lookup calls, and sets up a
 * details record that reads one 32-bit value into the caller's buffer.
 */
#include "platform/MixerLookup.h"

#include <memory>

bool FindMixerControl(HMIXER mixer, std::uint32_t componentType, std::uint32_t controlType,
                      MIXERCONTROL &control) {
    MIXERLINE line;
    line.cbStruct = 168;
    line.dwComponentType = componentType;
    if (mixerGetLineInfoA(mixer, &line, MIXER_GETLINEINFOF_COMPONENTTYPE) != MMSYSERR_NOERROR)
        return false;

    const auto buffer = std::make_unique<MIXERCONTROL>();
    MIXERLINECONTROLS controls;
    controls.cbStruct = 24;
    controls.dwLineID = line.dwLineID;
    controls.dwControlType = controlType;
    controls.cControls = 1;
    controls.cbmxctrl = sizeof(MIXERCONTROL);
    controls.pamxctrl = buffer.get();
    if (mixerGetLineControlsA(mixer, &controls, MIXER_GETLINECONTROLSF_ONEBYTYPE) !=
        MMSYSERR_NOERROR)
        return false;
    // control is written only on success; on any failure it keeps its earlier contents.
    control = *buffer;
    return true;
}

// The details record is filled whether or not the control was found, so the caller must check the
// result before reading through it.
bool PrepareLevelMeter(HMIXER mixer, MIXERCONTROL &peakControl, MIXERCONTROLDETAILS &peakDetails,
                       std::int32_t *valueBuffer) {
    const bool found = FindMixerControl(mixer, MIXERLINE_COMPONENTTYPE_SRC_WAVEOUT,
                                        MIXERCONTROL_CONTROLTYPE_PEAKMETER, peakControl);
    peakDetails.cbStruct = 24;
    peakDetails.paDetails = valueBuffer;
    peakDetails.cbDetails = sizeof(std::int32_t);
    peakDetails.cChannels = 1;
    return found;
}
