/*
 * Draws a checkable, auto-exclusive button as the current style's tab, so sibling buttons act as
 * one row of tabs in which one stays checked.
 */
#include "platform/TabButton.h"

#include <QStyleOptionTab>
#include <QStylePainter>

TabButton::TabButton(const QString &caption, QWidget *parent) : QAbstractButton(parent) {
    setText(caption);
    setCheckable(true);
    // Checking one auto-exclusive button unchecks its siblings that share the same parent.
    setAutoExclusive(true);
    setFocusPolicy(Qt::TabFocus);
    setMouseTracking(true);
}

QSize TabButton::sizeHint() const {
    const QSize caption = fontMetrics().size(Qt::TextShowMnemonic, text());
    // Adds 16 and 10 pixels around the caption, so a 40×14 caption asks for 56×24.
    return QSize(caption.width() + 16, caption.height() + 10);
}

void TabButton::paintEvent(QPaintEvent *) {
    QStylePainter painter(this);
    QStyleOptionTab option;
    option.initFrom(this);
    option.shape = QTabBar::RoundedNorth;
    option.text = text();
    // Every tab is drawn as a middle tab, whatever its place in the row.
    option.position = QStyleOptionTab::Middle;
    option.rect = rect();
    if (isChecked())
        option.state |= QStyle::State_Selected;
    if (hasFocus())
        option.state |= QStyle::State_HasFocus;
    painter.drawControl(QStyle::CE_TabBarTab, option);
}
