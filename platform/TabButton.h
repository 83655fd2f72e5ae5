#pragma once

#include <QAbstractButton>

// One tab caption of SSTab: a checkable button painted as a tab of the current style.
// It tracks the mouse so that its owner hears moves over it. User-interface thread only.
class TabButton : public QAbstractButton {
    Q_OBJECT
public:
    TabButton(const QString &caption, QWidget *parent);

    QSize sizeHint() const override;

protected:
    void paintEvent(QPaintEvent *event) override;
};
