#include "engine/Mpg123Stream.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>

#include <algorithm>
#include <cmath>
#include <mpg123.h>
#include <mutex>

namespace {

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

} // namespace

std::unique_ptr<Mpg123Stream> Mpg123Stream::open(const QString &path, Output output,
                                                 QString *error) {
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
    if (!stream->start(path, output))
        return fail(stream->m_error);
    return stream;
}

Mpg123Stream::~Mpg123Stream() {
    if (m_handle)
        mpg123_delete(m_handle);
}

void Mpg123Stream::setError(const QString &what, int code) {
    m_error = QStringLiteral("%1: %2.").arg(what, describe(code));
}

bool Mpg123Stream::start(const QString &path, Output output) {
    static std::once_flag initialised;
    std::call_once(initialised, [] { mpg123_init(); });

    m_path = path;
    int code = MPG123_OK;
    m_handle = mpg123_new(nullptr, &code);
    if (!m_handle) {
        setError(QStringLiteral("The MP3 decoder cannot start"), code);
        return false;
    }
    mpg123_param2(m_handle, MPG123_ADD_FLAGS, MPG123_QUIET, 0.0);

    const QByteArray name = QFile::encodeName(path);
    if (mpg123_open(m_handle, name.constData()) != MPG123_OK) {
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
    // Past the first frame, a damaged stretch is skipped however long it is, so that
    // everything still decodable plays.
    mpg123_param2(m_handle, MPG123_RESYNC_LIMIT, -1, 0.0);
    mpg123_frameinfo2 frame{};
    mpg123_info2(m_handle, &frame);

    m_outputChannels = output == Output::Stereo ? 2 : channels;
    mpg123_format_none(m_handle);
    mpg123_format(m_handle, rate, m_outputChannels == 1 ? MPG123_MONO : MPG123_STEREO,
                  MPG123_ENC_SIGNED_16);

    // An Info frame written by the encoder carries the exact length, unless the file
    // was cut short since; anything else is an estimate from the file size, so count.
    long encoderDelay = -1;
    double unused = 0.0;
    mpg123_getstate2(m_handle, MPG123_ENC_DELAY, &encoderDelay, &unused);
    m_info.infoFrame = encoderDelay >= 0 && lengthFitsFile(frame, QFileInfo(path).size());
    if (!m_info.infoFrame)
        mpg123_scan(m_handle);

    m_info.sampleRate = int(rate);
    m_info.channels = channels;
    m_info.totalFrames = int(std::max<off_t>(0, mpg123_framelength(m_handle)));
    m_info.totalSamples = std::max<off_t>(0, mpg123_length(m_handle));
    m_info.samplesPerFrame = std::max(1, mpg123_spf(m_handle));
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

bool Mpg123Stream::lengthFitsFile(const mpg123_frameinfo2 &frame, long long fileSize) const {
    const double frames = double(mpg123_framelength(m_handle));
    const double bytes = double(fileSize - mpg123_framepos(m_handle));
    if (frames <= 0.0 || bytes <= 0.0 || frame.rate <= 0)
        return false;
    const double seconds = frames * std::max(1, mpg123_spf(m_handle)) / frame.rate;
    const double kbps = bytes * 8.0 / seconds / 1000.0;
    if (frame.vbr == MPG123_CBR)
        return std::abs(kbps - frame.bitrate) <= 0.1 * frame.bitrate;
    return kbps >= 8.0 && kbps <= 448.0;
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

long long Mpg123Stream::tell() const {
    return mpg123_tell(m_handle);
}

int Mpg123Stream::tellFrame() const {
    return int(mpg123_tellframe(m_handle));
}
