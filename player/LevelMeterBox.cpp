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
    const QSize device = (QSizeF(size()) * ratio).toSize();
    if (m_trace.size() != device || m_trace.devicePixelRatio() != ratio) {
        m_trace = QImage(device, QImage::Format_ARGB32_Premultiplied);
        m_trace.setDevicePixelRatio(ratio);
        m_trace.fill(Qt::transparent);
    }
    return m_trace;
}

void LevelMeterBox::drawFigure(double x1, double y1, double x2, double y2) {
    const QLineF line(x1 / TwipsPerPixel, y1 / TwipsPerPixel, x2 / TwipsPerPixel,
                      y2 / TwipsPerPixel);
    QImage &image = trace();
    {
        QPainter painter(&image);
        painter.setPen(QPen(m_foreColor, 1.0, Qt::SolidLine, Qt::SquareCap));
        painter.drawLine(line);
    }
    const QRect touched =
        QRectF(line.p1(), line.p2()).normalized().toAlignedRect().adjusted(-1, -1, 1, 1);
    update(touched.intersected(rect()));
}

void LevelMeterBox::Cls() {
    trace().fill(Qt::transparent);
    update();
}

void LevelMeterBox::paintEvent(QPaintEvent *event) {
    SkinPicture::paintEvent(event);
    if (m_trace.isNull())
        return;
    QPainter painter(this);
    const QRect area = event->rect();
    const qreal ratio = m_trace.devicePixelRatio();
    painter.drawImage(area, m_trace,
                      QRectF(QPointF(area.topLeft()) * ratio, QSizeF(area.size()) * ratio));
}
