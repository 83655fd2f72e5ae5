#pragma once

#include <QString>
#include <QStringList>

// The command line of jorvane-convert, checked. The direction follows the output's
// extension: an .mp3 output encodes a WAV input, a .wav output decodes an MP3 input.
struct ConvertOptions {
    enum class Action { Encode, Decode, Help, Invalid };

    Action action = Action::Invalid;
    QString input;
    QString output;
    int bitrate = 128000; // bits per second
    int sampleRate = 0;   // hertz; 0 keeps the input's rate
    bool downsample = false;
    bool downmix = false;
    QString error; // one line for a person when action is Invalid

    static ConvertOptions parse(const QStringList &arguments);
    static QString helpText();
};
