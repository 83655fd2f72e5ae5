#include "tools/EncoderWindow.h"

#include "engine/AbstractMp3Enc.h"
#include "platform/MessageBox.h"
#include "platform/SkinPicture.h"
#include "platform/Twips.h"
#include "tools/ToolControls.h"

#include <QCheckBox>
#include <QComboBox>
#include <QLineEdit>
#include <QLocale>
#include <QTimer>
#include <cmath>

using ToolControls::addPicture;

namespace {
const QString InputFilter = QStringLiteral("WAV Files|*.WAV|ALL Files|*.*");
const QString OutputFilter = QStringLiteral("MP3 Files|*.mp3|ALL Files|*.*");
const QString KhZTip = QStringLiteral("Select Output kHz (Riff Header Rec'd)");

// Rates written to OutSampleRate by KhZ index; 0 asks for the input file's own rate.
constexpr int SampleRates[] = {0, 32000, 44100, 48000};
// Bit rates written to OutBitrate by kbps index; index 0 stands for 128 kbps (index 5).
constexpr int Bitrates[] = {128000, 32000, 48000, 96000, 112000, 128000, 160000, 192000};
constexpr int DefaultBitrateIndex = 5;

} // namespace

EncoderWindow::EncoderWindow(QObject *parent) : JobWindow(parent) {}

void EncoderWindow::setEngineFactory(EngineFactory factory) {
    m_factory = std::move(factory);
}

AbstractMp3Enc *EncoderWindow::Mp3Enc1() {
    window();
    return m_mp3Enc1;
}

void EncoderWindow::createControls(FormWindow *window) {
    setUpWindow(window, QStringLiteral("EncoderWindow"), QStringLiteral("Mp3 Hi-Fi Encoder"));

    auto *image1 = addPicture(window, QStringLiteral("Image1"),
                              QStringLiteral("encoder-background"), {0, 0, 6480, 1890});
    auto *pathbar = addPicture(window, QStringLiteral("pathbar"), QStringLiteral("path-bar"),
                               {2040, 120, 2595, 435});
    auto *pathbar3 = addPicture(window, QStringLiteral("pathbar3"), QStringLiteral("path-bar"),
                                {2040, 600, 2625, 435});

    m_lblIN =
        addPathLabel(window, "LblIN", QStringLiteral("Input Path..."), {2160, 240, 2415, 255});
    m_lblOut =
        addPathLabel(window, "lblOut", QStringLiteral("Output Path..."), {2160, 720, 2415, 255});

    auto *inWavSel =
        addPicture(window, QStringLiteral("InWavSel"), QStringLiteral("input-wav-pressed"),
                   {105, 75, 1965, 855}, QString(), false);
    auto *inWav = addPicture(window, QStringLiteral("InWav"), QStringLiteral("input-wav"),
                             {105, 75, 1920, 870}, QStringLiteral("Select Wav to Encoder to Mp3"));
    auto *outMp3Sel =
        addPicture(window, QStringLiteral("OutMp3Sel"), QStringLiteral("output-mp3-pressed"),
                   {105, 915, 1920, 870}, QString(), false);
    auto *outMp3 = addPicture(window, QStringLiteral("OutMp3"), QStringLiteral("output-mp3"),
                              {120, 915, 1920, 840}, QStringLiteral("Select file for Mp3 Output"));

    m_begin3 = addPicture(window, QStringLiteral("Begin3"), QStringLiteral("begin-pressed"),
                          {2040, 1080, 1290, 720}, QString(), false);
    m_begin2 = addPicture(window, QStringLiteral("Begin2"), QStringLiteral("begin-lit"),
                          {2010, 1065, 1290, 720}, QString(), false);
    m_begin1 = addPicture(window, QStringLiteral("Begin1"), QStringLiteral("begin"),
                          {2040, 1080, 1290, 720}, QStringLiteral("Begin Encoding Process..."));

    m_green = addPicture(window, QStringLiteral("green"), QStringLiteral("light-green"),
                         {3990, 1020, 495, 420}, QString(), false);
    m_red2 = addPicture(window, QStringLiteral("red2"), QStringLiteral("light-red"),
                        {3990, 1020, 495, 420});

    auto *toolsel =
        addPicture(window, QStringLiteral("Toolsel"), QStringLiteral("encoder-tools-pressed"),
                   {3600, 1425, 765, 345}, QString(), false);
    auto *tools = addPicture(window, QStringLiteral("Tools"), QStringLiteral("encoder-tools"),
                             {3600, 1425, 765, 345}, QStringLiteral("Display Tools Menu"));
    auto *percentSign = addPicture(window, QStringLiteral("PercentSign"),
                                   QStringLiteral("percent-sign"), {4395, 1440, 270, 210});

    m_percent1 = new QLineEdit(QStringLiteral("000"), window);
    m_percent1->setObjectName(QStringLiteral("percent1"));
    m_percent1->setGeometry(twipsRect(4680, 1410, 495, 285));
    m_percent1->setReadOnly(true);
    m_percent1->setMaxLength(3);
    m_percent1->setAlignment(Qt::AlignCenter);
    m_percent1->setFont(ToolControls::designFont(8.25, true));
    m_percent1->setToolTip(QStringLiteral("Percentage Complete"));
    m_percent1->setStyleSheet(QStringLiteral(
        "QLineEdit { color: #ff0000; background: #000000; border: 1px solid #3a414d; "
        "padding: 0px; }"));

    auto list = [window](const char *name, const QStringList &items, const QRect &twips,
                         const QString &tip) {
        auto *box = new QComboBox(window);
        box->setObjectName(QLatin1String(name));
        box->setGeometry(twipsRect(twips.x(), twips.y(), twips.width(), twips.height()));
        box->addItems(items);
        // The condensed face fits the longest item into the designed width.
        QFont font = ToolControls::designFont(8.25, true);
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
    m_khz = list("KhZ",
                 {QStringLiteral("kHz (Riff) - Rec'd!"), QStringLiteral("32,000 kHz"),
                  QStringLiteral("44,100 kHz"), QStringLiteral("48,000 kHz")},
                 {4680, 600, 1695, 315}, KhZTip);
    m_kbps =
        list("kbps",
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
    m_dwnSample = check("dwnSample", QStringLiteral("DwnSamp"), {5160, 1365, 1215, 195},
                        QStringLiteral("Select for MP3 Downsample"));
    m_dwnMix = check("dwnMix", QStringLiteral("DwnMix"), {5160, 1560, 1215, 195},
                     QStringLiteral("Select for Mp3 DownMix"));

    addLine(window, {4125, 1815, 1830, 15});
    addTimers(window, 500, 500);

    connectPressedPicture(inWav, inWavSel, [this](QPoint) { chooseInput(InputFilter); });
    acceptInputDrops(window, QStringLiteral("wav"));
    connectPressedPicture(outMp3, outMp3Sel, [this](QPoint) {
        if (chooseOutput(OutputFilter))
            m_timer3->start();
    });
    connectTools(tools, toolsel);
    connectBegin();
    connectSurfaces({image1, pathbar, pathbar3, m_red2, m_green, percentSign});

    if (m_factory) {
        std::unique_ptr<AbstractMp3Enc> engine = m_factory();
        m_mp3Enc1 = engine.release();
        if (m_mp3Enc1) {
            adoptEngine(m_mp3Enc1, window);
            connect(m_mp3Enc1, &AbstractMp3Enc::FrameEncoded, this,
                    &EncoderWindow::Mp3Enc1_FrameEncoded);
            connect(m_mp3Enc1, &AbstractMp3Enc::EncodeEnded, this,
                    &EncoderWindow::Mp3Enc1_EncodeEnded);
            connect(m_mp3Enc1, &AbstractMp3Enc::Error, this, &EncoderWindow::Mp3Enc1_Error);
        }
    }
    connect(m_khz, &QComboBox::currentIndexChanged, this, &EncoderWindow::showOutputRate);
    connect(m_kbps, &QComboBox::currentIndexChanged, this, &EncoderWindow::showOutputRate);
    connect(m_dwnSample, &QCheckBox::toggled, this, &EncoderWindow::showOutputRate);
    finishControls(window);
}

void EncoderWindow::showOutputRate() {
    if (!m_khz || !m_kbps || !m_dwnSample)
        return;
    const int rate = SampleRates[qBound(0, m_khz->currentIndex(), 3)];
    const int bitrate = Bitrates[qBound(0, m_kbps->currentIndex(), 7)];
    const int hertz =
        m_mp3Enc1 ? m_mp3Enc1->OutputSampleRate(InputPath, rate, bitrate, m_dwnSample->isChecked())
                  : 0;
    const QString outcome =
        hertz > 0 ? QStringLiteral("This job writes an MP3 of %1 Hz.")
                        .arg(QLocale(QLocale::English).toString(hertz))
                  : QStringLiteral("This job writes %1 the input file's rate, moved to the "
                                   "nearest one MP3 allows.")
                        .arg(m_dwnSample->isChecked() ? QStringLiteral("half") : QString())
                        .simplified();
    m_khz->setToolTip(KhZTip + u'\n' + outcome);
}

// The input's own rate is the first item's, so the rate the job writes may change with it.
void EncoderWindow::takeInput(const QString &path) {
    JobWindow::takeInput(path);
    showOutputRate();
}

void EncoderWindow::forgetControls() {
    JobWindow::forgetControls();
    m_mp3Enc1 = nullptr;
    m_khz = m_kbps = nullptr;
    m_dwnSample = m_dwnMix = nullptr;
}

void EncoderWindow::onLoad() {
    JobWindow::onLoad();
    m_khz->setCurrentIndex(0);
    m_kbps->setCurrentIndex(0);
    showOutputRate();
}

void EncoderWindow::beginPressed(SkinPicture *picture) {
    m_timer1->start();
    m_timer3->stop();
    m_timer4->stop();
    picture->setShown(false);
    m_begin3->setShown(true);
}

void EncoderWindow::beginReleased(SkinPicture *picture) {
    m_begin3->setShown(false);
    picture->setShown(true);

    if (refuseJob())
        return;
    if (!m_mp3Enc1)
        return;

    m_mp3Enc1->OpenFiles(InputPath, OutputPath);
    const int rate = SampleRates[qBound(0, m_khz->currentIndex(), 3)];
    if (m_kbps->currentIndex() <= 0)
        m_kbps->setCurrentIndex(DefaultBitrateIndex);
    const int bitrate = Bitrates[qBound(0, m_kbps->currentIndex(), 7)];
    m_mp3Enc1->setDownsample(m_dwnSample->isChecked());
    m_mp3Enc1->setDownmix(m_dwnMix->isChecked());
    // The engine keeps the last rate written, so the input's own rate is asked for
    // explicitly: otherwise a job after one at a chosen rate would inherit that rate.
    m_mp3Enc1->setOutSampleRate(rate);
    m_mp3Enc1->setOutBitrate(bitrate);
    if (rate != 0) {
        m_timer1->start();
        m_timer3->stop();
        m_timer4->stop();
    }
    m_busy = true;
    m_mp3Enc1->Encode();
}

void EncoderWindow::stopLight() {
    m_timer1->stop();
    m_timer2->stop();
}

void EncoderWindow::Timer1_Timer() {
    flash(m_red2, m_green, m_timer2, m_timer1);
}

void EncoderWindow::Timer2_Timer() {
    flash(m_green, m_red2, m_timer1, m_timer2);
}

void EncoderWindow::Timer3_Timer() {
    flash(m_begin1, m_begin2, m_timer4, m_timer3);
}

void EncoderWindow::Timer4_Timer() {
    flash(m_begin2, m_begin1, m_timer3, m_timer4);
}

void EncoderWindow::Mp3Enc1_FrameEncoded(int count) {
    const int total = m_mp3Enc1 ? m_mp3Enc1->FrameCount() : 0;
    // With no total the share is unknown; the box keeps what it shows.
    if (total <= 0)
        return;
    // nearbyint rounds halves to the even neighbour in the default rounding mode.
    const double share = std::nearbyint(static_cast<double>(count) * 100.0 / total);
    m_percent1->setText(QString::number(static_cast<long long>(share)));
}

void EncoderWindow::Mp3Enc1_EncodeEnded() {
    m_busy = false;
    stopLight();
    m_percent1->setText(QStringLiteral("100"));
}

void EncoderWindow::Mp3Enc1_Error(const QString &message) {
    m_busy = false;
    stopLight();
    showMessageBox(window(), message);
}
