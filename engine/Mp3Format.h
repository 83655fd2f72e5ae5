#pragma once

// The MP3 stream an encoding job writes: what the encoder's settings and the input
// resolve to once every value has been snapped to one that MPEG audio allows.
struct Mp3Format {
    int sampleRate = 0; // hertz, a rate MPEG-1, MPEG-2 or MPEG-2.5 layer III allows
    int kbps = 0;       // a bit rate allowed at sampleRate
    int channels = 0;   // 1 or 2

    // The rate: the one asked for (the input's own when outSampleRate <= 0), halved when
    // downsampling, then snapped to the nearest rate MP3 allows at the bit rate (the
    // higher on a tie). outBitrate is in bits per second, <= 0 meaning the default of
    // 128 kbps, and is snapped first. Downmixing makes the stream mono.
    static Mp3Format resolve(int inputRate, int inputChannels, int outSampleRate, int outBitrate,
                             bool downsample, bool downmix);
};
