#include "tools/DecoderWindow.h"

#include "engine/AbstractMp3Play.h"
#include "platform/MessageBox.h"
#include "platform/SkinPicture.h"
#include "platform/Twips.h"
#include "tools/ToolControls.h"

#include <QLineEdit>
#include <QTimer>

using ToolControls::addPicture;

namespace {
const QString InputFilter = QStringLiteral("MP3 Files|*.mp3|ALL Files|*.*");
const QString OutputFilter = QStringLiteral("WAV Files|*.wav|ALL Files|*.*");
} // namespace

DecoderWindow::DecoderWindow(QObject *parent) : JobWindow(parent) {}

void DecoderWindow::setEngineFactory(EngineFactory factory) {
    m_factory = std::move(factory);
}

AbstractMp3Play *DecoderWindow::Mp3Play1() {
    window();
    return m_mp3Play1;
}

void DecoderWindow::createControls(FormWindow *window) {
    setUpWindow(window, QStringLiteral("DecoderWindow"), QStringLiteral("Mp3 Decoder"));

    auto *image1 =
        addPicture(window, QStringLiteral("image1"), QStringLiteral("decoder-background"),
                   {0, 0, 6480, 1890}, QStringLiteral("Jorvane's Decoding Device"));
    auto *image2 = addPicture(window, QStringLiteral("Image2"),
                              QStringLiteral("frame-position-caption"), {2640, 1530, 1860, 255});
    auto *pathbar = addPicture(window, QStringLiteral("Pathbar"), QStringLiteral("path-bar"),
                               {2040, 240, 2595, 555});
    auto *pathbar2 = addPicture(window, QStringLiteral("pathbar2"), QStringLiteral("path-bar"),
                                {2040, 960, 2595, 555});

    m_lblIN =
        addPathLabel(window, "LblIN", QStringLiteral("Input Path..."), {2160, 360, 2415, 255});
    m_lblOut =
        addPathLabel(window, "LblOut", QStringLiteral("Output Path"), {2160, 1080, 2415, 255});

    auto *inMp3Sel =
        addPicture(window, QStringLiteral("InMp3Sel"), QStringLiteral("input-mp3-pressed"),
                   {75, 105, 1920, 870}, QString(), false);
    auto *inMp3 =
        addPicture(window, QStringLiteral("InMp3"), QStringLiteral("input-mp3"),
                   {75, 105, 1920, 870}, QStringLiteral("Select Mp3 File to Decode to WAV file."));
    auto *outWavSel =
        addPicture(window, QStringLiteral("OutWavSel"), QStringLiteral("output-wav-pressed"),
                   {75, 930, 1920, 870}, QString(), false);
    auto *outWav = addPicture(window, QStringLiteral("OutWav"), QStringLiteral("output-wav"),
                              {75, 930, 1920, 870}, QStringLiteral("Select Wav File Output name"));

    m_begin3 = addPicture(window, QStringLiteral("Begin3"), QStringLiteral("begin-pressed"),
                          {5040, 600, 1290, 720}, QString(), false);
    m_begin2 = addPicture(window, QStringLiteral("Begin2"), QStringLiteral("begin-lit"),
                          {5010, 585, 1290, 720}, QString(), false);
    m_begin1 = addPicture(window, QStringLiteral("Begin1"), QStringLiteral("begin"),
                          {5040, 600, 1290, 720}, QStringLiteral("Begin Processing..."));

    m_green = addPicture(window, QStringLiteral("green"), QStringLiteral("light-green"),
                         {5025, 1320, 495, 420}, QString(), false);
    m_red2 = addPicture(window, QStringLiteral("red2"), QStringLiteral("light-red"),
                        {5040, 1320, 495, 420});

    auto *toolsel =
        addPicture(window, QStringLiteral("toolsel"), QStringLiteral("decoder-tools-pressed"),
                   {5595, 1395, 765, 345}, QStringLiteral("Display Tools Menu"), false);
    auto *tools = addPicture(window, QStringLiteral("Tools"), QStringLiteral("decoder-tools"),
                             {5595, 1395, 765, 345}, QStringLiteral("Display Tools Menu"));

    m_percent1 = new QLineEdit(QStringLiteral("000"), window);
    m_percent1->setObjectName(QStringLiteral("percent1"));
    m_percent1->setGeometry(twipsRect(4560, 1560, 495, 195));
    m_percent1->setReadOnly(true);
    m_percent1->setMaxLength(3);
    m_percent1->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
    m_percent1->setFont(ToolControls::designFont(8.25, true));
    m_percent1->setToolTip(QStringLiteral("Current Decode Position"));
    m_percent1->setStyleSheet(QStringLiteral(
        "QLineEdit { color: #ff0000; background: #000000; border: none; padding: 0px 1px; }"));

    addLine(window, {4365, 1800, 1830, 15});
    addTimers(window, 450, 500);

    connectPressedPicture(inMp3, inMp3Sel, [this](QPoint) { chooseInput(InputFilter); });
    acceptInputDrops(window, QStringLiteral("mp3"));
    connectPressedPicture(outWav, outWavSel, [this](QPoint) {
        if (chooseOutput(OutputFilter))
            m_timer1->start();
    });
    connectTools(tools, toolsel);
    connectBegin();
    connectSurfaces({image1, image2, pathbar, pathbar2, m_red2, m_green});

    if (m_factory) {
        std::unique_ptr<AbstractMp3Play> engine = m_factory();
        m_mp3Play1 = engine.release();
        if (m_mp3Play1) {
            adoptEngine(m_mp3Play1, window);
            connect(m_mp3Play1, &AbstractMp3Play::FramePlayed, this,
                    &DecoderWindow::Mp3Play1_FramePlayed);
            connect(m_mp3Play1, &AbstractMp3Play::PlayEnded, this,
                    &DecoderWindow::Mp3Play1_PlayEnded);
            connect(m_mp3Play1, &AbstractMp3Play::Error, this, &DecoderWindow::Mp3Play1_Error);
        }
    }
    finishControls(window);
}

void DecoderWindow::forgetControls() {
    JobWindow::forgetControls();
    m_mp3Play1 = nullptr;
}

void DecoderWindow::beginPressed(SkinPicture *picture) {
    m_timer1->stop();
    m_timer2->stop();
    m_timer3->start();
    picture->setShown(false);
    m_begin3->setShown(true);
}

void DecoderWindow::beginReleased(SkinPicture *picture) {
    m_begin3->setShown(false);
    picture->setShown(true);

    // An empty output would make OpenFile play the input aloud instead of decoding it.
    if (refuseJob())
        return;
    if (!m_mp3Play1)
        return;

    m_mp3Play1->OpenFile(InputPath, OutputPath);
    m_busy = true;
    m_mp3Play1->Play();
    m_timer3->start();
}

void DecoderWindow::stopLight() {
    m_timer3->stop();
    m_timer4->stop();
}

void DecoderWindow::Timer1_Timer() {
    flash(m_begin1, m_begin2, m_timer2, m_timer1);
}

void DecoderWindow::Timer2_Timer() {
    flash(m_begin2, m_begin1, m_timer1, m_timer2);
}

void DecoderWindow::Timer3_Timer() {
    flash(m_red2, m_green, m_timer4, m_timer3);
}

void DecoderWindow::Timer4_Timer() {
    flash(m_green, m_red2, m_timer3, m_timer4);
}

void DecoderWindow::Mp3Play1_FramePlayed(int frame) {
    m_percent1->setText(QString::number(frame));
}

void DecoderWindow::Mp3Play1_PlayEnded() {
    m_busy = false;
    stopLight();
}

void DecoderWindow::Mp3Play1_Error(const QString &message) {
    m_busy = false;
    stopLight();
    showMessageBox(window(), message);
}
