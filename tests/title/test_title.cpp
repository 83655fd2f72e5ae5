/*
 * Tests the player's title line through a program whose engine records calls. The tests cover how
 * the line's text is built from the tag or the file name with blank padding, how the marquee turns
 * it one character per step, how the glow cycles colours and follows the flash setting in the
 * preferences, and the stereo, sample-rate and bit-rate indicators. Each test gets a freshly
 * started program from init, and cleanup drops it. Most tests call the player's step handlers
 * directly instead of waiting for its timers, and look at the timers only to see whether they run.
 */
#include "app/Jorvane.h"
#include "platform/CommonDialog.h"
#include "platform/SkinLabel.h"
#include "platform/SkinPicture.h"
#include "player/PlayerWindow.h"
#include "settings/PreferencesWindow.h"
#include "tests/support/ProgramFixture.h"
#include "tests/support/TestEnvironment.h"

#include <QCheckBox>
#include <QLineEdit>
#include <QTimer>

namespace {
QString blanks(int count) {
    return QString(count, QLatin1Char(' '));
}

QColor textColor(const QWidget *w) {
    return w->palette().color(QPalette::WindowText);
}

// Sets the same WindowText role that textColor reads, so a glow test can start from any colour.
void setTextColor(QWidget *w, const QColor &color) {
    QPalette palette = w->palette();
    palette.setColor(QPalette::WindowText, color);
    w->setPalette(palette);
}
} // namespace

// The title line: composition from the tag or the file name, the marquee, the glow, and
// the stream indicators, driven through the player's handlers with a recording engine.
class TestTitle : public QObject, ProgramFixture {
    Q_OBJECT

    PlayerWindow *player() { return app->player(); }

    void start() {
        // An empty string names no file on the command line.
        makeProgram(QString());
        app->start();
    }

    // The open-and-play step on the given file, as the player's Timer1 runs it.
    void openAndPlay(const QString &path) {
        // startWith names the file, then runOpenStep runs the open step and has the engine deliver
        // its result at once, so the title is in place when this returns.
        session()->startWith(path);
        runOpenStep();
    }

private slots:
    void initTestCase() {
        // Replaces the program's terminator with one that does nothing, for every test in this
        // case.
        Jorvane::setTerminatorForTesting([] {});
    }

    void init() { start(); }
    // Drops the program after each test; init builds a fresh one for the next.
    void cleanup() { app.reset(); }

    void composition_data() {
        QTest::addColumn<bool>("hasTag");
        QTest::addColumn<QString>("artist");
        QTest::addColumn<QString>("title");
        QTest::addColumn<QString>("path");
        QTest::addColumn<QString>("expected");

        const QString music = QStringLiteral("/home/someone/Music/");
        // Tagged: the artist, two blanks, two dashes, two blanks and the title, with 27 blanks
        // before and 13 after; for Artist and Title that is 27 + 17 + 13 = 57 characters.
        QTest::newRow("tag") << true << "Artist"
                             << "Title" << music + "file.mp3"
                             << blanks(27) + "Artist  --  Title" + blanks(13);
        // Empty artist and title still leave the separator between the paddings.
        QTest::newRow("tag with empty texts")
            << true << ""
            << "" << music + "file.mp3" << blanks(27) + "  --  " + blanks(13);
        // Blanks inside the tag texts are kept, not trimmed.
        QTest::newRow("tag texts as given, blanks kept")
            << true << " A "
            << "B  " << music + "file.mp3" << blanks(27) + " A   --  B  " + blanks(13);
        QTest::newRow("tag in other scripts")
            << true << QStringLiteral("Sigur Rós · Кино") << QStringLiteral("東京事変 𠮷")
            << music + "file.mp3"
            << blanks(27) + QStringLiteral("Sigur Rós · Кино  --  東京事変 𠮷") + blanks(13);
        // Untagged: the name after the last slash, with 42 blanks before and 30 after. Title stays
        // empty in these rows, since a non-empty title would make the engine report a tag.
        QTest::newRow("no tag") << false << "ignored"
                                << "" << music + "Song One.mp3"
                                << blanks(42) + "Song One.mp3" + blanks(30);
        QTest::newRow("no tag, no folder") << false << ""
                                           << ""
                                           << "Song.mp3" << blanks(42) + "Song.mp3" + blanks(30);
        // A backslash is not taken as a folder separator, so it stays in the name.
        QTest::newRow("no tag, backslash in the name")
            << false << ""
            << "" << music + "AC\\DC - Live.mp3" << blanks(42) + "AC\\DC - Live.mp3" + blanks(30);
        // An empty path leaves the paddings alone: 42 + 30 = 72 blanks.
        QTest::newRow("no tag, empty path") << false << ""
                                            << ""
                                            << "" << blanks(72);
        QTest::newRow("no tag, name in another script")
            << false << ""
            << "" << music + QStringLiteral("Время — 東京.mp3")
            << blanks(42) + QStringLiteral("Время — 東京.mp3") + blanks(30);
        // The stored title keeps all 150 characters; only the shown line is cut to 141, which
        // composition checks after one marquee step.
        const QString longArtist(150, QLatin1Char('a'));
        QTest::newRow("over 141 characters, nothing shortened")
            << true << longArtist << "b" << music + "file.mp3"
            << blanks(27) + longArtist + "  --  b" + blanks(13);
    }

    void composition() {
        QFETCH(bool, hasTag);
        QFETCH(QString, artist);
        QFETCH(QString, title);
        QFETCH(QString, path);
        QFETCH(QString, expected);
        engine->tagged = hasTag;
        engine->artist = artist;
        engine->title = title;

        openAndPlay(path);
        // The title and the marquee's working text start out equal to the composed line.
        QCOMPARE(player()->m_titleText, expected);
        QCOMPARE(player()->m_marqueeText, expected);
        // The line shows the opening words until the marquee's next step, the title from then
        // on.
        QVERIFY(playerControl<SkinLabel>("titleMarquee")->text().startsWith("Opening "));
        // One step puts the title on the line, at most 141 characters of it: the 150-letter row
        // composes to 27 + 150 + 7 + 13 = 197 characters and shows 141.
        player()->scrollTitle();
        QCOMPARE(playerControl<SkinLabel>("titleMarquee")->text().size(),
                 std::min<qsizetype>(expected.size(), 141));
        QVERIFY(playerControl<QTimer>("marqueeTimer")->isActive());
    }

    void marqueeStep_data() {
        QTest::addColumn<QString>("before");
        QTest::addColumn<QString>("after");

        // One step moves the first character to the end.
        QTest::newRow("one character to the left, wrapped") << "abc"
                                                            << "bca";
        QTest::newRow("empty text shows nothing") << ""
                                                  << "";
        QTest::newRow("one character") << "x"
                                       << "x";
        // full is 140 letters a followed by z; before is z followed by 140 a's, 141 in all, and
        // one step gives full unchanged in length.
        const QString full = QString(140, QLatin1Char('a')) + "z";
        QTest::newRow("141 characters kept") << "z" + full.left(140) << full;
        QString digits;
        for (int i = 0; i < 150; ++i)
            digits += QChar(u'0' + i % 10);
        // From 150 digits one step keeps characters 1 to 140 and appends the first, giving 141
        // characters and dropping the last nine.
        QTest::newRow("past 141 characters cut at the first step")
            << digits << digits.mid(1, 140) + digits.left(1);
        // A letter and its combining accent move as one unit, so the accent never ends up at the
        // front on its own.
        QTest::newRow("accented letter moves whole")
            << QStringLiteral("e\u0301xy") << QStringLiteral("xye\u0301");
        // A character written as a surrogate pair moves as one, not as two halves.
        QTest::newRow("character outside the basic plane moves whole")
            << QStringLiteral("𠮷ab") << QStringLiteral("ab𠮷");
        QTest::newRow("Cyrillic") << QStringLiteral("Кино") << QStringLiteral("иноК");
    }

    void marqueeStep() {
        QFETCH(QString, before);
        QFETCH(QString, after);
        player()->m_marqueeText = before;
        player()->scrollTitle();
        QCOMPARE(player()->m_marqueeText, after);
        QCOMPARE(playerControl<SkinLabel>("titleMarquee")->text(), after);
    }

    // While the engine opens a file the line says so at once and both windows' lights show
    // stopped; the open's end, by its result or by Stop, brings the file's title back.
    void openingShowsInTheTitleLine_data() {
        QTest::addColumn<QString>("end");
        QTest::addColumn<QString>("title");
        QTest::newRow("opened") << "opened" << blanks(27) + "Band  --  Song" + blanks(13);
        QTest::newRow("stopped") << "stop" << blanks(27) + "Band  --  Song" + blanks(13);
        QTest::newRow("another file chosen") << "choose" << blanks(42) + "y.mp3" + blanks(30);
    }
    void openingShowsInTheTitleLine() {
        QFETCH(QString, end);
        QFETCH(QString, title);
        engine->artist = QStringLiteral("Band");
        engine->title = QStringLiteral("Song");
        // The lights are first set to the playing look, so the checks below show that the open
        // switched both windows to stopped.
        for (SkinPicture *light : {playerControl("light-playing"), stripControl("light-playing")})
            light->setShown(true);
        for (SkinPicture *light : {playerControl("light-stopped"), stripControl("light-stopped")})
            light->setShown(false);
        session()->startWith(QStringLiteral("/music/x.mp3"));
        // Without finishOpen the engine's open stays waiting, which is the state checked next.
        session()->openAndPlay();

        SkinLabel *line = playerControl<SkinLabel>("titleMarquee");
        // While opening, the line shows Opening, the file name, an ellipsis and 30 blanks.
        QCOMPARE(line->text(), QStringLiteral("Opening x.mp3\u2026") + blanks(30));
        QVERIFY(!playerControl("light-playing")->isShown() &&
                playerControl("light-stopped")->isShown());
        QVERIFY(!stripControl("light-playing")->isShown() &&
                stripControl("light-stopped")->isShown());
        QVERIFY(playerControl<QTimer>("marqueeTimer")->isActive());

        // Three ways the open ends: the engine delivers it, Stop calls it off, or another file is
        // taken. In the last, the title is cleared so the engine reports no tag and y.mp3 shows by
        // its file name.
        if (end == QLatin1String("opened")) {
            engine->finishOpen();
        } else if (end == QLatin1String("stop")) {
            player()->stop();
        } else {
            engine->title.clear();
            session()->takeFileAndPlay(QStringLiteral("/music/y.mp3"));
        }
        // Whichever way it ended, no open is left waiting and the finished file's title replaces
        // the opening words.
        QVERIFY(!session()->opening());
        QCOMPARE(player()->m_titleText, title);
        QCOMPARE(player()->m_marqueeText, title);
    }

    // A title no longer than the line's 141 characters comes round whole.
    void marqueeComesRound() {
        engine->tagged = true;
        engine->artist = QStringLiteral("Кино");
        engine->title = QStringLiteral("Группа крови");
        openAndPlay(QStringLiteral("/music/x.mp3"));
        // One step per character: a title of n characters, here under 141, is back at its start
        // after n steps.
        const QString title = player()->m_titleText;
        for (qsizetype i = 0; i < title.size(); ++i)
            player()->scrollTitle();
        QCOMPARE(playerControl<SkinLabel>("titleMarquee")->text(), title);
    }

    void glow_data() {
        QTest::addColumn<QColor>("current");
        QTest::addColumn<QColor>("next");
        // The glow cycles red, dark red, pink, pale pink and back to red; any other colour, even
        // one a unit off red, is left as it is.
        QTest::newRow("red") << QColor(255, 0, 0) << QColor(192, 0, 0);
        QTest::newRow("dark red") << QColor(192, 0, 0) << QColor(255, 128, 128);
        QTest::newRow("pink") << QColor(255, 128, 128) << QColor(255, 192, 192);
        QTest::newRow("pale pink") << QColor(255, 192, 192) << QColor(255, 0, 0);
        QTest::newRow("other colour unchanged") << QColor(0, 0, 255) << QColor(0, 0, 255);
        QTest::newRow("near red unchanged") << QColor(254, 0, 0) << QColor(254, 0, 0);
    }

    void glow() {
        QFETCH(QColor, current);
        QFETCH(QColor, next);
        setTextColor(playerControl<SkinLabel>("titleMarquee"), current);
        player()->glowStep();
        QCOMPARE(textColor(playerControl<SkinLabel>("titleMarquee")), next);
    }

    void glowFollowsTheFlashSetting() {
        openAndPlay(QStringLiteral("/music/x.mp3"));
        QVERIFY(playerControl<QTimer>("glowTimer")->isActive());
        // Two steps from red: dark red, then pink.
        player()->glowStep();
        player()->glowStep();
        QCOMPARE(textColor(playerControl<SkinLabel>("titleMarquee")), QColor(255, 128, 128));

        // Unchecked and closed: the line keeps the colour of the cycle it had.
        PreferencesWindow *pref = app->preferences();
        pref->titleGlowBox()->setCheckState(Qt::Unchecked);
        pref->closePreferences();
        // Once unchecked and closed, the glow timer stops and the colour stays where the cycle
        // left it.
        QVERIFY(!playerControl<QTimer>("glowTimer")->isActive());
        QCOMPARE(textColor(playerControl<SkinLabel>("titleMarquee")), QColor(255, 128, 128));

        // Stop sets red; the re-created preferences show the stored setting (checked).
        player()->stop();
        // Stop puts the line back to red and, with the stored setting checked, the glow runs
        // again.
        QCOMPARE(textColor(playerControl<SkinLabel>("titleMarquee")), QColor(255, 0, 0));
        QVERIFY(playerControl<QTimer>("glowTimer")->isActive());
    }

    void noGlowWithFlashingOff() {
        // Here the box is unchecked without closing the preferences, and the open that follows
        // still finds flashing off.
        app->preferences()->titleGlowBox()->setCheckState(Qt::Unchecked);
        openAndPlay(QStringLiteral("/music/x.mp3"));
        QVERIFY(!playerControl<QTimer>("glowTimer")->isActive());
        QCOMPARE(textColor(playerControl<SkinLabel>("titleMarquee")), QColor(255, 0, 0));

        // A stored 2 shows the box grayed, which is not checked.
        app->preferences()->titleGlowBox()->setCheckState(Qt::PartiallyChecked);
        player()->stop();
        // A partly checked box counts as off, so stop starts no glow.
        QVERIFY(!playerControl<QTimer>("glowTimer")->isActive());
    }

    void streamIndicators_data() {
        QTest::addColumn<short>("channels");
        QTest::addColumn<bool>("stereo");
        // Channels 0 shows stereo and 1 shows mono.
        QTest::newRow("stereo") << short(0) << true;
        QTest::newRow("mono") << short(1) << false;
    }

    void streamIndicators() {
        QFETCH(short, channels);
        QFETCH(bool, stereo);
        engine->channels = channels;
        // The sample rate and bitrate appear as the engine gives them, with no conversion: 22
        // shows as 22 and 320 as 320.
        engine->sampleRate = 22;
        engine->bitrate = 320;
        openAndPlay(QStringLiteral("/music/x.mp3"));
        QCOMPARE(playerControl("stereo")->isShown(), stereo);
        QCOMPARE(playerControl("mono")->isShown(), !stereo);
        QCOMPARE(playerControl<SkinLabel>("sampleRate")->text(), QStringLiteral("22"));
        QCOMPARE(playerControl<SkinLabel>("bitRate")->text(), QStringLiteral("320"));
        // The bit-rate label is sized to fit its text.
        QCOMPARE(playerControl<SkinLabel>("bitRate")->size(),
                 playerControl<SkinLabel>("bitRate")->sizeHint());
    }

    // Play before any file starts the marquee on an empty text.
    // Play before any file asks for one; after a cancel the title stays empty.
    void playBeforeAnyFileShowsNothing() {
        // The file dialog answers every request with no file, as a cancel would.
        CommonDialog::setScriptForTesting(
            [](const CommonDialog &, CommonDialog::Mode) { return std::optional<QString>(); });
        session()->startWith(QString());
        player()->play();
        // Cleared at once, so the cancelling script does not carry into later tests.
        CommonDialog::setScriptForTesting({});
        // With no file chosen the marquee does not start, and a step by hand shows an empty line.
        QVERIFY(!playerControl<QTimer>("marqueeTimer")->isActive());
        player()->scrollTitle();
        QCOMPARE(playerControl<SkinLabel>("titleMarquee")->text(), QString());
    }

    // Tag texts are shown as text, never as markup.
    void titleIsPlainText() {
        engine->tagged = true;
        engine->artist = QStringLiteral("<b>Bold</b>");
        openAndPlay(QStringLiteral("/music/x.mp3"));
        // Markup in the artist would show as literal text, because the label is set to plain text.
        QCOMPARE(playerControl<SkinLabel>("titleMarquee")->textFormat(), Qt::PlainText);
    }
};

// Builds the temporary environment before QApplication, then runs TestTitle.
JORVANE_TEST_MAIN(TestTitle)
#include "test_title.moc"
