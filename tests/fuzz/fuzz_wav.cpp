// Reads the input as a WAV file and encodes it to MP3 as an encoding job does. The first
// byte chooses the job's settings (output rate, bit rate, downsampling, downmixing); the
// rest is the file.
#include "FuzzInput.h"
#include "engine/EncodeJob.h"
#include "engine/LameEncoder.h"
#include "engine/Mp3Format.h"
#include "engine/WavSource.h"

#include <QFile>

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t *data, std::size_t size) {
    if (size < 1)
        return 0;
    static constexpr int rates[] = {0, 32000, 44100, 48000};
    static constexpr int bitrates[] = {128000, 32000, 48000, 96000, 112000, 160000, 192000, 320000};
    const std::uint8_t settings = data[0];
    const QString input = FuzzInput::writeFile(data + 1, size - 1, QStringLiteral(".wav"));
    const QString output = input + QStringLiteral(".mp3");
    QString error;
    auto source = WavSource::open(input, error);
    if (!source)
        return 0;
    const Mp3Format format =
        Mp3Format::resolve(source->sampleRate(), source->channels(), rates[settings & 3],
                           bitrates[(settings >> 2) & 7], settings & 0x20, settings & 0x40);
    auto encoder = LameEncoder::create(source->sampleRate(), source->channels(), source->frames(),
                                       format, error);
    if (!encoder)
        return 0;
    EncodeJob job(std::move(source), std::move(encoder), output);
    job.run([](int) {});
    QFile::remove(output);
    return 0;
}
