#pragma once

#include "platform/SkinPicture.h"

#include <QColor>

// The level meter's picture box: its grid picture, and the drawing colour that the colour
// settings choose for the meter's trace. User-interface thread only.
class PeakVolBox : public SkinPicture {
    Q_OBJECT
public:
    explicit PeakVolBox(QWidget *parent);

    QColor ForeColor() const { return m_foreColor; }
    void setForeColor(const QColor &color);

private:
    QColor m_foreColor = QColor(0, 255, 0);
};
