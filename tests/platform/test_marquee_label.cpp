/*
 * Checks that a MarqueeLabel, shown over a black backdrop, gives exactly the same pixels as a
 * plain SkinLabel with the same text, colour and font. The helpers rotate a title by whole
 * grapheme clusters, so each turn of a scrolling title can be rebuilt as plain text. Stage holds
 * one label on its backdrop and grabs the blended image. One test walks every turn of each title
 * through a cycle of glow colours; the other changes the font after layout.
 */
#include "platform/MarqueeLabel.h"
#include "platform/SkinFont.h"
#include "platform/SkinLabel.h"
#include "tests/support/TestEnvironment.h"

#include <QTest>
#include <QTextBoundaryFinder>

namespace {
// The player's title line, pixels.
const QRect TitleRect(0, 0, 174, 13);

QString turned(const QString &text, int characters) {
    QTextBoundaryFinder finder(QTextBoundaryFinder::Grapheme, text);
    qsizetype at = 0;
    for (int moved = 0; moved < characters; ++moved)
        at = finder.toNextBoundary();
    return text.mid(at) + text.left(at);
}

// Each step to a later boundary counts one cluster; the loop ends when no boundary follows and the
// finder returns a negative position.
int characterCount(const QString &text) {
    QTextBoundaryFinder finder(QTextBoundaryFinder::Grapheme, text);
    int count = 0;
    while (finder.toNextBoundary() > 0)
        ++count;
    return count;
}

// A label on a black backdrop, as the title lies on the player's skin: what is compared
// is the label's text blended over the backdrop.
struct Stage {
    QWidget backdrop;
    SkinLabel *label;

    // After setParent the backdrop owns the label, so the label is deleted along with the Stage.
    explicit Stage(SkinLabel *made) : label(made) {
        backdrop.resize(TitleRect.size());
        backdrop.setAutoFillBackground(true);
        QPalette black = backdrop.palette();
        black.setColor(QPalette::Window, Qt::black);
        backdrop.setPalette(black);
        label->setParent(&backdrop);
        label->setGeometry(TitleRect);
        label->setAlignment(Qt::AlignLeft | Qt::AlignTop);
        label->setTextFormat(Qt::PlainText);
        label->setFont(skinFont(8.25, true));
    }
    // The glow colour is set as WindowText, the role the label draws its text with.
    void show(const QString &text, const QColor &color) {
        label->setText(text);
        QPalette palette = label->palette();
        palette.setColor(QPalette::WindowText, color);
        label->setPalette(palette);
    }
    // Grabbing the backdrop renders the child label too, so the image holds the text blended over
    // black.
    QImage picture() { return backdrop.grab().toImage(); }
};
// Gives an all-black image of the same size and format, to show that a picture holds some drawn
// text.
QImage blank(const QImage &like) {
    QImage black(like.size(), like.format());
    black.fill(Qt::black);
    return black;
}
} // namespace

class TestMarqueeLabel : public QObject {
    Q_OBJECT
private slots:
    // Every turn of the text, in each colour of the glow, comes out pixel for pixel as a
    // label that lays the turned text out afresh; the next title on the same label too.
    void everyTurnAsAFreshLayout_data() {
        QTest::addColumn<QStringList>("titles");
        QTest::newRow("title between blanks, kerned pairs")
            << QStringList{QStringLiteral("   AVAW To Yo, Wave.mp3 - Jorvane   ")};
        QTest::newRow("accents, combining marks, a character beyond the basic plane")
            << QStringList{
                   QStringLiteral("  Cafe\u0301 cre\u0300me \u00e9t\u00e9 \U0001D11E ok  ")};
        QTest::newRow("glyphs from a fallback font")
            << QStringList{QStringLiteral("  \u6771\u4eac Tokyo \u03a9mega  ")};
        QTest::newRow("a new title after the turns of another")
            << QStringList{QStringLiteral("  first title  "), QStringLiteral("second one  ")};
        QTest::newRow("right-to-left text, drawn by QLabel")
            << QStringList{QStringLiteral("  \u05e9\u05dc\u05d5\u05dd abc  ")};
        QTest::newRow("a tab, drawn by QLabel") << QStringList{QStringLiteral("a\tb  c  ")};
    }

    void everyTurnAsAFreshLayout() {
        QFETCH(QStringList, titles);
        Stage marquee(new MarqueeLabel(nullptr));
        Stage fresh(new SkinLabel(QString(), nullptr));
        const QColor glow[] = {QColor(255, 0, 0), QColor(192, 0, 0), QColor(255, 128, 128),
                               QColor(255, 192, 192)};
        for (const QString &title : titles) {
            const int characters = characterCount(title);
            // The turn count includes characters itself, so the last turn wraps back to the
            // untouched title, now in a later glow colour.
            for (int turn = 0; turn <= characters; ++turn) {
                const QString text = turned(title, turn % characters);
                const QColor &color = glow[turn % std::size(glow)];
                marquee.show(text, color);
                fresh.show(text, color);
                const QImage expected = fresh.picture();
                const QImage got = marquee.picture();
                QVERIFY2(got == expected,
                         qPrintable(QStringLiteral("turn %1: \"%2\"").arg(turn).arg(text)));
                // Stops the test from passing when both labels drew nothing.
                QVERIFY(expected != blank(expected));
            }
        }
    }

    // A font set after the text has been laid out applies to the next picture.
    void newFontIsUsed() {
        Stage marquee(new MarqueeLabel(nullptr));
        Stage fresh(new SkinLabel(QString(), nullptr));
        const QString text = QStringLiteral("Font change  ");
        marquee.show(text, Qt::red);
        // Grabbing here makes the marquee lay out the text in the old font before the font
        // changes.
        marquee.picture();
        for (Stage *stage : {&marquee, &fresh}) {
            stage->show(text, Qt::red);
            stage->label->setFont(skinFont(6, false));
        }
        QCOMPARE(marquee.picture(), fresh.picture());
    }
};

JORVANE_TEST_MAIN(TestMarqueeLabel)
#include "test_marquee_label.moc"
