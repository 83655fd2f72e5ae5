#pragma once

// What the headers of an open MPEG audio stream say, read once when it is opened.
struct Mp3StreamInfo {
    int totalFrames = 0;
    // Samples per channel after gapless trimming.
    long long totalSamples = 0;
    int samplesPerFrame = 0;
    double frameMs = 0.0;
    int sampleRate = 0;
    // Channels of the stream itself, 1 or 2.
    int channels = 0;
    // Bit rate of the first frame.
    int headerBitrateKbps = 0;
    // The encoder's Info frame gave the length and says whether the bit rate varies.
    bool infoFrame = false;
    bool variableBitrate = false;
    // Byte offset of the first audio frame (after a leading tag and the Info frame).
    long long audioStart = 0;
    // 1, 2, or 25 for MPEG 2.5.
    int mpegVersion = 0;
    int layer = 0;
    // 0 stereo, 1 joint stereo, 2 dual channel, 3 mono.
    int mode = 0;
    bool copyrighted = false;
    bool original = false;
    bool crc = false;
};
