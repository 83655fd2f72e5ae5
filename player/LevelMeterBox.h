#pragma once

#include "platform/SkinPicture.h"

#include <QColor>
#include <QImage>

// The level meter's picture box: its grid picture, and the meter's trace drawn over it in
// the drawing colour that the colour settings choose. The trace is kept in a backing
// image, so it survives the window being covered. The figures drawn in one pass of the
// event loop reach the screen together, in one repaint of only the pixels they touch.
// A change of the drawing colour affects the figures drawn after it.
// User-interface thread only.
class LevelMeterBox : public SkinPicture {
    Q_OBJECT
public:
    explicit LevelMeterBox(QWidget *parent);

    QColor ForeColor() const { return m_foreColor; }
    void setForeColor(const QColor &color);

    // Draws a straight line in the drawing colour between two points given in twips from
    // the box's top-left corner; what falls outside the box is cut off.
    void drawFigure(double x1, double y1, double x2, double y2);
    // Erases every figure; the grid remains.
    void Cls();

protected:
    void paintEvent(QPaintEvent *event) override;

private:
    // The backing image at the size and pixel ratio the box has now; a change of either
    // starts it empty.
    QImage &trace();

    QColor m_foreColor = QColor(0, 255, 0);
    QImage m_trace;
};
