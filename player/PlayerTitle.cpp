// The title line's marquee and glow.
#include "player/PlayerWindow.h"
#include "platform/SkinLabel.h"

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
    connect(m_timer2, &QTimer::timeout, this, &PlayerWindow::Timer2_Timer);
    connect(m_timer5, &QTimer::timeout, this, &PlayerWindow::Timer5_Timer);
}

void PlayerWindow::Timer2_Timer() {
    MarqueeText = rotatedLeft(MarqueeText);
    Label5()->setText(MarqueeText);
}

// The first move also shortens the text to what the marquee keeps; from then on the text
// comes round again after as many moves as it has characters.
void PlayerWindow::moveMarquee(qint64 steps) {
    if (steps <= 0)
        return;
    Timer2_Timer();
    QTextBoundaryFinder finder(QTextBoundaryFinder::Grapheme, MarqueeText);
    qint64 characters = 0;
    while (finder.toNextBoundary() > 0)
        ++characters;
    for (qint64 step = 0; characters > 0 && step < (steps - 1) % characters; ++step)
        Timer2_Timer();
}

void PlayerWindow::Timer5_Timer() {
    SkinLabel *title = Label5();
    const QColor current = title->palette().color(QPalette::WindowText);
    const QColor next = nextGlowColor(current);
    if (next == current)
        return;
    QPalette palette = title->palette();
    palette.setColor(QPalette::WindowText, next);
    title->setPalette(palette);
}
