#pragma once

#include "platform/Mixer.h"

#include <cstdint>

// Mixer control lookup for the level meter. Both routines run once, at start-up, on the
// user-interface thread.

// Looks up the first control of controlType on the mixer line of componentType and copies
// its description into control. Returns true when found; otherwise control is untouched.
bool FindMixerControl(HMIXER mixer, std::uint32_t componentType, std::uint32_t controlType,
                      MIXERCONTROL &control);

// Finds the peak meter of the wave-output line into peakControl and prepares peakDetails
// to read one signed 32-bit value into valueBuffer, which must live as long as
// peakDetails is used. Returns whether the peak meter was found.
bool PrepareLevelMeter(HMIXER mixer, MIXERCONTROL &peakControl, MIXERCONTROLDETAILS &peakDetails,
                       std::int32_t *valueBuffer);
