#pragma once

#include <QPixmap>
#include <QString>
#include <QWidget>

class QPainter;

// A picture of the skin: paints the SVG ":/skin/<name>.svg" stretched over its rectangle,
// rendered at the screen's pixel ratio, and reports the mouse.
//
// "Shown" is the picture's own visibility, apart from QWidget's: a picture that is not
// shown paints nothing and lets presses fall through to what lies beneath, but it stays
// a live widget, so a release always reaches the picture that took the press even when
// the press handler hid it (a QWidget hidden during its own press loses the release
// under real X input). Its tooltip is also its accessible name and description, so that
// screen readers and test tools find the buttons by what they do. User-interface thread
// only.
class SkinPicture : public QWidget {
    Q_OBJECT
public:
    SkinPicture(const QString &name, QWidget *parent);

    QString name() const { return m_name; }
    void setPicture(const QString &name);

    bool isShown() const { return m_shown; }
    void setShown(bool shown);

signals:
    void mousePressed(Qt::MouseButton button, QPoint pos);
    void mouseReleased(Qt::MouseButton button, QPoint pos);
    void mouseMoved(Qt::MouseButtons buttons, QPoint pos);
    void clicked();
    void doubleClicked();

protected:
    // Draws the picture, when it is shown, with a painter open on this widget.
    void drawPicture(QPainter &painter);
    bool event(QEvent *event) override;
    void paintEvent(QPaintEvent *event) override;
    void mousePressEvent(QMouseEvent *event) override;
    void mouseReleaseEvent(QMouseEvent *event) override;
    void mouseMoveEvent(QMouseEvent *event) override;
    void mouseDoubleClickEvent(QMouseEvent *event) override;

private:
    QString m_name;
    bool m_shown = true;
    bool m_pressInside = false;
    QPixmap m_cache;
};
