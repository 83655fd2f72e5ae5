// Opens the input as an MP3 file, reads every stream property and tag, seeks, and
// decodes it to the end, as the player and the decoder do.
#include "FuzzInput.h"
#include "engine/Mp3Tags.h"
#include "engine/Mpg123Stream.h"

#include <vector>

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t *data, std::size_t size) {
    const QString path = FuzzInput::writeFile(data, size, QStringLiteral(".mp3"));
    const Mp3Tags tags = Mp3Tags::read(path);
    Mp3Tags::genreName(tags.genre);
    QString error;
    for (const auto output : {Mpg123Stream::Output::StreamChannels, Mpg123Stream::Output::Stereo}) {
        auto stream = Mpg123Stream::open(path, output, &error);
        if (!stream)
            continue;
        const Mp3StreamInfo &info = stream->info();
        std::vector<short> pcm(4096 * std::size_t(stream->outputChannels()));
        if (info.totalFrames > 1)
            stream->seekFrame(info.totalFrames / 2);
        stream->seekFrame(0);
        auto status = Mpg123Stream::ReadStatus::More;
        while (status == Mpg123Stream::ReadStatus::More) {
            stream->read(pcm.data(), 4096, &status);
            stream->tellFrame();
        }
        stream->tell();
    }
    return 0;
}
