#pragma once

#include <QString>

// Writes an ID3 tag into an existing MP3 file through TagLib, for the tag tests.
struct TagWriter {
    enum class Version { V1, V23, V24 };
    enum class Encoding { Latin1, Utf16, Utf8 };

    Version version = Version::V24;
    Encoding encoding = Encoding::Latin1;
    QString title;
    QString artist;
    QString album;
    QString comment;
    int year = 0;
    // Version 2: the genre frame's text as written; version 1: ignored.
    QString genreText;
    // Version 1: the genre byte.
    int genreNumber = 255;

    // Adds this tag, keeping tags of other kinds already in the file.
    bool writeTo(const QString &path) const;
};
