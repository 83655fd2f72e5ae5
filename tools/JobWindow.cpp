/*
 * Holds what the encoder and decoder windows share: common window setup, red-on-black path labels
 * and the progress underline placed in twips, skin pictures that swap to a pressed look, and two
 * flashing pairs of timers. A chosen output starts the Begin flash. Pressing Begin hands the
 * flashing over to the light. Releasing it runs refuseJob and, only when that passes, the
 * subclass's startJob. endJob and failJob stop the light and clear m_busy. forgetControls
 * disconnects the engine and drops every control and timer pointer, and createControls fills them
 * again for the next window.
 */
#include "tools/JobWindow.h"

#include "platform/FileDrop.h"
#include "platform/MessageBox.h"
#include "platform/SkinPicture.h"
#include "platform/Twips.h"
#include "platform/WindowServices.h"
#include "tools/PathLabel.h"
#include "tools/ToolControls.h"

#include <QLineEdit>
#include <QTimer>

namespace {
// Both job windows share one size.
constexpr int WindowWidthTwips = 6465;
constexpr int WindowHeightTwips = 1875;
// Paths are red on black, as the figures on the window's dark face are.
const QColor PathBackground(Qt::black);
const QColor PathText(0xff, 0, 0);
// The underline is the grey-blue of the window's bezels.
const QColor UnderlineColour(0x5c, 0x66, 0x78);
} // namespace

JobWindow::JobWindow(QObject *parent) : Form(parent) {}

// Cutting the engine's connections first means that nothing it emits while the window is torn down
// reaches this object's handlers.
JobWindow::~JobWindow() {
    // The engine dies with the window after the window's own part is gone.
    if (m_engine)
        m_engine->disconnect(this);
}

void JobWindow::setOwner(QWidget *owner) {
    m_owner = owner;
}

void JobWindow::setFileMenuPopup(MenuPopup popup) {
    m_optionsMenu = std::move(popup);
}

void JobWindow::setToolsMenuPopup(MenuPopup popup) {
    m_toolsMenu = std::move(popup);
}

void JobWindow::setUpWindow(FormWindow *window, const QString &name, const QString &title) {
    window->setObjectName(name);
    window->setWindowTitle(title);
    // With no frame there is no title bar, so the window is moved only by surfacePressed calling
    // DragWindow.
    window->setWindowFlags(Qt::Tool | Qt::FramelessWindowHint);
    // Converted from a fixed 6465 by 1875 twips, so both job windows always have the same pixel
    // size.
    window->setFixedSize(twipsToPixels(WindowWidthTwips), twipsToPixels(WindowHeightTwips));
    window->setFont(ToolControls::controlFont(false));
}

QLabel *JobWindow::addPathLabel(FormWindow *window, const char *name, const QString &text,
                                const QRect &twips) {
    auto *label = new PathLabel(text, window);
    label->setObjectName(QLatin1String(name));
    label->setGeometry(twipsRect(twips.x(), twips.y(), twips.width(), twips.height()));
    // PathLabel paints its black fill only when auto-fill is on, so without this line the red text
    // would have no background.
    label->setAutoFillBackground(true);
    QPalette palette = label->palette();
    palette.setColor(QPalette::Window, PathBackground);
    palette.setColor(QPalette::WindowText, PathText);
    label->setPalette(palette);
    return label;
}

void JobWindow::addProgressUnderline(FormWindow *window, const QRect &twips) {
    auto *underline = new QWidget(window);
    underline->setObjectName(QStringLiteral("progressUnderline"));
    underline->setGeometry(twipsRect(twips.x(), twips.y(), twips.width(), twips.height()));
    underline->setAutoFillBackground(true);
    QPalette palette = underline->palette();
    palette.setColor(QPalette::Window, UnderlineColour);
    underline->setPalette(palette);
}

void JobWindow::addFlashTimers(FormWindow *window, int beginPeriodMs, int lightPeriodMs) {
    // Each timer is a child of the window, so it goes away with the controls; its timeout runs the
    // given step on this object.
    auto addTimer = [this, window](const char *name, int periodMs, void (JobWindow::*step)()) {
        auto *timer = new QTimer(window);
        timer->setObjectName(QLatin1String(name));
        timer->setInterval(periodMs);
        connect(timer, &QTimer::timeout, this, step);
        return timer;
    };
    // Each pair alternates. With a beginPeriodMs of 500, the lit look shows after 500 ms and the
    // unlit look after 1000 ms, so one full blink takes twice the period.
    m_beginLitTimer = addTimer("beginLitTimer", beginPeriodMs, &JobWindow::showBeginLit);
    m_beginUnlitTimer = addTimer("beginUnlitTimer", beginPeriodMs, &JobWindow::showBeginUnlit);
    m_lightGreenTimer = addTimer("lightGreenTimer", lightPeriodMs, &JobWindow::showLightGreen);
    m_lightRedTimer = addTimer("lightRedTimer", lightPeriodMs, &JobWindow::showLightRed);
}

void JobWindow::connectPressedPicture(SkinPicture *picture, SkinPicture *pressed,
                                      std::function<void(QPoint pos)> released) {
    // A control's release always reaches the picture that took the press, shown or not.
    connect(picture, &SkinPicture::mousePressed, this, [picture, pressed] {
        // Hiding the picture does not cut off its release, so the matching mouseReleased still
        // arrives here.
        picture->setShown(false);
        pressed->setShown(true);
    });
    connect(picture, &SkinPicture::mouseReleased, this,
            [picture, pressed, released = std::move(released)](Qt::MouseButton, QPoint pos) {
                pressed->setShown(false);
                picture->setShown(true);
                released(pos);
            });
}

void JobWindow::connectTools(SkinPicture *tools, SkinPicture *toolsPressed) {
    connectPressedPicture(tools, toolsPressed, [this, tools](QPoint pos) {
        // With no popup set, the release only restores the picture.
        if (m_toolsMenu)
            m_toolsMenu(tools->mapToGlobal(pos));
    });
}

void JobWindow::connectBegin() {
    // Both Begin looks are wired because the flash may be showing either one when it is pressed;
    // pressBegin hides whichever one took the press.
    for (SkinPicture *begin : {m_begin, m_beginLit}) {
        connect(begin, &SkinPicture::mousePressed, this, [this, begin] { pressBegin(begin); });
        connect(begin, &SkinPicture::mouseReleased, this, [this, begin] { releaseBegin(begin); });
    }
}

void JobWindow::connectSurfaces(std::initializer_list<SkinPicture *> surfaces) {
    for (SkinPicture *surface : surfaces) {
        connect(surface, &SkinPicture::mousePressed, this,
                [this, surface](Qt::MouseButton button, QPoint pos) {
                    surfacePressed(surface, button, pos);
                });
    }
}

void JobWindow::adoptEngine(QObject *engine, FormWindow *window) {
    m_engine = engine;
    m_engine->setParent(window);
}

void JobWindow::finishControls(FormWindow *window) {
    // A new dialog drops the previous window's filter, file name and suffix.
    m_fileDialog = CommonDialog();
    m_busy = false;
    ToolControls::closeOnEscape(this, window);
    ToolControls::centreOnOwner(window, m_owner);
}

void JobWindow::forgetControls() {
    if (m_engine)
        m_engine->disconnect(this);
    // The controls die with their window, so the stale pointers are cleared, and m_busy is reset
    // so that a rebuilt window accepts a job.
    m_engine = nullptr;
    m_begin = m_beginLit = m_beginPressed = m_lightRed = m_lightGreen = nullptr;
    m_inputPathLabel = m_outputPathLabel = nullptr;
    m_progress = nullptr;
    m_lightGreenTimer = m_lightRedTimer = m_beginLitTimer = m_beginUnlitTimer = nullptr;
    m_busy = false;
}

void JobWindow::onLoad() {
    MakeTopmost(window());
}

void JobWindow::chooseInput(const QString &filter) {
    m_fileDialog.setFilter(filter);
    m_fileDialog.ShowOpen(window());
    // The dialog's file name is passed on, whatever the dialog ended with.
    takeInput(m_fileDialog.fileName());
}

void JobWindow::takeInput(const QString &path) {
    // Keeps the dialog's file name in step with the input, including for dropped files.
    m_fileDialog.setFileName(path);
    inputPath = path;
    m_inputPathLabel->setText(inputPath);
}

void JobWindow::acceptInputDrops(FormWindow *window, const QString &suffix) {
    // When several files are dropped, only the first becomes the input.
    AcceptFileDrops(window, {suffix},
                    [this](const QStringList &paths) { takeInput(paths.constFirst()); });
}

void JobWindow::chooseOutput(const QString &filter, const QString &suffix) {
    // takeInput left the input's path in the dialog; clearing it stops the save dialog from
    // proposing the input as the output.
    m_fileDialog.setFileName(QString());
    m_fileDialog.setFilter(filter);
    m_fileDialog.setDefaultSuffix(suffix);
    // The job replaces the file it writes, so the choice asks before an existing file.
    m_fileDialog.ShowSave(window());
    outputPath = m_fileDialog.fileName();
    m_outputPathLabel->setText(outputPath);
    // A cancel leaves outputPath empty, and no new flash starts.
    if (!outputPath.isEmpty())
        m_beginLitTimer->start();
}

void JobWindow::startLight() {
    // Only the green step is started; its step shows green and then starts the red timer, and so
    // on in turn.
    m_lightGreenTimer->start();
}

void JobWindow::stopLight() {
    m_lightGreenTimer->stop();
    // Stopping both timers leaves the light frozen on whichever colour it showed last.
    m_lightRedTimer->stop();
}

void JobWindow::switchFlashToLight() {
    startLight();
    // Begin stays in whatever look, lit or unlit, it had when the flash stopped.
    m_beginLitTimer->stop();
    m_beginUnlitTimer->stop();
}

void JobWindow::endJob() {
    m_busy = false;
    stopLight();
}

void JobWindow::failJob(const QString &message) {
    // The light stops before the message box appears.
    endJob();
    showMessageBox(window(), message);
}

void JobWindow::pressBegin(SkinPicture *picture) {
    switchFlashToLight();
    picture->setShown(false);
    m_beginPressed->setShown(true);
}

void JobWindow::releaseBegin(SkinPicture *picture) {
    m_beginPressed->setShown(false);
    picture->setShown(true);
    if (!refuseJob())
        startJob();
}

bool JobWindow::refuseJob() {
    QString refusal;
    // Missing paths are checked first. For example, with an input set and no output, the
    // missing-paths message is shown and sameFile is never asked.
    if (inputPath.isEmpty() || outputPath.isEmpty())
        refusal = ToolControls::missingPathsMessage();
    else if (ToolControls::sameFile(inputPath, outputPath))
        refusal = ToolControls::sameFileMessage();
    if (refusal.isEmpty())
        return false;
    // pressBegin has already started the light, so a refusal while idle stops it again; a running
    // job keeps its light.
    if (!m_busy)
        stopLight();
    showMessageBox(window(), refusal);
    return true;
}

void JobWindow::flash(SkinPicture *off, SkinPicture *on, QTimer *next, QTimer *current) {
    off->setShown(false);
    on->setShown(true);
    // The next timer starts before the current one stops, so the chain never has both timers idle.
    next->start();
    current->stop();
}

void JobWindow::showLightGreen() {
    flash(m_lightRed, m_lightGreen, m_lightRedTimer, m_lightGreenTimer);
}

void JobWindow::showLightRed() {
    flash(m_lightGreen, m_lightRed, m_lightGreenTimer, m_lightRedTimer);
}

void JobWindow::showBeginLit() {
    flash(m_begin, m_beginLit, m_beginUnlitTimer, m_beginLitTimer);
}

void JobWindow::showBeginUnlit() {
    flash(m_beginLit, m_begin, m_beginLitTimer, m_beginUnlitTimer);
}

void JobWindow::surfacePressed(QWidget *control, Qt::MouseButton button, QPoint pos) {
    // Any button other than the right one starts a window drag.
    if (button == Qt::RightButton) {
        if (m_optionsMenu)
            m_optionsMenu(control->mapToGlobal(pos));
    } else {
        DragWindow(window());
    }
}
