#pragma once

#include <QByteArray>
#include <QString>

// The tag fields of an MP3 file, read once through TagLib: each field from the ID3v2
// tag (any version and text encoding) when it has it, else from the ID3v1 tag.
// A plain value; reading is safe on any thread.
struct Mp3Tags {
    // The ID3v1 number that means "no genre".
    static constexpr int kNoGenre = 255;

    bool hasTag = false;
    QString artist;
    QString title;
    QString album;
    QString comment;
    // 0 when none.
    int year = 0;
    // An ID3v1 genre number, kNoGenre when none or not in the list.
    int genre = kNoGenre;
    // The version 2 tag's cover: the front cover, else the first picture; empty when none.
    QByteArray picture;
    QString pictureMimeType;
    // Bytes of tags after the audio (ID3v1, APE).
    long long trailingBytes = 0;

    static Mp3Tags read(const QString &path);
    // Name of an ID3v1 genre number; empty when the number is not in the list.
    static QString genreName(int genre);
};
