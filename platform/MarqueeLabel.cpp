#include "platform/MarqueeLabel.h"

#include <QEvent>
#include <QPainter>
#include <QTextLayout>
#include <QTextLine>
#include <QTextOption>

#include <algorithm>

namespace {
// Wide enough that no line of a label ever breaks: QPainter::drawText lays out unwrapped
// text on a line of this width.
constexpr qreal UnbrokenLineWidth = 0x01000000;
} // namespace

MarqueeLabel::MarqueeLabel(QWidget *parent) : SkinLabel(QString(), parent) {
    setTextFormat(Qt::PlainText);
    setAlignment(Qt::AlignLeft | Qt::AlignTop);
}

// Right-to-left characters would put the line's start on the right; control and format
// characters (tabs, direction marks) are left to QLabel.
bool MarqueeLabel::drawsItself(const QString &text) {
    return std::none_of(text.cbegin(), text.cend(), [](QChar c) {
        const QChar::Direction direction = c.direction();
        return direction == QChar::DirR || direction == QChar::DirAL || direction == QChar::DirAN ||
               c.category() == QChar::Other_Control || c.category() == QChar::Other_Format;
    });
}

// The layout options are those QPainter::drawText uses for a label's text: one line,
// left to right, trailing blanks kept, the font measured for this widget's screen.
const QList<QGlyphRun> &MarqueeLabel::glyphsOf(const QString &text) {
    if (const auto kept = m_glyphs.constFind(text); kept != m_glyphs.cend())
        return *kept;
    if (text.size() * 2 != m_turns.size() || !m_turns.contains(text)) {
        m_turns = text + text;
        m_glyphs.clear();
    }
    QTextLayout layout(text, font(), this);
    QTextOption option;
    option.setTextDirection(Qt::LeftToRight);
    option.setWrapMode(QTextOption::ManualWrap);
    option.setFlags(QTextOption::IncludeTrailingSpaces);
    layout.setTextOption(option);
    layout.beginLayout();
    QTextLine line = layout.createLine();
    line.setLineWidth(UnbrokenLineWidth);
    line.setPosition(QPointF(0, 0));
    layout.endLayout();
    return *m_glyphs.insert(text, layout.glyphRuns());
}

void MarqueeLabel::paintEvent(QPaintEvent *event) {
    const QString shown = text();
    if (!isEnabled() || textFormat() != Qt::PlainText || !drawsItself(shown)) {
        SkinLabel::paintEvent(event);
        return;
    }
    if (shown.isEmpty())
        return;
    const QList<QGlyphRun> &glyphs = glyphsOf(shown);
    QPainter painter(this);
    painter.setPen(palette().color(foregroundRole()));
    const QPointF origin = contentsRect().topLeft();
    for (const QGlyphRun &run : glyphs)
        painter.drawGlyphRun(origin, run);
}

void MarqueeLabel::changeEvent(QEvent *event) {
    if (event->type() == QEvent::FontChange) {
        m_turns.clear();
        m_glyphs.clear();
    }
    SkinLabel::changeEvent(event);
}
