#include "settings/DesktopAssociation.h"

#include <QBuffer>
#include <QDir>
#include <QDirIterator>
#include <QFile>
#include <QFileInfo>
#include <QImage>
#include <QSaveFile>
#include <QStandardPaths>

#include <algorithm>

namespace DesktopAssociation {
namespace {

constexpr int IconPixels = 256;
// Runs the program named by its first argument at the niceness it already has. Unlike env,
// it reads no argument holding "=" as a variable to set, so any path reaches it as the
// program and the opened file only ever as an argument.
constexpr const char *LauncherProgram = "/usr/bin/nice";
constexpr const char *LauncherArguments = " -n 0 -- ";

// Escapes for a value of type string: backslash and the control characters that would
// end or bend the line, and a leading blank that readers would drop.
QString escapeString(const QString &value) {
    QString out;
    out.reserve(value.size());
    for (qsizetype i = 0; i < value.size(); ++i) {
        const QChar c = value.at(i);
        if (c == u'\\')
            out += QLatin1String("\\\\");
        else if (c == u'\n')
            out += QLatin1String("\\n");
        else if (c == u'\t')
            out += QLatin1String("\\t");
        else if (c == u'\r')
            out += QLatin1String("\\r");
        else if (c == u' ' && i == 0)
            out += QLatin1String("\\s");
        else
            out += c;
    }
    return out;
}

// One argument of an Exec line. It is quoted only when it holds a reserved character
// (simple readers such as xdg-open's generic mode split the line at blanks and take
// quotes literally); inside the quotes the four characters that keep a meaning take a
// backslash. A percent sign is doubled everywhere so that it is not read as a field code.
QString quoteArgument(const QString &argument) {
    static const QString reserved = QStringLiteral(" \t\n\"'\\><~|&;$*?#()`");
    const bool quoted =
        argument.isEmpty() ||
        std::any_of(argument.begin(), argument.end(), [](QChar c) { return reserved.contains(c); });
    QString out;
    if (quoted)
        out += u'"';
    for (const QChar c : argument) {
        if (quoted && (c == u'"' || c == u'`' || c == u'$' || c == u'\\'))
            out += u'\\';
        if (c == u'%')
            out += u'%';
        out += c;
    }
    if (quoted)
        out += u'"';
    return out;
}

bool writeIfChanged(const QString &path, const QByteArray &content) {
    QFile existing(path);
    if (existing.open(QIODevice::ReadOnly) && existing.readAll() == content)
        return true;
    existing.close();
    if (!QDir().mkpath(QFileInfo(path).absolutePath()))
        return false;
    // The old file stays whole until the new one is complete.
    QSaveFile file(path);
    if (!file.open(QIODevice::WriteOnly))
        return false;
    file.write(content);
    return file.commit();
}

bool installIcon(const QIcon &icon) {
    const QImage image = icon.pixmap(QSize(IconPixels, IconPixels)).toImage();
    if (image.isNull())
        return false;
    QByteArray png;
    QBuffer buffer(&png);
    buffer.open(QIODevice::WriteOnly);
    if (!image.scaled(IconPixels, IconPixels, Qt::KeepAspectRatio, Qt::SmoothTransformation)
             .save(&buffer, "PNG"))
        return false;
    return writeIfChanged(iconPath(), png);
}

// The key of an entry line, or nothing for comments, group headers and blank lines.
QByteArray keyOf(const QByteArray &line) {
    const qsizetype equals = line.indexOf('=');
    if (equals <= 0 || line.startsWith('#') || line.startsWith('['))
        return {};
    return line.left(equals).trimmed();
}

// The values of the [Desktop Entry] group, by key; other groups are skipped.
QMap<QByteArray, QByteArray> mainGroupOf(const QByteArray &entry) {
    QMap<QByteArray, QByteArray> values;
    bool inEntry = false;
    for (const QByteArray &raw : entry.split('\n')) {
        const QByteArray line = raw.trimmed();
        if (line.startsWith('[')) {
            inEntry = line == "[Desktop Entry]";
            continue;
        }
        const QByteArray key = keyOf(line);
        if (inEntry && !key.isEmpty())
            values.insert(key, line.mid(line.indexOf('=') + 1).trimmed());
    }
    return values;
}

// Every desktop entry below the user's applications folder, by id, as launchers name
// them: the path below the folder with '/' as '-'.
QMap<QString, QByteArray> userEntries() {
    const QString folder = QFileInfo(desktopEntryPath()).absolutePath();
    QMap<QString, QByteArray> entries;
    QDirIterator found(folder, {QStringLiteral("*.desktop")}, QDir::Files,
                       QDirIterator::Subdirectories);
    while (found.hasNext()) {
        const QString path = found.next();
        QFile file(path);
        if (file.open(QIODevice::ReadOnly))
            entries.insert(QDir(folder).relativeFilePath(path).replace(u'/', u'-'), file.readAll());
    }
    return entries;
}

bool setDefaultApplication() {
    const QString path = mimeAppsPath();
    QByteArray current;
    QFile existing(path);
    if (existing.exists()) {
        // A list that cannot be read is left alone rather than replaced by ours alone.
        if (!existing.open(QIODevice::ReadOnly))
            return false;
        current = existing.readAll();
        if (existing.error() != QFileDevice::NoError)
            return false;
    }
    return writeIfChanged(path, withDefaultApplication(current, MimeType, DesktopId));
}

} // namespace

QString execValue(const QString &program) {
    // A desktop entry is UTF-8: a path whose bytes were not lost their name on decoding.
    if (program.contains(QChar::ReplacementCharacter))
        return {};
    QString command = quoteArgument(program);
    // Launchers look for the program under the Exec line's first word before they expand
    // its field codes, so a doubled percent sign there names no file; the launcher program,
    // found either way, runs the program named by the expanded word after its options.
    if (program.contains(u'%')) {
        if (!QFileInfo(QString::fromLatin1(LauncherProgram)).isExecutable())
            return {};
        command = QString::fromLatin1(LauncherProgram) + QLatin1String(LauncherArguments) + command;
    }
    return escapeString(command) + QStringLiteral(" %F");
}

QByteArray desktopEntry(const QString &program, const QString &iconFile) {
    QString text = QStringLiteral("[Desktop Entry]\n"
                                  "Type=Application\n"
                                  "Version=1.0\n"
                                  "Name=Jorvane\n"
                                  "GenericName=MP3 Player\n"
                                  "Comment=Play MP3 files\n");
    text += QStringLiteral("Exec=") + execValue(program) + u'\n';
    if (!iconFile.isEmpty())
        text += QStringLiteral("Icon=") + escapeString(iconFile) + u'\n';
    text += QStringLiteral("Terminal=false\n"
                           "MimeType=audio/mpeg;audio/mp3;audio/x-mp3;\n"
                           "Categories=AudioVideo;Audio;Player;\n");
    text += QStringLiteral("TryExec=") + escapeString(program) + u'\n';
    return text.toUtf8();
}

QByteArray entryFromInstalled(const QByteArray &installed, const QString &program) {
    const QByteArray keys =
        "Exec=" + execValue(program).toUtf8() + "\nTryExec=" + escapeString(program).toUtf8();
    QList<QByteArray> lines = installed.split('\n');
    qsizetype place = -1;
    bool keysFound = false;
    bool inEntry = false;
    for (qsizetype i = 0; i < lines.size();) {
        const QByteArray line = lines.at(i).trimmed();
        if (line.startsWith('[')) {
            inEntry = line == "[Desktop Entry]";
            if (inEntry && place < 0)
                place = i + 1;
        } else if (const QByteArray key = keyOf(line);
                   inEntry && (key == "Exec" || key == "TryExec")) {
            if (!keysFound)
                place = i;
            keysFound = true;
            lines.removeAt(i);
            continue;
        }
        ++i;
    }
    lines.insert(std::max<qsizetype>(place, 0), keys);
    return lines.join('\n');
}

QByteArray withDefaultApplication(const QByteArray &mimeApps, const QByteArray &mimeType,
                                  const QByteArray &desktopId) {
    const QByteArray entry = mimeType + '=' + desktopId + ';';
    QList<QByteArray> lines = mimeApps.split('\n');
    qsizetype firstHeader = -1;
    bool inDefaults = false;
    bool replaced = false;
    for (qsizetype i = 0; i < lines.size(); ++i) {
        const QByteArray line = lines.at(i).trimmed();
        if (line.startsWith('[')) {
            inDefaults = line == "[Default Applications]";
            if (inDefaults && firstHeader < 0)
                firstHeader = i;
            continue;
        }
        const qsizetype equals = line.indexOf('=');
        if (!inDefaults || equals <= 0 || line.left(equals).trimmed() != mimeType)
            continue;
        const bool crlf = lines.at(i).endsWith('\r');
        lines[i] = crlf ? entry + '\r' : entry;
        replaced = true;
    }
    if (!replaced && firstHeader >= 0) {
        const bool crlf = lines.at(firstHeader).endsWith('\r');
        lines.insert(firstHeader + 1, crlf ? entry + '\r' : entry);
    }
    QByteArray out = lines.join('\n');
    if (!replaced && firstHeader < 0) {
        if (!out.isEmpty() && !out.endsWith('\n'))
            out += '\n';
        out += "[Default Applications]\n" + entry + '\n';
    }
    return out;
}

QByteArray mimeCache(const QMap<QString, QByteArray> &entriesById) {
    QMap<QByteArray, QStringList> idsByType;
    for (auto entry = entriesById.cbegin(); entry != entriesById.cend(); ++entry) {
        const QMap<QByteArray, QByteArray> values = mainGroupOf(entry.value());
        if (values.value("Hidden") == "true")
            continue;
        for (const QByteArray &field : values.value("MimeType").split(';')) {
            const QByteArray type = field.trimmed();
            // The map hands out the ids in order, so each list comes out sorted.
            if (!type.isEmpty() && !idsByType[type].contains(entry.key()))
                idsByType[type] << entry.key();
        }
    }
    QByteArray cache = "[MIME Cache]\n";
    for (auto type = idsByType.cbegin(); type != idsByType.cend(); ++type)
        cache += type.key() + '=' + type.value().join(u';').toUtf8() + ";\n";
    return cache;
}

QString desktopEntryPath() {
    return QStandardPaths::writableLocation(QStandardPaths::GenericDataLocation) +
           QStringLiteral("/applications/") + QString::fromLatin1(DesktopId);
}

QString mimeCachePath() {
    return QFileInfo(desktopEntryPath()).absolutePath() + QStringLiteral("/mimeinfo.cache");
}

QString installedEntryPath() {
    const QString user = desktopEntryPath();
    const QStringList found =
        QStandardPaths::locateAll(QStandardPaths::GenericDataLocation,
                                  QStringLiteral("applications/") + QString::fromLatin1(DesktopId));
    for (const QString &path : found) {
        if (QFileInfo(path) != QFileInfo(user))
            return path;
    }
    return {};
}

QString iconPath() {
    return QStandardPaths::writableLocation(QStandardPaths::GenericDataLocation) +
           QStringLiteral("/icons/hicolor/%1x%1/apps/jorvane.png").arg(IconPixels);
}

QString mimeAppsPath() {
    return QStandardPaths::writableLocation(QStandardPaths::GenericConfigLocation) +
           QStringLiteral("/mimeapps.list");
}

bool install(const QString &program, const QIcon &icon) {
    if (execValue(program).isEmpty())
        return false;
    const QString installedPath = installedEntryPath();
    QFile installed(installedPath);
    QByteArray entry;
    bool iconComplete = true;
    if (!installedPath.isEmpty() && installed.open(QIODevice::ReadOnly)) {
        entry = entryFromInstalled(installed.readAll(), program);
    } else {
        const bool iconWritten = !icon.isNull() && installIcon(icon);
        iconComplete = icon.isNull() || iconWritten;
        entry = desktopEntry(program, iconWritten ? iconPath() : QString());
    }
    // The default names the entry, so it is only set once the entry is in place. The
    // cache is rebuilt from the folder, so entries added or removed by others since it was
    // last written are right in it too.
    return writeIfChanged(desktopEntryPath(), entry) &&
           writeIfChanged(mimeCachePath(), mimeCache(userEntries())) && setDefaultApplication() &&
           iconComplete;
}

} // namespace DesktopAssociation
