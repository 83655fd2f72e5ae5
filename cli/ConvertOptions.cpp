/*
 * Checks the command line into ConvertOptions and applies the encoding options to an encoder.
 * parse() stops at the first problem, with action Invalid and a one-line message. Two positional
 * files without a batch option take the single form, whose direction comes from the output's
 * extension; any other count, or any batch option, gives a batch. Encoding options are then
 * refused where nothing would be encoded, and checked for range. helpText() is the text main
 * prints for --help.
 */
#include "cli/ConvertOptions.h"

#include "engine/AbstractMp3Enc.h"

#include <QCommandLineParser>

namespace {

// Accepts only a whole number above zero, so "2x", "0" and "-3" fail. value is written even when
// false is returned, but every caller then returns Invalid.
bool positive(const QString &text, int &value) {
    bool ok = false;
    value = text.toInt(&ok);
    return ok && value > 0;
}

} // namespace

ConvertOptions ConvertOptions::parse(const QStringList &arguments) {
    ConvertOptions options;
    QCommandLineParser parser;
    const QCommandLineOption help({QStringLiteral("h"), QStringLiteral("help")}, {});
    const QCommandLineOption bitrate(QStringLiteral("bitrate"), {}, QStringLiteral("KBPS"));
    const QCommandLineOption rate(QStringLiteral("rate"), {}, QStringLiteral("HZ"));
    const QCommandLineOption downsample(QStringLiteral("downsample"));
    const QCommandLineOption downmix(QStringLiteral("downmix"));
    const QCommandLineOption to(QStringLiteral("to"), {}, QStringLiteral("FORMAT"));
    const QCommandLineOption jobs(QStringLiteral("jobs"), {}, QStringLiteral("N"));
    const QCommandLineOption outputDir(QStringLiteral("output-dir"), {}, QStringLiteral("DIR"));
    parser.addOptions({help, bitrate, rate, downsample, downmix, to, jobs, outputDir});
    // A single-dash word such as -bitrate is read as --bitrate, not as the letters b, i, t and so
    // on.
    parser.setSingleDashWordOptionMode(QCommandLineParser::ParseAsLongOptions);

    // Sets the error and returns a copy of options, so each check can end parse() in one
    // statement.
    auto invalid = [&options](const QString &error) {
        options.action = Action::Invalid;
        options.error = error;
        return options;
    };
    // parse() rather than process(): an unknown option becomes an Invalid result instead of Qt
    // printing and exiting.
    if (!parser.parse(arguments))
        return invalid(parser.errorText());
    // --help wins over every later check, even when no file is given.
    if (parser.isSet(help)) {
        options.action = Action::Help;
        return options;
    }
    const QStringList files = parser.positionalArguments();
    if (files.isEmpty())
        return invalid(QStringLiteral("expected files to convert (see --help)"));
    // "a.mp3 b.wav" is the single form. "a.mp3" alone, three files, or "a.mp3 b.wav --jobs 2" is a
    // batch, and in a batch b.wav is an input, not an output.
    if (files.size() != 2 || parser.isSet(to) || parser.isSet(jobs) || parser.isSet(outputDir)) {
        options.action = Action::Batch;
        options.inputs = files;
        // value() of an unset option is empty, so without --to the target stays OtherFormat.
        // Lowercasing lets --to MP3 work.
        const QString format = parser.value(to).toLower();
        if (format == QStringLiteral("mp3"))
            options.target = Target::Mp3;
        else if (format == QStringLiteral("wav"))
            options.target = Target::Wav;
        else if (parser.isSet(to))
            return invalid(QStringLiteral("--to takes mp3 or wav"));
        if (parser.isSet(jobs) && !positive(parser.value(jobs), options.jobs))
            return invalid(QStringLiteral("--jobs takes a number of files at a time, such as 2"));
        // An unset --output-dir gives an empty value, meaning beside each input. Only an option
        // given with an empty value is refused.
        options.outputDir = parser.value(outputDir);
        if (parser.isSet(outputDir) && options.outputDir.isEmpty())
            return invalid(QStringLiteral("--output-dir takes a folder"));
    } else {
        options.input = files.at(0);
        options.output = files.at(1);
        // Only the output's extension picks the direction; the input is judged later by Conversion
        // and the engines.
        if (options.output.endsWith(QStringLiteral(".mp3"), Qt::CaseInsensitive))
            options.action = Action::Encode;
        else if (options.output.endsWith(QStringLiteral(".wav"), Qt::CaseInsensitive))
            options.action = Action::Decode;
        else
            return invalid(
                QStringLiteral("the output must end in .mp3 (to encode) or .wav (to decode)"));
    }

    const bool encodingOptions = parser.isSet(bitrate) || parser.isSet(rate) ||
                                 parser.isSet(downsample) || parser.isSet(downmix);
    // A batch without --to may still encode its WAV inputs, so encoding options are allowed there.
    const bool decodingOnly = options.action == Action::Decode ||
                              (options.action == Action::Batch && options.target == Target::Wav);
    if (decodingOnly && encodingOptions)
        return invalid(QStringLiteral(
            "--bitrate, --rate, --downsample and --downmix apply only when encoding to MP3"));
    int kbps = 0;
    if (parser.isSet(bitrate)) {
        // The bound of 1000 also keeps kbps * 1000 within int; 128 becomes 128000 bits per second.
        if (!positive(parser.value(bitrate), kbps) || kbps > 1000)
            return invalid(QStringLiteral("--bitrate takes kilobits per second, such as 128"));
        options.bitrate = kbps * 1000;
    }
    // An explicit 0 is refused; only the unset default of 0 keeps the input's rate.
    if (parser.isSet(rate) && !positive(parser.value(rate), options.sampleRate))
        return invalid(QStringLiteral("--rate takes a sample rate in hertz, such as 44100"));
    options.downsample = parser.isSet(downsample);
    options.downmix = parser.isSet(downmix);
    return options;
}

void ConvertOptions::encode(AbstractMp3Enc &encoder, const QString &input,
                            const QString &output) const {
    // The files are opened first, then the settings are applied, and Encode() comes last.
    encoder.OpenFiles(input, output);
    encoder.setDownsample(downsample);
    encoder.setDownmix(downmix);
    // With sampleRate at 0, setOutSampleRate is not called at all.
    if (sampleRate > 0)
        encoder.setOutSampleRate(sampleRate);
    encoder.setOutBitrate(bitrate);
    encoder.Encode();
}

QString ConvertOptions::helpText() {
    return QStringLiteral(
        "Usage: jorvane-convert IN.mp3 OUT.wav\n"
        "       jorvane-convert IN.wav OUT.mp3 [--bitrate KBPS] [--rate HZ] [--downsample] "
        "[--downmix]\n"
        "       jorvane-convert [--to mp3|wav] [--jobs N] [--output-dir DIR] [encoding options] "
        "FILE...\n"
        "\n"
        "Decodes an MP3 file into a 16-bit PCM WAV file of the stream's rate and channels,\n"
        "or encodes a WAV file (8, 16, 24 or 32-bit integer or float, mono or stereo) into a\n"
        "constant bit rate MP3 file. The output's extension (.wav or .mp3) chooses which.\n"
        "\n"
        "Batch: with one file or more than two, or with any of the options below, each MP3\n"
        "FILE becomes a WAV file and each WAV FILE an MP3 file of the same name beside it,\n"
        "several at a time. A file that fails is reported on a line of its own; the others\n"
        "still finish.\n"
        "  --to mp3|wav      make every FILE into this format\n"
        "  --jobs N          convert N files at a time (default: one per processor core)\n"
        "  --output-dir DIR  write the outputs into DIR (made when missing)\n"
        "\n"
        "Encoding options:\n"
        "  --bitrate KBPS  bit rate in kilobits per second (default 128)\n"
        "  --rate HZ       output sample rate in hertz (default: the input's rate)\n"
        "  --downsample    halve the output sample rate\n"
        "  --downmix       make the output mono\n"
        "Rates and bit rates are moved to the nearest ones MP3 allows together.\n"
        "\n"
        "  -h, --help      show this text\n"
        "\n"
        "A progress bar is drawn on standard error when it is a terminal. The output is\n"
        "written to a temporary file that replaces OUT only when the whole job succeeded,\n"
        "so a failed or interrupted run leaves no partial file and keeps an existing OUT.\n"
        "Exit status: 0 on success, 1 when the conversion (in a batch: any file) failed,\n"
        "2 for a bad command line, 130 when interrupted.\n");
}
