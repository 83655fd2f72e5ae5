#pragma once

#include <QWidget>

// A frame drawn as an etched rectangle with its caption set into the top edge, as dialog
// frames of the designed windows look. Its controls are placed in its own coordinates,
// below the caption. User-interface thread only.
class CaptionFrame : public QWidget {
    Q_OBJECT
public:
    CaptionFrame(const QString &caption, QWidget *parent);

    QString caption() const { return m_caption; }

protected:
    void paintEvent(QPaintEvent *event) override;

private:
    QString m_caption;
};
