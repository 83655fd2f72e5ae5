/*
 * Builds the fixed-size update dialog: the offer, two buttons, a hint, a link-styled label and
 * thanks, framed by four black lines and centred on the primary screen. Download opens the
 * download address, unloads the dialog, minimises and hides the player window, then shows a
 * message. Later unloads the dialog and says a reminder will follow. A filter on the window resets
 * the link colour on each mouse move it receives, and mouse tracking on the controls makes that
 * cover the whole dialog.
 */
#include "update/UpdateWindow.h"

#include "platform/MessageBox.h"
#include "platform/Twips.h"
#include "platform/UrlOpener.h"
#include "platform/WindowServices.h"
#include "settings/LinkLabel.h"

#include <QEvent>
#include <QFont>
#include <QGuiApplication>
#include <QLabel>
#include <QPushButton>
#include <QScreen>

namespace {
// The dialog's fixed size.
constexpr int WindowWidthTwips = 3600;
constexpr int WindowHeightTwips = 2445;
// The offer and the link stand out from the smaller hint, thanks and button texts.
constexpr double LargeTextPoints = 9.75;
constexpr double SmallTextPoints = 8.25;

QFont sansSerif(double points, bool bold) {
    QFont font(QStringLiteral("DejaVu Sans"));
    font.setPointSizeF(points);
    font.setBold(bold);
    return font;
}

// Tracking gives the label moves made with no button held; the window's filter then sees them.
QLabel *makeLabel(const QString &name, const QString &text, const QFont &font, QWidget *parent) {
    auto *label = new QLabel(text, parent);
    label->setObjectName(name);
    label->setFont(font);
    label->setMouseTracking(true);
    return label;
}
} // namespace

UpdateWindow::UpdateWindow(QObject *parent) : Form(parent) {}

void UpdateWindow::setPlayerWindow(std::function<QWidget *()> playerWindow) {
    m_playerWindow = std::move(playerWindow);
}

// Each accessor calls window() first so that the controls exist, which creates the window without
// showing it.
QLabel *UpdateWindow::offerLabel() {
    window();
    return m_offerLabel;
}

QLabel *UpdateWindow::thanksLabel() {
    window();
    return m_thanksLabel;
}

QLabel *UpdateWindow::linkHintLabel() {
    window();
    return m_linkHintLabel;
}

LinkLabel *UpdateWindow::webAddressLink() {
    window();
    return m_webAddressLink;
}

QPushButton *UpdateWindow::downloadButton() {
    window();
    return m_downloadButton;
}

QPushButton *UpdateWindow::laterButton() {
    window();
    return m_laterButton;
}

void UpdateWindow::createControls(FormWindow *window) {
    // A fixed dialog frame with a close button only; its show keeps it out of the taskbar.
    window->setWindowFlags(Qt::Tool | Qt::CustomizeWindowHint | Qt::WindowTitleHint |
                           Qt::WindowCloseButtonHint);
    window->setWindowTitle(QStringLiteral("Update Jorvane"));
    window->setFixedSize(twipsToPixels(WindowWidthTwips), twipsToPixels(WindowHeightTwips));
    window->setMouseTracking(true);
    // This filter is how eventFilter below sees the window's mouse moves.
    window->installEventFilter(this);

    m_offerLabel = makeLabel(QStringLiteral("offerLabel"),
                             QStringLiteral("There is a new version of Jorvane 2000 available!  "
                                            "Would you like to acquire this update now?"),
                             sansSerif(LargeTextPoints, false), window);
    m_offerLabel->setAlignment(Qt::AlignHCenter | Qt::AlignTop);
    m_offerLabel->setWordWrap(true);
    // Word wrap keeps both sentences inside the fixed 3375 by 840 twips box.
    m_offerLabel->setGeometry(twipsRect(120, 100, 3375, 840));

    const QFont buttonFont = sansSerif(SmallTextPoints, false);
    m_downloadButton = new QPushButton(QStringLiteral("Download it Now!"), window);
    m_downloadButton->setObjectName(QStringLiteral("downloadButton"));
    m_downloadButton->setGeometry(twipsRect(120, 1080, 1575, 375));
    m_laterButton = new QPushButton(QStringLiteral("No .. Maybe later."), window);
    m_laterButton->setObjectName(QStringLiteral("laterButton"));
    m_laterButton->setGeometry(twipsRect(1920, 1080, 1575, 375));
    for (QPushButton *button : {m_downloadButton, m_laterButton}) {
        button->setFont(buttonFont);
        button->setMouseTracking(true);
    }
    connect(m_downloadButton, &QPushButton::clicked, this, &UpdateWindow::downloadUpdate);
    connect(m_laterButton, &QPushButton::clicked, this, &UpdateWindow::remindLater);

    m_linkHintLabel = makeLabel(QStringLiteral("linkHintLabel"),
                                QStringLiteral("Click the Link for more information"),
                                sansSerif(SmallTextPoints, false), window);
    // Only moved, not sized: adjustSize below fits these labels to their text.
    m_linkHintLabel->move(twipsToPixels(600), twipsToPixels(1560));
    // A link in looks only: a click on it does nothing.
    m_webAddressLink = new LinkLabel(QString::fromLatin1(WebAddress), window);
    m_webAddressLink->setObjectName(QStringLiteral("webAddressLink"));
    QFont linkFont = sansSerif(LargeTextPoints, true);
    linkFont.setUnderline(true);
    m_webAddressLink->setFont(linkFont);
    m_webAddressLink->setTextColor(LinkLabel::linkColor());
    m_webAddressLink->move(twipsToPixels(360), twipsToPixels(1800));
    m_thanksLabel =
        makeLabel(QStringLiteral("thanksLabel"), QStringLiteral("Thanks for choosing Jorvane!"),
                  sansSerif(SmallTextPoints, true), window);
    m_thanksLabel->move(twipsToPixels(260), twipsToPixels(2160));
    // The list type is spelled out because m_webAddressLink is a LinkLabel, and a plain brace list
    // could not deduce one element type.
    for (QLabel *label :
         std::initializer_list<QLabel *>{m_thanksLabel, m_linkHintLabel, m_webAddressLink})
        label->adjustSize();

    // The frame: one line along each edge.
    const int w = window->width();
    const int h = window->height();
    // The edges come from the pixel size. For example, a 240x163 window gets lines at y=0, y=162,
    // x=0 and x=239.
    for (const QRect &edge :
         {QRect(0, 0, w, 1), QRect(0, h - 1, w, 1), QRect(0, 0, 1, h), QRect(w - 1, 0, 1, h)}) {
        auto *line = new QWidget(window);
        line->setGeometry(edge);
        // Presses and moves along the edge pass through to the window.
        line->setAttribute(Qt::WA_TransparentForMouseEvents);
        line->setAutoFillBackground(true);
        QPalette palette = line->palette();
        palette.setColor(QPalette::Window, Qt::black);
        line->setPalette(palette);
    }

    // With no primary screen, the window keeps its default position.
    if (const QScreen *screen = QGuiApplication::primaryScreen()) {
        QRect place(QPoint(), window->size());
        place.moveCenter(screen->availableGeometry().center());
        window->move(place.topLeft());
    }
}

void UpdateWindow::forgetControls() {
    m_offerLabel = m_thanksLabel = m_linkHintLabel = m_webAddressLink = nullptr;
    m_downloadButton = m_laterButton = nullptr;
}

void UpdateWindow::onLoad() {
    MakeTopmost(window());
}

bool UpdateWindow::eventFilter(QObject *watched, QEvent *event) {
    // Installed on the window alone. The link keeps the moves over itself; every other
    // move over the window (its labels and buttons pass theirs on) turns the link back.
    if (event->type() == QEvent::MouseMove && m_webAddressLink)
        m_webAddressLink->setTextColor(LinkLabel::linkColor());
    // The move is never consumed here, so the base class still sees every event.
    return Form::eventFilter(watched, event);
}

void UpdateWindow::downloadUpdate() {
    // The address is opened while the window still exists, and Unload follows.
    openWebAddress(window(), QString::fromLatin1(DownloadAddress));
    Unload();
    if (QWidget *player = m_playerWindow ? m_playerWindow() : nullptr) {
        player->setWindowState(player->windowState() | Qt::WindowMinimized);
        player->hide();
    }
    // The message has no owner, since the player window has just been hidden.
    showMessageBox(
        nullptr,
        QStringLiteral(
            "Jorvane will now minimize to System tray, Double-Click in it's icon to maximize."));
}

// The reminder belongs to the player window when one is given, and to no window otherwise.
void UpdateWindow::remindLater() {
    Unload();
    showMessageBox(m_playerWindow ? m_playerWindow() : nullptr,
                   QStringLiteral("You'll be reminded again later."));
}
