// The title line's marquee and glow.
#include "platform/SkinLabel.h"
#include "player/PlayerWindow.h"

#include <QTextBoundaryFinder>
#include <QTimer>
#include <array>
#include <utility>

namespace {
// The marquee keeps at most this many characters.
constexpr int MarqueeLength = 141;

// A character is what the reader sees as one: a letter with its accents, or a character
// outside the basic plane, moves as a whole.
QString rotatedLeft(const QString &text) {
    QTextBoundaryFinder finder(QTextBoundaryFinder::Grapheme, text);
    const qsizetype first = finder.toNextBoundary();
    if (first <= 0)
        return text;
    qsizetype end = first;
    for (int kept = 1; kept < MarqueeLength; ++kept) {
        const qsizetype next = finder.toNextBoundary();
        if (next < 0)
            break;
        end = next;
    }
    return text.mid(first, end - first) + text.left(first);
}

QColor nextGlowColor(const QColor &current) {
    static const std::array<std::pair<QRgb, QRgb>, PlayerWindow::GlowColours> cycle = {{
        {qRgb(255, 0, 0), qRgb(192, 0, 0)},
        {qRgb(192, 0, 0), qRgb(255, 128, 128)},
        {qRgb(255, 128, 128), qRgb(255, 192, 192)},
        {qRgb(255, 192, 192), qRgb(255, 0, 0)},
    }};
    for (const auto &[from, to] : cycle) {
        if (current.rgb() == from)
            return QColor(to);
    }
    return current;
}
} // namespace

void PlayerWindow::connectTitle() {
    connect(m_marqueeTimer, &QTimer::timeout, this, &PlayerWindow::scrollTitle);
    connect(m_glowTimer, &QTimer::timeout, this, &PlayerWindow::glowStep);
}

void PlayerWindow::scrollTitle() {
    window();
    m_marqueeText = rotatedLeft(m_marqueeText);
    m_titleMarquee->setText(m_marqueeText);
}

// The first move also shortens the text to what the marquee keeps; from then on the text
// comes round again after as many moves as it has characters.
void PlayerWindow::moveMarquee(qint64 steps) {
    if (steps <= 0)
        return;
    scrollTitle();
    QTextBoundaryFinder finder(QTextBoundaryFinder::Grapheme, m_marqueeText);
    qint64 characters = 0;
    while (finder.toNextBoundary() > 0)
        ++characters;
    for (qint64 step = 0; characters > 0 && step < (steps - 1) % characters; ++step)
        scrollTitle();
}

// The title's colour moves one step round the glow's cycle; a colour outside the cycle
// (the title is not glowing) stays.
void PlayerWindow::glowStep() {
    window();
    SkinLabel *title = m_titleMarquee;
    const QColor current = title->palette().color(QPalette::WindowText);
    const QColor next = nextGlowColor(current);
    if (next == current)
        return;
    QPalette palette = title->palette();
    palette.setColor(QPalette::WindowText, next);
    title->setPalette(palette);
}
