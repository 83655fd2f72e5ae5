/*
 * Builds the MP3 decoder's controls on a form window and runs a decode job through an engine of
 * its own. createControls lays out skin pictures in twips, the path labels, the Begin and light
 * states, and a frame-position box, and wires the pickers, drops, tools and Begin through
 * JobWindow helpers. It then asks the factory for an engine and connects its frame, end and error
 * signals to this window. startJob opens the input and output on that engine and plays it, and
 * each played frame updates the box.
 */
#include "tools/DecoderWindow.h"

#include "engine/AbstractMp3Play.h"
#include "platform/SkinPicture.h"
#include "platform/Twips.h"
#include "tools/ToolControls.h"

#include <QLineEdit>

using ToolControls::addPicture;

namespace {
// Filter pairs of description and pattern, for the input and output pickers. The suffix is handed
// to chooseOutput.
const QString InputFilter = QStringLiteral("MP3 Files|*.mp3|ALL Files|*.*");
const QString OutputFilter = QStringLiteral("WAV Files|*.wav|ALL Files|*.*");
const QString OutputSuffix = QStringLiteral("wav");

// How fast the Begin button and the light flash: each period shows one step of the flash.
constexpr int BeginFlashPeriodMs = 450;
// Both periods are in milliseconds.
constexpr int LightFlashPeriodMs = 500;
} // namespace

DecoderWindow::DecoderWindow(QObject *parent) : JobWindow(parent) {}

// Read only in createControls, so a factory set later takes effect the next time the controls are
// built.
void DecoderWindow::setEngineFactory(EngineFactory factory) {
    m_factory = std::move(factory);
}

void DecoderWindow::createControls(FormWindow *window) {
    setUpWindow(window, QStringLiteral("DecoderWindow"), QStringLiteral("Mp3 Decoder"));

    // Rectangles are in twips. Each pressed picture is created before its normal one at the same
    // spot, so the normal picture, created later, stacks above it.
    auto *background =
        addPicture(window, QStringLiteral("background"), QStringLiteral("decoder-background"),
                   {0, 0, 6480, 1890}, QStringLiteral("Jorvane's Decoding Device"));
    auto *positionCaption =
        addPicture(window, QStringLiteral("framePositionCaption"),
                   QStringLiteral("frame-position-caption"), {2640, 1530, 1860, 255});
    auto *inputPathBar = addPicture(window, QStringLiteral("inputPathBar"),
                                    QStringLiteral("path-bar"), {2040, 240, 2595, 555});
    auto *outputPathBar = addPicture(window, QStringLiteral("outputPathBar"),
                                     QStringLiteral("path-bar"), {2040, 960, 2595, 555});

    m_inputPathLabel = addPathLabel(window, "inputPathLabel", QStringLiteral("Input Path..."),
                                    {2160, 360, 2415, 255});
    m_outputPathLabel = addPathLabel(window, "outputPathLabel", QStringLiteral("Output Path"),
                                     {2160, 1080, 2415, 255});

    auto *inputMp3Pressed =
        addPicture(window, QStringLiteral("inputMp3Pressed"), QStringLiteral("input-mp3-pressed"),
                   {75, 105, 1920, 870}, QString(), false);
    auto *inputMp3 =
        addPicture(window, QStringLiteral("inputMp3"), QStringLiteral("input-mp3"),
                   {75, 105, 1920, 870}, QStringLiteral("Select Mp3 File to Decode to WAV file."));
    auto *outputWavPressed =
        addPicture(window, QStringLiteral("outputWavPressed"), QStringLiteral("output-wav-pressed"),
                   {75, 930, 1920, 870}, QString(), false);
    auto *outputWav =
        addPicture(window, QStringLiteral("outputWav"), QStringLiteral("output-wav"),
                   {75, 930, 1920, 870}, QStringLiteral("Select Wav File Output name"));

    m_beginPressed =
        addPicture(window, QStringLiteral("beginPressed"), QStringLiteral("begin-pressed"),
                   {5040, 600, 1290, 720}, QString(), false);
    m_beginLit = addPicture(window, QStringLiteral("beginLit"), QStringLiteral("begin-lit"),
                            {5010, 585, 1290, 720}, QString(), false);
    m_begin = addPicture(window, QStringLiteral("begin"), QStringLiteral("begin"),
                         {5040, 600, 1290, 720}, QStringLiteral("Begin Processing..."));

    m_lightGreen = addPicture(window, QStringLiteral("lightGreen"), QStringLiteral("light-green"),
                              {5025, 1320, 495, 420}, QString(), false);
    m_lightRed = addPicture(window, QStringLiteral("lightRed"), QStringLiteral("light-red"),
                            {5040, 1320, 495, 420});

    auto *toolsPressed =
        addPicture(window, QStringLiteral("toolsPressed"), QStringLiteral("decoder-tools-pressed"),
                   {5595, 1395, 765, 345}, QStringLiteral("Display Tools Menu"), false);
    auto *tools = addPicture(window, QStringLiteral("tools"), QStringLiteral("decoder-tools"),
                             {5595, 1395, 765, 345}, QStringLiteral("Display Tools Menu"));

    // Starts at "000". It is read-only, and its maximum length cuts any longer text to
    // ProgressDigits characters.
    m_progress = new QLineEdit(QStringLiteral("000"), window);
    m_progress->setObjectName(QStringLiteral("framePosition"));
    m_progress->setGeometry(twipsRect(4560, 1560, 495, 195));
    m_progress->setReadOnly(true);
    m_progress->setMaxLength(ProgressDigits);
    m_progress->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
    m_progress->setFont(ToolControls::controlFont(true));
    m_progress->setToolTip(QStringLiteral("Current Decode Position"));
    m_progress->setStyleSheet(QStringLiteral(
        "QLineEdit { color: #ff0000; background: #000000; border: none; padding: 0px 1px; }"));

    addProgressUnderline(window, {4365, 1800, 1830, 15});
    addFlashTimers(window, BeginFlashPeriodMs, LightFlashPeriodMs);

    connectPressedPicture(inputMp3, inputMp3Pressed, [this](QPoint) { chooseInput(InputFilter); });
    acceptInputDrops(window, QStringLiteral("mp3"));
    connectPressedPicture(outputWav, outputWavPressed,
                          [this](QPoint) { chooseOutput(OutputFilter, OutputSuffix); });
    connectTools(tools, toolsPressed);
    connectBegin();
    connectSurfaces(
        {background, positionCaption, inputPathBar, outputPathBar, m_lightRed, m_lightGreen});

    // With no factory, or with a factory that returns null, m_decoder stays null and startJob does
    // nothing.
    if (m_factory) {
        std::unique_ptr<AbstractMp3Play> engine = m_factory();
        // The unique_ptr gives up ownership here, and adoptEngine ties the engine to the window's
        // controls.
        m_decoder = engine.release();
        if (m_decoder) {
            adoptEngine(m_decoder, window);
            connect(m_decoder, &AbstractMp3Play::FramePlayed, this,
                    &DecoderWindow::showFramePosition);
            connect(m_decoder, &AbstractMp3Play::PlayEnded, this, &DecoderWindow::endJob);
            connect(m_decoder, &AbstractMp3Play::Error, this, &DecoderWindow::failJob);
        }
    }
    finishControls(window);
}

void DecoderWindow::forgetControls() {
    JobWindow::forgetControls();
    // The engine goes with the controls, so the pointer is cleared and a later startJob returns at
    // once.
    m_decoder = nullptr;
}

void DecoderWindow::startJob() {
    if (!m_decoder)
        return;

    m_decoder->OpenFile(inputPath, outputPath);
    // Set before Play, so an end or error signal delivered during Play already finds the job
    // running.
    m_busy = true;
    m_decoder->Play();
    startLight();
}

void DecoderWindow::showFramePosition(int frame) {
    // No zero padding is added, so frame 7 shows "7", and the maximum length cuts longer numbers.
    m_progress->setText(QString::number(frame));
}
