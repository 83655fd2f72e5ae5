#pragma once

#include <QString>

// A one-line progress bar on standard error, drawn only when that is a terminal.
class ProgressBar {
public:
    ProgressBar();
    bool visible() const { return m_visible; }
    // done of total units; a total of 0 or less draws an empty bar.
    void show(long long done, long long total, const QString &unit);
    // A share of the work from 0 to 1, with a text after the percentage.
    void show(double share, const QString &text);
    // Takes the bar off its line, so that a message can be written there; the next
    // show() draws it again.
    void clear();
    // Ends the bar's line, so that what follows starts on a line of its own.
    void finish();

private:
    void draw(int percent, const QString &text);

    bool m_visible;
    bool m_drawn = false;
    QString m_line;
};
