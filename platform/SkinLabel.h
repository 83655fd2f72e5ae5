#pragma once

#include <QLabel>

// A label of a skinned window (clock digits, title line, transparent hot areas) that
// reports the mouse the way SkinPicture does. Transparent unless given a background.
// User-interface thread only.
class SkinLabel : public QLabel {
    Q_OBJECT
public:
    explicit SkinLabel(const QString &text, QWidget *parent);

signals:
    void mousePressed(Qt::MouseButton button, QPoint pos);
    void mouseReleased(Qt::MouseButton button, QPoint pos);
    void mouseMoved(Qt::MouseButtons buttons, QPoint pos);
    void clicked();
    void doubleClicked();

protected:
    void mousePressEvent(QMouseEvent *event) override;
    void mouseReleaseEvent(QMouseEvent *event) override;
    void mouseMoveEvent(QMouseEvent *event) override;
    void mouseDoubleClickEvent(QMouseEvent *event) override;

private:
    bool m_pressInside = false;
};
