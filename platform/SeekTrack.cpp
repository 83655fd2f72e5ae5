/*
 * Draws a seek track and places its thumb picture, keeping sizes and places in twips and turning
 * them into pixels only when setting geometry or painting. Setters store the twips value, then
 * resize, re-place the thumb or repaint. setWidthTwips, setLineEnd, setThumbLeft and setThumbTop
 * do nothing when the value is unchanged. Mouse events on the thumb are caught by the event filter
 * and sent on as signals.
 */
#include "platform/SeekTrack.h"

#include "platform/SkinPicture.h"
#include "platform/Twips.h"

#include <QMouseEvent>
#include <QPainter>

SeekTrack::SeekTrack(const QString &thumbPicture, QWidget *parent)
    : QWidget(parent), m_thumb(new SkinPicture(thumbPicture, this)) {
    // paintEvent fills the whole rectangle with the window colour, so Qt does not need to erase
    // the background first.
    setAttribute(Qt::WA_OpaquePaintEvent);
    m_thumb->installEventFilter(this);
}

// The thumb moves under the pointer during a drag, so the pointer is placed from its
// position on the screen, which does not depend on where the thumb stood when the event
// was made.
bool SeekTrack::eventFilter(QObject *watched, QEvent *event) {
    if (watched != m_thumb)
        return QWidget::eventFilter(watched, event);
    const auto type = event->type();
    if (type == QEvent::MouseButtonPress || type == QEvent::MouseMove ||
        type == QEvent::MouseButtonRelease) {
        const auto *mouse = static_cast<QMouseEvent *>(event);
        const double x = pixelsToTwips(mapFromGlobal(mouse->globalPosition()).x());
        if (type == QEvent::MouseButtonPress)
            emit thumbPressed(x);
        else if (type == QEvent::MouseMove)
            emit thumbMoved(x);
        else
            emit thumbReleased();
    }
    // Returning false lets the thumb still receive every event after the signal has been sent.
    return false;
}

void SeekTrack::setTwipsGeometry(int left, int top, double width, int height) {
    m_leftTwips = left;
    m_widthTwips = width;
    setGeometry(twipsToPixels(left), twipsToPixels(top), twipsToPixels(width),
                twipsToPixels(height));
}

void SeekTrack::setWidthTwips(double width) {
    if (width == m_widthTwips)
        return;
    m_widthTwips = width;
    // A negative width becomes zero pixels; the pixel height is kept as it is.
    resize(std::max(0, twipsToPixels(width)), height());
}

void SeekTrack::setLineStyle(const QColor &color, int widthPixels, Qt::PenStyle style) {
    m_lineColor = color;
    m_lineWidth = widthPixels;
    m_lineStyle = style;
    update();
}

void SeekTrack::setLineY(double y) {
    m_lineY = y;
    update();
}

void SeekTrack::setLineEnd(double x2) {
    if (x2 == m_lineX2)
        return;
    m_lineX2 = x2;
    update();
}

void SeekTrack::setThumbSize(int width, int height) {
    m_thumbWidthTwips = width;
    m_thumbHeightTwips = height;
    placeThumb();
}

void SeekTrack::setThumbLeft(double left) {
    if (left == m_thumbLeft)
        return;
    m_thumbLeft = left;
    placeThumb();
}

void SeekTrack::setThumbTop(double top) {
    if (top == m_thumbTop)
        return;
    m_thumbTop = top;
    placeThumb();
}

void SeekTrack::placeThumb() {
    const QRect place(twipsToPixels(m_thumbLeft), twipsToPixels(m_thumbTop),
                      twipsToPixels(m_thumbWidthTwips), twipsToPixels(m_thumbHeightTwips));
    // Skipping an unchanged geometry avoids moving and repainting the thumb for nothing.
    if (place != m_thumb->geometry())
        m_thumb->setGeometry(place);
}

void SeekTrack::paintEvent(QPaintEvent *) {
    QPainter painter(this);
    painter.fillRect(rect(), palette().color(QPalette::Window));
    QPen pen(m_lineColor, m_lineWidth, m_lineStyle, Qt::FlatCap);
    painter.setPen(pen);
    // Plain division keeps fractional pixel positions, which the QPointF overload of drawLine can
    // draw.
    const double y = m_lineY / TwipsPerPixel;
    painter.drawLine(QPointF(0, y), QPointF(m_lineX2 / TwipsPerPixel, y));
}
