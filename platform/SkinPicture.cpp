/*
 * Paints a named SVG from the skin resources, stretched over the widget and cached as a pixmap at
 * device resolution, and turns mouse events into press, release, move, click and double-click
 * signals. setPicture and setShown change what is drawn and schedule a repaint. drawPicture
 * renders the SVG again only when the cache was dropped or the device size has changed.
 */
#include "platform/SkinPicture.h"

#include <QMouseEvent>
#include <QPainter>
#include <QSvgRenderer>

SkinPicture::SkinPicture(const QString &name, QWidget *parent) : QWidget(parent), m_name(name) {
    setMouseTracking(true);
    setAttribute(Qt::WA_NoSystemBackground);
}

void SkinPicture::setPicture(const QString &name) {
    if (name == m_name)
        return;
    m_name = name;
    // Dropping the cache makes the next paint render the new SVG.
    m_cache = QPixmap();
    update();
}

void SkinPicture::setShown(bool shown) {
    if (shown == m_shown)
        return;
    m_shown = shown;
    // A hidden picture lets presses reach the widget beneath it.
    setAttribute(Qt::WA_TransparentForMouseEvents, !shown);
    update();
}

bool SkinPicture::event(QEvent *event) {
    if (event->type() == QEvent::ToolTipChange) {
        // Keeps the accessible name and description in step with every tooltip change.
        setAccessibleName(toolTip());
        setAccessibleDescription(toolTip());
    }
    return QWidget::event(event);
}

void SkinPicture::paintEvent(QPaintEvent *) {
    QPainter painter(this);
    drawPicture(painter);
}

void SkinPicture::drawPicture(QPainter &painter) {
    if (!m_shown || m_name.isEmpty())
        return;
    const qreal ratio = devicePixelRatioF();
    // At a ratio of 2, a 20×10 widget needs a 40×20 pixmap.
    const QSize device = (QSizeF(size()) * ratio).toSize();
    if (m_cache.isNull() || m_cache.size() != device) {
        QSvgRenderer renderer(QStringLiteral(":/skin/%1.svg").arg(m_name));
        // A missing or unreadable SVG paints nothing and leaves the cache as it was, so the next
        // paint tries again.
        if (!renderer.isValid())
            return;
        m_cache = QPixmap(device);
        m_cache.fill(Qt::transparent);
        QPainter cachePainter(&m_cache);
        // Stretching ignores the SVG's own proportions so the picture fills the whole rectangle.
        renderer.setAspectRatioMode(Qt::IgnoreAspectRatio);
        renderer.render(&cachePainter, QRectF(QPointF(0, 0), QSizeF(device)));
        // With the ratio set, the large pixmap is drawn at the widget's logical size.
        m_cache.setDevicePixelRatio(ratio);
    }
    painter.drawPixmap(0, 0, m_cache);
}

void SkinPicture::mousePressEvent(QMouseEvent *event) {
    m_pressInside = true;
    emit mousePressed(event->button(), event->position().toPoint());
}

void SkinPicture::mouseReleaseEvent(QMouseEvent *event) {
    // A click needs a press on this picture and a release still inside its rectangle.
    const bool inside = m_pressInside && rect().contains(event->position().toPoint());
    m_pressInside = false;
    emit mouseReleased(event->button(), event->position().toPoint());
    if (inside)
        emit clicked();
}

void SkinPicture::mouseMoveEvent(QMouseEvent *event) {
    emit mouseMoved(event->buttons(), event->position().toPoint());
}

// The second press of a double-click reports only the double-click, and its release
// reports no click.
void SkinPicture::mouseDoubleClickEvent(QMouseEvent *) {
    m_pressInside = false;
    emit doubleClicked();
}
