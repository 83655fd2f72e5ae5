#include "update/UpdateWindow.h"

#include "platform/MessageBox.h"
#include "platform/UrlOpener.h"
#include "platform/Twips.h"
#include "platform/WindowServices.h"
#include "settings/ColorTable.h"
#include "settings/LinkLabel.h"

#include <QEvent>
#include <QFont>
#include <QGuiApplication>
#include <QLabel>
#include <QPushButton>
#include <QScreen>

namespace {
// "MS Sans Serif" of the design is drawn with DejaVu Sans at the same point size.
QFont sansSerif(double points, bool bold) {
    QFont font(QStringLiteral("DejaVu Sans"));
    font.setPointSizeF(points);
    font.setBold(bold);
    return font;
}

QLabel *makeLabel(const QString &text, const QFont &font, QWidget *parent) {
    auto *label = new QLabel(text, parent);
    label->setFont(font);
    label->setMouseTracking(true);
    return label;
}
} // namespace

UpdateWindow::UpdateWindow(QObject *parent) : Form(parent) {}

void UpdateWindow::setPlayerWindow(std::function<QWidget *()> playerWindow) {
    m_playerWindow = std::move(playerWindow);
}

QLabel *UpdateWindow::Label1() {
    window();
    return m_label1;
}

QLabel *UpdateWindow::Label2() {
    window();
    return m_label2;
}

QLabel *UpdateWindow::Label3() {
    window();
    return m_label3;
}

LinkLabel *UpdateWindow::Label4() {
    window();
    return m_label4;
}

QPushButton *UpdateWindow::Command1() {
    window();
    return m_command1;
}

QPushButton *UpdateWindow::Command2() {
    window();
    return m_command2;
}

void UpdateWindow::createControls(FormWindow *window) {
    // A fixed dialog frame with a close button only; its show keeps it out of the taskbar.
    window->setWindowFlags(Qt::Tool | Qt::CustomizeWindowHint | Qt::WindowTitleHint |
                           Qt::WindowCloseButtonHint);
    window->setWindowTitle(QStringLiteral("Update Jorvane"));
    window->setFixedSize(twipsToPixels(3600), twipsToPixels(2445));
    window->setMouseTracking(true);
    window->installEventFilter(this);

    m_label1 = makeLabel(QStringLiteral("There is a new version of Jorvane 2000 available!  Would "
                                        "you like to acquire this update now?"),
                         sansSerif(9.75, false), window);
    m_label1->setAlignment(Qt::AlignHCenter | Qt::AlignTop);
    m_label1->setWordWrap(true);
    m_label1->setGeometry(twipsRect(120, 100, 3375, 840));

    const QFont buttonFont = sansSerif(8.25, false);
    m_command1 = new QPushButton(QStringLiteral("Download it Now!"), window);
    m_command1->setGeometry(twipsRect(120, 1080, 1575, 375));
    m_command2 = new QPushButton(QStringLiteral("No .. Maybe later."), window);
    m_command2->setGeometry(twipsRect(1920, 1080, 1575, 375));
    for (QPushButton *button : {m_command1, m_command2}) {
        button->setFont(buttonFont);
        button->setMouseTracking(true);
    }
    connect(m_command1, &QPushButton::clicked, this, &UpdateWindow::Command1_Click);
    connect(m_command2, &QPushButton::clicked, this, &UpdateWindow::Command2_Click);

    m_label3 = makeLabel(QStringLiteral("Click the Link for more information"),
                         sansSerif(8.25, false), window);
    m_label3->move(twipsToPixels(600), twipsToPixels(1560));
    // A link in looks only: a click on it does nothing.
    m_label4 = new LinkLabel(QString::fromLatin1(WebAddress), window);
    QFont linkFont = sansSerif(9.75, true);
    linkFont.setUnderline(true);
    m_label4->setFont(linkFont);
    m_label4->setTextColor(colorFromBgr(LinkColor));
    m_label4->move(twipsToPixels(360), twipsToPixels(1800));
    m_label2 =
        makeLabel(QStringLiteral("Thanks for choosing Jorvane!"), sansSerif(8.25, true), window);
    m_label2->move(twipsToPixels(260), twipsToPixels(2160));
    for (QLabel *label : std::initializer_list<QLabel *>{m_label2, m_label3, m_label4})
        label->adjustSize();

    // The frame: one line along each edge.
    const int w = window->width();
    const int h = window->height();
    for (const QRect &edge :
         {QRect(0, 0, w, 1), QRect(0, h - 1, w, 1), QRect(0, 0, 1, h), QRect(w - 1, 0, 1, h)}) {
        auto *line = new QWidget(window);
        line->setGeometry(edge);
        line->setAttribute(Qt::WA_TransparentForMouseEvents);
        line->setAutoFillBackground(true);
        QPalette palette = line->palette();
        palette.setColor(QPalette::Window, Qt::black);
        line->setPalette(palette);
    }

    if (const QScreen *screen = QGuiApplication::primaryScreen()) {
        QRect place(QPoint(), window->size());
        place.moveCenter(screen->availableGeometry().center());
        window->move(place.topLeft());
    }
}

void UpdateWindow::forgetControls() {
    m_label1 = m_label2 = m_label3 = m_label4 = nullptr;
    m_command1 = m_command2 = nullptr;
}

void UpdateWindow::onLoad() {
    MakeTopmost(window());
}

bool UpdateWindow::eventFilter(QObject *watched, QEvent *event) {
    // Installed on the window alone. The link keeps the moves over itself; every other
    // move over the window (its labels and buttons pass theirs on) turns the link back.
    if (event->type() == QEvent::MouseMove && m_label4)
        m_label4->setTextColor(colorFromBgr(LinkColor));
    return Form::eventFilter(watched, event);
}

void UpdateWindow::Command1_Click() {
    ShellOpen(window(), QString::fromLatin1(DownloadAddress));
    Unload();
    if (QWidget *player = m_playerWindow ? m_playerWindow() : nullptr) {
        player->setWindowState(player->windowState() | Qt::WindowMinimized);
        player->hide();
    }
    showMessageBox(
        nullptr,
        QStringLiteral(
            "Jorvane will now minimize to System tray, Double-Click in it's icon to maximize."));
}

void UpdateWindow::Command2_Click() {
    Unload();
    showMessageBox(m_playerWindow ? m_playerWindow() : nullptr,
                   QStringLiteral("You'll be reminded again later."));
}
