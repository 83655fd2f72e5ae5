#include "desktop/Mp3FileCheck.h"

#include <QFile>
#include <QFileInfo>

namespace {
// An ID3v2 tag's header: "ID3", version, flags, then a size of four 7-bit bytes that
// leaves out these ten bytes; a footer of ten more follows when flag bit 4 is set.
constexpr int Id3HeaderBytes = 10;
constexpr int Id3FooterFlag = 0x10;
constexpr int FrameHeaderBytes = 4;

qint64 id3TagLength(const QByteArray &head) {
    if (head.size() < Id3HeaderBytes || !head.startsWith("ID3"))
        return 0;
    qint64 size = 0;
    for (int i = 6; i < Id3HeaderBytes; ++i)
        size = (size << 7) | (quint8(head[i]) & 0x7F);
    const bool footer = quint8(head[5]) & Id3FooterFlag;
    return Id3HeaderBytes + size + (footer ? Id3HeaderBytes : 0);
}

// Eleven set sync bits, then a version, layer, bit rate and sample rate that exist. The
// free-format bit rate (index 0) is refused: it is rare, and allowing it lets far more
// chance bytes pass.
bool isFrameHeader(quint8 b0, quint8 b1, quint8 b2) {
    constexpr int ReservedVersion = 1;
    constexpr int ReservedLayer = 0;
    constexpr int FreeBitrate = 0;
    constexpr int BadBitrate = 15;
    constexpr int ReservedRate = 3;
    if (b0 != 0xFF || (b1 & 0xE0) != 0xE0)
        return false;
    const int version = (b1 >> 3) & 0x3;
    const int layer = (b1 >> 1) & 0x3;
    const int bitrate = b2 >> 4;
    const int rate = (b2 >> 2) & 0x3;
    return version != ReservedVersion && layer != ReservedLayer && bitrate != FreeBitrate &&
           bitrate != BadBitrate && rate != ReservedRate;
}
} // namespace

bool Mp3FileCheck::holdsFrameHeader(const QByteArray &data) {
    for (qsizetype i = 0; i + FrameHeaderBytes <= data.size(); ++i) {
        if (isFrameHeader(quint8(data[i]), quint8(data[i + 1]), quint8(data[i + 2])))
            return true;
    }
    return false;
}

bool Mp3FileCheck::isPlayable(const QString &path) {
    const QFileInfo info(path);
    // isFile() is true for regular files only, never for a pipe that would block the read.
    if (!info.isFile() || info.suffix().compare(QLatin1String("mp3"), Qt::CaseInsensitive) != 0)
        return false;
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        return false;
    const qint64 tag = id3TagLength(file.read(Id3HeaderBytes));
    if (!file.seek(tag))
        return false;
    return holdsFrameHeader(file.read(SearchBytes));
}
