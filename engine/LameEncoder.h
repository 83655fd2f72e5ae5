#pragma once

#include "engine/Mp3Format.h"

#include <QString>

#include <lame/lame.h>
#include <memory>
#include <vector>

// One LAME encoding stream: constant bit rate, LAME's default quality (the one the lame
// command line uses), the LAME/Xing info frame at the start for exact length and
// gapless playback. Not thread-safe; it may be configured on one thread and then
// handed to another that does all the encoding.
class LameEncoder {
public:
    // inputFrames is the input's length in frames, used for the progress estimate.
    static std::unique_ptr<LameEncoder> create(int inputRate, int inputChannels,
                                               long long inputFrames, const Mp3Format &format,
                                               QString &error);

    // Estimated number of MP3 frames of the whole stream.
    int estimatedFrames() const;
    // MP3 frames encoded so far.
    int framesEncoded() const;

    // Each takes interleaved frames of the input's channel count (samples at full
    // scale of their type; floats at +-1.0) and returns the MP3 bytes they produced,
    // which stay valid until the next call. On failure returns nullptr and sets error.
    // Floats are made safe for LAME first, which aborts the process on a sample it
    // cannot measure: a non-finite one becomes silence, the rest are clipped to +-1.0.
    const std::vector<unsigned char> *encode(const short *pcm, int frames, QString &error);
    const std::vector<unsigned char> *encode(const int *pcm, int frames, QString &error);
    const std::vector<unsigned char> *encode(const float *pcm, int frames, QString &error);
    const std::vector<unsigned char> *flush(QString &error);

    // The final LAME/Xing info frame, to be written over the placeholder frame at the
    // start of the stream once everything has been flushed; empty if there is none.
    std::vector<unsigned char> infoFrame() const;

private:
    struct Closer {
        void operator()(lame_global_flags *flags) const { lame_close(flags); }
    };
    explicit LameEncoder(lame_global_flags *flags, int inputChannels);
    size_t worstCaseBytes(int frames) const;
    int sliceFrames() const;
    // Encodes frames in slices small enough for a bounded buffer; call(offset, count,
    // out, size) encodes count frames from frame offset on into out.
    template <typename Call>
    const std::vector<unsigned char> *encodeSlices(int frames, QString &error, Call &&call);
    static QString errorText(int code);

    std::unique_ptr<lame_global_flags, Closer> m_flags;
    int m_inputChannels;
    std::vector<unsigned char> m_output;
    std::vector<float> m_clipped;
};
