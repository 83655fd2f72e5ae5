#pragma once

#include <QByteArray>
#include <QString>

// Whether a local path names a file the player engine can be expected to open: a regular
// file whose name ends in ".mp3" (any case) with an MPEG audio frame header within its
// first SearchBytes, after an ID3v2 tag when it starts with one. Only the start of the file
// is read, so the answer comes at once; it never opens a pipe or a device, which could
// block. It decides before the current track is stopped: the engine still has the last
// word when the file opens. Any thread.
class Mp3FileCheck {
public:
    // How far past the tag a frame header is looked for; encoders put padding or a
    // Xing frame there, never more than a few kilobytes.
    static constexpr qint64 SearchBytes = 64 * 1024;

    static bool isPlayable(const QString &path);
    // Whether data holds a valid MPEG audio frame header at any byte.
    static bool holdsFrameHeader(const QByteArray &data);
};
