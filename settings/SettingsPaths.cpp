#include "settings/SettingsPaths.h"

#include "platform/MessageBox.h"

#include <QtEndian>

#include <array>
#include <utility>

namespace {

// RegGetString reads into this many bytes: 254 of text and the terminating NUL.
constexpr std::uint32_t kStringBufferSize = 255;
// A REG_DWORD value holds its number in this many bytes, little-endian.
constexpr qsizetype kDwordSize = 4;

const std::array<std::pair<const char *, HKEY>, 7> kHives = {{
    {"HKEY_CLASSES_ROOT", HKEY_CLASSES_ROOT},
    {"HKEY_CURRENT_USER", HKEY_CURRENT_USER},
    {"HKEY_LOCAL_MACHINE", HKEY_LOCAL_MACHINE},
    {"HKEY_USERS", HKEY_USERS},
    {"HKEY_PERFORMANCE_DATA", HKEY_PERFORMANCE_DATA},
    {"HKEY_CURRENT_CONFIG", HKEY_CURRENT_CONFIG},
    {"HKEY_DYN_DATA", HKEY_DYN_DATA},
}};

// Opens the key at path with the given rights for the life of the object and closes it
// afterwards, whatever happened in between.
class OpenedKey {
public:
    enum class Outcome { NoHive, Failed, Opened };

    OpenedKey(const QString &path, REGSAM access) {
        const RegSplitResult split = RegSplitPath(path);
        if (!split.hive) {
            m_outcome = Outcome::NoHive;
            return;
        }
        m_outcome = RegOpenKeyExA(split.hive, split.subKey.toUtf8().constData(), 0, access,
                                  &m_key) == ERROR_SUCCESS
                        ? Outcome::Opened
                        : Outcome::Failed;
    }
    ~OpenedKey() {
        if (m_outcome == Outcome::Opened)
            RegCloseKey(m_key);
    }
    OpenedKey(const OpenedKey &) = delete;
    OpenedKey &operator=(const OpenedKey &) = delete;

    Outcome outcome() const { return m_outcome; }
    HKEY key() const { return m_key; }

    // The answer of a read whose key did not open: none for a path without a hive.
    RegResult failedRead() const {
        return m_outcome == Outcome::NoHive ? RegResult() : RegResult::error();
    }

private:
    Outcome m_outcome = Outcome::NoHive;
    HKEY m_key = 0;
};

std::int32_t queryValue(HKEY key, const QString &name, void *data, std::uint32_t *size) {
    std::uint32_t type = REG_NONE;
    return RegQueryValueExA(key, name.toUtf8().constData(), nullptr, &type,
                            static_cast<std::uint8_t *>(data), size);
}

void setValue(const QString &path, const QString &name, std::uint32_t type,
              const QByteArray &data) {
    const OpenedKey opened(path, KEY_WRITE);
    if (opened.outcome() != OpenedKey::Outcome::Opened)
        return;
    RegSetValueExA(opened.key(), name.toUtf8().constData(), 0, type,
                   reinterpret_cast<const std::uint8_t *>(data.constData()),
                   std::uint32_t(data.size()));
}

// Removes blanks (spaces only) from both ends.
QString trimBlanks(const QString &text) {
    qsizetype begin = 0;
    qsizetype end = text.size();
    while (begin < end && text.at(begin) == QLatin1Char(' '))
        ++begin;
    while (end > begin && text.at(end - 1) == QLatin1Char(' '))
        --end;
    return text.mid(begin, end - begin);
}

// Drops the last character (a surrogate pair counts as one).
QString dropLastCharacter(QString text) {
    if (text.isEmpty())
        return text;
    const qsizetype last = text.size() - 1;
    text.chop(
        last > 0 && text.at(last).isLowSurrogate() && text.at(last - 1).isHighSurrogate() ? 2 : 1);
    return text;
}

} // namespace

HKEY RegHiveFromName(const QString &name) {
    for (const auto &[hiveName, handle] : kHives) {
        if (name == QLatin1String(hiveName))
            return handle;
    }
    return 0;
}

RegSplitResult RegSplitPath(const QString &path) {
    if (path.endsWith(QLatin1Char('\\')) || !path.startsWith(QLatin1String("HKEY_"))) {
        showMessageBox(nullptr, QStringLiteral("Incorrect Format:\n\n") + path);
        return {};
    }
    const qsizetype backslash = path.indexOf(QLatin1Char('\\'));
    if (backslash < 0)
        return {RegHiveFromName(path), QString()};
    return {RegHiveFromName(path.left(backslash)), path.mid(backslash + 1)};
}

RegResult RegGetString(const QString &path, const QString &name) {
    const OpenedKey opened(path, KEY_READ);
    if (opened.outcome() != OpenedKey::Outcome::Opened)
        return opened.failedRead();
    // The buffer starts as blanks; whatever the value does not cover stays blank and goes
    // with the trimming, together with the value's own leading blanks. What remains ends
    // with the terminating NUL written after the text.
    QByteArray buffer(kStringBufferSize, ' ');
    std::uint32_t size = kStringBufferSize;
    if (queryValue(opened.key(), name, buffer.data(), &size) != ERROR_SUCCESS)
        return RegResult::error();
    return RegResult(dropLastCharacter(trimBlanks(QString::fromUtf8(buffer))));
}

RegResult RegGetDword(const QString &path, const QString &name) {
    const OpenedKey opened(path, KEY_READ);
    if (opened.outcome() != OpenedKey::Outcome::Opened)
        return opened.failedRead();
    std::array<std::uint8_t, kDwordSize> bytes{};
    std::uint32_t size = bytes.size();
    if (queryValue(opened.key(), name, bytes.data(), &size) != ERROR_SUCCESS)
        return RegResult::error();
    return RegResult(qFromLittleEndian<qint32>(bytes.data()));
}

RegResult RegGetBinary(const QString &path, const QString &name) {
    const OpenedKey opened(path, KEY_READ);
    if (opened.outcome() != OpenedKey::Outcome::Opened)
        return opened.failedRead();
    // The first query only learns the size: the store reports the real length even when
    // the one-byte buffer is too small.
    std::uint8_t probe = 0;
    std::uint32_t size = 1;
    queryValue(opened.key(), name, &probe, &size);
    QByteArray buffer(qsizetype(size), '\0');
    if (queryValue(opened.key(), name, buffer.data(), &size) != ERROR_SUCCESS)
        return RegResult::error();
    return RegResult(QString::fromLatin1(buffer.constData(), qsizetype(size)));
}

RegResult RegSetString(const QString &path, const QString &name, const QString &text) {
    // The size excludes the terminator; the store keeps one after the text.
    setValue(path, name, REG_SZ, text.toUtf8());
    return {};
}

RegResult RegSetDword(const QString &path, const QString &name, qint32 number) {
    QByteArray bytes(kDwordSize, '\0');
    qToLittleEndian(number, bytes.data());
    setValue(path, name, REG_DWORD, bytes);
    return {};
}

RegResult RegSetBinary(const QString &path, const QString &name, const QString &text) {
    setValue(path, name, REG_BINARY, text.toLatin1());
    return {};
}

RegResult RegCreateKeyPath(const QString &path) {
    const RegSplitResult split = RegSplitPath(path);
    if (!split.hive)
        return {};
    HKEY key = 0;
    if (RegCreateKeyA(split.hive, split.subKey.toUtf8().constData(), &key) == ERROR_SUCCESS)
        RegCloseKey(key);
    return {};
}

RegResult RegDeleteKeyPath(const QString &path) {
    const RegSplitResult split = RegSplitPath(path);
    if (!split.hive || split.subKey.isEmpty())
        return {};
    // The key itself is deleted: its parent is opened for writing and the last name of the
    // path deleted below it.
    const qsizetype cut = split.subKey.lastIndexOf(QLatin1Char('\\'));
    const QString parent = cut < 0 ? QString() : split.subKey.left(cut);
    const QString leaf = split.subKey.mid(cut + 1);
    HKEY key = 0;
    if (RegOpenKeyExA(split.hive, parent.toUtf8().constData(), 0, KEY_WRITE, &key) != ERROR_SUCCESS)
        return {};
    RegDeleteKeyA(key, leaf.toUtf8().constData());
    RegCloseKey(key);
    return {};
}
