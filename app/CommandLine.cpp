/*
 * Splits the words after the program name into Qt's own options, one action (run, help, version or
 * refuse) and the FILE words. The constructor reads options from the left until "--" or the first
 * word that is not an option. For each option, qtOptionLength says how many words it uses, or 0
 * when Qt does not know it. The words that are left are kept for files(), which checks them
 * against the file system each time it is called. usage() and versionLine() are fixed text.
 */
#include "app/CommandLine.h"

#include <QFileInfo>

namespace {
const QString EndOfOptions = QStringLiteral("--");
// Qt's options that take the next word as their value, and those that stand alone
// (QGuiApplication's, QApplication's and the X11 platform's), without their dash.
const QStringList QtOptionsWithValue = {
    QStringLiteral("platform"),        QStringLiteral("platformpluginpath"),
    QStringLiteral("platformtheme"),   QStringLiteral("plugin"),
    QStringLiteral("qwindowgeometry"), QStringLiteral("geometry"),
    QStringLiteral("qwindowicon"),     QStringLiteral("icon"),
    QStringLiteral("qwindowtitle"),    QStringLiteral("title"),
    QStringLiteral("display"),         QStringLiteral("name"),
    QStringLiteral("session"),         QStringLiteral("style"),
    QStringLiteral("stylesheet"),      QStringLiteral("visual"),
};
// The options that Qt also reads as one word, "-style=NAME".
const QStringList QtOptionsWithJoinedValue = {QStringLiteral("style"), QStringLiteral("stylesheet"),
                                              QStringLiteral("qmljsdebugger")};
const QStringList QtFlags = {
    QStringLiteral("reverse"), QStringLiteral("widgetcount"), QStringLiteral("nograb"),
    QStringLiteral("dograb"),  QStringLiteral("sync"),        QStringLiteral("testability"),
};
} // namespace

CommandLine::CommandLine(const QStringList &arguments) {
    // i is declared outside the loop, so once the loop ends it marks the first FILE word.
    qsizetype i = 0;
    for (; i < arguments.size(); ++i) {
        const QString &word = arguments.at(i);
        if (word == EndOfOptions) {
            // Skips "--" itself, so it is never taken as a FILE word.
            ++i;
            break;
        }
        // The first word without a dash, or a lone "-", starts the FILE words.
        if (!word.startsWith(QLatin1Char('-')) || word == QLatin1String("-"))
            break;
        if (word == QLatin1String("-h") || word == QLatin1String("--help")) {
            m_action = Action::ShowHelp;
            // Returns at once, so any later words are never looked at, and no file words are kept.
            return;
        }
        if (word == QLatin1String("--version")) {
            m_action = Action::ShowVersion;
            return;
        }
        const int length = qtOptionLength(word);
        // For example, "-platform" as the last word gives length 2 at i = size - 1, and i + 2 >
        // size, so the command line is refused with "needs a value".
        if (length == 0 || i + length > arguments.size()) {
            m_action = Action::Refuse;
            m_error = length == 0 ? QStringLiteral("unknown option '%1'").arg(word)
                                  : QStringLiteral("option '%1' needs a value").arg(word);
            return;
        }
        m_qtArguments << arguments.mid(i, length);
        // This skips the option's value. For "-display :0 a.mp3", length is 2 and i goes to 1; the
        // loop's ++i then makes it 2, which is "a.mp3".
        i += length - 1;
    }
    // When every word was an option, i equals size() and this list is empty.
    m_fileWords = arguments.mid(i);
}

QStringList CommandLine::files() const {
    if (m_fileWords.isEmpty())
        return {};
    // ["My", "Song.mp3"] becomes "My Song.mp3", so a path with blanks that the shell split apart
    // still names one file.
    const QString text = m_fileWords.join(QLatin1Char(' '));
    if (QFileInfo(text).isFile())
        return {text};
    const QString unquoted = QString(text).remove(QLatin1Char('"'));
    // A single word is returned without its quotes even if no such file exists. A word of just
    // `""` becomes empty and names nothing.
    if (QFileInfo(unquoted).isFile() || m_fileWords.size() == 1)
        return unquoted.isEmpty() ? QStringList() : QStringList{unquoted};
    QStringList paths = m_fileWords;
    // With several words, each one is its own path; empty words are dropped.
    paths.removeAll(QString());
    return paths;
}

int CommandLine::qtOptionLength(const QString &word) {
    // Qt reads "--style" as "-style".
    const QString name = word.mid(word.startsWith(EndOfOptions) ? 2 : 1);
    // For "-style=Fusion", name is "style=Fusion", its part before '=' is "style", so the option
    // is one word. "-qmljsdebugger" without '=' falls through and gives 0.
    if (QtOptionsWithJoinedValue.contains(name.section(QLatin1Char('='), 0, 0)) &&
        name.contains(QLatin1Char('=')))
        return 1;
    if (QtOptionsWithValue.contains(name))
        return 2;
    return QtFlags.contains(name) ? 1 : 0;
}

QString CommandLine::usage() {
    return QStringLiteral(
        "Usage: jorvane [QT-OPTION...] [--] [FILE...]\n"
        "Plays MP3 files in the Jorvane player: each FILE is an MP3 file, a folder (every MP3\n"
        "file under it) or a playlist (.m3u, .m3u8, .pls). Together they become the list, and\n"
        "its first track plays. When a player of this user already runs, the files are handed\n"
        "to it, which adds them to its list, plays the first of them and comes to the front.\n"
        "\n"
        "  -h, --help     show this help and exit\n"
        "      --version  show the version and exit\n"
        "  --             end of the options: a FILE whose name starts with '-' follows it\n"
        "\n"
        "When the words joined by blanks name an existing file, they are that one file, so a\n"
        "path with blanks needs no quotes.\n"
        "Qt's own options, such as -platform NAME and -display DISPLAY, come before FILE.\n");
}

QString CommandLine::versionLine() {
    // JORVANE_VERSION has to be a string literal, because it is joined to "Jorvane " when the
    // program is compiled.
    return QStringLiteral("Jorvane " JORVANE_VERSION);
}
