#pragma once

// Registry routines addressed by one text path: "HIVE" for the root of a hive, or
// "HIVE\sub\key" below it, with HIVE one of the names RegHiveFromName knows. Each routine
// opens what it needs, does one thing and closes it again; nothing stays open between calls.
// Failures are never raised: reads answer "Error", writes do nothing. A path that does not
// begin with "HKEY_" or that ends in a backslash is complained about in a message box and
// then ignored (the result is none).
//
// Text goes to the store as UTF-8; RegGetString reads at most 254 bytes of it.
//
// Threads: UI thread only (the format complaint is a message box).

#include "platform/Registry.h"
#include "settings/RegResult.h"

#include <QString>

struct RegSplitResult {
    HKEY hive = 0; // 0: no hive (unknown name or rejected path)
    QString subKey;
};

// The text of a REG_SZ value, with its leading blanks removed. "Error" when the key or value
// is missing or the text is longer than 254 bytes. Any stored type is read as text.
RegResult RegGetString(const QString &path, const QString &name);

// The value's first four bytes, little-endian, as a number (a shorter value fills the low
// bytes). "Error" when missing or longer than four bytes.
RegResult RegGetDword(const QString &path, const QString &name);

// The value's bytes as text, one character (Latin-1) per byte. "Error" when missing.
RegResult RegGetBinary(const QString &path, const QString &name);

// Writes text as a REG_SZ value of an existing key.
RegResult RegSetString(const QString &path, const QString &name, const QString &text);

// Writes number as a four-byte little-endian REG_DWORD value of an existing key.
RegResult RegSetDword(const QString &path, const QString &name, qint32 number);

// Writes text as a REG_BINARY value of an existing key, one byte per character; characters
// beyond Latin-1 are the caller's fault and are stored as '?'.
RegResult RegSetBinary(const QString &path, const QString &name, const QString &text);

// Creates the key at path with any missing parents.
RegResult RegCreateKeyPath(const QString &path);

// Deletes the key at path with its values, when it has no sub-keys. A hive is never deleted.
RegResult RegDeleteKeyPath(const QString &path);

// Splits path at its first backslash into the hive's handle and the sub-key below it.
// Shows the "Incorrect Format:" message box and yields no hive for a rejected path.
RegSplitResult RegSplitPath(const QString &path);

// The predefined handle of a hive named exactly (case included), or 0.
HKEY RegHiveFromName(const QString &name);
