#pragma once

#include <QColor>

// What the preferences window changes on the player window. The player implements it and
// hands itself to PreferencesWindow::setTarget. User-interface thread only.
class PreferencesTarget {
public:
    virtual ~PreferencesTarget() = default;

    // Text colour of the clock labels Label1, Label3 and Label4.
    virtual void setClockColor(const QColor &color) = 0;
    // Drawing colour of the level meter picPeakVol.
    virtual void setMeterColor(const QColor &color) = 0;
    // Switches the title glow timer Timer5 off.
    virtual void stopTitleGlow() = 0;
    // Switches the level meter timer Timer6 off.
    virtual void stopLevelMeter() = 0;
};
