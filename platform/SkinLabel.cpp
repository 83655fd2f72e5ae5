/*
 * Turns the label's mouse events into the same press, release, move, click and double-click
 * signals that SkinPicture emits.
 */
#include "platform/SkinLabel.h"

#include <QMouseEvent>

SkinLabel::SkinLabel(const QString &text, QWidget *parent) : QLabel(text, parent) {
    setMouseTracking(true);
    setAttribute(Qt::WA_TranslucentBackground);
}

void SkinLabel::mousePressEvent(QMouseEvent *event) {
    m_pressInside = true;
    emit mousePressed(event->button(), event->position().toPoint());
}

void SkinLabel::mouseReleaseEvent(QMouseEvent *event) {
    // A click needs a press on this label and a release still inside its rectangle, so dragging
    // off before releasing gives none.
    const bool inside = m_pressInside && rect().contains(event->position().toPoint());
    m_pressInside = false;
    emit mouseReleased(event->button(), event->position().toPoint());
    if (inside)
        emit clicked();
}

void SkinLabel::mouseMoveEvent(QMouseEvent *event) {
    emit mouseMoved(event->buttons(), event->position().toPoint());
}

void SkinLabel::mouseDoubleClickEvent(QMouseEvent *) {
    // Clearing the flag keeps the release of the second press from also counting as a click.
    m_pressInside = false;
    emit doubleClicked();
}
