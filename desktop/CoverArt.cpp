/*
 * Writes a cover picture into the user's cache once and returns its file: URL. The name is a
 * SHA-256 hash of the MP3's absolute path, size and modification time, so an unchanged MP3 reuses
 * the file written before.
 */
#include "desktop/CoverArt.h"

#include <QCryptographicHash>
#include <QDateTime>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QSaveFile>
#include <QStandardPaths>
#include <QUrl>

namespace {
QString coverFolder() {
    return QStandardPaths::writableLocation(QStandardPaths::GenericCacheLocation) +
           QStringLiteral("/jorvane");
}
} // namespace

QString CoverArt::urlFor(const QString &mp3Path, const QByteArray &picture,
                         const QString &mimeType) {
    const QFileInfo info(mp3Path);
    if (picture.isEmpty() || !info.isFile())
        return {};

    // Newlines separate the parts, so a path and a size cannot run together into the key of a
    // different file.
    const QByteArray key = QFile::encodeName(info.absoluteFilePath()) + '\n' +
                           QByteArray::number(info.size()) + '\n' +
                           QByteArray::number(info.lastModified().toMSecsSinceEpoch());
    // Any MIME type containing png is saved as .png; every other type, including an empty one, is
    // saved as .jpg.
    const bool png = mimeType.contains(QLatin1String("png"), Qt::CaseInsensitive);
    const QString name =
        QString::fromLatin1(QCryptographicHash::hash(key, QCryptographicHash::Sha256).toHex()) +
        (png ? QStringLiteral(".png") : QStringLiteral(".jpg"));

    const QString folder = coverFolder();
    // The permissions are set on every call, so an existing folder is narrowed to its owner too.
    if (!QDir().mkpath(folder) ||
        !QFile::setPermissions(folder, QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner))
        return {};
    const QString path = folder + QLatin1Char('/') + name;
    // An existing file of that name is taken as already written. QSaveFile renames its file into
    // place only on commit, so a failed write leaves no partial picture.
    if (!QFileInfo::exists(path)) {
        QSaveFile out(path);
        if (!out.open(QIODevice::WriteOnly) || out.write(picture) != picture.size() ||
            !out.commit())
            return {};
    }
    return QUrl::fromLocalFile(path).toString(QUrl::FullyEncoded);
}
