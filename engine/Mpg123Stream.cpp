#include "engine/Mpg123Stream.h"

#include "engine/CancellableFile.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>

#include <algorithm>
#include <climits>
#include <cmath>
#include <mpg123.h>
#include <mutex>

namespace {

// The decoder's own delay, which libmpg123 trims away with the encoder's when the
// encoder's header gives that.
constexpr long long kDecoderDelaySamples = 529;

QString quoted(const QString &path) {
    return QStringLiteral("\u201C%1\u201D").arg(QDir::toNativeSeparators(path));
}

// Turns libmpg123's error codes into text for a person.
QString describe(int code) {
    switch (code) {
    case MPG123_OUT_OF_MEM:
        return QStringLiteral("there is not enough memory");
    case MPG123_ERR_READER:
    case MPG123_BAD_FILE:
        return QStringLiteral("the file could not be read");
    default:
        return QString::fromUtf8(mpg123_plain_strerror(code));
    }
}

int userVersion(int version) {
    switch (version) {
    case MPG123_1_0:
        return 1;
    case MPG123_2_0:
        return 2;
    case MPG123_2_5:
        return 25;
    default:
        return -1;
    }
}

// A decoder handle that keeps quiet about faults in the stream and searches as far as
// kResyncLimitBytes for the next frame, before the first frame too.
mpg123_handle *newHandle(int *code) {
    mpg123_handle *handle = mpg123_new(nullptr, code);
    if (handle) {
        mpg123_param2(handle, MPG123_ADD_FLAGS, MPG123_QUIET, 0.0);
        mpg123_param2(handle, MPG123_RESYNC_LIMIT, Mpg123Stream::kResyncLimitBytes, 0.0);
    }
    return handle;
}

quint32 bigEndian32(const QByteArray &bytes, qsizetype at) {
    return quint32(uchar(bytes[at])) << 24 | quint32(uchar(bytes[at + 1])) << 16 |
           quint32(uchar(bytes[at + 2])) << 8 | quint32(uchar(bytes[at + 3]));
}

// Whether the file holds exactly the stream its Info (or Xing) frame describes: that
// frame's byte count (the whole stream, the frame itself included) against the bytes
// between a leading ID3v2 tag and a trailing ID3v1 tag. False when the frame is not
// where the stream starts or gives no byte count.
bool infoFrameMatchesFile(const QString &path) {
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        return false;
    const QByteArray id3 = file.read(10);
    long long start = 0;
    if (id3.size() == 10 && id3.startsWith("ID3")) {
        const long long size =
            (id3[6] & 0x7F) << 21 | (id3[7] & 0x7F) << 14 | (id3[8] & 0x7F) << 7 | (id3[9] & 0x7F);
        start = 10 + size + ((id3[5] & 0x10) ? 10 : 0);
    }
    long long end = file.size();
    if (file.seek(end - 128) && file.read(3) == "TAG")
        end -= 128;
    if (!file.seek(start))
        return false;
    const QByteArray head = file.read(64);
    if (head.size() < 64)
        return false;
    const quint32 header = bigEndian32(head, 0);
    if ((header >> 21) != 0x7FF)
        return false;
    const bool mpeg1 = ((header >> 19) & 3) == 3;
    const bool mono = ((header >> 6) & 3) == 3;
    const qsizetype sideInfo = mpeg1 ? (mono ? 17 : 32) : (mono ? 9 : 17);
    // The tag follows the side information, behind the checksum when there is one.
    for (const qsizetype at : {4 + sideInfo, 6 + sideInfo}) {
        const QByteArray id = head.mid(at, 4);
        if (id != "Xing" && id != "Info")
            continue;
        const quint32 flags = bigEndian32(head, at + 4);
        if (!(flags & 2))
            return false;
        return bigEndian32(head, at + 8 + ((flags & 1) ? 4 : 0)) == quint64(end - start);
    }
    return false;
}

} // namespace

std::unique_ptr<Mpg123Stream> Mpg123Stream::open(const QString &path, Output output, QString *error,
                                                 const Cancelled &cancelled) {
    auto fail = [error](const QString &text) {
        if (error)
            *error = text;
        return std::unique_ptr<Mpg123Stream>();
    };
    if (path.isEmpty())
        return fail(QStringLiteral("No file was given."));
    const QFileInfo file(path);
    if (!file.exists())
        return fail(QStringLiteral("The file %1 does not exist.").arg(quoted(path)));
    if (file.isDir())
        return fail(QStringLiteral("%1 is a folder, not a file.").arg(quoted(path)));
    if (!file.isFile())
        return fail(QStringLiteral("%1 is not an ordinary file.").arg(quoted(path)));
    if (file.size() == 0)
        return fail(QStringLiteral("The file %1 is empty.").arg(quoted(path)));

    std::unique_ptr<Mpg123Stream> stream(new Mpg123Stream);
    if (!stream->start(path, output, cancelled))
        return fail(cancelled && cancelled() ? QString() : stream->m_error);
    if (cancelled && cancelled())
        return fail(QString());
    stream->m_file->setCancelled({});
    return stream;
}

Mpg123Stream::~Mpg123Stream() {
    if (m_handle)
        mpg123_delete(m_handle);
}

void Mpg123Stream::setError(const QString &what, int code) {
    m_error = QStringLiteral("%1: %2.").arg(what, describe(code));
}

bool Mpg123Stream::start(const QString &path, Output output, const Cancelled &cancelled) {
    static std::once_flag initialised;
    std::call_once(initialised, [] { mpg123_init(); });

    m_path = path;
    int code = MPG123_OK;
    m_handle = newHandle(&code);
    if (!m_handle) {
        setError(QStringLiteral("The MP3 decoder cannot start"), code);
        return false;
    }
    // libmpg123 settles the output format when it reads the first frame, so the
    // formats it may choose from are set before anything is read; given stereo only,
    // it doubles a mono stream into both channels.
    mpg123_format_none(m_handle);
    const long *rates = nullptr;
    size_t rateCount = 0;
    mpg123_rates(&rates, &rateCount);
    for (size_t i = 0; i < rateCount; ++i)
        mpg123_format(m_handle, rates[i],
                      output == Output::Stereo ? MPG123_STEREO : MPG123_MONO | MPG123_STEREO,
                      MPG123_ENC_SIGNED_16);

    m_file = std::make_unique<CancellableFile>(path);
    if (!m_file->isOpen()) {
        setError(QStringLiteral("The file %1 cannot be opened").arg(quoted(path)), MPG123_BAD_FILE);
        return false;
    }
    m_file->setCancelled(cancelled);
    if (m_file->attachTo(m_handle) != MPG123_OK) {
        setError(QStringLiteral("The file %1 cannot be opened").arg(quoted(path)),
                 mpg123_errcode(m_handle));
        return false;
    }
    long rate = 0;
    int channels = 0;
    int encoding = 0;
    if (mpg123_getformat(m_handle, &rate, &channels, &encoding) != MPG123_OK || rate <= 0 ||
        channels < 1) {
        m_error =
            QStringLiteral("The file %1 is not an MP3 file, or it is damaged.").arg(quoted(path));
        return false;
    }
    mpg123_frameinfo2 frame{};
    mpg123_info2(m_handle, &frame);
    m_outputChannels = channels;

    m_info.samplesPerFrame = std::max(1, mpg123_spf(m_handle));
    countLength(cancelled);

    m_info.sampleRate = int(rate);
    m_info.channels = frame.mode == MPG123_M_MONO ? 1 : 2;
    m_info.frameMs = mpg123_tpf(m_handle) * 1000.0;
    m_info.headerBitrateKbps = frame.bitrate;
    m_info.variableBitrate = frame.vbr != MPG123_CBR;
    m_info.audioStart = std::max<off_t>(0, mpg123_framepos(m_handle));
    m_info.mpegVersion = userVersion(frame.version);
    m_info.layer = frame.layer;
    m_info.mode = frame.mode;
    m_info.copyrighted = (frame.flags & MPG123_COPYRIGHT) != 0;
    m_info.original = (frame.flags & MPG123_ORIGINAL) != 0;
    m_info.crc = (frame.flags & MPG123_CRC) != 0;
    return true;
}

// The encoder's Info frame gives the exact length and the gapless trimming, but only
// for the stream as the encoder wrote it: a file cut short since, or with another
// stream joined on, is counted frame by frame. Counting on the decoding handle would
// make libmpg123 give up the trimming of a file cut short (it does when the count
// falls below the header's), so the count is made on a handle of its own first.
void Mpg123Stream::countLength(const Cancelled &cancelled) {
    long encoderDelay = -1;
    double unused = 0.0;
    mpg123_getstate2(m_handle, MPG123_ENC_DELAY, &encoderDelay, &unused);
    const long long headerFrames = mpg123_framelength(m_handle);
    const long long headerSamples = mpg123_length(m_handle);
    const bool encoderHeader = encoderDelay >= 0 && headerFrames > 0;
    m_startTrim = encoderHeader ? encoderDelay + kDecoderDelaySamples : 0;
    const long long counted = !encoderHeader                 ? -1
                              : infoFrameMatchesFile(m_path) ? headerFrames
                                                             : countFrames(cancelled);
    m_info.infoFrame = encoderHeader && counted == headerFrames;
    if (m_info.infoFrame) {
        m_info.totalFrames = int(std::min<long long>(headerFrames, INT_MAX));
        m_info.totalSamples = std::max(0LL, headerSamples);
        return;
    }
    if (counted >= 0 && counted < headerFrames) {
        // Decoding ends early: the trimming at the start still applies.
        m_info.totalFrames = int(counted);
        m_info.totalSamples =
            std::max(0LL, headerSamples - (headerFrames - counted) * m_info.samplesPerFrame);
        return;
    }
    mpg123_scan(m_handle);
    m_info.totalFrames = int(std::clamp<long long>(mpg123_framelength(m_handle), 0, INT_MAX));
    m_info.totalSamples = std::max<long long>(0, mpg123_length(m_handle));
}

long long Mpg123Stream::countFrames(const Cancelled &cancelled) const {
    CancellableFile file(m_path);
    int code = MPG123_OK;
    std::unique_ptr<mpg123_handle, decltype(&mpg123_delete)> counter(newHandle(&code),
                                                                     &mpg123_delete);
    if (!counter || !file.isOpen())
        return -1;
    file.setCancelled(cancelled);
    if (file.attachTo(counter.get()) != MPG123_OK || mpg123_scan(counter.get()) != MPG123_OK)
        return -1;
    return mpg123_framelength(counter.get());
}

long long Mpg123Stream::read(short *buffer, long long maxFrames, ReadStatus *status) {
    const size_t frameBytes = sizeof(short) * size_t(m_outputChannels);
    size_t done = 0;
    const int code = mpg123_read(m_handle, buffer, size_t(maxFrames) * frameBytes, &done);
    switch (code) {
    case MPG123_OK:
    case MPG123_NEW_FORMAT:
        *status = ReadStatus::More;
        break;
    default:
        // A stream that cannot be decoded on ends where it broke.
        *status = ReadStatus::End;
        break;
    }
    return (long long)(done / frameBytes);
}

bool Mpg123Stream::seekFrame(int frame) {
    return mpg123_seek_frame(m_handle, frame, SEEK_SET) >= 0;
}

bool Mpg123Stream::seekSample(long long sample) {
    return mpg123_seek(m_handle, off_t(sample), SEEK_SET) >= 0;
}

void Mpg123Stream::setSeekWarmUpFrames(int frames) {
    mpg123_param2(m_handle, MPG123_PREFRAMES, frames, 0.0);
}

long long Mpg123Stream::firstSampleOf(int frame) const {
    return (long long)frame * m_info.samplesPerFrame - m_startTrim;
}

long long Mpg123Stream::tell() const {
    return mpg123_tell(m_handle);
}

int Mpg123Stream::tellFrame() const {
    return int(mpg123_tellframe(m_handle));
}
