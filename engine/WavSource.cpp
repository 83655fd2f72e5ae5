/*
 * Opens a WAV file for reading through libsndfile and refuses, with a sentence for a person, an
 * empty path, a missing file, a folder, an empty file, a file libsndfile cannot open, a container
 * outside the WAV family, more than two channels or no sample rate. The sample kind is derived
 * once from the coding in the constructor. All three read overloads go through checked(), which
 * tells the end of the file apart from a read error.
 */
#include "engine/WavSource.h"

#include <QFile>
#include <QFileInfo>

namespace {

QString quoted(const QString &path) {
    return u'"' + QFileInfo(path).filePath() + u'"';
}

// 24- and 32-bit PCM map to Int and float or double to Float; every other coding, including 8- and
// 16-bit PCM, maps to Short.
WavSource::SampleKind kindOf(int format) {
    switch (format & SF_FORMAT_SUBMASK) {
    case SF_FORMAT_PCM_24:
    case SF_FORMAT_PCM_32:
        return WavSource::SampleKind::Int;
    case SF_FORMAT_FLOAT:
    case SF_FORMAT_DOUBLE:
        return WavSource::SampleKind::Float;
    default:
        return WavSource::SampleKind::Short;
    }
}

// WAVEX and RF64 count as WAV, since both are WAV-family containers.
bool isWav(int format) {
    const int major = format & SF_FORMAT_TYPEMASK;
    return major == SF_FORMAT_WAV || major == SF_FORMAT_WAVEX || major == SF_FORMAT_RF64;
}

} // namespace

std::unique_ptr<WavSource> WavSource::open(const QString &path, QString &error) {
    const QFileInfo info(path);
    if (path.isEmpty()) {
        error = QStringLiteral("No input WAV file was given.");
        return nullptr;
    }
    if (!info.exists()) {
        error = QStringLiteral("Cannot read %1: no such file.").arg(quoted(path));
        return nullptr;
    }
    if (info.isDir()) {
        error = QStringLiteral("Cannot read %1: it is a folder, not a WAV file.").arg(quoted(path));
        return nullptr;
    }
    if (info.size() == 0) {
        error = QStringLiteral("Cannot read %1: the file is empty.").arg(quoted(path));
        return nullptr;
    }

    SF_INFO sfInfo{};
    SNDFILE *file = sf_open(QFile::encodeName(path).constData(), SFM_READ, &sfInfo);
    if (!file) {
        error = QStringLiteral("Cannot read %1 as a WAV file: %2")
                    .arg(quoted(path), QString::fromLocal8Bit(sf_strerror(nullptr)));
        return nullptr;
    }
    // The source is built before the format checks, so its Closer closes the file on each failure
    // return below.
    std::unique_ptr<WavSource> source(new WavSource(file, sfInfo));
    if (!isWav(sfInfo.format)) {
        error = QStringLiteral("%1 is not a WAV file.").arg(quoted(path));
        return nullptr;
    }
    if (sfInfo.channels < 1 || sfInfo.channels > 2) {
        error = QStringLiteral("%1 has %2 channels; only mono and stereo WAV files can be encoded.")
                    .arg(quoted(path))
                    .arg(sfInfo.channels);
        return nullptr;
    }
    if (sfInfo.samplerate <= 0) {
        error = QStringLiteral("%1 has no valid sample rate.").arg(quoted(path));
        return nullptr;
    }
    return source;
}

WavSource::WavSource(SNDFILE *file, const SF_INFO &info)
    : m_file(file), m_info(info), m_kind(kindOf(info.format)) {}

long long WavSource::read(short *buffer, long long frames) {
    return checked(sf_readf_short(m_file.get(), buffer, frames));
}

long long WavSource::read(int *buffer, long long frames) {
    return checked(sf_readf_int(m_file.get(), buffer, frames));
}

long long WavSource::read(float *buffer, long long frames) {
    return checked(sf_readf_float(m_file.get(), buffer, frames));
}

long long WavSource::checked(sf_count_t count) {
    // A zero count alone means the end; only with libsndfile's error set does it become -1.
    if (count == 0 && sf_error(m_file.get()) != SF_ERR_NO_ERROR)
        return -1;
    return count;
}

QString WavSource::errorText() const {
    return QString::fromLocal8Bit(sf_strerror(m_file.get()));
}
