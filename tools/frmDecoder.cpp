/*
 * Builds the decoder window from skin pictures placed in twips, and owns a fresh engine for each
 * set of controls. Choosing the input and output goes through one shared file dialog, and the
 * choices are stored in InputPath and OutputPath. Begin checks both paths, opens the engine with
 * them and plays, which decodes into the output. Four timers form two blinkers: Timer1 and Timer2
 * alternate the Begin faces once an output is chosen, and Timer3 and Timer4 alternate the red and
 * green lights around a job. forgetControls drops every pointer when the window goes.
 */
#include "tools/frmDecoder.h"

#include "engine/AbstractMp3Play.h"
#include "platform/MessageBox.h"
#include "platform/SkinPicture.h"
#include "platform/Twips.h"
#include "platform/WindowServices.h"
#include "tools/PathLabel.h"
#include "tools/ToolControls.h"

#include <QLineEdit>
#include <QTimer>

using ToolControls::addPicture;

namespace {
// Filters alternate a description and a pattern, separated by |.
const QString InputFilter = QStringLiteral("MP3 Files|*.mp3|ALL Files|*.*");
const QString OutputFilter = QStringLiteral("WAV Files|*.wav|ALL Files|*.*");

// Timers are children of window, so they die with its controls; they are only configured here, and
// the handlers below start them.
QTimer *addTimer(QWidget *window, const char *name, int interval) {
    auto *timer = new QTimer(window);
    timer->setObjectName(QLatin1String(name));
    timer->setInterval(interval);
    return timer;
}
} // namespace

frmDecoder::frmDecoder(QObject *parent) : Form(parent) {}

// Disconnecting first keeps an engine event sent during the window's teardown from reaching this
// object's handlers.
frmDecoder::~frmDecoder() {
    // The engine dies with the window after this object's part is gone.
    if (m_mp3Play1)
        m_mp3Play1->disconnect(this);
}

void frmDecoder::setEngineFactory(EngineFactory factory) {
    m_factory = std::move(factory);
}

void frmDecoder::setOwner(QWidget *owner) {
    m_owner = owner;
}

void frmDecoder::setFileMenuPopup(MenuPopup popup) {
    m_fileMenu = std::move(popup);
}

void frmDecoder::setToolsMenuPopup(MenuPopup popup) {
    m_toolsMenu = std::move(popup);
}

// window() builds the controls on first use, so the engine exists without the window being shown.
// It is null when no factory was set or the factory returned none.
AbstractMp3Play *frmDecoder::Mp3Play1() {
    window();
    return m_mp3Play1;
}

// Later siblings paint over earlier ones, so image1 is the background, and each hidden pressed
// face shares its rectangle with the normal face made after it.
void frmDecoder::createControls(FormWindow *window) {
    window->setObjectName(QStringLiteral("frmDecoder"));
    window->setWindowTitle(QStringLiteral("Mp3 Decoder"));
    window->setWindowFlags(Qt::Tool | Qt::FramelessWindowHint);
    window->setFixedSize(twipsToPixels(6465), twipsToPixels(1875));
    window->setFont(ToolControls::designFont(8.25, false));

    auto *image1 = addPicture(window, QStringLiteral("image1"), QStringLiteral("dec_Image1"),
                              {0, 0, 6480, 1890}, QStringLiteral("Jorvane's Decoding Device"));
    auto *image2 = addPicture(window, QStringLiteral("Image2"), QStringLiteral("dec_Image2"),
                              {2640, 1530, 1860, 255});
    auto *pathbar = addPicture(window, QStringLiteral("Pathbar"), QStringLiteral("pathbar"),
                               {2040, 240, 2595, 555});
    auto *pathbar2 = addPicture(window, QStringLiteral("pathbar2"), QStringLiteral("pathbar"),
                                {2040, 960, 2595, 555});

    // The Window colour is painted only because autoFillBackground is on: the result is red text
    // on black.
    auto pathLabel = [window](const char *name, const QString &text, const QRect &twips) {
        auto *label = new PathLabel(text, window);
        label->setObjectName(QLatin1String(name));
        label->setGeometry(twipsRect(twips.x(), twips.y(), twips.width(), twips.height()));
        label->setAutoFillBackground(true);
        QPalette palette = label->palette();
        palette.setColor(QPalette::Window, Qt::black);
        palette.setColor(QPalette::WindowText, QColor(0xff, 0, 0));
        label->setPalette(palette);
        return label;
    };
    m_lblIN = pathLabel("LblIN", QStringLiteral("Input Path..."), {2160, 360, 2415, 255});
    m_lblOut = pathLabel("LblOut", QStringLiteral("Output Path"), {2160, 1080, 2415, 255});

    // Each button has a pressed face (…Sel) created hidden at the same rectangle, and the press
    // and release handlers swap which one is shown.
    auto *inMp3Sel = addPicture(window, QStringLiteral("InMp3Sel"), QStringLiteral("InMp3Sel"),
                                {75, 105, 1920, 870}, QString(), false);
    auto *inMp3 =
        addPicture(window, QStringLiteral("InMp3"), QStringLiteral("InMp3"), {75, 105, 1920, 870},
                   QStringLiteral("Select Mp3 File to Decode to WAV file."));
    auto *outWavSel = addPicture(window, QStringLiteral("OutWavSel"), QStringLiteral("OutWavSel"),
                                 {75, 930, 1920, 870}, QString(), false);
    auto *outWav = addPicture(window, QStringLiteral("OutWav"), QStringLiteral("OutWav"),
                              {75, 930, 1920, 870}, QStringLiteral("Select Wav File Output name"));

    // Begin1 is the normal face, Begin2 the blink's other face (offset by 30 and 15 twips) and
    // Begin3 the pressed face.
    m_begin3 = addPicture(window, QStringLiteral("Begin3"), QStringLiteral("Begin3"),
                          {5040, 600, 1290, 720}, QString(), false);
    m_begin2 = addPicture(window, QStringLiteral("Begin2"), QStringLiteral("Begin2"),
                          {5010, 585, 1290, 720}, QString(), false);
    m_begin1 = addPicture(window, QStringLiteral("Begin1"), QStringLiteral("Begin1"),
                          {5040, 600, 1290, 720}, QStringLiteral("Begin Processing..."));

    // red2 starts shown; the light alternates only while Timer3 or Timer4 runs.
    m_green = addPicture(window, QStringLiteral("green"), QStringLiteral("green"),
                         {5025, 1320, 495, 420}, QString(), false);
    m_red2 =
        addPicture(window, QStringLiteral("red2"), QStringLiteral("red2"), {5040, 1320, 495, 420});

    auto *toolsel = addPicture(window, QStringLiteral("toolsel"), QStringLiteral("dec_toolsel"),
                               {5595, 1395, 765, 345}, QStringLiteral("Display Tools Menu"), false);
    auto *tools = addPicture(window, QStringLiteral("Tools"), QStringLiteral("dec_Tools"),
                             {5595, 1395, 765, 345}, QStringLiteral("Display Tools Menu"));

    // Read-only, so only the engine's FramePlayed events change it.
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

    // A 15-twip line under the counter, drawn by filling the widget's background.
    auto *shape2 = new QWidget(window);
    shape2->setObjectName(QStringLiteral("Shape2"));
    shape2->setGeometry(twipsRect(4365, 1800, 1830, 15));
    shape2->setAutoFillBackground(true);
    QPalette linePalette = shape2->palette();
    linePalette.setColor(QPalette::Window, QColor(0x5c, 0x66, 0x78));
    shape2->setPalette(linePalette);

    // Each timer fires once and hands over to its partner: 450 ms per Begin face, 500 ms per
    // light.
    m_timer1 = addTimer(window, "Timer1", 450);
    m_timer2 = addTimer(window, "Timer2", 450);
    m_timer3 = addTimer(window, "Timer3", 500);
    m_timer4 = addTimer(window, "Timer4", 500);
    connect(m_timer1, &QTimer::timeout, this, &frmDecoder::Timer1_Timer);
    connect(m_timer2, &QTimer::timeout, this, &frmDecoder::Timer2_Timer);
    connect(m_timer3, &QTimer::timeout, this, &frmDecoder::Timer3_Timer);
    connect(m_timer4, &QTimer::timeout, this, &frmDecoder::Timer4_Timer);

    // A control's release always reaches the picture that took the press, shown or not.
    connect(inMp3, &SkinPicture::mousePressed, this, [inMp3, inMp3Sel] {
        inMp3->setShown(false);
        inMp3Sel->setShown(true);
    });
    // The normal face comes back before the dialog opens, so the button does not look pressed
    // while the dialog is up.
    connect(inMp3, &SkinPicture::mouseReleased, this, [this, inMp3, inMp3Sel] {
        inMp3Sel->setShown(false);
        inMp3->setShown(true);
        chooseInput();
    });
    connect(outWav, &SkinPicture::mousePressed, this, [outWav, outWavSel] {
        outWav->setShown(false);
        outWavSel->setShown(true);
    });
    connect(outWav, &SkinPicture::mouseReleased, this, [this, outWav, outWavSel] {
        outWavSel->setShown(false);
        outWav->setShown(true);
        chooseOutput();
    });
    connect(tools, &SkinPicture::mousePressed, this, [tools, toolsel] {
        tools->setShown(false);
        toolsel->setShown(true);
    });
    // The menu opens at the release point, mapped to the screen; with no popup set, the release
    // only restores the face.
    connect(tools, &SkinPicture::mouseReleased, this,
            [this, tools, toolsel](Qt::MouseButton, QPoint pos) {
                toolsel->setShown(false);
                tools->setShown(true);
                if (m_toolsMenu)
                    m_toolsMenu(tools->mapToGlobal(pos));
            });
    // Both faces take presses, since the blink may be showing either one. Begin3, the pressed
    // face, gets no handlers.
    for (SkinPicture *begin : {m_begin1, m_begin2}) {
        connect(begin, &SkinPicture::mousePressed, this, [this, begin] { beginPressed(begin); });
        connect(begin, &SkinPicture::mouseReleased, this, [this, begin] { beginReleased(begin); });
    }
    // Presses on the background surfaces, the lights included, drag the window or open the file
    // menu.
    for (SkinPicture *surface : {image1, image2, pathbar, pathbar2, m_red2, m_green}) {
        connect(surface, &SkinPicture::mousePressed, this,
                [this, surface](Qt::MouseButton button, QPoint pos) {
                    surfacePressed(surface, button, pos);
                });
    }

    // Resets the filter and file name left from a previous window.
    m_commonDialog1 = CommonDialog();
    // With no factory, or a null engine, Begin stops after its path checks.
    if (m_factory) {
        std::unique_ptr<AbstractMp3Play> engine = m_factory();
        // Ownership moves from the unique_ptr to the Qt parent set below.
        m_mp3Play1 = engine.release();
        if (m_mp3Play1) {
            // A child of the window, so a job still reporting while the window is being
            // destroyed never outlives it.
            m_mp3Play1->setParent(window);
            connect(m_mp3Play1, &AbstractMp3Play::FramePlayed, this,
                    &frmDecoder::Mp3Play1_FramePlayed);
            connect(m_mp3Play1, &AbstractMp3Play::PlayEnded, this, &frmDecoder::Mp3Play1_PlayEnded);
            connect(m_mp3Play1, &AbstractMp3Play::Error, this, &frmDecoder::Mp3Play1_Error);
        }
    }
    // A new window starts idle, even if an earlier one was closed during a job.
    m_decoding = false;
    ToolControls::centreOnOwner(window, m_owner);
}


// The engine is destroyed with the window, so only the pointers are dropped. Disconnecting first
// keeps late events away from handlers that would use null controls.
void frmDecoder::forgetControls() {
    if (m_mp3Play1)
        m_mp3Play1->disconnect(this);
    m_mp3Play1 = nullptr;
    m_begin1 = m_begin2 = m_begin3 = m_red2 = m_green = nullptr;
    m_lblIN = m_lblOut = nullptr;
    m_percent1 = nullptr;
    m_timer1 = m_timer2 = m_timer3 = m_timer4 = nullptr;
    m_decoding = false;
}

void frmDecoder::Form_Load() {
    MakeTopmost(window());
}

void frmDecoder::chooseInput() {
    m_commonDialog1.setFilter(InputFilter);
    m_commonDialog1.ShowOpen(window());
    InputPath = m_commonDialog1.fileName();
    m_lblIN->setText(InputPath);
}

// The dialog is shared, so clearing the name keeps the chosen input from being offered as the
// output.
void frmDecoder::chooseOutput() {
    m_commonDialog1.setFileName(QString());
    m_commonDialog1.setFilter(OutputFilter);
    // The job replaces the file it writes, so the choice asks before an existing file.
    m_commonDialog1.ShowSave(window());
    OutputPath = m_commonDialog1.fileName();
    m_lblOut->setText(OutputPath);
    // The Begin blink starts only once an output path exists, and it runs until Begin is pressed.
    if (!OutputPath.isEmpty())
        m_timer1->start();
}

// The press stops the Begin blink and starts the light at once, before the paths are checked. A
// refused release stops the light again.
void frmDecoder::beginPressed(SkinPicture *picture) {
    m_timer1->stop();
    m_timer2->stop();
    m_timer3->start();
    picture->setShown(false);
    m_begin3->setShown(true);
}

void frmDecoder::beginReleased(SkinPicture *picture) {
    m_begin3->setShown(false);
    picture->setShown(true);

    // An empty output would make OpenFile play the input aloud instead of decoding it.
    QString refusal;
    if (InputPath.isEmpty() || OutputPath.isEmpty())
        refusal = ToolControls::missingPathsMessage();
    else if (ToolControls::sameFile(InputPath, OutputPath))
        refusal = ToolControls::sameFileMessage();
    // A refusal during a running job leaves that job's light blinking; only an idle window stops
    // it.
    if (!refusal.isEmpty()) {
        if (!m_decoding)
            stopLight();
        showMessageBox(refusal);
        return;
    }
    if (!m_mp3Play1)
        return;

    // m_decoding is set before Play, so a failure reported during Play clears it instead of being
    // overwritten.
    m_mp3Play1->OpenFile(InputPath, OutputPath);
    m_decoding = true;
    m_mp3Play1->Play();
    // start() restarts Timer3 if the press already started it.
    m_timer3->start();
}

// The right button opens the player's file menu at the press point, in screen coordinates; any
// other button drags the frameless window.
void frmDecoder::surfacePressed(QWidget *control, Qt::MouseButton button, QPoint pos) {
    if (button == Qt::RightButton) {
        if (m_fileMenu)
            m_fileMenu(control->mapToGlobal(pos));
    } else {
        DragWindow(window());
    }
}

// Both timers stop, so the blink halts in whichever phase it is in, and the last shown light
// stays.
void frmDecoder::stopLight() {
    m_timer3->stop();
    m_timer4->stop();
}

// Each blink handler shows one face, hides the other and passes the turn to its partner timer, so
// one timer of a pair runs at a time.
void frmDecoder::Timer1_Timer() {
    m_begin2->setShown(true);
    m_begin1->setShown(false);
    m_timer2->start();
    m_timer1->stop();
}

void frmDecoder::Timer2_Timer() {
    m_begin1->setShown(true);
    m_begin2->setShown(false);
    m_timer1->start();
    m_timer2->stop();
}

void frmDecoder::Timer3_Timer() {
    m_green->setShown(true);
    m_red2->setShown(false);
    m_timer4->start();
    m_timer3->stop();
}

void frmDecoder::Timer4_Timer() {
    m_red2->setShown(true);
    m_green->setShown(false);
    m_timer3->start();
    m_timer4->stop();
}

// The counter shows the frame number unscaled, for example 1234 as "1234".
void frmDecoder::Mp3Play1_FramePlayed(int frame) {
    m_percent1->setText(QString::number(frame));
}

// The counter keeps the last frame reported.
void frmDecoder::Mp3Play1_PlayEnded() {
    m_decoding = false;
    stopLight();
}

// The engine's message is shown as it is, after the light stops.
void frmDecoder::Mp3Play1_Error(const QString &message) {
    m_decoding = false;
    stopLight();
    showMessageBox(message);
}
