#pragma once

#include <QString>
#include <QStringList>

class AbstractMp3Enc;

// The command line of jorvane-convert, checked. With two files and no batch option,
// the direction follows the output's extension: an .mp3 output encodes a WAV input,
// a .wav output decodes an MP3 input. Any other count of files, or --to, --jobs or
// --output-dir, makes a batch: each input into the other format, or into `target`.
struct ConvertOptions {
    enum class Action { Encode, Decode, Batch, Help, Invalid };
    enum class Target { OtherFormat, Mp3, Wav };

    Action action = Action::Invalid;
    QString input;
    QString output;
    int bitrate = 128000; // bits per second
    int sampleRate = 0;   // hertz; 0 keeps the input's rate
    bool downsample = false;
    bool downmix = false;
    // The batch form.
    QStringList inputs;
    Target target = Target::OtherFormat;
    QString outputDir; // empty: beside each input
    int jobs = 0;      // 0: one per processor core
    QString error;     // one line for a person when action is Invalid

    static ConvertOptions parse(const QStringList &arguments);
    // Starts the encoder on a job from input to output with the encoding options. A
    // failed OpenFiles is reported, with its message, by Encode's Error signal.
    void encode(AbstractMp3Enc &encoder, const QString &input, const QString &output) const;
    static QString helpText();
};
