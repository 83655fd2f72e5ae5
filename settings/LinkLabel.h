#pragma once

#include <QColor>
#include <QLabel>

// An underlined label in the link colour. The mouse over it turns it to the hover colour
// until its owner sets the colour back; a left click on it emits clicked.
// User-interface thread only.
class LinkLabel : public QLabel {
    Q_OBJECT
public:
    LinkLabel(const QString &text, QWidget *parent);

    static QColor linkColor();
    static QColor hoverColor();

    QColor textColor() const;
    void setTextColor(const QColor &color);

signals:
    void clicked();

protected:
    void mouseMoveEvent(QMouseEvent *event) override;
    void mousePressEvent(QMouseEvent *event) override;
    void mouseReleaseEvent(QMouseEvent *event) override;

private:
    bool m_pressed = false;
};
