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

JobWindow::JobWindow(QObject *parent) : Form(parent) {}

JobWindow::~JobWindow() {
    // The engine dies with the window after the window's own part is gone.
    if (m_engine)
        m_engine->disconnect(this);
}

void JobWindow::setOwner(QWidget *owner) {
    m_owner = owner;
}

void JobWindow::setFileMenuPopup(MenuPopup popup) {
    m_fileMenu = std::move(popup);
}

void JobWindow::setToolsMenuPopup(MenuPopup popup) {
    m_toolsMenu = std::move(popup);
}

void JobWindow::setUpWindow(FormWindow *window, const QString &name, const QString &title) {
    window->setObjectName(name);
    window->setWindowTitle(title);
    window->setWindowFlags(Qt::Tool | Qt::FramelessWindowHint);
    window->setFixedSize(twipsToPixels(6465), twipsToPixels(1875));
    window->setFont(ToolControls::designFont(8.25, false));
}

QLabel *JobWindow::addPathLabel(FormWindow *window, const char *name, const QString &text,
                                const QRect &twips) {
    auto *label = new PathLabel(text, window);
    label->setObjectName(QLatin1String(name));
    label->setGeometry(twipsRect(twips.x(), twips.y(), twips.width(), twips.height()));
    label->setAutoFillBackground(true);
    QPalette palette = label->palette();
    palette.setColor(QPalette::Window, Qt::black);
    palette.setColor(QPalette::WindowText, QColor(0xff, 0, 0));
    label->setPalette(palette);
    return label;
}

void JobWindow::addLine(FormWindow *window, const QRect &twips) {
    auto *shape2 = new QWidget(window);
    shape2->setObjectName(QStringLiteral("Shape2"));
    shape2->setGeometry(twipsRect(twips.x(), twips.y(), twips.width(), twips.height()));
    shape2->setAutoFillBackground(true);
    QPalette linePalette = shape2->palette();
    linePalette.setColor(QPalette::Window, QColor(0x5c, 0x66, 0x78));
    shape2->setPalette(linePalette);
}

void JobWindow::addTimers(FormWindow *window, int firstPair, int secondPair) {
    auto addTimer = [window](const char *name, int interval) {
        auto *timer = new QTimer(window);
        timer->setObjectName(QLatin1String(name));
        timer->setInterval(interval);
        return timer;
    };
    m_timer1 = addTimer("Timer1", firstPair);
    m_timer2 = addTimer("Timer2", firstPair);
    m_timer3 = addTimer("Timer3", secondPair);
    m_timer4 = addTimer("Timer4", secondPair);
    connect(m_timer1, &QTimer::timeout, this, &JobWindow::Timer1_Timer);
    connect(m_timer2, &QTimer::timeout, this, &JobWindow::Timer2_Timer);
    connect(m_timer3, &QTimer::timeout, this, &JobWindow::Timer3_Timer);
    connect(m_timer4, &QTimer::timeout, this, &JobWindow::Timer4_Timer);
}

void JobWindow::connectPressedPicture(SkinPicture *picture, SkinPicture *pressed,
                                      std::function<void(QPoint pos)> released) {
    // A control's release always reaches the picture that took the press, shown or not.
    connect(picture, &SkinPicture::mousePressed, this, [picture, pressed] {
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

void JobWindow::connectTools(SkinPicture *tools, SkinPicture *toolsel) {
    connectPressedPicture(tools, toolsel, [this, tools](QPoint pos) {
        if (m_toolsMenu)
            m_toolsMenu(tools->mapToGlobal(pos));
    });
}

void JobWindow::connectBegin() {
    for (SkinPicture *begin : {m_begin1, m_begin2}) {
        connect(begin, &SkinPicture::mousePressed, this, [this, begin] { beginPressed(begin); });
        connect(begin, &SkinPicture::mouseReleased, this, [this, begin] { beginReleased(begin); });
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
    m_commonDialog1 = CommonDialog();
    m_busy = false;
    ToolControls::centreOnOwner(window, m_owner);
}

void JobWindow::forgetControls() {
    if (m_engine)
        m_engine->disconnect(this);
    m_engine = nullptr;
    m_begin1 = m_begin2 = m_begin3 = m_red2 = m_green = nullptr;
    m_lblIN = m_lblOut = nullptr;
    m_percent1 = nullptr;
    m_timer1 = m_timer2 = m_timer3 = m_timer4 = nullptr;
    m_busy = false;
}

void JobWindow::onLoad() {
    MakeTopmost(window());
}

void JobWindow::chooseInput(const QString &filter) {
    m_commonDialog1.setFilter(filter);
    m_commonDialog1.ShowOpen(window());
    takeInput(m_commonDialog1.fileName());
}

void JobWindow::takeInput(const QString &path) {
    m_commonDialog1.setFileName(path);
    InputPath = path;
    m_lblIN->setText(InputPath);
}

void JobWindow::acceptInputDrops(FormWindow *window, const QString &suffix) {
    AcceptFileDrops(window, {suffix}, [this](const QString &path) { takeInput(path); });
}

bool JobWindow::chooseOutput(const QString &filter) {
    m_commonDialog1.setFileName(QString());
    m_commonDialog1.setFilter(filter);
    // The job replaces the file it writes, so the choice asks before an existing file.
    m_commonDialog1.ShowSave(window());
    OutputPath = m_commonDialog1.fileName();
    m_lblOut->setText(OutputPath);
    return !OutputPath.isEmpty();
}

bool JobWindow::refuseJob() {
    QString refusal;
    if (InputPath.isEmpty() || OutputPath.isEmpty())
        refusal = ToolControls::missingPathsMessage();
    else if (ToolControls::sameFile(InputPath, OutputPath))
        refusal = ToolControls::sameFileMessage();
    if (refusal.isEmpty())
        return false;
    if (!m_busy)
        stopLight();
    showMessageBox(window(), refusal);
    return true;
}

void JobWindow::flash(SkinPicture *off, SkinPicture *on, QTimer *next, QTimer *current) {
    off->setShown(false);
    on->setShown(true);
    next->start();
    current->stop();
}

void JobWindow::surfacePressed(QWidget *control, Qt::MouseButton button, QPoint pos) {
    if (button == Qt::RightButton) {
        if (m_fileMenu)
            m_fileMenu(control->mapToGlobal(pos));
    } else {
        DragWindow(window());
    }
}
