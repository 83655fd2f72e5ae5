/*
 * Tests CommandLine, which turns the words the shell gave into an action (Run, ShowHelp,
 * ShowVersion or Refuse), an error message, the options meant for Qt, and the list of files. Table
 * rows pin down the rules. Qt's options and --help count only before the first file word. The
 * first "--" ends the options. Unknown words that start with a dash are refused. Quotes around a
 * word are dropped. filesThatExist builds a real folder so that words which together name an
 * existing file can be checked for being joined back into one path.
 */
#include "app/CommandLine.h"
#include "tests/support/TestEnvironment.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>

namespace {
QStringList words(const char *line) {
    // SkipEmptyParts makes words("") an empty list, so a row can have no arguments. The '|'
    // separator lets single words keep their spaces.
    return QString::fromUtf8(line).split(QLatin1Char('|'), Qt::SkipEmptyParts);
}
} // namespace

class TestCommandLine : public QObject {
    Q_OBJECT
private slots:
    // Arguments are written with '|' between the words the shell gave.
    void commandLines_data() {
        using Action = CommandLine::Action;
        QTest::addColumn<QStringList>("arguments");
        QTest::addColumn<Action>("action");
        QTest::addColumn<QStringList>("qt");
        QTest::addColumn<QStringList>("files");
        QTest::addColumn<QString>("error");
        const QStringList none;
        QTest::newRow("nothing") << none << Action::Run << none << none << "";
        // "/music/My Song.mp3" does not exist, so the two words stay separate paths.
        QTest::newRow("words that name no file together are paths each")
            << words("/music/My|Song.mp3") << Action::Run << none << words("/music/My|Song.mp3")
            << "";
        QTest::newRow("a quoted word loses its quotes")
            << words("\"/music/My Song.mp3\"") << Action::Run << none
            << QStringList{"/music/My Song.mp3"} << "";
        // The single word of two quote marks gives no file at all.
        QTest::newRow("quotes only name nothing")
            << words("\"\"") << Action::Run << none << none << "";
        // Once a file word has come, even "-" and "--help.mp3" are file words.
        QTest::newRow("a dash among the file words")
            << words("Artist|-|Live|--help.mp3") << Action::Run << none
            << words("Artist|-|Live|--help.mp3") << "";
        QTest::newRow("a lone dash is a file word")
            << words("-|x.mp3") << Action::Run << none << words("-|x.mp3") << "";
        QTest::newRow("help") << words("--help") << Action::ShowHelp << none << none << "";
        QTest::newRow("short help") << words("-h") << Action::ShowHelp << none << none << "";
        QTest::newRow("version") << words("--version") << Action::ShowVersion << none << none << "";
        // Qt's option and its value come before --help, so help is still shown.
        QTest::newRow("help after Qt's option")
            << words("-platform|offscreen|--help") << Action::ShowHelp << none << none << "";
        QTest::newRow("help after a file is the file's")
            << words("song|--help") << Action::Run << none << words("song|--help") << "";
        QTest::newRow("unknown option") << words("--frobnicate|a.mp3") << Action::Refuse << none
                                        << none << "unknown option '--frobnicate'";
        // Any dash word not known as an option is refused, even one that looks like a file name.
        QTest::newRow("file that starts with a dash")
            << words("-x.mp3") << Action::Refuse << none << none << "unknown option '-x.mp3'";
        QTest::newRow("file after the end of options")
            << words("--|-x.mp3") << Action::Run << none << words("-x.mp3") << "";
        // The first "--" is consumed; the second is kept as a file word.
        QTest::newRow("only the first end of options ends them")
            << words("--|--|--help") << Action::Run << none << words("--|--help") << "";
        // Qt's options come in three forms: a value in the next word (-platform xcb, --display
        // :1), a value joined with "=" (-style=fusion), and no value at all (-reverse).
        QTest::newRow("Qt's options, every form")
            << words("-platform|xcb|--display|:1|-style=fusion|-reverse|a.mp3") << Action::Run
            << words("-platform|xcb|--display|:1|-style=fusion|-reverse") << words("a.mp3") << "";
        QTest::newRow("Qt's option after the file is the file's")
            << words("a.mp3|-style|b") << Action::Run << none << words("a.mp3|-style|b") << "";
        QTest::newRow("Qt's option without its value")
            << words("-platform") << Action::Refuse << none << none
            << "option '-platform' needs a value";
        // "=" joining is accepted for -style but not for -platform.
        QTest::newRow("joined value only where Qt takes one")
            << words("-platform=xcb") << Action::Refuse << none << none
            << "unknown option '-platform=xcb'";
    }
    void commandLines() {
        QFETCH(QStringList, arguments);
        QFETCH(CommandLine::Action, action);
        QFETCH(QStringList, qt);
        QFETCH(QStringList, files);
        QFETCH(QString, error);
        const CommandLine line(arguments);
        QCOMPARE(line.action(), action);
        QCOMPARE(line.error(), error);
        // Qt options and files are only compared when the action is Run.
        if (action != CommandLine::Action::Run)
            return;
        QCOMPARE(line.qtArguments(), qt);
        QCOMPARE(line.files(), files);
    }

    // Which files the words name when some of them exist. $DIR holds "Artist - Live.mp3",
    // "say \"hi\".mp3", "a.mp3", "b.mp3", "list.m3u8" and the folder "sub".
    void filesThatExist_data() {
        QTest::addColumn<QString>("arguments");
        QTest::addColumn<QString>("files");
        QTest::newRow("words joined name a file") << "$DIR/Artist|-|Live.mp3"
                                                  << "$DIR/Artist - Live.mp3";
        QTest::newRow("words quoted as a whole name a file") << "\"$DIR/Artist|-|Live.mp3\""
                                                             << "$DIR/Artist - Live.mp3";
        // The quotes belong to the file name itself, so they are not removed.
        QTest::newRow("a name with quotes of its own keeps them") << "$DIR/say|\"hi\".mp3"
                                                                  << "$DIR/say \"hi\".mp3";
        QTest::newRow("files, a folder and a list, in order")
            << "$DIR/b.mp3|$DIR/sub|$DIR/list.m3u8|$DIR/a.mp3"
            << "$DIR/b.mp3|$DIR/sub|$DIR/list.m3u8|$DIR/a.mp3";
        QTest::newRow("a word with blanks among others") << "$DIR/Artist - Live.mp3|$DIR/a.mp3"
                                                         << "$DIR/Artist - Live.mp3|$DIR/a.mp3";
        // A word naming no file is still kept in its place.
        QTest::newRow("a missing file among others stays") << "$DIR/a.mp3|$DIR/gone.mp3"
                                                           << "$DIR/a.mp3|$DIR/gone.mp3";
        QTest::newRow("one folder") << "$DIR/sub"
                                    << "$DIR/sub";
    }
    void filesThatExist() {
        QFETCH(QString, arguments);
        QFETCH(QString, files);
        QTemporaryDir dir;
        // The files are created empty; only their existence matters to CommandLine.
        for (const char *name :
             {"Artist - Live.mp3", "say \"hi\".mp3", "a.mp3", "b.mp3", "list.m3u8"}) {
            QFile file(dir.filePath(QString::fromUtf8(name)));
            QVERIFY(file.open(QIODevice::WriteOnly));
        }
        QVERIFY(QDir(dir.path()).mkdir(QStringLiteral("sub")));
        // Takes the text by value, so the replace changes a copy. Substituting $DIR before
        // splitting lets one path with spaces stay a single word.
        const auto inDir = [&dir](QString text) {
            return text.replace(QStringLiteral("$DIR"), dir.path())
                .split(QLatin1Char('|'), Qt::SkipEmptyParts);
        };
        QCOMPARE(CommandLine(inDir(arguments)).files(), inDir(files));
    }

    // An empty word, as the shell gives "", names nothing.
    void emptyWordsNameNothing() {
        // Null QStrings are dropped, while the real file word keeps its place.
        QCOMPARE(CommandLine({QString(), QStringLiteral("a.mp3"), QString()}).files(),
                 QStringList{QStringLiteral("a.mp3")});
    }
};

JORVANE_TEST_MAIN(TestCommandLine)
#include "test_commandline.moc"
