/*
 * Paints a label's path in one line, eliding its middle to fit the label's contents width.
 */
#include "tools/PathLabel.h"

#include <QPainter>

PathLabel::PathLabel(const QString &text, QWidget *parent) : QLabel(text, parent) {}

void PathLabel::paintEvent(QPaintEvent *) {
    QPainter painter(this);
    // This override replaces QLabel's own painting, so the background is filled here, and only
    // when auto-fill is on.
    if (autoFillBackground())
        painter.fillRect(rect(), palette().color(backgroundRole()));
    const QRect area = contentsRect();
    const QString shown = fontMetrics().elidedText(text(), Qt::ElideMiddle, area.width());
    painter.setPen(palette().color(foregroundRole()));
    painter.setFont(font());
    painter.drawText(area, Qt::AlignLeft | Qt::AlignVCenter, shown);
}
