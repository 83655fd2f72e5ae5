// Makes the seed inputs of every fuzz target in the folder given, one subfolder per
// target: short MP3 and WAV files of the program's own making, a registry store written
// through the registry entry points, and version replies in pieces.
#include "AudioFixture.h"
#include "engine/LameEncoder.h"
#include "engine/Mp3Format.h"
#include "platform/Registry.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>

#include <cstdio>
#include <cstring>
#include <sndfile.h>
#include <vector>

namespace {

// The result is true only when the file opened and every byte was written.
bool save(const QString &path, const QByteArray &data) {
    QFile file(path);
    return file.open(QIODevice::WriteOnly) && file.write(data) == data.size();
}

// Encodes a 0.2 s, 440 Hz tone at the given rate, channel count and kbps through the program's own
// LAME encoder. It returns an empty array when the encoder cannot be created.
QByteArray mp3(int rate, int channels, int kbps, bool tag) {
    std::vector<short> pcm;
    // Each sample is scaled by 32767 into a 16-bit value.
    for (const double sample : AudioFixture::tone(rate, channels, 0.2, 440))
        pcm.push_back(short(sample * 32767));
    const Mp3Format format = Mp3Format::resolve(rate, channels, 0, kbps * 1000, false, false);
    QString error;
    // pcm is interleaved, so its size divided by channels gives the frame count.
    auto encoder = LameEncoder::create(rate, channels, long(pcm.size()) / channels, format, error);
    if (!encoder)
        return {};
    QByteArray out;
    // A null result from encode or flush appends nothing.
    const auto append = [&out](const std::vector<unsigned char> *bytes) {
        if (bytes)
            out.append(reinterpret_cast<const char *>(bytes->data()), qsizetype(bytes->size()));
    };
    append(encoder->encode(pcm.data(), int(pcm.size()) / channels, error));
    append(encoder->flush(error));
    const std::vector<unsigned char> info = encoder->infoFrame();
    // The Info frame overwrites the same number of leading bytes, so the stream's length is
    // unchanged.
    out.replace(0, qsizetype(info.size()),
                QByteArray(reinterpret_cast<const char *>(info.data()), qsizetype(info.size())));
    if (tag) {
        // An ID3v1 tag takes TAG, three 30-byte text fields, a 4-byte year, a 30-byte comment and
        // one genre byte: 3 + 90 + 4 + 30 + 1 = 128 bytes.
        QByteArray id3v1("TAG");
        for (const char *field : {"Seed Title", "Seed Artist", "Seed Album"})
            id3v1 += QByteArray(field).leftJustified(30, '\0');
        id3v1 += "2001" + QByteArray("A comment").leftJustified(30, '\0') + char(17);
        out += id3v1;
    }
    return out;
}

// Writes the tone through AudioFixture into a scratch folder and returns the file's bytes. The
// folder is removed when dir goes out of scope.
QByteArray wav(int format, int rate, int channels, double seconds) {
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("seed.wav"));
    if (AudioFixture::writeTone(path, format, rate, channels, seconds, 440) < 0)
        return {};
    QFile read(path);
    return read.open(QIODevice::ReadOnly) ? read.readAll() : QByteArray();
}

QByteArray store() {
    QTemporaryDir dir;
    const QByteArray previous = qgetenv("XDG_CONFIG_HOME");
    // Pointing XDG_CONFIG_HOME at dir makes the registry calls below build their store under
    // dir/jorvane, which is read back at the end.
    qputenv("XDG_CONFIG_HOME", QFile::encodeName(dir.path()));
    HKEY key = 0;
    if (RegCreateKeyA(HKEY_CURRENT_USER, "Software\\Jorvane 2000\\Startup", &key) ==
        ERROR_SUCCESS) {
        RegSetValueExA(key, "Version", 0, REG_SZ, reinterpret_cast<const std::uint8_t *>("45"), 2);
        RegCloseKey(key);
    }
    const char *values[][2] = {
        {"MeterColor", "2"}, {"ClockColor", "8"}, {"Ontop", "1"}, {"UpdateInt", "30"}};
    // The four display settings go under the machine root, and Version goes under the user key
    // above, so both hives appear in the seed.
    if (RegOpenKeyExA(HKEY_LOCAL_MACHINE, "", 0, KEY_WRITE, &key) == ERROR_SUCCESS) {
        for (const auto &value : values)
            RegSetValueExA(key, value[0], 0, REG_SZ,
                           reinterpret_cast<const std::uint8_t *>(value[1]),
                           std::uint32_t(std::strlen(value[1])));
        RegCloseKey(key);
    }
    // Using another folder's store closes this one, which folds its log into the file.
    QTemporaryDir other;
    qputenv("XDG_CONFIG_HOME", QFile::encodeName(other.path()));
    // Only the side effect of this open matters, so its result is not checked before the key is
    // closed.
    RegOpenKeyExA(HKEY_LOCAL_MACHINE, "", 0, KEY_READ, &key);
    RegCloseKey(key);
    // The previous value is restored so that later seeds and the caller see the original
    // environment.
    qputenv("XDG_CONFIG_HOME", previous);
    QFile file(dir.filePath(QStringLiteral("jorvane/registry.sqlite3")));
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

} // namespace

int main(int argc, char **argv) {
    if (argc != 2) {
        std::fprintf(stderr, "usage: %s FOLDER\n", argv[0]);
        return 2;
    }
    const QDir out(QFile::decodeName(argv[1]));
    bool ok = true;
    // After the first failure ok stays false, and && then skips making the remaining files,
    // although their data is still built.
    const auto seed = [&](const char *name, const QByteArray &data) {
        const QString path = out.filePath(QString::fromUtf8(name));
        ok = ok && !data.isEmpty() && QDir().mkpath(QFileInfo(path).absolutePath()) &&
             save(path, data);
    };
    seed("mp3/stereo-44100-128.mp3", mp3(44100, 2, 128, true));
    seed("mp3/mono-8000-16.mp3", mp3(8000, 1, 16, false));
    seed("mp3/mono-22050-64.mp3", mp3(22050, 1, 64, true));
    // The first byte of a WAV seed picks the job's settings.
    seed("wav/pcm16-stereo-44100", '\x14' + wav(SF_FORMAT_PCM_16, 44100, 2, 0.05));
    seed("wav/float-mono-8000", '\x01' + wav(SF_FORMAT_FLOAT, 8000, 1, 0.1));
    seed("wav/pcm24-stereo-16000", '\x1b' + wav(SF_FORMAT_PCM_24, 16000, 2, 0.05));
    seed("wav/u8-mono-11025", '\x62' + wav(SF_FORMAT_PCM_U8, 11025, 1, 0.05));
    seed("update/one-piece", "45\xff"
                             "HTTP/1.0 200 OK\r\n\r\nversion 046");
    seed("update/pieces", "45\xff"
                          "HTTP/1.0 200 OK\r\n\xff"
                          "0\xff"
                          "4\xff"
                          " 6\n");
    seed("update/older", "45\xff"
                         "044");
    seed("store/settings.sqlite3", store());
    std::printf("%s\n", ok ? "seeds written" : "some seeds could not be made");
    // The exit code is 1 when any seed was empty or could not be written, and 2 for wrong usage.
    return ok ? 0 : 1;
}
