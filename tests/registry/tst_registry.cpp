/*
 * Tests a registry-style API that keeps hives, keys and typed values in an SQLite file under the
 * user's configuration folder. It covers the path-level routines (RegSplitPath, RegGetString,
 * RegSetDword, RegCreateKeyPath and the rest) and the handle-level calls (RegCreateKeyA,
 * RegOpenKeyExA, RegQueryValueExA, RegDeleteKeyA). Before each test, init() points XDG_CONFIG_HOME
 * at a fresh temporary folder and installs a hook that records message boxes. After each test,
 * cleanup() restores the hook and checks that the store's open-key count is back where it started.
 * Helpers in the anonymous namespace write and read raw values through the handle calls, build
 * store files straight with SQL and run SQLite's integrity check. The reliability tests start this
 * same binary again as a child running childWriter(), steered by JORVANE_TEST_CHILD* environment
 * variables, to write at the same time as another child or to be killed mid-write.
 */
#include "platform/MessageBox.h"
#include "platform/Registry.h"
#include "platform/RegistryStore.h"
#include "platform/SqliteDatabase.h"
#include "platform/SqliteStatement.h"
#include "settings/SettingsPaths.h"
#include "tests/support/TestEnvironment.h"

#include <QDeadlineTimer>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QProcess>
#include <QRegularExpression>
#include <QScopeGuard>
#include <QTemporaryDir>
#include <QtEndian>

#include <cstdio>
#include <fcntl.h>
#include <future>
#include <limits>
#include <sys/file.h>
#include <sys/stat.h>
#include <thread>
#include <unistd.h>

// Lets failed comparisons of results show what was compared.
char *toString(const RegResult &result) {
    // Results are shown by kind, and numbers go through toText(); for example RegResult(-5) prints
    // as number -5. QTest deletes the returned string, which is why it is allocated with qstrdup.
    const QString shown = result.isNone()   ? QStringLiteral("none")
                          : result.isText() ? QStringLiteral("text \"%1\"").arg(result.toText())
                                            : QStringLiteral("number %1").arg(result.toText());
    return qstrdup(shown.toUtf8().constData());
}

namespace {

// The bare hive name, with no sub-key, so the tests that use it read and write values at the
// hive's root.
const QString kMachine = QStringLiteral("HKEY_LOCAL_MACHINE");

// One captured message box call, appended by the hook that init() installs.
struct Message {
    QString text;
    QString title;
};

// Each int is narrowed to one char, so embedded zeros and bytes above 127 can be written inline;
// bytes({'1', 0}) is two bytes long.
QByteArray bytes(std::initializer_list<int> values) {
    QByteArray result;
    for (int value : values)
        result.append(char(value));
    return result;
}

// Returns only the nine permission bits, so the result compares directly with 0700 or 0600, or -1
// when stat fails, for example on a missing file.
int modeOf(const QString &path) {
    struct stat info {};
    return ::stat(QFile::encodeName(path).constData(), &info) == 0 ? int(info.st_mode & 0777) : -1;
}

// Writes a value through the store's own entry points, so that any type and any bytes can
// be laid down for the routines to read.
void storeRaw(HKEY hive, const char *subKey, const char *name, std::uint32_t type,
              const QByteArray &data) {
    HKEY key = 0;
    // With an empty subKey this opens the hive itself, which getString relies on to put a value at
    // the hive root.
    QCOMPARE(RegCreateKeyA(hive, subKey, &key), ERROR_SUCCESS);
    // The size is the data's own size and no terminator is added here; for REG_SZ the store
    // appends the NUL itself, as queryBuffer sees "abcd" come back as five bytes.
    QCOMPARE(RegSetValueExA(key, name, 0, type,
                            reinterpret_cast<const std::uint8_t *>(data.constData()),
                            std::uint32_t(data.size())),
             ERROR_SUCCESS);
    // Closing keeps the store's open-key count balanced, which cleanup() checks after every test.
    QCOMPARE(RegCloseKey(key), ERROR_SUCCESS);
}

// Reads a value back through the store: status, type and bytes.
struct RawValue {
    // Stays -1 only if no call was made; otherwise it holds the status of the last step that ran.
    std::int32_t status = -1;
    std::uint32_t type = REG_NONE;
    QByteArray data;
};

// A two-step read: the first query asks for the size alone, the second fills a buffer of exactly
// that size. If the open fails, type stays REG_NONE and data stays empty, and the key is closed
// only when it was opened.
RawValue readRaw(HKEY hive, const char *subKey, const char *name) {
    RawValue value;
    HKEY key = 0;
    value.status = RegOpenKeyExA(hive, subKey, 0, KEY_READ, &key);
    if (value.status != ERROR_SUCCESS)
        return value;
    std::uint32_t size = 0;
    // A null data pointer makes the store report only the type and the size, with ERROR_SUCCESS,
    // as the "size only" row of queryBuffer shows.
    value.status = RegQueryValueExA(key, name, nullptr, &value.type, nullptr, &size);
    if (value.status == ERROR_SUCCESS) {
        // A zero size, such as an empty binary value, leaves data empty and the second query still
        // runs.
        value.data.resize(size);
        value.status = RegQueryValueExA(key, name, nullptr, &value.type,
                                        reinterpret_cast<std::uint8_t *>(value.data.data()), &size);
    }
    RegCloseKey(key);
    return value;
}

// Any failure to open, whether a missing key or a refused path, counts as absent.
bool keyExists(HKEY hive, const char *subKey) {
    HKEY key = 0;
    if (RegOpenKeyExA(hive, subKey, 0, KEY_READ, &key) != ERROR_SUCCESS)
        return false;
    RegCloseKey(key);
    return true;
}

// A registry store made by another tool: the fixed layout, the hives and `count` values
// under HKEY_CURRENT_USER\Software\Filler. In rollback-journal mode the file is complete
// when this returns; in WAL mode the data stays in the -wal file while the connection
// returned is open.
enum class Journal { Rollback, Wal };
// The hives get ids 1 to 7 in insert order, so HKEY_CURRENT_USER is 2, Software becomes 8 under it
// and Filler becomes 9; every value goes into key 9 with type 1, the stored number of a string
// value. Value "v27" holds 200 copies of 'b' ('a' + 27 % 26) plus a NUL, 201 bytes in all.
SqliteDatabase makeStoreFile(const QString &path, int count, Journal journal) {
    SqliteDatabase db(path);
    if (journal == Journal::Wal) {
        db.exec("PRAGMA journal_mode = WAL");
        // With automatic checkpoints off, the rows stay in the -wal file, so the damagedFile "log"
        // case can leave later writes in a log beside the main file.
        db.exec("PRAGMA wal_autocheckpoint = 0");
    } else {
        db.exec("PRAGMA journal_mode = DELETE");
    }
    db.exec("CREATE TABLE key   (id INTEGER PRIMARY KEY, parent INTEGER REFERENCES key(id), "
            "name TEXT NOT NULL COLLATE NOCASE, UNIQUE(parent, name))");
    db.exec("CREATE TABLE value (key INTEGER NOT NULL REFERENCES key(id) ON DELETE CASCADE, "
            "name TEXT NOT NULL COLLATE NOCASE, type INTEGER NOT NULL, "
            "data BLOB NOT NULL, PRIMARY KEY(key, name))");
    db.exec("INSERT INTO key (parent, name) VALUES (NULL, 'HKEY_CLASSES_ROOT'), "
            "(NULL, 'HKEY_CURRENT_USER'), (NULL, 'HKEY_LOCAL_MACHINE'), (NULL, 'HKEY_USERS'), "
            "(NULL, 'HKEY_PERFORMANCE_DATA'), (NULL, 'HKEY_CURRENT_CONFIG'), "
            "(NULL, 'HKEY_DYN_DATA')");
    db.exec("INSERT INTO key (parent, name) VALUES (2, 'Software'), (8, 'Filler')");
    // All inserts share one transaction, so 1000 rows are written in a single commit.
    db.exec("BEGIN");
    SqliteStatement insert(db, "INSERT INTO value (key, name, type, data) VALUES (9, ?1, 1, ?2)");
    for (int i = 0; i < count; ++i) {
        insert.bindText(1, QByteArray("v") + QByteArray::number(i));
        insert.bindBlob(2, QByteArray(200, char('a' + i % 26)) + '\0');
        insert.step();
        // Resetting lets the one prepared statement run again, and both parameters are bound
        // afresh each turn.
        insert.reset();
    }
    db.exec("COMMIT");
    // The Rollback callers drop the connection at once; the WAL caller keeps it so that its log
    // stays in place.
    return db;
}

// A file that cannot be opened reads as empty, the same as an empty file.
QByteArray readFile(const QString &path) {
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

void writeFile(const QString &path, const QByteArray &data) {
    QFile file(path);
    QVERIFY(file.open(QIODevice::WriteOnly | QIODevice::Truncate));
    QCOMPARE(file.write(data), data.size());
}

// Uses a connection of its own, so a store the registry code still has open is checked as another
// reader would see it; "no answer" stands for a check that returned no row.
QByteArray integrityOf(const QString &path) {
    SqliteDatabase db(path);
    SqliteStatement check(db, "PRAGMA integrity_check");
    return check.step() ? check.columnText(0) : QByteArray("no answer");
}

} // namespace

// Each slot below is run by QTest with init() before it and cleanup() after it; the _data slots
// supply rows for the slot of the same name.
class TestRegistry : public QObject {
    Q_OBJECT

private slots:
    void initTestCase();
    void init();
    void cleanup();

    void splitPath_data();
    void splitPath();
    void hiveFromName();
    void messageBoxLayer();
    void resultReading();

    void getString_data();
    void getString();
    void readFrame_data();
    void readFrame();
    void dword_data();
    void dword();
    void binary_data();
    void binary();
    void writesNeedAnExistingKey();
    void valueNamesIgnoreCase();
    void createAndDeleteKeyPath();

    void storeLayout();
    void storeLocation();
    void queryBuffer_data();
    void queryBuffer();
    void fileAssociationCalls();
    void handlesAndAccess();
    void deleteKeyRules();

    void damagedFile_data();
    void damagedFile();
    void fileReplacedWhileOpen();
    void writeProtectedStore_data();
    void writeProtectedStore();
    void twoWritingProcesses();
    void lockedStoreAnswersBusy_data();
    void lockedStoreAnswersBusy();
    void killedWriter();

    // Declared as a test slot so that a child process can run it by name; in a normal run it
    // skips.
    void childWriter();

private:
    // Where the store is expected for the current XDG_CONFIG_HOME, in the lower-case application
    // folder.
    QString storeFile() const {
        return m_config->path() + QStringLiteral("/jorvane/registry.sqlite3");
    }
    // Damaged stores are moved aside under the store's name plus a .corrupt- suffix; this lists
    // those files.
    QStringList asideFiles() const;
    QProcess *startChild(const QString &role, const QString &tag, int first, int count);

    // A new folder each test; replacing the pointer deletes the previous QTemporaryDir and so
    // removes the previous test's store.
    std::unique_ptr<QTemporaryDir> m_config;
    QList<Message> m_messages;
    MessageBoxHook m_previousHook;
    // The store is a process-wide instance, so cleanup() compares against this starting count
    // rather than zero.
    std::size_t m_openKeys = 0;
};

// The application name becomes the default message box title that splitPath and messageBoxLayer
// expect.
void TestRegistry::initTestCase() {
    QCoreApplication::setApplicationName(QStringLiteral("Jorvane"));
}

// Every test starts with no store at all, in a folder of its own.
void TestRegistry::init() {
    m_config = std::make_unique<QTemporaryDir>();
    QVERIFY(m_config->isValid());
    // The store path follows this variable at every call (see storeLocation), so this points the
    // store into the test's own folder.
    qputenv("XDG_CONFIG_HOME", QFile::encodeName(m_config->path()));
    m_messages.clear();
    m_openKeys = RegistryStore::instance().openKeyCount();
    // Messages are captured instead of shown; the hook that was in place is kept for cleanup() to
    // put back.
    m_previousHook = setMessageBoxHook([this](const QString &text, const QString &title) {
        m_messages.append({text, title});
    });
}

void TestRegistry::cleanup() {
    // The hook is restored before the comparison because a failing QCOMPARE returns at once, and
    // the hook captures this test object.
    setMessageBoxHook(m_previousHook);
    // Any routine that leaves a key open makes the test that called it fail here.
    QCOMPARE(RegistryStore::instance().openKeyCount(), m_openKeys);
}

QStringList TestRegistry::asideFiles() const {
    return QDir(m_config->path() + QStringLiteral("/jorvane"))
        .entryList({QStringLiteral("registry.sqlite3.corrupt-*")}, QDir::Files);
}

// ---------------------------------------------------------------- paths and messages

void TestRegistry::splitPath_data() {
    QTest::addColumn<QString>("path");
    QTest::addColumn<HKEY>("hive");
    QTest::addColumn<QString>("subKey");
    // True when exactly one "Incorrect Format" message is expected for the path.
    QTest::addColumn<bool>("complains");

    QTest::newRow("bare hive") << kMachine << HKEY_LOCAL_MACHINE << "" << false;
    QTest::newRow("sub-key") << "HKEY_CURRENT_USER\\Software\\Jorvane 2000\\Startup"
                             << HKEY_CURRENT_USER << "Software\\Jorvane 2000\\Startup" << false;
    QTest::newRow("last hive") << "HKEY_DYN_DATA\\x" << HKEY_DYN_DATA << "x" << false;
    // Only the first backslash after the hive separates it, so the second stays at the front of
    // the sub-key, "\Mp3C".
    QTest::newRow("double backslash kept")
        << "HKEY_CLASSES_ROOT\\\\Mp3C" << HKEY_CLASSES_ROOT << "\\Mp3C" << false;
    // A trailing backslash is rejected at any depth, with hive 0, an empty sub-key and one
    // message.
    QTest::newRow("trailing backslash") << "HKEY_LOCAL_MACHINE\\" << HKEY(0) << "" << true;
    QTest::newRow("trailing backslash deep")
        << "HKEY_CURRENT_USER\\Software\\" << HKEY(0) << "" << true;
    QTest::newRow("lower-case prefix") << "hkey_local_machine\\Software" << HKEY(0) << "" << true;
    QTest::newRow("no prefix") << "Software\\Jorvane" << HKEY(0) << "" << true;
    QTest::newRow("empty") << "" << HKEY(0) << "" << true;
    QTest::newRow("leading blank") << " HKEY_LOCAL_MACHINE" << HKEY(0) << "" << true;
    // A path with the upper-case prefix but an unknown hive name passes the format check, so there
    // is no message; the hive comes back 0 while the sub-key is still split off.
    QTest::newRow("mixed-case hive name")
        << "HKEY_Local_Machine\\Software" << HKEY(0) << "Software" << false;
    // The prefix alone also gives hive 0 without a message.
    QTest::newRow("prefix only") << "HKEY_" << HKEY(0) << "" << false;
}

void TestRegistry::splitPath() {
    QFETCH(QString, path);
    QFETCH(HKEY, hive);
    QFETCH(QString, subKey);
    QFETCH(bool, complains);

    const RegSplitResult split = RegSplitPath(path);
    QCOMPARE(split.hive, hive);
    QCOMPARE(split.subKey, subKey);
    QCOMPARE(m_messages.size(), complains ? 1 : 0);
    if (complains) {
        // The message is a fixed heading, a blank line, then the path exactly as given, with
        // blanks and case kept.
        QCOMPARE(m_messages.first().text, QStringLiteral("Incorrect Format:\n\n") + path);
        QCOMPARE(m_messages.first().title, QStringLiteral("Jorvane"));
    }
}

void TestRegistry::hiveFromName() {
    // Hive names map to consecutive handles starting at 0x80000000 in the order listed; only an
    // exact, case-sensitive match counts, so lower case, a trailing blank, a trailing backslash
    // and the empty name all give 0.
    const QList<std::pair<QString, HKEY>> hives = {{"HKEY_CLASSES_ROOT", 0x80000000u},
                                                   {"HKEY_CURRENT_USER", 0x80000001u},
                                                   {"HKEY_LOCAL_MACHINE", 0x80000002u},
                                                   {"HKEY_USERS", 0x80000003u},
                                                   {"HKEY_PERFORMANCE_DATA", 0x80000004u},
                                                   {"HKEY_CURRENT_CONFIG", 0x80000005u},
                                                   {"HKEY_DYN_DATA", 0x80000006u},
                                                   {"hkey_users", 0},
                                                   {"HKEY_USERS ", 0},
                                                   {"HKEY_LOCAL_MACHINE\\", 0},
                                                   {"", 0}};
    // The name is the failure message, so a failing entry can be identified.
    for (const auto &[name, handle] : hives)
        QVERIFY2(RegHiveFromName(name) == handle, qPrintable(name));
}

void TestRegistry::messageBoxLayer() {
    // Without a title argument, the application name is used.
    showMessageBox(nullptr, QStringLiteral("Some text"));
    showMessageBox(nullptr, QStringLiteral("Other"), QStringLiteral("Custom"));
    QCOMPARE(m_messages.size(), 2);
    QCOMPARE(m_messages[0].title, QStringLiteral("Jorvane"));
    QCOMPARE(m_messages[1].text, QStringLiteral("Other"));
    QCOMPARE(m_messages[1].title, QStringLiteral("Custom"));

    // A hook replaced by another is handed back, and messages go to the new one only.
    QList<QString> inner;
    // setMessageBoxHook returns the hook it replaces, here the one from init(), so it is not
    // empty.
    MessageBoxHook outer =
        setMessageBoxHook([&inner](const QString &text, const QString &) { inner.append(text); });
    QVERIFY(outer);
    showMessageBox(nullptr, QStringLiteral("third"));
    // Putting the outer hook back sends "fourth" to m_messages, bringing it to three, while inner
    // keeps only "third".
    setMessageBoxHook(outer);
    showMessageBox(nullptr, QStringLiteral("fourth"));
    QCOMPARE(inner, QList<QString>{QStringLiteral("third")});
    QCOMPARE(m_messages.size(), 3);
}

void TestRegistry::resultReading() {
    // None reads as "" and 0. toNumber accepts blanks around the digits (" -7 " gives -7), but
    // "Error" and "" give no number. Numbers read back as decimal text.
    const QList<std::tuple<RegResult, QString, std::optional<qint32>>> cases = {
        {RegResult(), "", 0},
        {RegResult(QStringLiteral("12")), "12", 12},
        {RegResult(QStringLiteral(" -7 ")), " -7 ", -7},
        {RegResult(QStringLiteral("Error")), "Error", std::nullopt},
        {RegResult(QStringLiteral("")), "", std::nullopt},
        {RegResult(-5), "-5", -5},
    };
    for (const auto &[result, text, number] : cases) {
        QCOMPARE(result.toText(), text);
        QCOMPARE(result.toNumber(), number);
    }
    QVERIFY(RegResult().isNone());
    QVERIFY(RegResult(QString()).isText());
    QVERIFY(RegResult(0).isNumber());
    // Equality compares the kind as well as the value: text "0" and number 0 differ.
    QVERIFY(RegResult(QStringLiteral("0")) != RegResult(0));
}

// ---------------------------------------------------------------- reading and writing

void TestRegistry::getString_data() {
    QTest::addColumn<std::uint32_t>("type");
    QTest::addColumn<QByteArray>("stored"); // REG_SZ data gets its terminator from the store
    QTest::addColumn<QString>("expected");

    // REG_SZ text is limited by bytes and not by characters: 254 'x' read back, 255 give "Error".
    // The 127 two-byte é characters make 254 bytes and pass, while 128 of them make 256 bytes and
    // fail.
    const QString longest = QString(254, QLatin1Char('x'));
    const QString accents = QString(127, QChar(0xE9)); // 254 bytes of UTF-8

    QTest::newRow("plain") << REG_SZ << QByteArray("Jorvane") << "Jorvane";
    QTest::newRow("empty") << REG_SZ << QByteArray() << "";
    // Blanks are dropped from the front only, so a value of blanks alone reads as empty.
    QTest::newRow("leading blanks lost") << REG_SZ << QByteArray("  abc") << "abc";
    QTest::newRow("trailing blanks kept") << REG_SZ << QByteArray("abc  ") << "abc  ";
    QTest::newRow("only blanks") << REG_SZ << QByteArray("   ") << "";
    QTest::newRow("254 bytes") << REG_SZ << longest.toUtf8() << longest;
    QTest::newRow("255 bytes") << REG_SZ << (longest + "y").toUtf8() << "Error";
    QTest::newRow("254 bytes of UTF-8") << REG_SZ << accents.toUtf8() << accents;
    QTest::newRow("256 bytes of UTF-8") << REG_SZ << (accents + QChar(0xE9)).toUtf8() << "Error";
    QTest::newRow("UTF-8 text") << REG_SZ << QStringLiteral("Grüße, Jörg ♪").toUtf8()
                                << QStringLiteral("Grüße, Jörg ♪");
    // A stored "Error" reads back as the same text that failures return.
    QTest::newRow("stored Error") << REG_SZ << QByteArray("Error") << "Error";
    // The type is not checked; the last byte read is taken for the terminator.
    QTest::newRow("binary without terminator") << REG_BINARY << QByteArray("xyz") << "xy";
    // Four bytes with no NUL: the last byte is dropped as the terminator, leaving "ABC".
    QTest::newRow("dword") << REG_DWORD << bytes({'A', 'B', 'C', 'D'}) << "ABC";
}

void TestRegistry::getString() {
    QFETCH(std::uint32_t, type);
    QFETCH(QByteArray, stored);
    QFETCH(QString, expected);

    // REG_SZ rows go through RegSetString, so the writer is tested too; other types need storeRaw
    // because RegSetString writes REG_SZ.
    if (type == REG_SZ)
        RegSetString(kMachine, QStringLiteral("Value"), QString::fromUtf8(stored));
    else
        storeRaw(HKEY_LOCAL_MACHINE, "", "Value", type, stored);

    const RegResult result = RegGetString(kMachine, QStringLiteral("Value"));
    QVERIFY(result.isText());
    QCOMPARE(result.toText(), expected);
    if (type == REG_SZ) {
        const RawValue raw = readRaw(HKEY_LOCAL_MACHINE, "", "Value");
        QCOMPARE(raw.type, REG_SZ);
        // The store appends exactly one NUL; the empty row is stored as the single byte "\0".
        QCOMPARE(raw.data, stored + '\0');
    }
}

void TestRegistry::readFrame_data() {
    QTest::addColumn<QString>("path");
    QTest::addColumn<QString>("name");
    QTest::addColumn<RegResult>("expected");
    QTest::addColumn<bool>("complains");

    // The value is written as "Ontop" and read as "OnTop", so value names match without regard to
    // case.
    QTest::newRow("root of the hive")
        << kMachine << "OnTop" << RegResult(QStringLiteral("1")) << false;
    // Key names match without regard to case as well.
    QTest::newRow("sub-key, other case") << "HKEY_CURRENT_USER\\SOFTWARE\\jorvane 2000\\startup"
                                         << "version" << RegResult(QStringLiteral("45")) << false;
    // The empty name reads the key's default value, the one RegSetValueA sets.
    QTest::newRow("default value") << "HKEY_CLASSES_ROOT\\.mp3"
                                   << "" << RegResult(QStringLiteral("Mp3C")) << false;
    // Missing values, missing keys, a hive without the value and an empty key name inside the path
    // all answer RegResult::error() without a message.
    QTest::newRow("missing value") << kMachine << "Nothing" << RegResult::error() << false;
    QTest::newRow("missing key") << "HKEY_LOCAL_MACHINE\\Nothing"
                                 << "OnTop" << RegResult::error() << false;
    QTest::newRow("other hive") << "HKEY_USERS"
                                << "OnTop" << RegResult::error() << false;
    QTest::newRow("invalid sub-key") << "HKEY_CURRENT_USER\\\\Software"
                                     << "x" << RegResult::error() << false;
    // Paths that fail the format check answer None and show one message.
    QTest::newRow("trailing backslash") << "HKEY_LOCAL_MACHINE\\"
                                        << "OnTop" << RegResult() << true;
    QTest::newRow("lower-case prefix") << "hkey_local_machine"
                                       << "OnTop" << RegResult() << true;
    // An unknown hive passes the format check, so it answers None with no message.
    QTest::newRow("unknown hive") << "HKEY_LOCAL_Machine"
                                  << "OnTop" << RegResult() << false;
}

// The common frame of the reading routines: where the path leads, what a failure answers,
// and that no key stays open (cleanup() checks the handle count).
void TestRegistry::readFrame() {
    QFETCH(QString, path);
    QFETCH(QString, name);
    QFETCH(RegResult, expected);
    QFETCH(bool, complains);

    // Each value is set up with a spelling that differs from the one the rows read it by.
    RegSetString(kMachine, QStringLiteral("Ontop"), QStringLiteral("1"));
    RegCreateKeyPath(QStringLiteral("HKEY_CURRENT_USER\\Software\\Jorvane 2000\\Startup"));
    RegSetString(QStringLiteral("HKEY_CURRENT_USER\\Software\\Jorvane 2000\\Startup"),
                 QStringLiteral("Version"), QStringLiteral("45"));
    HKEY key = 0;
    // Created as ".MP3" and read by the "default value" row as ".mp3".
    QCOMPARE(RegCreateKeyA(HKEY_CLASSES_ROOT, ".MP3", &key), ERROR_SUCCESS);
    QCOMPARE(RegSetValueA(key, "", REG_SZ, "Mp3C", 0), ERROR_SUCCESS);
    RegCloseKey(key);
    QVERIFY(m_messages.isEmpty());

    QCOMPARE(RegGetString(path, name), expected);
    QCOMPARE(m_messages.size(), complains ? 1 : 0);
    // The other readers share the frame: the same failures, and a text for a found value.
    const RegResult binary = RegGetBinary(path, name);
    const RegResult dword = RegGetDword(path, name);
    if (expected.isText() && expected != RegResult::error()) {
        // The binary reader returns the stored bytes including the terminator; "45" comes back as
        // "45\0".
        QCOMPARE(binary.toText(), expected.toText() + QChar(0));
        // The dword reader succeeds only when the data fits in four bytes: "1\0" is two bytes and
        // becomes a number, while "Mp3C\0" is five bytes and does not.
        QCOMPARE(dword.isNumber(), binary.toText().size() <= 4);
    } else {
        QCOMPARE(binary, expected);
        QCOMPARE(dword, expected);
    }
    // Each of the three readers shows its own message for a rejected path.
    QCOMPARE(m_messages.size(), complains ? 3 : 0);
}

void TestRegistry::dword_data() {
    QTest::addColumn<QByteArray>("stored"); // empty: written with RegSetDword(number)
    QTest::addColumn<qint32>("number");
    QTest::addColumn<RegResult>("expected");

    // Each round-trip row is written with RegSetDword, so the byte layout is checked as well as
    // the value read back.
    for (qint32 n : {0, 1, -1, 0x12345678, std::numeric_limits<qint32>::min(),
                     std::numeric_limits<qint32>::max()})
        QTest::addRow("round trip %d", n) << QByteArray() << n << RegResult(n);
    // Missing high bytes read as zero: 34 12 becomes 0x1234.
    QTest::newRow("two bytes fill the low half") << bytes({0x34, 0x12}) << 0 << RegResult(0x1234);
    // The digit '1' is the byte 0x31 and the NUL fills the second byte, so the text reads as 0x31
    // and not as 1.
    QTest::newRow("text read as number") << bytes({'1', 0}) << 0 << RegResult(0x31);
    QTest::newRow("five bytes") << bytes({1, 2, 3, 4, 5}) << 0 << RegResult::error();
    // QByteArray("") is empty but not null, so this row goes through storeRaw; zero bytes read as
    // 0.
    QTest::newRow("empty value") << QByteArray("") << 0 << RegResult(0);
}

void TestRegistry::dword() {
    QFETCH(QByteArray, stored);
    QFETCH(qint32, number);
    QFETCH(RegResult, expected);

    const QString path = QStringLiteral("HKEY_CURRENT_USER\\Numbers");
    RegCreateKeyPath(path);
    // The round-trip rows pass a default-constructed QByteArray, which is null; that is how they
    // are told apart from the "empty value" row.
    if (stored.isNull()) {
        RegSetDword(path, QStringLiteral("N"), number);
        const RawValue raw = readRaw(HKEY_CURRENT_USER, "Numbers", "N");
        QCOMPARE(raw.type, REG_DWORD);
        QByteArray little(4, '\0');
        // The expected bytes are little-endian; 0x12345678 is stored as 78 56 34 12.
        qToLittleEndian(number, little.data());
        QCOMPARE(raw.data, little);
    } else {
        storeRaw(HKEY_CURRENT_USER, "Numbers", "N", REG_DWORD, stored);
    }
    QCOMPARE(RegGetDword(path, QStringLiteral("N")), expected);
}

void TestRegistry::binary_data() {
    QTest::addColumn<QByteArray>("stored");
    QTest::addColumn<QString>("expected");

    // RegSetBinary takes a QString in which each character stands for one Latin-1 byte, so these
    // rows pair each byte string with its Latin-1 text.
    QTest::newRow("three bytes") << bytes({0x00, 0x7F, 0xFF})
                                 << QString::fromLatin1("\x00\x7F\xFF", 3);
    QTest::newRow("one byte") << bytes({0x41}) << "A";
    QTest::newRow("empty") << QByteArray("") << "";
    QByteArray all;
    for (int i = 0; i < 256; ++i)
        all.append(char(i));
    // All 256 byte values must survive the trip, including NUL and bytes above 127, with no
    // terminator added for REG_BINARY.
    QTest::newRow("every byte") << all << QString::fromLatin1(all);
}

void TestRegistry::binary() {
    QFETCH(QByteArray, stored);
    QFETCH(QString, expected);

    const QString path = QStringLiteral("HKEY_CURRENT_CONFIG\\Blobs");
    RegCreateKeyPath(path);
    RegSetBinary(path, QStringLiteral("B"), expected);
    const RawValue raw = readRaw(HKEY_CURRENT_CONFIG, "Blobs", "B");
    QCOMPARE(raw.type, REG_BINARY);
    QCOMPARE(raw.data, stored);
    QCOMPARE(RegGetBinary(path, QStringLiteral("B")), RegResult(expected));
}

void TestRegistry::writesNeedAnExistingKey() {
    const QString path = QStringLiteral("HKEY_CURRENT_USER\\Missing");
    // None of the three setters creates a missing key, and none of them shows a message.
    RegSetString(path, QStringLiteral("S"), QStringLiteral("text"));
    RegSetDword(path, QStringLiteral("D"), 7);
    RegSetBinary(path, QStringLiteral("B"), QStringLiteral("b"));
    QVERIFY(!keyExists(HKEY_CURRENT_USER, "Missing"));
    QCOMPARE(RegGetString(path, QStringLiteral("S")), RegResult::error());

    // A rejected path writes nowhere, not even below the hive it seems to name.
    RegSetString(QStringLiteral("HKEY_LOCAL_MACHINE\\"), QStringLiteral("S"), QStringLiteral("t"));
    QCOMPARE(RegGetString(kMachine, QStringLiteral("S")), RegResult::error());
    // The single message comes from the rejected path.
    QCOMPARE(m_messages.size(), 1);
}

void TestRegistry::valueNamesIgnoreCase() {
    RegSetString(kMachine, QStringLiteral("Ontop"), QStringLiteral("1"));
    // A second write under a differently cased name replaces the data of the first value.
    RegSetString(kMachine, QStringLiteral("ONTOP"), QStringLiteral("0"));
    QCOMPARE(RegGetString(kMachine, QStringLiteral("OnTop")), RegResult(QStringLiteral("0")));

    // One value, under the name it was first written with.
    SqliteDatabase db(storeFile());
    // Looks at the hive row directly (parent IS NULL), through a second connection beside the
    // store's own.
    SqliteStatement names(db, "SELECT v.name FROM value v JOIN key k ON v.key = k.id "
                              "WHERE k.parent IS NULL AND k.name = 'HKEY_LOCAL_MACHINE'");
    QVERIFY(names.step());
    QCOMPARE(names.columnText(0), QByteArray("Ontop"));
    QVERIFY(!names.step());
}

void TestRegistry::createAndDeleteKeyPath() {
    // Every missing level is created; the lower-case check shows that the lookup ignores case.
    RegCreateKeyPath(QStringLiteral("HKEY_CURRENT_USER\\A\\B\\C"));
    QVERIFY(keyExists(HKEY_CURRENT_USER, "a\\b\\c"));
    RegSetString(QStringLiteral("HKEY_CURRENT_USER\\A\\B\\C"), QStringLiteral("v"),
                 QStringLiteral("x"));

    // A key with sub-keys stays; so do the hives and keys that do not exist.
    RegDeleteKeyPath(QStringLiteral("HKEY_CURRENT_USER\\A\\B"));
    QVERIFY(keyExists(HKEY_CURRENT_USER, "A\\B\\C"));
    // A bare hive path and a missing key are left alone without a message.
    RegDeleteKeyPath(QStringLiteral("HKEY_CURRENT_USER"));
    RegDeleteKeyPath(QStringLiteral("HKEY_CURRENT_USER\\A\\Nothing"));
    QVERIFY(keyExists(HKEY_CURRENT_USER, "A\\B\\C"));

    // The key at the path goes, with its values; its parent stays.
    RegDeleteKeyPath(QStringLiteral("HKEY_CURRENT_USER\\a\\b\\c"));
    QVERIFY(!keyExists(HKEY_CURRENT_USER, "A\\B\\C"));
    QVERIFY(keyExists(HKEY_CURRENT_USER, "A\\B"));
    SqliteDatabase db(storeFile());
    // The only value lived under C, so none remain after C is deleted.
    SqliteStatement values(db, "SELECT count(*) FROM value");
    QVERIFY(values.step());
    QCOMPARE(values.columnInt64(0), 0);

    // Parents go only once they have no sub-keys left, so the deletes run bottom-up.
    RegDeleteKeyPath(QStringLiteral("HKEY_CURRENT_USER\\A\\B"));
    RegDeleteKeyPath(QStringLiteral("HKEY_CURRENT_USER\\A"));
    QVERIFY(!keyExists(HKEY_CURRENT_USER, "A"));
    QVERIFY(m_messages.isEmpty());
}

// ---------------------------------------------------------------- the store

void TestRegistry::storeLayout() {
    RegCreateKeyPath(QStringLiteral("HKEY_CURRENT_USER\\Software\\Jorvane 2000\\Startup"));
    RegSetString(QStringLiteral("HKEY_CURRENT_USER\\Software\\Jorvane 2000\\Startup"),
                 QStringLiteral("Version"), QStringLiteral("45"));

    SqliteDatabase db(storeFile());
    // The journal mode is kept in the file, so a fresh connection reports what the store chose.
    SqliteStatement mode(db, "PRAGMA journal_mode");
    QVERIFY(mode.step());
    QCOMPARE(mode.columnText(0), QByteArray("wal"));

    // The hives appear in the same id order as the fixed layout that makeStoreFile builds.
    SqliteStatement hives(db, "SELECT name FROM key WHERE parent IS NULL ORDER BY id");
    QList<QByteArray> names;
    while (hives.step())
        names.append(hives.columnText(0));
    QCOMPARE(names, (QList<QByteArray>{"HKEY_CLASSES_ROOT", "HKEY_CURRENT_USER",
                                       "HKEY_LOCAL_MACHINE", "HKEY_USERS", "HKEY_PERFORMANCE_DATA",
                                       "HKEY_CURRENT_CONFIG", "HKEY_DYN_DATA"}));

    // What another tool sees: a chain of keys by parent, the value as text plus NUL.
    SqliteStatement value(db, "SELECT v.type, v.data FROM value v "
                              "JOIN key s ON v.key = s.id AND s.name = 'Startup' "
                              "JOIN key j ON s.parent = j.id AND j.name = 'Jorvane 2000' "
                              "JOIN key w ON j.parent = w.id AND w.name = 'Software' "
                              "JOIN key h ON w.parent = h.id AND h.name = 'HKEY_CURRENT_USER' "
                              "AND h.parent IS NULL WHERE v.name = 'Version'");
    QVERIFY(value.step());
    QCOMPARE(value.columnInt64(0), 1);
    // The data blob is the text plus one NUL, three bytes in all for "45".
    QCOMPARE(value.columnBlob(1), QByteArray("45\0", 3));
}

void TestRegistry::storeLocation() {
    RegSetString(kMachine, QStringLiteral("a"), QStringLiteral("1"));
    QVERIFY(QFileInfo::exists(storeFile()));
    QCOMPARE(registryStorePath(), storeFile());
    // The first write creates the folder owner-only; the -wal and -shm files may not exist yet, so
    // only files that are present are checked for 0600.
    QCOMPARE(modeOf(m_config->path() + QStringLiteral("/jorvane")), 0700);
    for (const char *suffix : {"", "-wal", "-shm"}) {
        const QString file = storeFile() + QLatin1String(suffix);
        QVERIFY2(!QFileInfo::exists(file) || modeOf(file) == 0600, qPrintable(file));
    }

    // Without XDG_CONFIG_HOME (or with a relative one) the store is under ~/.config, and a
    // missing folder chain is made owner-only.
    const QString home = m_config->path() + QStringLiteral("/home");
    QVERIFY(QDir().mkpath(home));
    const QByteArray savedHome = qgetenv("HOME");
    qputenv("HOME", QFile::encodeName(home));
    // An unset variable and a relative one both fall back to HOME/.config.
    for (bool relative : {false, true}) {
        if (relative)
            qputenv("XDG_CONFIG_HOME", "relative/config");
        else
            qunsetenv("XDG_CONFIG_HOME");
        // Asking for the path creates nothing; the write below makes the folders.
        QCOMPARE(registryStorePath(), home + QStringLiteral("/.config/jorvane/registry.sqlite3"));
    }
    RegSetString(kMachine, QStringLiteral("b"), QStringLiteral("2"));
    QVERIFY(QFileInfo::exists(home + QStringLiteral("/.config/jorvane/registry.sqlite3")));
    QCOMPARE(modeOf(home + QStringLiteral("/.config")), 0700);
    // Value "a" lives in the first store, so the store under the new home does not have it.
    QCOMPARE(RegGetString(kMachine, QStringLiteral("a")), RegResult::error());
    qputenv("HOME", savedHome);

    // Back to the first folder: the store follows the variable at every call.
    qputenv("XDG_CONFIG_HOME", QFile::encodeName(m_config->path()));
    QCOMPARE(RegGetString(kMachine, QStringLiteral("a")), RegResult(QStringLiteral("1")));
    // The relative value was ignored and never resolved against the working directory.
    QVERIFY(!QDir::current().exists(QStringLiteral("relative")));
}

void TestRegistry::queryBuffer_data() {
    QTest::addColumn<bool>("withBuffer");
    QTest::addColumn<int>("bufferSize");
    QTest::addColumn<std::int32_t>("status");
    QTest::addColumn<std::uint32_t>("reportedSize");
    QTest::addColumn<bool>("filled");

    // The value is "abcd" as REG_SZ: five bytes with the terminator.
    QTest::newRow("exact") << true << 5 << ERROR_SUCCESS << 5u << true;
    QTest::newRow("larger") << true << 64 << ERROR_SUCCESS << 5u << true;
    // A buffer that is too small gets ERROR_MORE_DATA and the size it would need, and is left
    // untouched.
    QTest::newRow("one short") << true << 4 << ERROR_MORE_DATA << 5u << false;
    QTest::newRow("zero") << true << 0 << ERROR_MORE_DATA << 5u << false;
    QTest::newRow("size only") << false << 0 << ERROR_SUCCESS << 5u << false;
}

void TestRegistry::queryBuffer() {
    QFETCH(bool, withBuffer);
    QFETCH(int, bufferSize);
    QFETCH(std::int32_t, status);
    QFETCH(std::uint32_t, reportedSize);
    QFETCH(bool, filled);

    // Written as "S" and "V" and opened as "s" and "v", so the handle calls ignore case too.
    storeRaw(HKEY_USERS, "S", "V", REG_SZ, "abcd");
    HKEY key = 0;
    QCOMPARE(RegOpenKeyExA(HKEY_USERS, "s", 0, KEY_READ, &key), ERROR_SUCCESS);
    // At least one byte, so data() points into a real buffer even in the zero rows; the '#' filler
    // shows any write.
    QByteArray buffer(qMax(bufferSize, 1), '#');
    std::uint32_t size = std::uint32_t(bufferSize);
    std::uint32_t type = REG_NONE;
    QCOMPARE(RegQueryValueExA(
                 key, "v", nullptr, &type,
                 withBuffer ? reinterpret_cast<std::uint8_t *>(buffer.data()) : nullptr, &size),
             status);
    // The type is reported in every row, even when the buffer is too small.
    QCOMPARE(type, REG_SZ);
    QCOMPARE(size, reportedSize);
    if (filled)
        QCOMPARE(buffer.left(5), QByteArray("abcd\0", 5));
    else
        QCOMPARE(buffer, QByteArray(qMax(bufferSize, 1), '#'));

    // A missing value answers ERROR_FILE_NOT_FOUND even when the buffer has room.
    size = 64;
    QCOMPARE(RegQueryValueExA(key, "missing", nullptr, &type,
                              reinterpret_cast<std::uint8_t *>(buffer.data()), &size),
             ERROR_FILE_NOT_FOUND);
    QCOMPARE(RegCloseKey(key), ERROR_SUCCESS);
}

// The calls that register the MP3 file type, made straight on the store.
void TestRegistry::fileAssociationCalls() {
    const QByteArray command = "/opt/jorvane/Jorvane2.exe %1";
    HKEY key = 0;
    QCOMPARE(RegCreateKeyA(HKEY_CLASSES_ROOT, "Mp3C", &key), ERROR_SUCCESS);
    QCOMPARE(RegSetValueA(key, "", REG_SZ, "Jorvane", 0), ERROR_SUCCESS);
    QCOMPARE(RegCloseKey(key), ERROR_SUCCESS);
    QCOMPARE(RegCreateKeyA(HKEY_CLASSES_ROOT, ".MP3", &key), ERROR_SUCCESS);
    QCOMPARE(RegSetValueA(key, "", REG_SZ, "Other", 0), ERROR_SUCCESS);
    // A null sub-key acts like "" and sets the key's own default value, replacing "Other".
    QCOMPARE(RegSetValueA(key, nullptr, REG_SZ, "Mp3C", 0), ERROR_SUCCESS);
    QCOMPARE(RegCloseKey(key), ERROR_SUCCESS);
    QCOMPARE(RegCreateKeyA(HKEY_CLASSES_ROOT, "Mp3C", &key), ERROR_SUCCESS);
    // With a sub-key path, RegSetValueA creates the whole chain down to command and sets its
    // default value. The length argument of 260 does not decide what is stored: the data is the
    // text up to its terminator.
    QCOMPARE(RegSetValueA(key, "shell\\open\\command", REG_SZ, command.constData(), 260),
             ERROR_SUCCESS);
    // Only REG_SZ with non-null data is accepted, and a refused call does not create sub-key x
    // either.
    QCOMPARE(RegSetValueA(key, "x", REG_DWORD, "1", 0), ERROR_INVALID_PARAMETER);
    QCOMPARE(RegSetValueA(key, "x", REG_SZ, nullptr, 0), ERROR_INVALID_PARAMETER);
    QCOMPARE(RegCloseKey(key), ERROR_SUCCESS);

    const RawValue type = readRaw(HKEY_CLASSES_ROOT, "MP3C", "");
    QCOMPARE(type.data, QByteArray("Jorvane\0", 8));
    // A null value name reads the default value, as "" does.
    QCOMPARE(readRaw(HKEY_CLASSES_ROOT, ".mp3", nullptr).data, QByteArray("Mp3C\0", 5));
    const RawValue open = readRaw(HKEY_CLASSES_ROOT, "Mp3C\\shell\\open\\command", "");
    QCOMPARE(open.type, REG_SZ);
    QCOMPARE(open.data, command + '\0');
    QVERIFY(!keyExists(HKEY_CLASSES_ROOT, "Mp3C\\x"));
}

void TestRegistry::handlesAndAccess() {
    HKEY readKey = 0;
    HKEY writeKey = 0;
    QCOMPARE(RegCreateKeyA(HKEY_CURRENT_USER, "Software\\Jorvane", &writeKey), ERROR_SUCCESS);
    QCOMPARE(RegCloseKey(writeKey), ERROR_SUCCESS);
    QCOMPARE(RegOpenKeyExA(HKEY_CURRENT_USER, "SOFTWARE\\JORVANE", 0, KEY_READ, &readKey),
             ERROR_SUCCESS);
    QCOMPARE(RegOpenKeyExA(HKEY_CURRENT_USER, "software\\jorvane", 0, KEY_WRITE, &writeKey),
             ERROR_SUCCESS);
    // Each open returns a handle of its own, even for the same key.
    QVERIFY(readKey != writeKey);
    // Opened handles are non-zero and lie below HKEY_CLASSES_ROOT, the lowest hive handle, so they
    // never collide with hive constants.
    QVERIFY(readKey != 0 && readKey < HKEY_CLASSES_ROOT);

    const std::uint8_t one = 1;
    std::uint8_t buffer[8];
    std::uint32_t size = sizeof buffer;
    // Access follows the open mode: a KEY_READ handle cannot write and a KEY_WRITE handle cannot
    // read.
    QCOMPARE(RegSetValueExA(readKey, "v", 0, REG_BINARY, &one, 1), ERROR_ACCESS_DENIED);
    QCOMPARE(RegSetValueExA(writeKey, "v", 0, REG_BINARY, &one, 1), ERROR_SUCCESS);
    QCOMPARE(RegQueryValueExA(writeKey, "v", nullptr, nullptr, buffer, &size), ERROR_ACCESS_DENIED);
    QCOMPARE(RegQueryValueExA(readKey, "v", nullptr, nullptr, buffer, &size), ERROR_SUCCESS);
    QCOMPARE(size, 1u);
    // A non-null reserved argument is refused.
    QCOMPARE(RegQueryValueExA(readKey, "v", &size, nullptr, buffer, &size),
             ERROR_INVALID_PARAMETER);

    // Paths with empty names are refused; so are missing keys.
    HKEY other = 0;
    QCOMPARE(RegOpenKeyExA(HKEY_CURRENT_USER, "Software\\\\Jorvane", 0, KEY_READ, &other),
             ERROR_BAD_PATHNAME);
    QCOMPARE(RegOpenKeyExA(HKEY_CURRENT_USER, "\\Software", 0, KEY_READ, &other),
             ERROR_BAD_PATHNAME);
    QCOMPARE(RegOpenKeyExA(HKEY_CURRENT_USER, "Software\\Nothing", 0, KEY_READ, &other),
             ERROR_FILE_NOT_FOUND);
    // A handle value that was never returned by an open is refused.
    QCOMPARE(RegOpenKeyExA(0x1234567, "", 0, KEY_READ, &other), ERROR_INVALID_HANDLE);

    // A key deleted behind an open handle is gone for that handle, even when a key of the
    // same name is made again.
    QCOMPARE(RegDeleteKeyA(HKEY_CURRENT_USER, "Software\\Jorvane"), ERROR_SUCCESS);
    QCOMPARE(RegQueryValueExA(readKey, "v", nullptr, nullptr, buffer, &size), ERROR_KEY_DELETED);
    // The new key is a different key: writeKey still points at the deleted one.
    QCOMPARE(RegCreateKeyA(HKEY_CURRENT_USER, "Software\\Jorvane", &other), ERROR_SUCCESS);
    QCOMPARE(RegSetValueExA(writeKey, "v", 0, REG_BINARY, &one, 1), ERROR_KEY_DELETED);
    QCOMPARE(RegCloseKey(other), ERROR_SUCCESS);

    QCOMPARE(RegCloseKey(readKey), ERROR_SUCCESS);
    QCOMPARE(RegCloseKey(writeKey), ERROR_SUCCESS);
    // A second close of the same handle fails, while closing a hive handle is accepted.
    QCOMPARE(RegCloseKey(writeKey), ERROR_INVALID_HANDLE);
    QCOMPARE(RegCloseKey(HKEY_LOCAL_MACHINE), ERROR_SUCCESS);
}

void TestRegistry::deleteKeyRules() {
    HKEY key = 0;
    QCOMPARE(RegCreateKeyA(HKEY_USERS, "P\\Q", &key), ERROR_SUCCESS);
    QCOMPARE(RegCloseKey(key), ERROR_SUCCESS);
    // A key with sub-keys cannot be deleted, and an empty sub-key under a hive would name the hive
    // itself, which is refused as well.
    QCOMPARE(RegDeleteKeyA(HKEY_USERS, "P"), ERROR_ACCESS_DENIED);
    QCOMPARE(RegDeleteKeyA(HKEY_USERS, ""), ERROR_ACCESS_DENIED);
    QCOMPARE(RegDeleteKeyA(HKEY_USERS, "P\\Nothing"), ERROR_FILE_NOT_FOUND);
    QCOMPARE(RegOpenKeyExA(HKEY_USERS, "P\\Q", 0, KEY_READ, &key), ERROR_SUCCESS);
    QCOMPARE(RegDeleteKeyA(key, ""), ERROR_SUCCESS); // the opened key itself
    QCOMPARE(RegCloseKey(key), ERROR_SUCCESS);
    // With Q gone, P can be deleted, here through its lower-case name.
    QCOMPARE(RegDeleteKeyA(HKEY_USERS, "p"), ERROR_SUCCESS);
    QVERIFY(!keyExists(HKEY_USERS, "P"));
}

// ---------------------------------------------------------------- reliability

void TestRegistry::damagedFile_data() {
    QTest::addColumn<QString>("kind");
    // True when the file found at the store path should be moved aside under a timestamped name
    // and replaced with a fresh store.
    QTest::addColumn<bool>("movedAside");

    QTest::newRow("text file") << "text" << true;
    QTest::newRow("damaged store with a log") << "log" << true;
    QTest::newRow("truncated store") << "truncated" << true;
    QTest::newRow("overwritten page") << "scribbled" << true;
    QTest::newRow("another program's database") << "foreign" << true;
    QTest::newRow("registry tables of another shape") << "shape" << true;
    // An empty file is taken as a new store, and a valid store written by another tool is used as
    // it is.
    QTest::newRow("empty file") << "empty" << false;
    QTest::newRow("store made by another tool") << "valid" << false;
}

void TestRegistry::damagedFile() {
    QFETCH(QString, kind);
    QFETCH(bool, movedAside);

    // No store exists yet, so the folder must be made before a file is placed there.
    QVERIFY(QDir().mkpath(QFileInfo(storeFile()).absolutePath()));
    const QString made = m_config->path() + QStringLiteral("/made.sqlite3");
    if (kind == "text") {
        // Plain text repeated 300 times, several kilobytes that are not a database.
        writeFile(storeFile(), QByteArray("[Settings]\nOnTop=1\n").repeated(300));
    } else if (kind == "log") {
        // A damaged store with a log of later writes: left behind, the log would be
        // replayed into the fresh store and damage it in turn.
        SqliteDatabase db = makeStoreFile(made, 1000, Journal::Wal);
        // Emptying the log first means the log that is left holds only the single update that
        // follows.
        db.exec("PRAGMA wal_checkpoint(TRUNCATE)");
        db.exec("UPDATE value SET data = x'00' WHERE name = 'v500'");
        QByteArray data = readFile(made);
        // Overwrites the third 4096-byte page of the main file.
        data.replace(4096 * 2, 4096, QByteArray(4096, '\x5a'));
        writeFile(storeFile(), data);
        // The damaged file is paired with the log from the intact database.
        QVERIFY(QFile::copy(made + QStringLiteral("-wal"), storeFile() + QStringLiteral("-wal")));
    } else if (kind == "truncated" || kind == "scribbled" || kind == "valid") {
        makeStoreFile(made, 1000, Journal::Rollback);
        QByteArray data = readFile(made);
        // The store must span more than 40 pages so that cutting it in half or overwriting page
        // two hits value data.
        QVERIFY(data.size() > 40 * 4096);
        if (kind == "truncated")
            data.truncate(data.size() / 2);
        if (kind == "scribbled")
            data.replace(4096 * 2, 4096, QByteArray(4096, '\x5a'));
        writeFile(storeFile(), data);
    } else if (kind == "foreign" || kind == "shape") {
        SqliteDatabase db(made);
        // Both are valid SQLite files: one with an unrelated table, one with key and value tables
        // whose columns differ from the store's.
        db.exec(kind == "foreign" ? "CREATE TABLE songs (title TEXT, artist TEXT)"
                                  : "CREATE TABLE key (id INTEGER PRIMARY KEY, path TEXT); "
                                    "CREATE TABLE value (key INTEGER, text TEXT)");
        // Closing first makes the file complete before its bytes are copied.
        db.close();
        writeFile(storeFile(), readFile(made));
    } else {
        writeFile(storeFile(), QByteArray());
    }
    // Kept so the aside copy can be compared with it byte for byte.
    const QByteArray original = readFile(storeFile());

    const QString path = QStringLiteral("HKEY_CURRENT_USER\\Software\\Filler");
    RegCreateKeyPath(path);
    RegSetString(path, QStringLiteral("New"), QStringLiteral("written"));
    QCOMPARE(RegGetString(path, QStringLiteral("New")), RegResult(QStringLiteral("written")));
    // v999 exists only when the valid store was kept, as 200 letters; otherwise the read fails and
    // "Error" has five characters.
    QCOMPARE(RegGetString(path, QStringLiteral("v999")).toText().size(), kind == "valid" ? 200 : 5);

    const QStringList aside = asideFiles().filter(
        QRegularExpression(QStringLiteral("^registry\\.sqlite3\\.corrupt-\\d{8}T\\d{6}Z$")));
    QCOMPARE(aside.size(), movedAside ? 1 : 0);
    if (movedAside) {
        const QString kept = m_config->path() + QStringLiteral("/jorvane/") + aside.first();
        QCOMPARE(readFile(kept), original);
        // The log is moved along with the damaged file, so it cannot be replayed into the fresh
        // store.
        if (kind == "log")
            QVERIFY(QFileInfo(kept + QStringLiteral("-wal")).size() > 0);
    }
    // The fresh store passes SQLite's integrity check.
    QCOMPARE(integrityOf(storeFile()), QByteArray("ok"));
}

// Another process moved a damaged store aside and made a fresh one while this process had
// the old file open: this process must follow to the new file and leave it intact.
void TestRegistry::fileReplacedWhileOpen() {
    RegSetString(kMachine, QStringLiteral("Before"), QStringLiteral("1"));
    // 8192 bytes that are not a database.
    const QString junk = m_config->path() + QStringLiteral("/junk");
    writeFile(junk, QByteArray(8192, '\x01'));
    // The store and its -wal and -shm files are moved away while the store still has them open.
    for (const char *suffix : {"", "-wal", "-shm"}) {
        const QString file = storeFile() + QLatin1String(suffix);
        QVERIFY(QFile::rename(file, file + QStringLiteral(".old")));
    }
    // The rename swaps the junk in at the store's path in a single step, as another process would.
    QCOMPARE(
        ::rename(QFile::encodeName(junk).constData(), QFile::encodeName(storeFile()).constData()),
        0);

    // The next read must notice the new file, move it aside and start a fresh store, so the old
    // value is gone.
    QCOMPARE(RegGetString(kMachine, QStringLiteral("Before")), RegResult::error());
    QCOMPARE(asideFiles().size(), 1);
    RegSetString(kMachine, QStringLiteral("After"), QStringLiteral("2"));
    QCOMPARE(RegGetString(kMachine, QStringLiteral("After")), RegResult(QStringLiteral("2")));
    QCOMPARE(integrityOf(storeFile()), QByteArray("ok"));
}

void TestRegistry::writeProtectedStore_data() {
    QTest::addColumn<QString>("protection");
    QTest::addColumn<bool>("wal");
    QTest::newRow("immutable file") << "immutable" << false;
    QTest::newRow("read-only medium") << "mount" << false;
    // Copied without its -wal and -shm files, which a read-only folder cannot get.
    QTest::newRow("read-only medium, log mode") << "mount" << true;
}

// The superuser writes past file modes, so the store is protected as a medium or the
// file system does it: an immutable file, or its folder mounted read-only.
void TestRegistry::writeProtectedStore() {
    QFETCH(QString, protection);
    QFETCH(bool, wal);
    RegSetString(kMachine, QStringLiteral("OnTop"), QStringLiteral("1"));
    RegCreateKeyPath(QStringLiteral("HKEY_CURRENT_USER\\Software"));
    // Using another store closes this one, so that its next use opens it afresh.
    const QByteArray config = qgetenv("XDG_CONFIG_HOME");
    QTemporaryDir elsewhere;
    const auto closeStore = [&] {
        qputenv("XDG_CONFIG_HOME", QFile::encodeName(elsewhere.path()));
        RegGetString(kMachine, QStringLiteral("OnTop"));
        qputenv("XDG_CONFIG_HOME", config);
    };
    // The journal change and the file removals below must happen while no connection of the store
    // is open.
    closeStore();
    if (!wal)
        SqliteDatabase(storeFile()).exec("PRAGMA journal_mode = DELETE");
    // Only the main file stays in the folder that is about to be protected.
    QFile::remove(storeFile() + QStringLiteral("-wal"));
    QFile::remove(storeFile() + QStringLiteral("-shm"));

    const QString folder = QFileInfo(storeFile()).absolutePath();
    const auto run = [](const QString &program, const QStringList &arguments) {
        return QProcess::execute(program, arguments) == 0;
    };
    QStringList undo;
    if (protection == "immutable") {
        // chattr +i makes the file unchangeable even for the superuser; the test is skipped where
        // the flag cannot be set.
        if (!run(u"chattr"_qs, {u"+i"_qs, storeFile()}))
            QSKIP("this file system has no immutable flag, or we may not set it");
        undo = {u"chattr"_qs, u"-i"_qs, storeFile()};
    } else {
        // The folder is bind-mounted onto itself and then remounted read-only; undo unmounts it.
        if (!run(u"mount"_qs, {u"--bind"_qs, folder, folder}))
            QSKIP("mounting is not allowed here");
        undo = {u"umount"_qs, folder};
        QVERIFY(run(u"mount"_qs, {u"-o"_qs, u"remount,bind,ro"_qs, folder}));
    }
    // Runs on every exit, including a failed check, so the file or folder is writable again for
    // the temporary folder's removal; takeFirst splits the program name from its arguments.
    const auto restore = qScopeGuard([&] {
        closeStore();
        run(undo.takeFirst(), undo);
    });
    const QByteArray before = readFile(storeFile());

    // The store is expected to warn that it cannot be written; the test fails if that warning
    // never comes.
    QTest::ignoreMessage(QtWarningMsg,
                         QRegularExpression(u"registry store .* cannot be written"_qs));
    // Reading still works from the protected file.
    QCOMPARE(RegGetString(kMachine, QStringLiteral("OnTop")), RegResult(QStringLiteral("1")));
    RegSetString(kMachine, QStringLiteral("OnTop"), QStringLiteral("0"));
    // The write was dropped without a message, so the old value remains.
    QCOMPARE(RegGetString(kMachine, QStringLiteral("OnTop")), RegResult(QStringLiteral("1")));
    HKEY key = 0;
    // Opening for writing succeeds; only the write itself is refused with ERROR_ACCESS_DENIED.
    QCOMPARE(RegOpenKeyExA(HKEY_CURRENT_USER, "Software", 0, KEY_WRITE, &key), ERROR_SUCCESS);
    const std::uint8_t one = 1;
    QCOMPARE(RegSetValueExA(key, "v", 0, REG_BINARY, &one, 1), ERROR_ACCESS_DENIED);
    QCOMPARE(RegCloseKey(key), ERROR_SUCCESS);
    HKEY created = 0;
    QCOMPARE(RegCreateKeyA(HKEY_CURRENT_USER, "Software\\New", &created), ERROR_ACCESS_DENIED);
    // The file is unchanged byte for byte.
    QCOMPARE(readFile(storeFile()), before);
}

// Runs this same binary with only the childWriter slot, passing the role and parameters through
// the environment; the process is parented to the test object, which deletes it.
QProcess *TestRegistry::startChild(const QString &role, const QString &tag, int first, int count) {
    auto *child = new QProcess(this);
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.insert(QStringLiteral("JORVANE_TEST_CHILD"), role);
    env.insert(QStringLiteral("JORVANE_TEST_CHILD_CONFIG"), m_config->path());
    env.insert(QStringLiteral("JORVANE_TEST_CHILD_TAG"), tag);
    env.insert(QStringLiteral("JORVANE_TEST_CHILD_FIRST"), QString::number(first));
    env.insert(QStringLiteral("JORVANE_TEST_CHILD_COUNT"), QString::number(count));
    // A killed child cannot remove its temporary folders; keep them inside ours.
    env.insert(QStringLiteral("TMPDIR"), m_config->path());
    child->setProcessEnvironment(env);
    child->start(QCoreApplication::applicationFilePath(), {QStringLiteral("childWriter")});
    return child;
}

// Two processes write into the same keys at the same moment: each write must succeed
// (the busy timeout makes them wait for each other) and every value must be there after.
void TestRegistry::twoWritingProcesses() {
    // 150 values per child, 300 values in all under one key.
    constexpr int count = 150;
    QList<QProcess *> children;
    for (const QString &tag : {QStringLiteral("a"), QStringLiteral("b")})
        children.append(startChild(QStringLiteral("concurrent"), tag, 0, count));
    // Both wait for a line on their input once their store is open, so they start together.
    for (QProcess *child : children) {
        QVERIFY(child->waitForStarted(10000));
        QByteArray output;
        // Output can arrive in pieces, so the loop reads until the whole line is seen.
        while (!output.contains("ready\n")) {
            QVERIFY2(child->waitForReadyRead(20000), output.constData());
            output += child->readAllStandardOutput();
        }
    }
    for (QProcess *child : children) {
        // Each child's readLine returns on this line, and then it starts writing.
        child->write("go\n");
        QVERIFY(child->waitForBytesWritten(10000));
    }
    for (QProcess *child : children) {
        QVERIFY(child->waitForFinished(60000));
        // The child's output becomes the failure message, showing which of its checks failed.
        QVERIFY2(child->exitStatus() == QProcess::NormalExit && child->exitCode() == 0,
                 child->readAllStandardOutput().constData());
    }

    for (const char *tag : {"a", "b"}) {
        for (int i = 0; i < count; ++i) {
            const QByteArray name = QByteArray(tag) + QByteArray::number(i);
            // Every value from both tags must be present, each holding its name plus "-data" and
            // the NUL the store appends.
            const RawValue value = readRaw(HKEY_CURRENT_USER, "Software\\Shared\\Deep", name);
            QCOMPARE(value.status, ERROR_SUCCESS);
            QCOMPARE(value.data, name + "-data" + '\0');
        }
    }
    // The two writers opening the same store must not take each other's work for damage.
    QVERIFY(asideFiles().isEmpty());
    QCOMPARE(integrityOf(storeFile()), QByteArray("ok"));
}

// Another process that keeps the store's folder or the store itself locked makes a call
// fail as busy, with one line on standard error, instead of holding the window's thread
// until it lets go. The holder lets go by itself after HoldMs, so a call that waits for it
// is seen as late rather than hanging the test.
void TestRegistry::lockedStoreAnswersBusy_data() {
    QTest::addColumn<bool>("holdFolder");
    // True holds the store's folder with flock before the store opens; false holds a write
    // transaction on an open store.
    QTest::newRow("folder held while the store opens") << true;
    QTest::newRow("write lock held on the open store") << false;
}

void TestRegistry::lockedStoreAnswersBusy() {
    QFETCH(bool, holdFolder);
    // Far longer than the store may wait for a lock: a call still waiting then would have
    // waited for as long as the holder liked.
    constexpr int HoldMs = 6000;
    const QString folder = m_config->path() + QStringLiteral("/jorvane");
    QVERIFY(QDir().mkpath(folder));

    // flock locks belong to an open file description, so this one excludes the store's own
    // even in the same process; a second SQLite connection is a second holder as well.
    int folderFd = -1;
    SqliteDatabase holder;
    if (holdFolder) {
        // The folder is opened as a directory so flock can lock it; nothing else holds the lock
        // yet, so the blocking LOCK_EX returns at once.
        folderFd = ::open(QFile::encodeName(folder).constData(), O_RDONLY | O_DIRECTORY);
        QVERIFY(folderFd >= 0);
        QCOMPARE(::flock(folderFd, LOCK_EX), 0);
    } else {
        // The value is written first so that the store exists; BEGIN IMMEDIATE then takes the
        // write lock at once on the second connection.
        storeRaw(HKEY_CURRENT_USER, "Software", "v", REG_SZ, "before");
        holder = SqliteDatabase(storeFile());
        holder.exec("BEGIN IMMEDIATE");
    }
    std::promise<void> callReturned;
    // The thread lets go as soon as the call returns, or after HoldMs at the latest; the future is
    // moved into its capture.
    std::thread release([&, returned = callReturned.get_future()] {
        returned.wait_for(std::chrono::milliseconds(HoldMs));
        if (holdFolder)
            ::close(folderFd);
        else
            holder.exec("ROLLBACK");
    });
    // If a check returns early, this still releases the holder and joins the thread; a std::thread
    // destroyed while joinable would end the process through std::terminate.
    auto releaseOnExit = qScopeGuard([&] {
        callReturned.set_value();
        release.join();
    });

    // One line, and only one.
    QTest::ignoreMessage(QtWarningMsg, QRegularExpression(u"lock|busy"_qs));
    QTest::failOnWarning(QRegularExpression(u"lock|busy"_qs));
    QElapsedTimer elapsed;
    elapsed.start();
    if (holdFolder) {
        // With the folder held, opening the store fails and the read answers RegResult::error().
        QCOMPARE(RegGetString(kMachine, QStringLiteral("OnTop")), RegResult::error());
    } else {
        HKEY key = 0;
        QCOMPARE(RegOpenKeyExA(HKEY_CURRENT_USER, "Software", 0, KEY_WRITE, &key), ERROR_SUCCESS);
        const std::uint8_t one = 1;
        // The key opens, but the write answers ERROR_BUSY while the other connection holds the
        // write lock.
        QCOMPARE(RegSetValueExA(key, "v", 0, REG_BINARY, &one, 1), ERROR_BUSY);
        QCOMPARE(RegCloseKey(key), ERROR_SUCCESS);
    }
    QVERIFY2(elapsed.elapsed() < HoldMs, "the call waited for the holder to let go");
    // The guard is dismissed because the promise may be set only once; the holder is released here
    // so the checks below run without it.
    releaseOnExit.dismiss();
    callReturned.set_value();
    release.join();

    // Once the holder is gone the store answers again.
    if (!holdFolder)
        QCOMPARE(readRaw(HKEY_CURRENT_USER, "Software", "v").data, QByteArray("before") + '\0');
    // A write now succeeds, so the store no longer reports busy.
    storeRaw(HKEY_CURRENT_USER, "Software", "after", REG_SZ, "x");
}

// A writer killed at an arbitrary point loses nothing it had committed, and the file opens
// as a valid store afterwards. Three rounds, killed after different amounts of work.
void TestRegistry::killedWriter() {
    // Rounds continue the numbering, so each round also checks the values that earlier rounds
    // committed.
    int next = 0;
    for (int killAfter : {20, 75, 160}) {
        // With the endless role the count is ignored and the child writes until it is killed.
        QProcess *child = startChild(QStringLiteral("endless"), QStringLiteral("k"), next, 0);
        QVERIFY(child->waitForStarted(10000));
        int committed = -1;
        QByteArray pending;
        const QDeadlineTimer deadline(60000);
        while (committed < next + killAfter) {
            QVERIFY2(!deadline.hasExpired(), "the writer made no progress");
            // A child that has exited but left output unread still counts, so its last lines are
            // read before the test gives up.
            QVERIFY2(child->state() == QProcess::Running || child->bytesAvailable() > 0,
                     "the writer stopped by itself");
            child->waitForReadyRead(5000);
            pending += child->readAllStandardOutput();
            qsizetype end;
            // Only complete lines are parsed; a partial line stays in pending for the next read.
            while ((end = pending.indexOf('\n')) >= 0) {
                const QByteArray line = pending.left(end);
                pending.remove(0, end + 1);
                if (line.startsWith("committed "))
                    committed = line.mid(10).toInt();
            }
        }
        // On Unix kill() sends SIGKILL, so the child cannot finish the write it is in the middle
        // of.
        child->kill();
        QVERIFY(child->waitForFinished(10000));
        // Lines still in the pipe name writes that were committed too.
        pending += child->readAllStandardOutput();
        for (const QByteArray &line : pending.split('\n')) {
            if (line.startsWith("committed "))
                committed = qMax(committed, line.mid(10).toInt());
        }

        // Every index up to the last reported one must be present, because the child prints an
        // index only after its write and close have returned.
        for (int i = 0; i <= committed; ++i) {
            const QByteArray name = "k" + QByteArray::number(i);
            const RawValue value = readRaw(HKEY_CURRENT_USER, "Software\\Shared\\Deep", name);
            QVERIFY2(value.status == ERROR_SUCCESS, name.constData());
            QCOMPARE(value.data, name + "-data" + '\0');
        }
        // The next round starts after the last committed index.
        next = committed + 1;
    }
    QVERIFY(asideFiles().isEmpty());
    QCOMPARE(integrityOf(storeFile()), QByteArray("ok"));
}

// Not a test of its own: the writer process that the reliability tests above start.
void TestRegistry::childWriter() {
    const QString role = qEnvironmentVariable("JORVANE_TEST_CHILD");
    // Run directly, as in a normal test run, this slot only skips.
    if (role.isEmpty())
        QSKIP("runs only as the writer process of the reliability tests");
    // The child uses the parent's configuration folder, so both work on the same store.
    qputenv("XDG_CONFIG_HOME", qgetenv("JORVANE_TEST_CHILD_CONFIG"));
    const QByteArray tag = qgetenv("JORVANE_TEST_CHILD_TAG");
    const int first = qEnvironmentVariableIntValue("JORVANE_TEST_CHILD_FIRST");
    const int count = qEnvironmentVariableIntValue("JORVANE_TEST_CHILD_COUNT");

    HKEY key = 0;
    // An empty sub-key opens the hive itself.
    QCOMPARE(RegOpenKeyExA(HKEY_CURRENT_USER, "", 0, KEY_READ, &key), ERROR_SUCCESS);
    QCOMPARE(RegCloseKey(key), ERROR_SUCCESS);
    if (role == QLatin1String("concurrent")) {
        std::fputs("ready\n", stdout);
        std::fflush(stdout);
        QFile input;
        // readLine blocks until the parent's "go" line arrives.
        QVERIFY(input.open(stdin, QIODevice::ReadOnly));
        input.readLine();
    }
    // The endless role never meets the loop's end; the others write count values starting at
    // first.
    for (int i = first; role == QLatin1String("endless") || i < first + count; ++i) {
        const QByteArray name = tag + QByteArray::number(i);
        const QByteArray data = name + "-data";
        // Both writers create the same chain of keys each time.
        QCOMPARE(RegCreateKeyA(HKEY_CURRENT_USER, "Software\\Shared\\Deep", &key), ERROR_SUCCESS);
        // The data is passed without a terminator; the parent expects the store to have appended
        // the NUL.
        QCOMPARE(RegSetValueExA(key, name.constData(), 0, REG_SZ,
                                reinterpret_cast<const std::uint8_t *>(data.constData()),
                                std::uint32_t(data.size())),
                 ERROR_SUCCESS);
        QCOMPARE(RegCloseKey(key), ERROR_SUCCESS);
        // The index is printed only after the key is closed, so every reported write has
        // completed.
        std::printf("committed %d\n", i);
        // Flushing each line lets the parent see it at once, and a kill cannot lose a line that
        // still sits in this process's buffer.
        std::fflush(stdout);
    }
}

JORVANE_TEST_MAIN(TestRegistry)

#include "tst_registry.moc"
