#pragma once

#include <QByteArray>
#include <QString>

// The cover picture of an MP3 file's tag, as a file the desktop can show: it is written
// once under $XDG_CACHE_HOME/jorvane/, in a folder for its owner only, named by a hash of
// the MP3's path, size and modification time, so the name never comes from the tag and a
// changed file gets a new picture. The picture comes from the engine, which read the tag
// on its worker when it opened the file; nothing here reads the MP3, so nothing waits on
// a large file. Any thread: no state is kept.
class CoverArt {
public:
    // The file: address of the picture, or empty when there is none or it cannot be
    // written.
    static QString urlFor(const QString &mp3Path, const QByteArray &picture,
                          const QString &mimeType);
};
