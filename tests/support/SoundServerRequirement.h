#pragma once

#include <QtTest>

// test.sh starts a private sound server and says so in JORVANE_SOUND_SERVER_REQUIRED: in
// such a run a test that cannot reach the server has found a fault instead of a machine
// without sound.
inline bool soundServerRequired() {
    return qEnvironmentVariableIntValue("JORVANE_SOUND_SERVER_REQUIRED") != 0;
}

// Ends the running test when `reachable` is false: a failure when the run promised a sound
// server, a skip with `why` otherwise.
#define SKIP_WITHOUT_SOUND_SERVER(reachable, why)                                                  \
    do {                                                                                           \
        if (!(reachable)) {                                                                        \
            if (soundServerRequired())                                                             \
                QFAIL("no sound server, though this run started one: " why);                       \
            QSKIP(why);                                                                            \
        }                                                                                          \
    } while (false)
