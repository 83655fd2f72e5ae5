/*
 * Paints the etched frame as a Mid-coloured rectangle with a Light copy one pixel down and right,
 * its top edge at half the font height, then the caption over a patch of window colour that breaks
 * the line.
 */
#include "platform/CaptionFrame.h"

#include <QPainter>

CaptionFrame::CaptionFrame(const QString &caption, QWidget *parent)
    : QWidget(parent), m_caption(caption) {}

void CaptionFrame::paintEvent(QPaintEvent *) {
    QPainter painter(this);
    const QFontMetrics metrics = fontMetrics();
    const QRect edge = rect().adjusted(0, metrics.height() / 2, -2, -2);
    painter.setPen(palette().color(QPalette::Mid));
    painter.drawRect(edge);
    painter.setPen(palette().color(QPalette::Light));
    painter.drawRect(edge.translated(1, 1));
    if (m_caption.isEmpty())
        return;
    // The caption starts 6 pixels in, with 2 pixels of padding on each side of the text.
    const QRect text(6, 0, metrics.horizontalAdvance(m_caption) + 4, metrics.height());
    painter.fillRect(text, palette().window());
    painter.setPen(palette().color(QPalette::WindowText));
    painter.drawText(text, Qt::AlignCenter, m_caption);
}
