/*
 * Checks how the player ties MP3 files to itself, both in the store reached through the registry
 * calls and in the desktop files of the user's data and config folders. Helpers read a key's
 * default value and read or write files. Each test starts with the user's association files
 * removed, and from the first test on an empty folder is the only system data folder. The pure
 * builders of the Exec value, the entry, the MIME cache and the mimeapps list are checked row by
 * row against exact bytes, and RegisterMp3Association is checked by the files it leaves. The two
 * tests that run GLib's gio tool on the result are skipped when gio is not installed.
 */
#include "platform/Registry.h"
#include "settings/DesktopAssociation.h"
#include "settings/Mp3Association.h"
#include "tests/support/TestEnvironment.h"

#include <QDir>
#include <QFile>
#include <QImage>
#include <QPainter>
#include <QPixmap>
#include <QProcess>
#include <QStandardPaths>
#include <QTemporaryDir>

namespace {
// The default value of a key below HKEY_CLASSES_ROOT, read straight from the store, or
// nothing when the key or value is missing.
std::optional<QString> classDefault(const char *subKey) {
    // The key is opened for reading only. When the open fails the function returns at once; every
    // later path reaches RegCloseKey below.
    HKEY key = 0;
    if (RegOpenKeyExA(HKEY_CLASSES_ROOT, subKey, 0, KEY_READ, &key) != ERROR_SUCCESS)
        return std::nullopt;
    std::uint32_t type = 0;
    std::uint32_t size = 0;
    std::optional<QString> value;
    // The first query passes no buffer and only learns the value's size in bytes; the second fills
    // a buffer of that size.
    if (RegQueryValueExA(key, "", nullptr, &type, nullptr, &size) == ERROR_SUCCESS) {
        QByteArray data(size, '\0');
        // Only a string value whose last byte is NUL counts. That byte is cut off before UTF-8
        // decoding, so a value of another type, or one stored without the terminator, gives
        // nothing, as a missing value does.
        if (RegQueryValueExA(key, "", nullptr, &type, reinterpret_cast<std::uint8_t *>(data.data()),
                             &size) == ERROR_SUCCESS &&
            type == REG_SZ && data.endsWith('\0'))
            value = QString::fromUtf8(data.chopped(1));
    }
    RegCloseKey(key);
    return value;
}

QByteArray readFile(const QString &path) {
    QFile file(path);
    // A missing or unreadable file reads as an empty array rather than failing here, so a check
    // that a file was not written can compare against nothing.
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

void writeFile(const QString &path, const QByteArray &content) {
    // Parent folders are created first, so rows can write into folders that do not exist yet, such
    // as the vendor subfolder of the applications folder.
    QDir().mkpath(QFileInfo(path).absolutePath());
    QFile file(path);
    // QVERIFY fails the running test and returns from this helper when the file cannot be opened;
    // Truncate makes a rewrite drop earlier, longer content.
    QVERIFY(file.open(QIODevice::WriteOnly | QIODevice::Truncate));
    file.write(content);
}

// A scalable icon, as the player's own is: one dark blue square.
QIcon sampleIcon() {
    // The file is written once per home folder and reused by later calls. The icon is built from
    // the file's path, so the scalable source can be drawn at any size, such as the 256 by 256 PNG
    // checked in desktopEntryIsWrittenWithIconAndDefault.
    const QString path = qEnvironmentVariable("HOME") + QStringLiteral("/sample-icon.svg");
    if (!QFile::exists(path))
        writeFile(path, "<svg xmlns=\"http://www.w3.org/2000/svg\" width=\"16\" height=\"16\">"
                        "<rect width=\"16\" height=\"16\" fill=\"#00008b\"/></svg>");
    return QIcon(path);
}
} // namespace

class TestAssociation : public QObject {
    Q_OBJECT
private slots:
    // No entry installed on this machine takes part: the system's data folders are one
    // empty folder of the test's own.
    void initTestCase() {
        // qputenv changes this process's environment, so every later test, and every gio child
        // started from it, sees only this folder as system data;
        // installedEntryIsCopiedNamingTheProgram widens the list for one call and sets it back to
        // this value.
        const QString system = qEnvironmentVariable("HOME") + QStringLiteral("/system-data");
        QVERIFY(QDir().mkpath(system));
        qputenv("XDG_DATA_DIRS", QFile::encodeName(system));
    }

    void init() {
        // Only the user's files are removed before each test; registry keys are not reset, so
        // store values written by an earlier test remain until they are overwritten.
        QFile::remove(DesktopAssociation::mimeAppsPath());
        // The whole folder of the desktop entry goes, together with any other entries and
        // subfolders the gio test wrote there.
        QDir(QFileInfo(DesktopAssociation::desktopEntryPath()).absolutePath()).removeRecursively();
        QFile::remove(DesktopAssociation::iconPath());
    }

    void storeHoldsTheThreeDefaults() {
        // The folder argument ends in a slash and the program name is appended to it as given, so
        // the command value is the folder, then jorvane and a %1 placeholder, with no quotes even
        // though the folder holds a blank.
        RegisterMp3Association(QStringLiteral("/opt/Jorvane Player/"), sampleIcon());
        // The three values chain together: the extension key names the class key, the class key
        // holds the display name, and its shell open command holds the command line.
        QCOMPARE(classDefault("Mp3C"), QStringLiteral("Jorvane"));
        QCOMPARE(classDefault(".MP3"), QStringLiteral("Mp3C"));
        QCOMPARE(classDefault("Mp3C\\shell\\open\\command"),
                 QStringLiteral("/opt/Jorvane Player/jorvane %1"));
    }

    // A start from another folder, a non-ASCII one here, points both sides there, and an
    // earlier association of .MP3 with another file type is replaced.
    void movedProgramAndForeignAssociationAreReplaced() {
        HKEY key = 0;
        // A foreign class name is set on the extension key before registering; RegCreateKeyA also
        // opens the key when an earlier test already created it.
        QCOMPARE(RegCreateKeyA(HKEY_CLASSES_ROOT, ".MP3", &key), ERROR_SUCCESS);
        QCOMPARE(RegSetValueA(key, "", REG_SZ, "OtherPlayer.mp3", 0), ERROR_SUCCESS);
        RegCloseKey(key);
        // The first registration writes the old folder, and the second must overwrite both the
        // store command and the desktop entry's Exec.
        RegisterMp3Association(QStringLiteral("/old/place/"), sampleIcon());
        RegisterMp3Association(QStringLiteral("/home/zoë/Musik Spieler/"), sampleIcon());
        QCOMPARE(classDefault(".MP3"), QStringLiteral("Mp3C"));
        QCOMPARE(classDefault("Mp3C\\shell\\open\\command"),
                 QStringLiteral("/home/zoë/Musik Spieler/jorvane %1"));
        // The entry is read as UTF-8 so the non-ASCII folder compares as characters; Exec quotes
        // the folder because of its blank, while the store command stays unquoted.
        const QString entry = QString::fromUtf8(readFile(DesktopAssociation::desktopEntryPath()));
        QVERIFY(entry.contains(QStringLiteral("\nExec=\"/home/zoë/Musik Spieler/jorvane\" %F\n")));
    }

    // Expected values are desktop-file text that is escaped twice. Inside a quoted argument, a
    // double quote, backslash, dollar or backtick gets a backslash, and the string-value rule then
    // doubles every backslash, so one backslash in the path ends as four in the file.
    void execValueQuoting_data() {
        QTest::addColumn<QString>("program");
        QTest::addColumn<QString>("exec");
        // A path with nothing reserved is written bare, followed by the %F field code that hands
        // over the opened files.
        QTest::newRow("plain") << "/usr/bin/jorvane"
                               << "/usr/bin/jorvane %F";
        QTest::newRow("blanks") << "/opt/My Apps/jorvane"
                                << "\"/opt/My Apps/jorvane\" %F";
        // A double quote in the path is written as two backslashes and the quote: the first
        // backslash escapes the second at the string-value level.
        QTest::newRow("quote") << "/opt/say \"hi\"/jorvane"
                               << "\"/opt/say \\\\\"hi\\\\\"/jorvane\" %F";
        // An apostrophe forces quoting but takes no backslash, as it is not one of the four
        // characters that need one inside quotes.
        QTest::newRow("apostrophe") << "/opt/it's/jorvane"
                                    << "\"/opt/it's/jorvane\" %F";
        QTest::newRow("backslash") << "/opt/a\\b/jorvane"
                                   << "\"/opt/a\\\\\\\\b/jorvane\" %F";
        QTest::newRow("dollar and backtick") << "/opt/$HOME`x`/jorvane"
                                             << "\"/opt/\\\\$HOME\\\\`x\\\\`/jorvane\" %F";
        // With a percent sign the value starts with /usr/bin/nice -n 0 --, which runs the path at
        // unchanged priority. Each % in the path is doubled so that it is not read as a field
        // code.
        QTest::newRow("percent") << "/opt/100%f/jorvane"
                                 << "/usr/bin/nice -n 0 -- /opt/100%%f/jorvane %F";
        QTest::newRow("percent and blank") << "/opt/100 %/jorvane"
                                           << "/usr/bin/nice -n 0 -- \"/opt/100 %%/jorvane\" %F";
        // A path holding the replacement character gives an empty string.
        QTest::newRow("undecodable name") << QStringLiteral(u"/opt/a\uFFFDb/jorvane") << "";
        // Non-ASCII letters need neither quoting nor escaping.
        QTest::newRow("non-ASCII") << "/home/zoë/Ĳ/jorvane"
                                   << "/home/zoë/Ĳ/jorvane %F";
        // A line break forces quoting and is written as the two characters backslash and n,
        // escaped only once, as a string-value escape.
        QTest::newRow("line break") << "/opt/a\nb/jorvane"
                                    << "\"/opt/a\\nb/jorvane\" %F";
    }
    void execValueQuoting() {
        QFETCH(QString, program);
        QFETCH(QString, exec);
        QCOMPARE(DesktopAssociation::execValue(program), exec);
    }

    // The entry as GLib's launcher reads it: it must find the program and hand it the
    // opened file as one argument, whatever the two paths hold.
    void launcherRunsTheProgram_data() {
        // Each folder name becomes part of the program's path, so the rows put blanks, quotes,
        // percent signs that look like field codes, an equals sign and shell characters into the
        // command gio must parse back.
        QTest::addColumn<QString>("folder");
        QTest::newRow("plain") << "bin";
        QTest::newRow("blanks and quotes") << "My \"Apps\" it's";
        QTest::newRow("percent") << "100%";
        QTest::newRow("percent field code") << "a%f %u %%";
        QTest::newRow("percent and equals") << "50%=x";
        QTest::newRow("dollar, backslash, backtick") << "$HOME\\`x`";
    }
    void launcherRunsTheProgram() {
        QFETCH(QString, folder);
        if (QStandardPaths::findExecutable(QStringLiteral("gio")).isEmpty())
            QSKIP("GLib's gio tool is not installed");
        // The temporary folder and everything written into it are removed when dir goes out of
        // scope at the end of each row.
        QTemporaryDir dir;
        const QString program = dir.filePath(folder + QStringLiteral("/jorvane"));
        // The script writes its argument count and its first argument, one per line, to the file
        // named by LAUNCH_LOG; a launch that split or changed the song's path shows up as a count
        // other than 1 or a different path.
        writeFile(program, "#!/bin/sh\nprintf '%s\\n' \"$#\" \"$1\" > \"$LAUNCH_LOG\"\n");
        // Owner read and execute are enough for gio to run the script.
        QVERIFY(QFile::setPermissions(program, QFile::ReadOwner | QFile::ExeOwner));
        // The song's name holds quotes, a blank and a percent sign, so the %F expansion must pass
        // it through unchanged as one argument.
        const QString song = dir.filePath(QStringLiteral("say \"hi\" 50%.mp3"));
        writeFile(song, "ID3");
        const QString entry = dir.filePath(QStringLiteral("jorvane.desktop"));
        // The entry comes straight from desktopEntry, with an empty second argument, and is
        // written beside the song; gio launch takes the entry file by its path, so nothing is
        // installed.
        writeFile(entry, DesktopAssociation::desktopEntry(program, QString()));

        QProcess gio;
        QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
        // The log path reaches the script only through the environment, which gio passes on to the
        // program it starts.
        environment.insert(QStringLiteral("LAUNCH_LOG"), dir.filePath(QStringLiteral("log")));
        gio.setProcessEnvironment(environment);
        gio.start(QStringLiteral("gio"), {QStringLiteral("launch"), entry, song});
        // gio must end within ten seconds and exit with 0; on failure its error output is shown.
        QVERIFY(gio.waitForFinished(10000));
        QVERIFY2(gio.exitCode() == 0, gio.readAllStandardError().constData());
        // QTRY_COMPARE retries because the script is a separate process and may write the log
        // after gio has exited. The expected log is 1, then the song's full path, each on its own
        // line.
        QTRY_COMPARE(readFile(dir.filePath(QStringLiteral("log"))), "1\n" + song.toUtf8() + '\n');
    }

    // Rows give pairs of entry id and content. The cache is a header line followed by one line per
    // MIME type, in sorted order, each listing the ids that claim that type, sorted and each
    // followed by a semicolon; with no entries only the header remains.
    void mimeCacheListsEachTypesEntries_data() {
        QTest::addColumn<QStringList>("entries");
        QTest::addColumn<QByteArray>("cache");
        QTest::newRow("none") << QStringList() << QByteArray("[MIME Cache]\n");
        QTest::newRow("shared type, ids sorted")
            << QStringList{"b.desktop", "[Desktop Entry]\nMimeType=audio/mpeg;\n", "a.desktop",
                           "[Desktop Entry]\nMimeType=audio/x-mp3;audio/mpeg;\n"}
            << QByteArray("[MIME Cache]\naudio/mpeg=a.desktop;b.desktop;\n"
                          "audio/x-mp3=a.desktop;\n");
        // Blanks around the key, the equals sign and each type are trimmed, empty items and
        // repeats are dropped, and a last type without a semicolon still counts.
        QTest::newRow("blanks, repeats, no final semicolon")
            << QStringList{"a.desktop", "[Desktop Entry]\nMimeType = audio/mpeg; ;audio/mpeg ; x/y"}
            << QByteArray("[MIME Cache]\naudio/mpeg=a.desktop;\nx/y=a.desktop;\n");
        // Hidden=true in the main group removes the entry from every type.
        QTest::newRow("hidden entry left out")
            << QStringList{"a.desktop", "[Desktop Entry]\nHidden=true\nMimeType=audio/mpeg;\n"}
            << QByteArray("[MIME Cache]\n");
        // Only keys of the [Desktop Entry] group count: MimeType and Hidden in an action group or
        // any other group are ignored, even when Hidden=true comes before the main group.
        QTest::newRow("other groups' keys ignored")
            << QStringList{"a.desktop", "[Desktop Action x]\nMimeType=x/y;\nHidden=true\n"
                                        "[Desktop Entry]\nMimeType=audio/mpeg;\n"
                                        "[X-Other]\nMimeType=x/z;\n"}
            << QByteArray("[MIME Cache]\naudio/mpeg=a.desktop;\n");
    }
    void mimeCacheListsEachTypesEntries() {
        QFETCH(QStringList, entries);
        QFETCH(QByteArray, cache);
        QMap<QString, QByteArray> byId;
        // Items are taken two at a time as id and content, so with an odd count the last one is
        // dropped; QMap keeps the ids sorted.
        for (qsizetype i = 0; i + 1 < entries.size(); i += 2)
            byId.insert(entries.at(i), entries.at(i + 1).toUtf8());
        QCOMPARE(DesktopAssociation::mimeCache(byId), cache);
    }

    // GLib lists the user's applications for a type from the folder's cache alone. After a
    // registration it lists the player, and the other entries of the folder (one in a
    // subfolder) beside it, whether the cache was missing, stale or naming a removed entry.
    void gioRegistersThePlayerForMp3_data() {
        // The cache file that exists before registering: none, one that names only another entry,
        // or one that names an entry whose file does not exist.
        QTest::addColumn<QByteArray>("cacheBefore");
        QTest::newRow("no cache") << QByteArray();
        QTest::newRow("stale cache") << QByteArray("[MIME Cache]\naudio/mpeg=other.desktop;\n");
        QTest::newRow("removed entry")
            << QByteArray("[MIME Cache]\naudio/mpeg=gone.desktop;jorvane.desktop;\n"
                          "audio/mp3=jorvane.desktop;\n");
    }
    void gioRegistersThePlayerForMp3() {
        QFETCH(QByteArray, cacheBefore);
        if (QStandardPaths::findExecutable(QStringLiteral("gio")).isEmpty())
            QSKIP("GLib's gio tool is not installed");
        QTemporaryDir dir;
        // TryExec must find the program, or GLib leaves the entry out whatever the cache.
        const QString program = dir.filePath(QStringLiteral("jorvane"));
        writeFile(program, "#!/bin/sh\n");
        QVERIFY(QFile::setPermissions(program, QFile::ReadOwner | QFile::ExeOwner));
        // The applications folder is the desktop entry's own folder under the user's data home.
        const QString applications = QFileInfo(DesktopAssociation::desktopEntryPath()).path();
        const QByteArray other = "[Desktop Entry]\nType=Application\nName=Other\n"
                                 "Exec=/bin/true %f\nMimeType=audio/mpeg;\n";
        // Two entries of another application claim audio/mpeg beside the player. The one in a
        // subfolder gets an id made of the folder name and a dash, vendor-player.desktop.
        writeFile(applications + "/other.desktop", other);
        writeFile(applications + "/vendor/player.desktop", other);
        // The no cache row writes nothing, so registration must create the cache itself.
        if (!cacheBefore.isEmpty())
            writeFile(DesktopAssociation::mimeCachePath(), cacheBefore);

        // An empty icon and a folder path ending in a slash, so the entry names dir/jorvane, the
        // script written above.
        RegisterMp3Association(dir.path() + u'/', QIcon());

        QProcess gio;
        QProcessEnvironment english = QProcessEnvironment::systemEnvironment();
        // C.UTF-8 keeps gio's messages in English so the text below can be matched. The expected
        // default line holds a typographic closing quote, which is why the output is decoded as
        // UTF-8.
        english.insert(QStringLiteral("LC_ALL"), QStringLiteral("C.UTF-8"));
        gio.setProcessEnvironment(english);
        gio.start(QStringLiteral("gio"), {QStringLiteral("mime"), QStringLiteral("audio/mpeg")});
        QVERIFY(gio.waitForFinished(10000));
        const QString listed = QString::fromUtf8(gio.readAllStandardOutput());
        QVERIFY2(listed.contains(QStringLiteral("audio/mpeg”: jorvane.desktop\n")),
                 qPrintable(listed));
        // The registered list is the text between the Registered applications header and the
        // Recommended section; it must hold exactly the three entries, in this order.
        const QString registered = listed.section(QStringLiteral("Registered applications:\n"), 1)
                                       .section(QStringLiteral("Recommended"), 0, 0);
        QCOMPARE(registered, QStringLiteral("\tjorvane.desktop\n\tother.desktop\n"
                                            "\tvendor-player.desktop\n"));
        // The cache is rebuilt from the folder's entries: the player under all three of its types,
        // the other two entries under audio/mpeg, and the stale and removed names gone.
        QCOMPARE(readFile(DesktopAssociation::mimeCachePath()),
                 QByteArray("[MIME Cache]\n"
                            "audio/mp3=jorvane.desktop;\n"
                            "audio/mpeg=jorvane.desktop;other.desktop;vendor-player.desktop;\n"
                            "audio/x-mp3=jorvane.desktop;\n"));
    }

    void desktopEntryIsWrittenWithIconAndDefault() {
        // The folder holds a blank and double quotes, so Exec is quoted with escaped quotes while
        // TryExec holds the plain path.
        RegisterMp3Association(QStringLiteral("/opt/My \"Apps\"/"), sampleIcon());
        const QString iconFile = DesktopAssociation::iconPath();
        // The comparison is on exact bytes with a fixed key order; only the Icon value depends on
        // the environment, as it is the absolute path of the written icon.
        QCOMPARE(readFile(DesktopAssociation::desktopEntryPath()),
                 QByteArray("[Desktop Entry]\n"
                            "Type=Application\n"
                            "Version=1.0\n"
                            "Name=Jorvane\n"
                            "GenericName=MP3 Player\n"
                            "Comment=Play MP3 files\n"
                            "Exec=\"/opt/My \\\\\"Apps\\\\\"/jorvane\" %F\n"
                            "Icon=") +
                     iconFile.toUtf8() +
                     "\n"
                     "Terminal=false\n"
                     "MimeType=audio/mpeg;audio/mp3;audio/x-mp3;\n"
                     "Categories=AudioVideo;Audio;Player;\n"
                     "TryExec=/opt/My \"Apps\"/jorvane\n");
        // The icon goes into the user's hicolor theme folder under XDG_DATA_HOME.
        QVERIFY(iconFile.startsWith(qEnvironmentVariable("XDG_DATA_HOME") + "/icons/hicolor/"));
        // The SVG is stored as a 256 by 256 PNG. Its centre pixel has the square's colour, which
        // shows the icon was drawn and is not an empty image.
        const QImage icon(iconFile, "PNG");
        QCOMPARE(icon.size(), QSize(256, 256));
        QCOMPARE(QColor(icon.pixel(128, 128)), QColor(0x00, 0x00, 0x8b));
        // Only audio/mpeg is made the default, though the entry lists three types.
        QCOMPARE(readFile(DesktopAssociation::mimeAppsPath()),
                 QByteArray("[Default Applications]\naudio/mpeg=jorvane.desktop;\n"));
        // Both paths follow the XDG variables: the entry lies in the data home's applications
        // folder and the list directly in the config home.
        QCOMPARE(DesktopAssociation::desktopEntryPath(),
                 qEnvironmentVariable("XDG_DATA_HOME") + "/applications/jorvane.desktop");
        QCOMPARE(DesktopAssociation::mimeAppsPath(),
                 qEnvironmentVariable("XDG_CONFIG_HOME") + "/mimeapps.list");
    }

    // An installed entry (here behind a folder without one, and behind the user's own
    // folder, which some sessions list too) is copied with the running program named
    // in it; the installed icon theme serves the icon, so none is written. The installed
    // entry takes several files; the copy keeps the association's one-file command.
    void installedEntryIsCopiedNamingTheProgram() {
        const QString system = qEnvironmentVariable("XDG_DATA_DIRS");
        const QString data = qEnvironmentVariable("XDG_DATA_HOME");
        const QByteArray installed = "[Desktop Entry]\n"
                                     "Type=Application\n"
                                     "Name=Jorvane\n"
                                     "GenericName=Audio Player\n"
                                     "GenericName[de]=Audio-Wiedergabe\n"
                                     "Exec=jorvane %F\n"
                                     "Icon=jorvane\n"
                                     "Keywords=mp3;music;\n";
        // The installed entry carries keys the generated entry lacks, such as a translated
        // GenericName and Keywords, so a copy of it can be told apart from a generated one.
        writeFile(system + "/applications/jorvane.desktop", installed);
        // A stale user entry already sits at the target path; it must be replaced and not taken as
        // the installed source.
        writeFile(DesktopAssociation::desktopEntryPath(), "[Desktop Entry]\nExec=old %f\n");
        // The search list puts the user's data home first, then a folder that does not exist, then
        // the system folder, so the lookup must pass over the user's own folder and the missing
        // one before it finds the installed entry.
        qputenv("XDG_DATA_DIRS", QFile::encodeName(data + ":" + system + "/none:" + system));
        RegisterMp3Association(QStringLiteral("/opt/My Apps/"), sampleIcon());
        // The list is restored and the installed entry removed before any check, because a failed
        // QCOMPARE returns from the test and would leave them in place for later tests.
        qputenv("XDG_DATA_DIRS", QFile::encodeName(system));
        QFile::remove(system + "/applications/jorvane.desktop");

        // Keys keep their installed order. Exec is replaced in place with the quoted program and
        // %F, TryExec follows it, and no MimeType or Version is added.
        QCOMPARE(readFile(DesktopAssociation::desktopEntryPath()),
                 QByteArray("[Desktop Entry]\n"
                            "Type=Application\n"
                            "Name=Jorvane\n"
                            "GenericName=Audio Player\n"
                            "GenericName[de]=Audio-Wiedergabe\n"
                            "Exec=\"/opt/My Apps/jorvane\" %F\n"
                            "TryExec=/opt/My Apps/jorvane\n"
                            "Icon=jorvane\n"
                            "Keywords=mp3;music;\n"));
        // Because the installed entry names a theme icon, no icon file is written even though a
        // window icon was passed.
        QVERIFY(!QFile::exists(DesktopAssociation::iconPath()));
        QCOMPARE(readFile(DesktopAssociation::mimeAppsPath()),
                 QByteArray("[Default Applications]\naudio/mpeg=jorvane.desktop;\n"));
    }

    // Each row is installed content and the expected copy for the program /bin/jorvane. Exec and
    // TryExec are written together, Exec first, at the place of whichever of the two came first,
    // and any other line of either key goes.
    void entryFromInstalledReplacesOnlyTheMainGroupsKeys_data() {
        QTest::addColumn<QByteArray>("installed");
        QTest::addColumn<QByteArray>("user");
        // TryExec comes before Exec here, so the pair takes TryExec's place. The later Exec line,
        // with blanks around its equals sign, is dropped, and the comment before the group stays.
        QTest::newRow("both keys, apart")
            << QByteArray("# c\n[Desktop Entry]\nTryExec=jorvane\nName=J\nExec = jorvane %f\n")
            << QByteArray("# c\n[Desktop Entry]\nExec=/bin/jorvane %F\nTryExec=/bin/jorvane\n"
                          "Name=J\n");
        // When neither key exists, the pair goes right after the group header.
        QTest::newRow("no Exec key")
            << QByteArray("[Desktop Entry]\nName=J\n")
            << QByteArray("[Desktop Entry]\nExec=/bin/jorvane %F\nTryExec=/bin/jorvane\n"
                          "Name=J\n");
        // Exec lines in action groups before and after the main group are left as they are.
        QTest::newRow("action groups kept")
            << QByteArray("[Desktop Action a]\nExec=x\n[Desktop Entry]\nExec=jorvane\n"
                          "[Desktop Action b]\nExec=y\n")
            << QByteArray("[Desktop Action a]\nExec=x\n[Desktop Entry]\n"
                          "Exec=/bin/jorvane %F\nTryExec=/bin/jorvane\n"
                          "[Desktop Action b]\nExec=y\n");
        // Only the exact key counts, so Executable and the commented #Exec stay.
        QTest::newRow("similar keys kept")
            << QByteArray("[Desktop Entry]\nExecutable=a\n#Exec=b\nExec=jorvane\n")
            << QByteArray("[Desktop Entry]\nExecutable=a\n#Exec=b\nExec=/bin/jorvane %F\n"
                          "TryExec=/bin/jorvane\n");
    }
    void entryFromInstalledReplacesOnlyTheMainGroupsKeys() {
        QFETCH(QByteArray, installed);
        QFETCH(QByteArray, user);
        QCOMPARE(DesktopAssociation::entryFromInstalled(installed, QStringLiteral("/bin/jorvane")),
                 user);
    }

    void noIconWithoutAWindowIcon() {
        // An empty icon leaves out the Icon key and writes no icon file.
        RegisterMp3Association(QStringLiteral("/usr/bin/"), QIcon());
        QVERIFY(!readFile(DesktopAssociation::desktopEntryPath()).contains("Icon="));
        QVERIFY(!QFile::exists(DesktopAssociation::iconPath()));
    }

    // Each row is the list file before and after setting the audio/mpeg default to the player;
    // every line other than that one key is kept byte for byte.
    void mimeAppsKeepsEveryOtherLine_data() {
        QTest::addColumn<QByteArray>("before");
        QTest::addColumn<QByteArray>("after");
        QTest::newRow("empty") << QByteArray()
                               << QByteArray("[Default Applications]\n"
                                             "audio/mpeg=jorvane.desktop;\n");
        // An existing audio/mpeg default, with blanks around its equals sign and two values, is
        // replaced on its own line by the player alone; the same key in Added Associations is left
        // alone.
        QTest::newRow("other default replaced in place")
            << QByteArray("# mine\n[Default Applications]\ntext/plain=gedit.desktop;\n"
                          "audio/mpeg = vlc.desktop;mpv.desktop;\nimage/png=eog.desktop;\n\n"
                          "[Added Associations]\naudio/mpeg=vlc.desktop;\n")
            << QByteArray("# mine\n[Default Applications]\ntext/plain=gedit.desktop;\n"
                          "audio/mpeg=jorvane.desktop;\nimage/png=eog.desktop;\n\n"
                          "[Added Associations]\naudio/mpeg=vlc.desktop;\n");
        // When the group exists without the key, the key goes right after the group header, and
        // the file's missing final line break stays missing.
        QTest::newRow("key added to the group")
            << QByteArray("[Added Associations]\naudio/mpeg=vlc.desktop;\n"
                          "[Default Applications]\ntext/plain=gedit.desktop;")
            << QByteArray("[Added Associations]\naudio/mpeg=vlc.desktop;\n"
                          "[Default Applications]\naudio/mpeg=jorvane.desktop;\n"
                          "text/plain=gedit.desktop;");
        // Without the group, a line break first closes the last line, then the group is appended
        // at the end.
        QTest::newRow("group added, no final line break")
            << QByteArray("[Removed Associations]\naudio/mpeg=rhythmbox.desktop;")
            << QByteArray("[Removed Associations]\naudio/mpeg=rhythmbox.desktop;\n"
                          "[Default Applications]\naudio/mpeg=jorvane.desktop;\n");
        // Lines ending in CR LF keep that ending, and the new value gets it too.
        QTest::newRow("CR LF lines")
            << QByteArray("[Default Applications]\r\naudio/mpeg=vlc.desktop;\r\nx/y=z;\r\n")
            << QByteArray("[Default Applications]\r\naudio/mpeg=jorvane.desktop;\r\nx/y=z;\r\n");
        // audio/mpegurl and a commented audio/mpeg are other keys, so the default is added as a
        // new line.
        QTest::newRow("similar keys untouched")
            << QByteArray("[Default Applications]\naudio/mpegurl=a.desktop;\n"
                          "#audio/mpeg=b.desktop;\n")
            << QByteArray("[Default Applications]\naudio/mpeg=jorvane.desktop;\n"
                          "audio/mpegurl=a.desktop;\n#audio/mpeg=b.desktop;\n");
    }
    void mimeAppsKeepsEveryOtherLine() {
        QFETCH(QByteArray, before);
        QFETCH(QByteArray, after);
        // The pure function is checked first, then the same before text through a full
        // registration.
        QCOMPARE(
            DesktopAssociation::withDefaultApplication(before, "audio/mpeg", "jorvane.desktop"),
            after);
        // The empty row writes no file, so registration must create the list.
        if (!before.isEmpty())
            writeFile(DesktopAssociation::mimeAppsPath(), before);
        RegisterMp3Association(QStringLiteral("/usr/bin/"), sampleIcon());
        QCOMPARE(readFile(DesktopAssociation::mimeAppsPath()), after);
    }

    // A second registration with the same data leaves the files as they were.
    void unchangedFilesAreNotRewritten() {
        RegisterMp3Association(QStringLiteral("/usr/bin/"), sampleIcon());
        const QString entry = DesktopAssociation::desktopEntryPath();
        // The entry's time is moved 100 seconds back before the second registration, so a rewrite
        // would show as a changed time even when both writes fall within the same second.
        const QDateTime written = QFileInfo(entry).lastModified();
        QFile file(entry);
        // setFileTime needs an open file; opening for reading and writing without Truncate leaves
        // the content as it is.
        QVERIFY(file.open(QIODevice::ReadWrite));
        QVERIFY(file.setFileTime(written.addSecs(-100), QFileDevice::FileModificationTime));
        file.close();
        RegisterMp3Association(QStringLiteral("/usr/bin/"), sampleIcon());
        // The time is still the one set by hand, so the unchanged entry was not written again.
        QCOMPARE(QFileInfo(entry).lastModified(), written.addSecs(-100));
        // A different folder changes Exec, so this time the entry is rewritten.
        RegisterMp3Association(QStringLiteral("/usr/local/bin/"), sampleIcon());
        QVERIFY(readFile(entry).contains("\nExec=/usr/local/bin/jorvane %F\n"));
    }
};

JORVANE_TEST_MAIN(TestAssociation)
#include "test_association.moc"
