/*
 * Reads and writes playlist files. read checks the file, decodes its bytes, finds the list's place
 * once, and hands the text to readM3u or readPls, which turn each entry's text into a
 * PlaylistEntry through resolve; entryFor runs the same resolve for a single path. resolve makes
 * addresses and relative or backslashed paths absolute and stats them, marking an entry Missing or
 * Refused without opening it. write puts entries back as an extended M3U in UTF-8 through
 * QSaveFile.
 */
#include "playlist/PlaylistFile.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QMap>
#include <QRegularExpression>
#include <QSaveFile>
#include <QStringDecoder>
#include <QUrl>
#include <sys/stat.h>

namespace {
// A list larger than this is no playlist a person made; reading it would only cost memory.
constexpr qint64 LargestList = 64 * 1024 * 1024;

// The bytes are tried as UTF-8; when they do not decode cleanly and UTF-8 was not required, they
// are read as Latin-1. An .m3u8 name or a leading UTF-8 byte-order mark makes UTF-8 required, so
// decoding errors there stay in the text.
QString decoded(QByteArray bytes, bool utf8Only) {
    if (bytes.startsWith("\xEF\xBB\xBF")) {
        bytes.remove(0, 3);
        utf8Only = true;
    }
    QStringDecoder utf8(QStringDecoder::Utf8);
    const QString text = utf8(bytes);
    if (utf8Only || !utf8.hasError())
        return text;
    return QString::fromLatin1(bytes);
}

bool isDriveLetterPath(const QString &text) {
    // Matches a letter, a colon and a slash or backslash at the start; such text is never looked
    // up on this system.
    static const QRegularExpression drive(QStringLiteral("^[A-Za-z]:[\\\\/]"));
    return drive.match(text).hasMatch();
}

PlaylistEntry marked(PlaylistEntry entry, PlaylistEntry::Mark mark) {
    entry.mark = mark;
    return entry;
}

// Where a list lies, found out once for all its entries: the folder its relative entries
// start from, and the file itself, so that an entry naming it is known by any name.
struct ListPlace {
    QDir folder;
    bool found = false;
    struct stat file {};

    // The list is known by device and inode, so an entry naming it by a relative, linked or other
    // spelling still matches; when stat fails, found stays false and isList matches nothing.
    explicit ListPlace(const QString &listPath) : folder(QFileInfo(listPath).absoluteDir()) {
        found = ::stat(QFile::encodeName(listPath).constData(), &file) == 0;
    }
    bool isList(const struct stat &item) const {
        return found && file.st_dev == item.st_dev && file.st_ino == item.st_ino;
    }
};

PlaylistEntry resolve(const QString &text, const ListPlace &list) {
    PlaylistEntry entry;
    entry.path = text;
    QString path = text;
    // Text holding :// is taken as an address; only a local file address goes on, anything else is
    // Refused with its text kept as the path.
    if (text.contains(QLatin1String("://"))) {
        QUrl url(text);
        if (!url.isLocalFile())
            return marked(entry, PlaylistEntry::Mark::Refused);
        // file://localhost/… names a file of this machine.
        if (url.host().compare(QLatin1String("localhost"), Qt::CaseInsensitive) == 0)
            url.setHost(QString());
        // An address whose local file name comes out empty is Refused as well.
        path = url.toLocalFile();
        if (path.isEmpty())
            return marked(entry, PlaylistEntry::Mark::Refused);
    } else if (isDriveLetterPath(text)) {
        // A drive-letter path is marked Missing at once, its text kept as written.
        return marked(entry, PlaylistEntry::Mark::Missing);
    }
    // Relative paths start from the list's folder; an absolute path stays as it is. Example: list
    // /music/a.m3u with entry ../b/c.mp3 gives /music/../b/c.mp3, cleaned to /b/c.mp3.
    QString absolute = QDir::cleanPath(list.folder.absoluteFilePath(path));
    struct stat item {};
    bool found = ::stat(QFile::encodeName(absolute).constData(), &item) == 0;
    // The slash form is tried only when the text as written was not found, so a name that really
    // holds a backslash still resolves.
    if (!found && path.contains(QLatin1Char('\\'))) {
        // Written on a system whose folders part with backslashes.
        absolute = QDir::cleanPath(list.folder.absoluteFilePath(
            QString(path).replace(QLatin1Char('\\'), QLatin1Char('/'))));
        found = ::stat(QFile::encodeName(absolute).constData(), &item) == 0;
    }
    // From here the path is absolute, even when the entry is then marked Missing.
    entry.path = absolute;
    if (!found)
        return marked(entry, PlaylistEntry::Mark::Missing);
    // Only a regular file plays; a folder, pipe or device is refused without being opened,
    // and so is the list itself.
    if (!S_ISREG(item.st_mode) || list.isList(item))
        return marked(entry, PlaylistEntry::Mark::Refused);
    return entry;
}

void readM3u(const QString &text, const ListPlace &list, PlaylistFile::ReadResult &result) {
    QList<PlaylistEntry> &entries = result.entries;
    result.extended = text.startsWith(QLatin1String("#EXTM3U"));
    // length and title keep the last #EXTINF until the next entry line takes them, then reset, so
    // an #EXTINF applies only to the entry right after it.
    int length = -1;
    QString title;
    for (QStringView line : QStringView(text).split(QLatin1Char('\n'))) {
        line = line.trimmed();
        if (line.isEmpty())
            continue;
        if (line.startsWith(QLatin1String("#EXTINF:"))) {
            const QStringView info = line.mid(8);
            const qsizetype comma = info.indexOf(QLatin1Char(','));
            bool isNumber = false;
            // Example: #EXTINF:215,Some Song gives 215 seconds and the title Some Song; a length
            // that is not a number, or is negative, becomes -1 (unknown), and with no comma the
            // title is empty.
            const int seconds = info.left(comma).trimmed().toInt(&isNumber);
            length = isNumber && seconds >= 0 ? seconds : -1;
            title = comma < 0 ? QString() : info.mid(comma + 1).trimmed().toString();
            continue;
        }
        if (line.startsWith(QLatin1Char('#'))) {
            // Other comment lines are kept as directives, so that write can put them back.
            if (!line.startsWith(QLatin1String("#EXTM3U")))
                result.directives << line.toString();
            continue;
        }
        PlaylistEntry entry = resolve(line.toString(), list);
        entry.lengthSeconds = length;
        entry.title = title;
        entries.append(entry);
        length = -1;
        title.clear();
    }
}

QList<PlaylistEntry> readPls(const QString &text, const ListPlace &list) {
    // Entries are keyed by their number, so they come out in numeric order whatever order the
    // lines have; titles and lengths join their File by the same number, one with no File is
    // dropped, and a repeated number keeps its last line.
    QMap<int, PlaylistEntry> byNumber;
    static const QRegularExpression field(QStringLiteral("^(File|Title|Length)(\\d+)=(.*)$"),
                                          QRegularExpression::CaseInsensitiveOption);
    QMap<int, QString> titles;
    QMap<int, int> lengths;
    for (QStringView line : QStringView(text).split(QLatin1Char('\n'))) {
        const QRegularExpressionMatch match = field.match(line.trimmed().toString());
        if (!match.hasMatch())
            continue;
        const int number = match.captured(2).toInt();
        const QString value = match.captured(3).trimmed();
        const QString name = match.captured(1).toLower();
        if (name == QLatin1String("file"))
            byNumber.insert(number, resolve(value, list));
        else if (name == QLatin1String("title"))
            titles.insert(number, value);
        else
            lengths.insert(number, value.toInt());
    }
    QList<PlaylistEntry> entries;
    for (auto it = byNumber.begin(); it != byNumber.end(); ++it) {
        PlaylistEntry entry = it.value();
        entry.title = titles.value(it.key());
        // A missing or negative Length leaves the length unknown at -1.
        const int length = lengths.value(it.key(), -1);
        entry.lengthSeconds = length >= 0 ? length : -1;
        entries.append(entry);
    }
    return entries;
}
} // namespace

namespace PlaylistFile {

PlaylistEntry entryFor(const QString &text, const QString &listPath) {
    return resolve(text, ListPlace(listPath));
}

ReadResult read(const QString &path) {
    ReadResult result;
    const QFileInfo info(path);
    // Each failure returns no entries and a message in error.
    if (!info.isFile()) {
        result.error = QStringLiteral("The playlist \u201C%1\u201D is not a file.").arg(path);
        return result;
    }
    if (info.size() > LargestList) {
        result.error = QStringLiteral("The playlist \u201C%1\u201D is too large.").arg(path);
        return result;
    }
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly)) {
        result.error = file.errorString();
        return result;
    }
    const QString suffix = info.suffix().toLower();
    // Only the .m3u8 suffix requires UTF-8; .m3u and .pls text may fall back to Latin-1.
    const QString text = decoded(file.readAll(), suffix == QLatin1String("m3u8"));
    // Built from the absolute path, so relative entries start from the list's real folder.
    const ListPlace list(info.absoluteFilePath());
    if (suffix == QLatin1String("pls"))
        result.entries = readPls(text, list);
    else
        readM3u(text, list, result);
    return result;
}

bool write(const QString &path, const QList<PlaylistEntry> &entries, QString *error,
           const QStringList &directives) {
    const QDir folder = QFileInfo(path).absoluteDir();
    QByteArray text = "#EXTM3U\n";
    for (const QString &directive : directives)
        text += directive.toUtf8() + '\n';
    for (const PlaylistEntry &entry : entries) {
        const QString relative = folder.relativeFilePath(entry.path);
        // Example: for list /music/l.m3u8, /music/a/b.mp3 is written as a/b.mp3, while
        // /other/c.mp3 gives ../other/c.mp3 and is written absolute.
        const bool under =
            QFileInfo(entry.path).isAbsolute() && !relative.startsWith(QLatin1String("../"));
        // simplified turns line breaks in the title into spaces, so the #EXTINF stays one line; an
        // unknown length is written as -1.
        text += "#EXTINF:" + QByteArray::number(entry.lengthSeconds) + ',' +
                entry.displayTitle().simplified().toUtf8() + '\n';
        // A name with a line break in it would read back as two entries; as an address it
        // stays one.
        const bool breaksLine =
            entry.path.contains(QLatin1Char('\n')) || entry.path.contains(QLatin1Char('\r'));
        const QString written = breaksLine
                                    ? QUrl::fromLocalFile(entry.path).toString(QUrl::FullyEncoded)
                                    : (under ? relative : entry.path);
        text += written.toUtf8() + '\n';
    }
    QSaveFile file(path);
    // QSaveFile replaces the target only on commit, so a failed or short write leaves the old file
    // as it was and returns false.
    if (!file.open(QIODevice::WriteOnly) || file.write(text) != text.size() || !file.commit()) {
        if (error)
            *error = file.errorString();
        return false;
    }
    return true;
}

} // namespace PlaylistFile
