#pragma once

#include <QString>

// A one-line progress bar on standard error, drawn only when that is a terminal.
class ProgressBar {
public:
    ProgressBar();
    bool visible() const { return m_visible; }
    // done of total units; a total of 0 or less draws an empty bar.
    void show(long long done, long long total, const QString &unit);
    // Ends the bar's line, so that what follows starts on a line of its own.
    void finish();

private:
    bool m_visible;
    bool m_drawn = false;
};
