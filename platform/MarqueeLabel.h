#pragma once

#include "platform/SkinLabel.h"

#include <QGlyphRun>
#include <QHash>
#include <QList>
#include <QString>

// A skin label for a line of text that moves round: each text it is given is usually the
// one before turned by some characters (what leaves on the left comes back on the
// right), so the same few texts come again and again. Each turn is laid out once, as
// QPainter::drawText lays out a label's text, and its glyphs are kept and drawn again
// whenever it comes round; a text that is no turn of the last one starts afresh. What it
// draws is what a SkinLabel of the same text, font and colour draws: plain text of one
// line at the top left. A text of another kind (right to left, control or format
// characters, another text format) and a disabled label are drawn by QLabel itself.
// User-interface thread only.
class MarqueeLabel : public SkinLabel {
    Q_OBJECT
public:
    explicit MarqueeLabel(QWidget *parent);

protected:
    void paintEvent(QPaintEvent *event) override;
    void changeEvent(QEvent *event) override;

private:
    static bool drawsItself(const QString &text);
    const QList<QGlyphRun> &glyphsOf(const QString &text);

    // The text of the turns kept, twice over, so that each turn is found in it.
    QString m_turns;
    QHash<QString, QList<QGlyphRun>> m_glyphs;
};
