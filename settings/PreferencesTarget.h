#pragma once

#include <QColor>
#include <QString>

// What the preferences window changes on the player window. The player implements it and
// hands itself to PreferencesWindow::setTarget. User-interface thread only.
class PreferencesTarget {
public:
    virtual ~PreferencesTarget() = default;

    // Text colour of the clock's minutes, colon and seconds.
    virtual void setClockColor(const QColor &color) = 0;
    // Drawing colour of the level meter's trace.
    virtual void setMeterColor(const QColor &color) = 0;
    // Switches the title glow off.
    virtual void stopTitleGlow() = 0;
    // Switches the level meter off.
    virtual void stopLevelMeter() = 0;
    // The meter trace's step per figure, as the preferences field holds it (a decimal
    // number of twips; text that is no number holds the trace where it is). Told whenever
    // the value a reader of that field would get changes: the field is filled from the
    // store, edited, or its window closes (the next reading would fill it from the store).
    virtual void setMeterStep(const QString &stepText) = 0;
};
