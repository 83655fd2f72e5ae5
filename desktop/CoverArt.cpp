#include "desktop/CoverArt.h"

#include <QCryptographicHash>
#include <QDateTime>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QSaveFile>
#include <QStandardPaths>
#include <QUrl>

#include <taglib/attachedpictureframe.h>
#include <taglib/id3v2tag.h>
#include <taglib/mpegfile.h>

namespace {
// The picture of the tag that stands for the file: the front cover, else the first.
const TagLib::ID3v2::AttachedPictureFrame *coverFrame(TagLib::ID3v2::Tag *tag) {
    if (!tag)
        return nullptr;
    const TagLib::ID3v2::FrameList &frames = tag->frameListMap()["APIC"];
    const TagLib::ID3v2::AttachedPictureFrame *first = nullptr;
    for (const TagLib::ID3v2::Frame *frame : frames) {
        const auto *picture = dynamic_cast<const TagLib::ID3v2::AttachedPictureFrame *>(frame);
        if (!picture || picture->picture().isEmpty())
            continue;
        if (picture->type() == TagLib::ID3v2::AttachedPictureFrame::FrontCover)
            return picture;
        if (!first)
            first = picture;
    }
    return first;
}

QString coverFolder() {
    return QStandardPaths::writableLocation(QStandardPaths::GenericCacheLocation) +
           QStringLiteral("/jorvane");
}
} // namespace

QString CoverArt::urlFor(const QString &mp3Path) {
    const QFileInfo info(mp3Path);
    if (!info.isFile())
        return {};
    TagLib::MPEG::File file(QFile::encodeName(mp3Path).constData(), false);
    if (!file.isValid())
        return {};
    const TagLib::ID3v2::AttachedPictureFrame *cover = coverFrame(file.ID3v2Tag());
    if (!cover)
        return {};

    const QByteArray key = QFile::encodeName(info.absoluteFilePath()) + '\n' +
                           QByteArray::number(info.size()) + '\n' +
                           QByteArray::number(info.lastModified().toMSecsSinceEpoch());
    const bool png = QString::fromLatin1(cover->mimeType().toCString())
                         .contains(QLatin1String("png"), Qt::CaseInsensitive);
    const QString name =
        QString::fromLatin1(QCryptographicHash::hash(key, QCryptographicHash::Sha256).toHex()) +
        (png ? QStringLiteral(".png") : QStringLiteral(".jpg"));

    const QString folder = coverFolder();
    if (!QDir().mkpath(folder) ||
        !QFile::setPermissions(folder, QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner))
        return {};
    const QString path = folder + QLatin1Char('/') + name;
    if (!QFileInfo::exists(path)) {
        QSaveFile out(path);
        const TagLib::ByteVector data = cover->picture();
        if (!out.open(QIODevice::WriteOnly) ||
            out.write(data.data(), qint64(data.size())) != qint64(data.size()) || !out.commit())
            return {};
    }
    return QUrl::fromLocalFile(path).toString(QUrl::FullyEncoded);
}
