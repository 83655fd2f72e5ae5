#include "settings/LinkLabel.h"

#include "settings/ColorTable.h"

#include <QMouseEvent>

LinkLabel::LinkLabel(const QString &text, QWidget *parent) : QLabel(text, parent) {
    QFont underlined = font();
    underlined.setUnderline(true);
    setFont(underlined);
    setMouseTracking(true);
    setTextColor(linkColor());
}

QColor LinkLabel::linkColor() {
    return colorFromBgr(0xC00000);
}

QColor LinkLabel::hoverColor() {
    return colorFromBgr(0x0000FF);
}

QColor LinkLabel::textColor() const {
    return palette().color(QPalette::WindowText);
}

void LinkLabel::setTextColor(const QColor &color) {
    QPalette colored = palette();
    colored.setColor(QPalette::WindowText, color);
    setPalette(colored);
}

void LinkLabel::mouseMoveEvent(QMouseEvent *event) {
    setTextColor(hoverColor());
    event->accept();
}

void LinkLabel::mousePressEvent(QMouseEvent *event) {
    m_pressed = event->button() == Qt::LeftButton;
}

void LinkLabel::mouseReleaseEvent(QMouseEvent *event) {
    const bool click = m_pressed && event->button() == Qt::LeftButton &&
                       rect().contains(event->position().toPoint());
    m_pressed = false;
    if (click)
        emit clicked();
}
