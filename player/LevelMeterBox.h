#pragma once

#include "platform/SkinPicture.h"

#include <QColor>
#include <QImage>
#include <QLineF>
#include <QList>
#include <QRect>

// The level meter's picture box: its grid picture, and the meter's trace drawn over it in
// the drawing colour that the colour settings choose. The trace is kept in a backing
// image, so it survives the window being covered. The figures drawn in one pass of the
// event loop reach the screen together, in one repaint of the rectangle around the pixels
// they touch. New figures are drawn straight onto the box at its repaints and go into the
// backing image many at a time, which keeps a painter on the image out of each pass.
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
    // Draws each line as drawFigure does, in their order.
    void drawFigures(const QList<QLineF> &figures);
    // Erases every figure; the grid remains.
    void Cls();

    // At most this many figures wait outside the backing image.
    static constexpr qsizetype MostFiguresWaiting = 64;

protected:
    void paintEvent(QPaintEvent *event) override;

private:
    // A figure in pixels, with its colour and the pixels it may touch.
    struct Figure {
        QLineF line;
        QColor color;
        QRect touched;
    };

    // The backing image at the size and pixel ratio the box has now; a change of either
    // starts it empty.
    QImage &trace();
    // Puts the waiting figures into the backing image.
    void settleFigures();
    static void drawOn(QPainter &painter, const Figure &figure);

    QColor m_foreColor = QColor(0, 255, 0);
    QImage m_trace;
    // Drawn after the backing image, in their order.
    QList<Figure> m_waiting;
};
