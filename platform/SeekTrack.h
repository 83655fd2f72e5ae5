#pragma once

#include <QColor>
#include <QWidget>

class SkinPicture;

// A seek track: a borderless box of one colour with a horizontal line and a thumb
// picture inside. Its width, the line's end and the thumb's left are kept
// in twips exactly as set, and placed on whole pixels. The mouse on the thumb is reported
// with the pointer's horizontal place in the track, twips. User-interface thread only.
class SeekTrack : public QWidget {
    Q_OBJECT
public:
    SeekTrack(const QString &thumbPicture, QWidget *parent);

    void setTwipsGeometry(int left, int top, double width, int height);
    double widthTwips() const { return m_widthTwips; }
    void setWidthTwips(double width);

    void setLineStyle(const QColor &color, int widthPixels, Qt::PenStyle style);
    void setLineY(double y);
    double lineEnd() const { return m_lineX2; }
    void setLineEnd(double x2);

    SkinPicture *thumb() const { return m_thumb; }
    void setThumbSize(int width, int height);
    double thumbLeft() const { return m_thumbLeft; }
    double thumbTop() const { return m_thumbTop; }
    void setThumbLeft(double left);
    void setThumbTop(double top);

signals:
    void thumbPressed(double x);
    void thumbMoved(double x);
    void thumbReleased();

protected:
    void paintEvent(QPaintEvent *event) override;
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    void placeThumb();

    SkinPicture *m_thumb;
    int m_leftTwips = 0;
    double m_widthTwips = 0;
    QColor m_lineColor = Qt::black;
    int m_lineWidth = 1;
    Qt::PenStyle m_lineStyle = Qt::SolidLine;
    double m_lineY = 0;
    double m_lineX2 = 0;
    double m_thumbLeft = 0;
    double m_thumbTop = 0;
    int m_thumbWidthTwips = 0;
    int m_thumbHeightTwips = 0;
};
