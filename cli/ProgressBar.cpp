/*
 * Draws a bar of 40 cells on standard error, returning to the line's start with a carriage return
 * and redrawing only when the text changes. m_drawn records whether a bar is on the current line,
 * so clear() and finish() write only when one is.
 */
#include "cli/ProgressBar.h"

#include <algorithm>
#include <cstdio>
#include <unistd.h>

namespace {
constexpr int width = 40;
}

ProgressBar::ProgressBar() : m_visible(isatty(STDERR_FILENO) == 1) {}

void ProgressBar::show(long long done, long long total, const QString &unit) {
    // 30 of 120 frames gives 25% and 10 filled cells. When done exceeds total, the total shown is
    // done, so the count reads 130/130 rather than 130/120.
    const long long percent = total > 0 ? std::clamp(done * 100 / total, 0LL, 100LL) : 0;
    draw(int(percent), QStringLiteral("%1 %2/%3").arg(unit).arg(done).arg(std::max(total, done)));
}

void ProgressBar::show(double share, const QString &text) {
    draw(int(std::clamp(share, 0.0, 1.0) * 100.0), text);
}

void ProgressBar::draw(int percent, const QString &text) {
    if (!m_visible)
        return;
    // Integer division floors, so 99% fills 39 cells.
    const int filled = percent * width / 100;
    const QString line = QStringLiteral("\r[%1%2] %3% %4")
                             .arg(QString(filled, u'#'), QString(width - filled, u'-'))
                             .arg(percent, 3)
                             .arg(text);
    // Skipping an identical line keeps frequent progress signals from flooding the terminal.
    if (m_drawn && line == m_line)
        return;
    m_line = line;
    std::fputs(line.toLocal8Bit().constData(), stderr);
    std::fflush(stderr);
    m_drawn = true;
}

void ProgressBar::clear() {
    if (m_drawn)
        std::fputs("\r\033[K", stderr);
    m_drawn = false;
}

void ProgressBar::finish() {
    if (m_drawn)
        std::fputc('\n', stderr);
    m_drawn = false;
}
