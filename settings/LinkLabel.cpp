/*
 * Draws the label underlined in the link colour, switches it to the hover colour on mouse
 * movement, and turns a left press followed by a release into clicked.
 */
#include "settings/LinkLabel.h"

#include "settings/ColorTable.h"

#include <QMouseEvent>

namespace {
// Written &HBBGGRR: dark blue at rest, red under the mouse.
constexpr quint32 LinkBgr = 0xC00000;
constexpr quint32 HoverBgr = 0x0000FF;
} // namespace

LinkLabel::LinkLabel(const QString &text, QWidget *parent) : QLabel(text, parent) {
    QFont underlined = font();
    underlined.setUnderline(true);
    setFont(underlined);
    // Without tracking, move events would arrive only while a button is held.
    setMouseTracking(true);
    setTextColor(linkColor());
}

QColor LinkLabel::linkColor() {
    return colorFromBgr(LinkBgr);
}

QColor LinkLabel::hoverColor() {
    return colorFromBgr(HoverBgr);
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
    // The colour is never set back here; the owner restores it.
    setTextColor(hoverColor());
    event->accept();
}

void LinkLabel::mousePressEvent(QMouseEvent *event) {
    m_pressed = event->button() == Qt::LeftButton;
}

void LinkLabel::mouseReleaseEvent(QMouseEvent *event) {
    // A click needs a recorded left press and a release inside the label, so pressing and
    // releasing elsewhere emits nothing.
    const bool click = m_pressed && event->button() == Qt::LeftButton &&
                       rect().contains(event->position().toPoint());
    m_pressed = false;
    if (click)
        emit clicked();
}
