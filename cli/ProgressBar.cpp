#include "cli/ProgressBar.h"

#include <algorithm>
#include <cstdio>
#include <unistd.h>

namespace {
constexpr int width = 40;
}

ProgressBar::ProgressBar() : m_visible(isatty(STDERR_FILENO) == 1) {}

void ProgressBar::show(long long done, long long total, const QString &unit) {
    if (!m_visible)
        return;
    const long long percent = total > 0 ? std::clamp(done * 100 / total, 0LL, 100LL) : 0;
    const int filled = int(percent * width / 100);
    const QString line = QStringLiteral("\r[%1%2] %3% %4 %5/%6")
                             .arg(QString(filled, u'#'), QString(width - filled, u'-'))
                             .arg(percent, 3)
                             .arg(unit)
                             .arg(done)
                             .arg(std::max(total, done));
    std::fputs(line.toLocal8Bit().constData(), stderr);
    std::fflush(stderr);
    m_drawn = true;
}

void ProgressBar::finish() {
    if (m_drawn)
        std::fputc('\n', stderr);
    m_drawn = false;
}
