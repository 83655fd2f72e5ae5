#pragma once

#include "engine/Mp3Tags.h"

#include <QString>

// What a list of tracks shows of a file, read without decoding: its tags, its track
// number and its length as the stream's header or its first frame's bit rate gives it.
// For a variable bit rate file without a header the length is an estimate; the player's
// engine counts the frames exactly when the file is opened to play. A plain value;
// reading is safe on any thread and never plays or decodes.
struct Mp3Listing {
    Mp3Tags tags;
    // 0 when none.
    int trackNumber = 0;
    // Whole seconds; negative when the file is no MPEG audio TagLib can read.
    int lengthSeconds = -1;

    static Mp3Listing read(const QString &path);
};
