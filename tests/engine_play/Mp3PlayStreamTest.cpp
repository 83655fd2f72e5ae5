/*
 * Checks that Mpg123Stream decodes each generated one-second tone to exactly one second of
 * samples, in both of its output modes. Each data row picks a sample rate, a channel count and CBR
 * or VBR. The test opens the fixture once per mode and reads blocks until the stream reports End.
 * It then checks the frame count against the rate and the stream's totalSamples, checks that mono
 * upmixed to stereo has equal channels, and checks that the left channel measures 1000 Hz.
 */
#include "tests/engine_play/Mp3PlayTest.h"

#include "engine/Mpg123Stream.h"
#include "tests/engine_play/SignalAnalysis.h"

#include <QTest>

#include <vector>

// What the player decodes for the sound server (always stereo) and what the decoder
// writes (the stream's own channels), for every rate and version of MPEG layer 3.
void Mp3PlayTest::streamOutputFormats_data() {
    QTest::addColumn<ToneMp3>("tone");
    // Nine rates, two channel counts and two bitrate modes give 36 rows, all at 64 kbps.
    for (int rate : {8000, 11025, 12000, 16000, 22050, 24000, 32000, 44100, 48000}) {
        for (int channels : {1, 2}) {
            for (bool vbr : {false, true}) {
                ToneMp3 tone;
                tone.seconds = 1.0;
                tone.sampleRate = rate;
                tone.channels = channels;
                tone.bitrateKbps = 64;
                tone.vbr = vbr;
                QTest::addRow("%d Hz %s %s", rate, channels == 1 ? "mono" : "stereo",
                              vbr ? "VBR" : "CBR")
                    << tone;
            }
        }
    }
}

void Mp3PlayTest::streamOutputFormats() {
    QFETCH(ToneMp3, tone);
    const QString file = fixture(QStringLiteral("format.mp3"), tone);
    for (const auto output : {Mpg123Stream::Output::Stereo, Mpg123Stream::Output::StreamChannels}) {
        const int channels = output == Mpg123Stream::Output::Stereo ? 2 : tone.channels;
        QString error;
        const std::unique_ptr<Mpg123Stream> stream = Mpg123Stream::open(file, output, &error);
        QVERIFY2(stream, qPrintable(error));
        QCOMPARE(stream->info().channels, tone.channels);
        QCOMPARE(stream->info().sampleRate, tone.sampleRate);
        QCOMPARE(stream->outputChannels(), channels);

        std::vector<short> samples;
        // Room for 4096 frames of up to two channels, which is enough for either output mode.
        std::vector<short> buffer(4096 * 2);
        Mpg123Stream::ReadStatus status = Mpg123Stream::ReadStatus::More;
        // The cap of 1000 reads ends the loop if the status never leaves More; one second at 48
        // kHz needs only about 12 reads of 4096 frames.
        for (int reads = 0; status == Mpg123Stream::ReadStatus::More && reads < 1000; ++reads) {
            const long long frames = stream->read(buffer.data(), 4096, &status);
            // Only frames × channels shorts of the buffer were written by this read.
            samples.insert(samples.end(), buffer.begin(), buffer.begin() + frames * channels);
        }
        QCOMPARE(status, Mpg123Stream::ReadStatus::End);
        const long long frames = (long long)samples.size() / channels;
        // The decoded length must be exactly one second, e.g. 22050 frames for the 22050 Hz rows,
        // with nothing added or lost at the edges.
        QCOMPARE(frames, (long long)tone.sampleRate);
        QCOMPARE(stream->info().totalSamples, frames);

        std::vector<short> left(static_cast<size_t>(frames));
        bool sameInBoth = true;
        for (size_t i = 0; i < left.size(); ++i) {
            left[i] = samples[i * size_t(channels)];
            // Only mono upmixed to stereo is compared; for the other cases sameInBoth stays true.
            if (channels == 2 && tone.channels == 1)
                sameInBoth = sameInBoth && samples[i * 2 + 1] == left[i];
        }
        QVERIFY(sameInBoth);
        // Only the middle half is measured, e.g. indices 11025 to 33075 at 44100 Hz, so the start
        // and end of the tone do not affect the reading.
        const double hertz =
            SignalAnalysis::frequency(left, left.size() / 4, left.size() * 3 / 4, tone.sampleRate);
        QVERIFY2(qAbs(hertz - 1000.0) < 10.0, qPrintable(QString::number(hertz)));
    }
}
