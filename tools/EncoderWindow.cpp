/*
 * Builds the WAV-to-MP3 encoder's controls on a form window and runs an encode job through an
 * engine of its own. createControls lays out the skin pictures, progress box, rate and bit rate
 * lists and the two check boxes, then takes an engine from the factory and connects its frame, end
 * and error signals. Changes to the rate list, the bit rate list or the downsample box, a new
 * input and each load all go through showOutputRate, which asks the engine which rate the job will
 * write and puts that into the rate list's tooltip. startJob turns the list indexes into numbers
 * through the tables and hands them to the engine before Encode.
 */
#include "tools/EncoderWindow.h"

#include "engine/AbstractMp3Enc.h"
#include "platform/SkinPicture.h"
#include "platform/Twips.h"
#include "tools/ToolControls.h"

#include <QCheckBox>
#include <QComboBox>
#include <QLineEdit>
#include <QLocale>
#include <cmath>
#include <cstddef>

using ToolControls::addPicture;

namespace {
const QString InputFilter = QStringLiteral("WAV Files|*.WAV|ALL Files|*.*");
const QString OutputFilter = QStringLiteral("MP3 Files|*.mp3|ALL Files|*.*");
const QString OutputSuffix = QStringLiteral("mp3");
// The tooltip's first line. showOutputRate appends the outcome below it.
const QString SampleRateTip = QStringLiteral("Select Output kHz (Riff Header Rec'd)");

// Rates written to OutSampleRate by rate list index; 0 asks for the input file's own rate.
constexpr int SampleRates[] = {0, 32000, 44100, 48000};
// Bit rates written to OutBitrate by bit rate list index; index 0 stands for 128 kbps
// (index 5).
constexpr int Bitrates[] = {128000, 32000, 48000, 96000, 112000, 128000, 160000, 192000};
// The index of 128 kbps in the bit rate list and in Bitrates. startJob moves the list there when
// no real bit rate is chosen.
constexpr int DefaultBitrateIndex = 5;

// How fast the Begin button and the light flash: each period shows one step of the flash.
constexpr int BeginFlashPeriodMs = 500;
constexpr int LightFlashPeriodMs = 500;

// The progress box's figure when the job is done.
constexpr int WholePercent = 100;

// The entry of a table for a list index; an index outside the table takes the nearest end.
template <std::size_t N> int entryFor(const int (&table)[N], int index) {
    // Clamps the index into the table. For example, index -1, when nothing is chosen, gives
    // SampleRates[0] = 0, and index 9 in Bitrates gives entry 7, which is 192000.
    return table[qBound(0, index, static_cast<int>(N) - 1)];
}

} // namespace

EncoderWindow::EncoderWindow(QObject *parent) : JobWindow(parent) {}

void EncoderWindow::setEngineFactory(EngineFactory factory) {
    m_factory = std::move(factory);
}

void EncoderWindow::createControls(FormWindow *window) {
    setUpWindow(window, QStringLiteral("EncoderWindow"), QStringLiteral("Mp3 Hi-Fi Encoder"));

    auto *background = addPicture(window, QStringLiteral("background"),
                                  QStringLiteral("encoder-background"), {0, 0, 6480, 1890});
    auto *inputPathBar = addPicture(window, QStringLiteral("inputPathBar"),
                                    QStringLiteral("path-bar"), {2040, 120, 2595, 435});
    auto *outputPathBar = addPicture(window, QStringLiteral("outputPathBar"),
                                     QStringLiteral("path-bar"), {2040, 600, 2625, 435});

    m_inputPathLabel = addPathLabel(window, "inputPathLabel", QStringLiteral("Input Path..."),
                                    {2160, 240, 2415, 255});
    m_outputPathLabel = addPathLabel(window, "outputPathLabel", QStringLiteral("Output Path..."),
                                     {2160, 720, 2415, 255});

    auto *inputWavPressed =
        addPicture(window, QStringLiteral("inputWavPressed"), QStringLiteral("input-wav-pressed"),
                   {105, 75, 1965, 855}, QString(), false);
    auto *inputWav =
        addPicture(window, QStringLiteral("inputWav"), QStringLiteral("input-wav"),
                   {105, 75, 1920, 870}, QStringLiteral("Select Wav to Encoder to Mp3"));
    auto *outputMp3Pressed =
        addPicture(window, QStringLiteral("outputMp3Pressed"), QStringLiteral("output-mp3-pressed"),
                   {105, 915, 1920, 870}, QString(), false);
    auto *outputMp3 =
        addPicture(window, QStringLiteral("outputMp3"), QStringLiteral("output-mp3"),
                   {120, 915, 1920, 840}, QStringLiteral("Select file for Mp3 Output"));

    m_beginPressed =
        addPicture(window, QStringLiteral("beginPressed"), QStringLiteral("begin-pressed"),
                   {2040, 1080, 1290, 720}, QString(), false);
    m_beginLit = addPicture(window, QStringLiteral("beginLit"), QStringLiteral("begin-lit"),
                            {2010, 1065, 1290, 720}, QString(), false);
    m_begin = addPicture(window, QStringLiteral("begin"), QStringLiteral("begin"),
                         {2040, 1080, 1290, 720}, QStringLiteral("Begin Encoding Process..."));

    m_lightGreen = addPicture(window, QStringLiteral("lightGreen"), QStringLiteral("light-green"),
                              {3990, 1020, 495, 420}, QString(), false);
    m_lightRed = addPicture(window, QStringLiteral("lightRed"), QStringLiteral("light-red"),
                            {3990, 1020, 495, 420});

    auto *toolsPressed =
        addPicture(window, QStringLiteral("toolsPressed"), QStringLiteral("encoder-tools-pressed"),
                   {3600, 1425, 765, 345}, QString(), false);
    auto *tools = addPicture(window, QStringLiteral("tools"), QStringLiteral("encoder-tools"),
                             {3600, 1425, 765, 345}, QStringLiteral("Display Tools Menu"));
    auto *percentSign = addPicture(window, QStringLiteral("percentSign"),
                                   QStringLiteral("percent-sign"), {4395, 1440, 270, 210});

    m_progress = new QLineEdit(QStringLiteral("000"), window);
    m_progress->setObjectName(QStringLiteral("percentDone"));
    m_progress->setGeometry(twipsRect(4680, 1410, 495, 285));
    m_progress->setReadOnly(true);
    m_progress->setMaxLength(ProgressDigits);
    m_progress->setAlignment(Qt::AlignCenter);
    m_progress->setFont(ToolControls::controlFont(true));
    m_progress->setToolTip(QStringLiteral("Percentage Complete"));
    m_progress->setStyleSheet(QStringLiteral(
        "QLineEdit { color: #ff0000; background: #000000; border: 1px solid #3a414d; "
        "padding: 0px; }"));

    // Builds one styled list. The twips rectangle is unpacked into twipsRect.
    auto list = [window](const char *name, const QStringList &items, const QRect &twips,
                         const QString &tip) {
        auto *box = new QComboBox(window);
        box->setObjectName(QLatin1String(name));
        box->setGeometry(twipsRect(twips.x(), twips.y(), twips.width(), twips.height()));
        box->addItems(items);
        // The condensed face fits the longest item into the list's width.
        QFont font = ToolControls::controlFont(true);
        font.setStretch(QFont::Condensed);
        box->setFont(font);
        box->setToolTip(tip);
        box->setStyleSheet(QStringLiteral(
            "QComboBox { color: #d8dee8; background: #0c0f13; border: 1px solid #4a5362; "
            "padding: 0px 2px; }"
            "QComboBox::drop-down { border-left: 1px solid #4a5362; width: 12px; }"
            "QComboBox::down-arrow { image: url(:/skin/list-arrow.svg); width: 8px; "
            "height: 5px; }"
            "QComboBox QAbstractItemView { color: #d8dee8; background: #0c0f13; "
            "selection-background-color: #2b5d8a; border: 1px solid #4a5362; }"));
        return box;
    };
    // The item order matches SampleRates: item 0, labelled Riff, gives 0, which means the input's
    // own rate, and items 1 to 3 give 32000, 44100 and 48000.
    m_sampleRateList = list("sampleRateList",
                            {QStringLiteral("kHz (Riff) - Rec'd!"), QStringLiteral("32,000 kHz"),
                             QStringLiteral("44,100 kHz"), QStringLiteral("48,000 kHz")},
                            {4680, 600, 1695, 315}, SampleRateTip);
    // Item 0, "KBps", is a placeholder that maps to 128000. Items 1 to 7 match their labels.
    m_bitrateList =
        list("bitrateList",
             {QStringLiteral("KBps"), QStringLiteral("32 kbps"), QStringLiteral("48 kbps"),
              QStringLiteral("96 kbps"), QStringLiteral("112 kbps"), QStringLiteral("128 kbps"),
              QStringLiteral("160 kbps"), QStringLiteral("192 kbps")},
             {4680, 960, 1695, 315}, QStringLiteral("Select kbps Mp3 Output"));

    auto check = [window](const char *name, const QString &caption, const QRect &twips,
                          const QString &tip) {
        auto *box = new QCheckBox(caption, window);
        box->setObjectName(QLatin1String(name));
        box->setGeometry(twipsRect(twips.x(), twips.y(), twips.width(), twips.height()));
        box->setToolTip(tip);
        box->setStyleSheet(QStringLiteral("QCheckBox { color: #ffffff; background: #000000; "
                                          "spacing: 3px; }"
                                          "QCheckBox::indicator { width: 9px; height: 9px; "
                                          "border: 1px solid #8a93a3; background: #0c0f13; }"
                                          "QCheckBox::indicator:checked { background: #e03030; }"));
        return box;
    };
    m_downsampleBox = check("downsampleBox", QStringLiteral("DwnSamp"), {5160, 1365, 1215, 195},
                            QStringLiteral("Select for MP3 Downsample"));
    m_downmixBox = check("downmixBox", QStringLiteral("DwnMix"), {5160, 1560, 1215, 195},
                         QStringLiteral("Select for Mp3 DownMix"));

    addProgressUnderline(window, {4125, 1815, 1830, 15});
    addFlashTimers(window, BeginFlashPeriodMs, LightFlashPeriodMs);

    connectPressedPicture(inputWav, inputWavPressed, [this](QPoint) { chooseInput(InputFilter); });
    acceptInputDrops(window, QStringLiteral("wav"));
    connectPressedPicture(outputMp3, outputMp3Pressed,
                          [this](QPoint) { chooseOutput(OutputFilter, OutputSuffix); });
    connectTools(tools, toolsPressed);
    connectBegin();
    connectSurfaces(
        {background, inputPathBar, outputPathBar, m_lightRed, m_lightGreen, percentSign});

    // As in the decoder: no factory, or a null engine, leaves m_encoder null, so startJob does
    // nothing and showOutputRate reports no fixed rate.
    if (m_factory) {
        std::unique_ptr<AbstractMp3Enc> engine = m_factory();
        m_encoder = engine.release();
        if (m_encoder) {
            adoptEngine(m_encoder, window);
            connect(m_encoder, &AbstractMp3Enc::FrameEncoded, this,
                    &EncoderWindow::showPercentDone);
            connect(m_encoder, &AbstractMp3Enc::EncodeEnded, this, &EncoderWindow::finishEncoding);
            connect(m_encoder, &AbstractMp3Enc::Error, this, &EncoderWindow::failJob);
        }
    }
    // These three feed OutputSampleRate. Downmix is not passed to it, so its box is not connected.
    connect(m_sampleRateList, &QComboBox::currentIndexChanged, this,
            &EncoderWindow::showOutputRate);
    connect(m_bitrateList, &QComboBox::currentIndexChanged, this, &EncoderWindow::showOutputRate);
    connect(m_downsampleBox, &QCheckBox::toggled, this, &EncoderWindow::showOutputRate);
    finishControls(window);
}

void EncoderWindow::showOutputRate() {
    // The controls are null before createControls and after forgetControls, and then there is
    // nothing to update.
    if (!m_sampleRateList || !m_bitrateList || !m_downsampleBox)
        return;
    const int rate = entryFor(SampleRates, m_sampleRateList->currentIndex());
    const int bitrate = entryFor(Bitrates, m_bitrateList->currentIndex());
    // With no engine, hertz is 0 and the general sentence is shown.
    const int hertz = m_encoder ? m_encoder->OutputSampleRate(inputPath, rate, bitrate,
                                                              m_downsampleBox->isChecked())
                                : 0;
    // For example, 44100 gives "This job writes an MP3 of 44,100 Hz.", since the English locale
    // groups thousands with a comma. With no rate and downsampling unchecked, the empty argument
    // leaves a double space, which simplified collapses to one.
    const QString outcome =
        hertz > 0 ? QStringLiteral("This job writes an MP3 of %1 Hz.")
                        .arg(QLocale(QLocale::English).toString(hertz))
                  : QStringLiteral("This job writes %1 the input file's rate, moved to the "
                                   "nearest one MP3 allows.")
                        .arg(m_downsampleBox->isChecked() ? QStringLiteral("half") : QString())
                        .simplified();
    m_sampleRateList->setToolTip(SampleRateTip + u'\n' + outcome);
}

// The input's own rate is the first item's, so the rate the job writes may change with it.
void EncoderWindow::takeInput(const QString &path) {
    // showOutputRate runs after the base call, so it sees whatever the base did with the path.
    JobWindow::takeInput(path);
    showOutputRate();
}

void EncoderWindow::forgetControls() {
    JobWindow::forgetControls();
    m_encoder = nullptr;
    // All control pointers are nulled, so the guard in showOutputRate turns later signals away.
    m_sampleRateList = m_bitrateList = nullptr;
    m_downsampleBox = m_downmixBox = nullptr;
}

void EncoderWindow::onLoad() {
    JobWindow::onLoad();
    // Both lists return to item 0 on every load. setCurrentIndex signals only when the index
    // actually changes, so showOutputRate is also called directly.
    m_sampleRateList->setCurrentIndex(0);
    m_bitrateList->setCurrentIndex(0);
    showOutputRate();
}

void EncoderWindow::startJob() {
    // With no engine, the job is never started and m_busy stays as it was.
    if (!m_encoder)
        return;

    m_encoder->OpenFiles(inputPath, outputPath);
    const int rate = entryFor(SampleRates, m_sampleRateList->currentIndex());
    // Covers the placeholder item and the empty index -1. Moving the list to item 5 also signals
    // and refreshes the tooltip.
    if (m_bitrateList->currentIndex() <= 0)
        m_bitrateList->setCurrentIndex(DefaultBitrateIndex);
    // Read after the possible move, so a placeholder choice encodes at 128000.
    const int bitrate = entryFor(Bitrates, m_bitrateList->currentIndex());
    m_encoder->setDownsample(m_downsampleBox->isChecked());
    m_encoder->setDownmix(m_downmixBox->isChecked());
    // The engine keeps the last rate written, so the input's own rate is asked for
    // explicitly: otherwise a job after one at a chosen rate would inherit that rate.
    m_encoder->setOutSampleRate(rate);
    m_encoder->setOutBitrate(bitrate);
    // Only a rate chosen from items 1 to 3 switches the flash to the light. The input's own rate,
    // 0, leaves it unchanged.
    if (rate != 0)
        switchFlashToLight();
    // Set before Encode, so an end or error signal delivered during Encode finds the job running.
    m_busy = true;
    m_encoder->Encode();
}

void EncoderWindow::showPercentDone(int framesEncoded) {
    // With no engine, the total is 0 and the early return below applies.
    const int total = m_encoder ? m_encoder->FrameCount() : 0;
    // With no total the share is unknown; the box keeps what it shows.
    if (total <= 0)
        return;
    // nearbyint rounds halves to the even neighbour in the default rounding mode.
    const double share = std::nearbyint(static_cast<double>(framesEncoded) * WholePercent / total);
    // No zero padding is added, so 25 shows "25", not "025".
    m_progress->setText(QString::number(static_cast<long long>(share)));
}

void EncoderWindow::finishEncoding() {
    endJob();
    // Set after endJob, so the box ends at 100 even when the last frame's share rounded lower.
    m_progress->setText(QString::number(WholePercent));
}
