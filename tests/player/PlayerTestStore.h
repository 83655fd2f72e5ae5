#pragma once

#include "platform/Mixer.h"
#include "settings/General.h"

inline void clearStore() {
    shimStore().clear();
}

inline void setMixerAvailable(bool available) {
    shimMixerResult() = available ? 0 : 2;
}
