#pragma once

#include <QString>

// The cover picture embedded in an MP3 file's ID3v2 tag, as a file the desktop can show:
// the front cover (or else the first picture) is written once under
// $XDG_CACHE_HOME/jorvane/, in a folder for its owner only, named by a hash of the MP3's
// path, size and modification time, so the name never comes from the tag and a changed
// file gets a new picture. User-interface thread or any other: no state is kept.
class CoverArt {
public:
    // The file: address of the picture, or empty when the file has none or it cannot be
    // written.
    static QString urlFor(const QString &mp3Path);
};
