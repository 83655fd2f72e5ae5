/*
 * Derives the output rate from the requested rate alone; 0 when none was asked for, since no input
 * is known.
 */
#include "engine/AbstractMp3Enc.h"

#include "engine/Mp3Format.h"

int AbstractMp3Enc::OutputSampleRate(const QString &, int outSampleRate, int outBitrate,
                                     bool downsample) const {
    if (outSampleRate <= 0)
        return 0;
    return Mp3Format::resolve(outSampleRate, 2, outSampleRate, outBitrate, downsample, false)
        .sampleRate;
}
