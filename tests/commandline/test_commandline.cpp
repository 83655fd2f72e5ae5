#include "app/CommandLine.h"
#include "tests/support/TestEnvironment.h"

namespace {
QStringList words(const char *line) {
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
        QTest::addColumn<QString>("file");
        QTest::addColumn<QString>("error");
        const QStringList none;
        QTest::newRow("nothing") << none << Action::Run << none << ""
                                 << "";
        QTest::newRow("a path in words")
            << words("/music/My|Song.mp3") << Action::Run << none << "/music/My Song.mp3"
            << "";
        QTest::newRow("a quoted path, quotes kept for the player")
            << words("\"/music/My Song.mp3\"") << Action::Run << none << "\"/music/My Song.mp3\""
            << "";
        QTest::newRow("a dash inside the path") << words("Artist|-|Live|--help.mp3") << Action::Run
                                                << none << "Artist - Live --help.mp3"
                                                << "";
        QTest::newRow("a lone dash is a file word")
            << words("-|x.mp3") << Action::Run << none << "- x.mp3"
            << "";
        QTest::newRow("help") << words("--help") << Action::ShowHelp << none << ""
                              << "";
        QTest::newRow("short help") << words("-h") << Action::ShowHelp << none << ""
                                    << "";
        QTest::newRow("version") << words("--version") << Action::ShowVersion << none << ""
                                 << "";
        QTest::newRow("help after Qt's option")
            << words("-platform|offscreen|--help") << Action::ShowHelp << none << ""
            << "";
        QTest::newRow("help after a file is the file's")
            << words("song|--help") << Action::Run << none << "song --help"
            << "";
        QTest::newRow("unknown option")
            << words("--frobnicate|a.mp3") << Action::Refuse << none << ""
            << "unknown option '--frobnicate'";
        QTest::newRow("file that starts with a dash")
            << words("-x.mp3") << Action::Refuse << none << ""
            << "unknown option '-x.mp3'";
        QTest::newRow("file after the end of options")
            << words("--|-x.mp3") << Action::Run << none << "-x.mp3"
            << "";
        QTest::newRow("only the first end of options ends them")
            << words("--|--|--help") << Action::Run << none << "-- --help"
            << "";
        QTest::newRow("Qt's options, every form")
            << words("-platform|xcb|--display|:1|-style=fusion|-reverse|a.mp3") << Action::Run
            << words("-platform|xcb|--display|:1|-style=fusion|-reverse") << "a.mp3"
            << "";
        QTest::newRow("Qt's option after the file is the file's")
            << words("a.mp3|-style|b") << Action::Run << none << "a.mp3 -style b"
            << "";
        QTest::newRow("Qt's option without its value")
            << words("-platform") << Action::Refuse << none << ""
            << "option '-platform' needs a value";
        QTest::newRow("joined value only where Qt takes one")
            << words("-platform=xcb") << Action::Refuse << none << ""
            << "unknown option '-platform=xcb'";
    }
    void commandLines() {
        QFETCH(QStringList, arguments);
        QFETCH(CommandLine::Action, action);
        QFETCH(QStringList, qt);
        QFETCH(QString, file);
        QFETCH(QString, error);
        const CommandLine line(arguments);
        QCOMPARE(line.action(), action);
        QCOMPARE(line.error(), error);
        if (action != CommandLine::Action::Run)
            return;
        QCOMPARE(line.qtArguments(), qt);
        QCOMPARE(line.fileText(), file);
    }
};

JORVANE_TEST_MAIN(TestCommandLine)
#include "test_commandline.moc"
