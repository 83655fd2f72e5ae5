/*
 * Figures are turned from twips into pixels and queued in m_waiting with their colour and the box
 * they may touch; a repaint is asked for only over those boxes. Once enough have queued they are
 * painted into the image that trace() keeps and leave the queue. Each repaint lays the grid, then
 * the part of the image in the exposed area, then the queued figures that reach it. Cls empties
 * both the queue and the image.
 */
#include "player/LevelMeterBox.h"

#include "platform/Twips.h"

#include <QPaintEvent>
#include <QPainter>

LevelMeterBox::LevelMeterBox(QWidget *parent) : SkinPicture(QStringLiteral("level-meter"), parent) {
    setObjectName(QStringLiteral("levelMeter"));
    // The grid covers the whole box: nothing beneath needs repainting with it.
    setAttribute(Qt::WA_OpaquePaintEvent);
}

void LevelMeterBox::setForeColor(const QColor &color) {
    m_foreColor = color;
}

QImage &LevelMeterBox::trace() {
    const qreal ratio = devicePixelRatioF();
    // Device pixels: a 100×40 box at ratio 1.5 needs a 150×60 image.
    const QSize device = (QSizeF(size()) * ratio).toSize();
    // A new image starts transparent, so the grid shows through wherever nothing has been drawn.
    if (m_trace.size() != device || m_trace.devicePixelRatio() != ratio) {
        m_trace = QImage(device, QImage::Format_ARGB32_Premultiplied);
        m_trace.setDevicePixelRatio(ratio);
        m_trace.fill(Qt::transparent);
    }
    return m_trace;
}

void LevelMeterBox::drawFigure(double x1, double y1, double x2, double y2) {
    drawFigures({QLineF(x1, y1, x2, y2)});
}

void LevelMeterBox::drawFigures(const QList<QLineF> &figures) {
    QRect touched;
    for (const QLineF &figure : figures) {
        // Twips to pixels: (150, 300)–(300, 0) becomes (10, 20)–(20, 0).
        const QLineF line(figure.p1() / TwipsPerPixel, figure.p2() / TwipsPerPixel);
        // A pixel round the line's box covers the pen's square cap at either end.
        const QRect around =
            QRectF(line.p1(), line.p2()).normalized().toAlignedRect().adjusted(-1, -1, 1, 1);
        // Only lines whose box misses the box entirely are dropped; lines partly inside are
        // clipped by the painter.
        if (!around.intersects(rect()))
            continue;
        m_waiting.append(Figure{line, m_foreColor, around});
        touched |= around;
    }
    // Checked after the whole batch, so one call settles its figures together.
    if (m_waiting.size() >= MostFiguresWaiting)
        settleFigures();
    // The one-pixel margin can reach past the box, hence the clip to rect().
    if (!touched.isEmpty())
        update(touched.intersected(rect()));
}

void LevelMeterBox::drawOn(QPainter &painter, const Figure &figure) {
    // The pen changes only where the colour does, so a run of one colour shares a pen.
    if (painter.pen().color() != figure.color)
        painter.setPen(QPen(figure.color, 1.0, Qt::SolidLine, Qt::SquareCap));
    painter.drawLine(figure.line);
}

void LevelMeterBox::settleFigures() {
    // Avoids opening a painter on the image for nothing.
    if (m_waiting.isEmpty())
        return;
    QPainter painter(&trace());
    // Starting with the first figure's pen means drawOn switches pens only at colour changes.
    painter.setPen(QPen(m_waiting.first().color, 1.0, Qt::SolidLine, Qt::SquareCap));
    for (const Figure &figure : std::as_const(m_waiting))
        drawOn(painter, figure);
    m_waiting.clear();
}

void LevelMeterBox::Cls() {
    // Cleared first, so that no queued figure is painted again over the erased image.
    m_waiting.clear();
    trace().fill(Qt::transparent);
    update();
}

// Aliased lines of an opaque colour come out the same drawn onto the box as drawn into
// the transparent backing image and laid over the grid.
void LevelMeterBox::paintEvent(QPaintEvent *event) {
    QPainter painter(this);
    drawPicture(painter);
    const QRect area = event->rect();
    // The image stays null until the first settle or Cls, and then there is nothing to lay over
    // the grid.
    if (!m_trace.isNull()) {
        const qreal ratio = m_trace.devicePixelRatio();
        // The exposed area is in logical pixels; the source rectangle is scaled to the image's
        // device pixels.
        painter.drawImage(area, m_trace,
                          QRectF(QPointF(area.topLeft()) * ratio, QSizeF(area.size()) * ratio));
    }
    if (m_waiting.isEmpty())
        return;
    painter.setPen(QPen(m_waiting.first().color, 1.0, Qt::SolidLine, Qt::SquareCap));
    for (const Figure &figure : std::as_const(m_waiting)) {
        // Figures outside the exposed area would be clipped anyway, so they are skipped.
        if (figure.touched.intersects(area))
            drawOn(painter, figure);
    }
}
