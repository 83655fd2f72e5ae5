/*
 * Runs one conversion on one engine. start() first rejects an input already in the output's
 * format, then starts an encoder or a decoder. The engine's progress signal drives the bar, and
 * its end and error signals lead to succeed() and fail(). m_done lets only the first outcome emit
 * finished(), and cancel() sets it so that nothing arriving after an interrupt counts.
 */
#include "cli/Conversion.h"

#include "engine/Mp3Enc.h"
#include "engine/Mp3Play.h"

#include <QFile>
#include <QFileInfo>

#include <cstdio>

namespace {

// Whether the file begins as a RIFF (or RF64) WAVE file does.
bool looksLikeWav(const QString &path) {
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        return false;
    // Checks a 12-byte header: a RIFF or RF64 tag, four size bytes that are not checked, then WAVE
    // at offset 8. A shorter or unreadable file is not taken as WAV.
    const QByteArray head = file.read(12);
    return head.size() == 12 && (head.startsWith("RIFF") || head.startsWith("RF64")) &&
           head.mid(8) == "WAVE";
}

// The message for an input of the very type the output asks for, which no engine turns
// into that type; empty for any other input, which the engines judge themselves.
QString pairProblem(const ConvertOptions &options) {
    const QString name = u'"' + QFileInfo(options.input).filePath() + u'"';
    const QString pairs = QStringLiteral("jorvane-convert decodes an MP3 file to WAV (IN.mp3 "
                                         "OUT.wav) and encodes a WAV file to MP3 (IN.wav OUT.mp3)");
    // The WAV test reads the content, while the MP3 test below goes by extension and only for an
    // existing file. A missing or other input gives no message and is left to the engine.
    const bool wavInput = looksLikeWav(options.input);
    if (options.action == ConvertOptions::Action::Decode && wavInput)
        return QStringLiteral("%1 is a WAV file, and a WAV file cannot be decoded to WAV; %2.")
            .arg(name, pairs);
    // !wavInput keeps a WAV file named .mp3 from being called an MP3.
    if (options.action == ConvertOptions::Action::Encode && !wavInput &&
        options.input.endsWith(QStringLiteral(".mp3"), Qt::CaseInsensitive) &&
        QFileInfo(options.input).isFile())
        return QStringLiteral("%1 is an MP3 file, and an MP3 file cannot be encoded to MP3; %2.")
            .arg(name, pairs);
    return {};
}

} // namespace

Conversion::Conversion(const ConvertOptions &options, QObject *parent)
    : QObject(parent), m_options(options) {}

Conversion::~Conversion() = default;

void Conversion::start() {
    if (const QString problem = pairProblem(m_options); !problem.isEmpty()) {
        fail(problem);
        return;
    }
    if (m_options.action == ConvertOptions::Action::Encode)
        startEncode();
    else
        startDecode();
}

void Conversion::cancel() {
    m_done = true;
    m_encoder.reset();
    m_decoder.reset();
    m_bar.finish();
}

void Conversion::startEncode() {
    m_encoder = std::make_unique<Mp3Enc>();
    AbstractMp3Enc *encoder = m_encoder.get();
    // While FrameCount() is 0, the bar is drawn empty.
    connect(encoder, &AbstractMp3Enc::FrameEncoded, this, [this, encoder](int count) {
        m_bar.show(count, encoder->FrameCount(), QStringLiteral("frames"));
    });
    connect(encoder, &AbstractMp3Enc::EncodeEnded, this, &Conversion::succeed);
    connect(encoder, &AbstractMp3Enc::Error, this, &Conversion::fail);
    m_options.encode(*encoder, m_options.input, m_options.output);
}

void Conversion::startDecode() {
    m_decoder = std::make_unique<Mp3Play>();
    AbstractMp3Play *decoder = m_decoder.get();
    connect(decoder, &AbstractMp3Play::FramePlayed, this, [this, decoder](int frame) {
        // frame + 1 makes the bar read "frames 1/N" after the first frame is played.
        m_bar.show(frame + 1, decoder->TotalFrames(), QStringLiteral("frames"));
    });
    connect(decoder, &AbstractMp3Play::PlayEnded, this, &Conversion::succeed);
    connect(decoder, &AbstractMp3Play::Error, this, &Conversion::fail);
    // A failed OpenFile is reported, with its message, by Play's Error signal.
    decoder->OpenFile(m_options.input, m_options.output);
    decoder->Play();
}

void Conversion::succeed() {
    // m_done keeps a second outcome, or one arriving after cancel(), from emitting finished()
    // again.
    if (m_done)
        return;
    m_done = true;
    m_bar.finish();
    emit finished(Success);
}

void Conversion::fail(const QString &message) {
    if (m_done)
        return;
    m_done = true;
    m_bar.finish();
    // finish() has already ended the bar's line, so the message starts on a line of its own.
    std::fprintf(stderr, "jorvane-convert: %s\n", message.toLocal8Bit().constData());
    emit finished(Failed);
}
