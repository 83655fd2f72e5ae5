#include "cli/Conversion.h"

#include "engine/Mp3Enc.h"
#include "engine/Mp3Play.h"

#include <cstdio>

Conversion::Conversion(const ConvertOptions &options, QObject *parent)
    : QObject(parent), m_options(options) {}

Conversion::~Conversion() = default;

void Conversion::start() {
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
        m_bar.show(frame + 1, decoder->TotalFrames(), QStringLiteral("frames"));
    });
    connect(decoder, &AbstractMp3Play::PlayEnded, this, &Conversion::succeed);
    connect(decoder, &AbstractMp3Play::Error, this, &Conversion::fail);
    // A failed OpenFile is reported, with its message, by Play's Error signal.
    decoder->OpenFile(m_options.input, m_options.output);
    decoder->Play();
}

void Conversion::succeed() {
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
    std::fprintf(stderr, "jorvane-convert: %s\n", message.toLocal8Bit().constData());
    emit finished(Failed);
}
