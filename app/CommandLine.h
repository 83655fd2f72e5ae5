#pragma once

#include <QString>
#include <QStringList>

// The player's command line, read before any window or display exists:
//
//     jorvane [QT-OPTION...] [-h | --help | --version] [--] [FILE...]
//
// Options are read up to "--" or the first word that is not an option; every word from
// there on belongs to FILE, and "--" lets a name start with '-'. A lone "-" is a FILE
// word, as it is for other tools. Qt's own options (-platform NAME, -display DISPLAY,
// -style=NAME, either with one dash or two) go to the application object, and only they
// do. Which files the FILE words name is decided by files(), which looks at the file
// system. A plain value; any thread.
class CommandLine {
public:
    enum class Action {
        // Start the player (or hand the files to the one that runs).
        Run,
        // Print usage or the version on standard output and end with ExitSuccess.
        ShowHelp,
        ShowVersion,
        // Print error() and usage on standard error and end with ExitUsage.
        Refuse,
    };

    static constexpr int ExitSuccess = 0;
    // The code of a wrong command line, as jorvane-convert and most tools use it.
    static constexpr int ExitUsage = 2;

    // arguments are the words after the program's name, as the shell gave them.
    explicit CommandLine(const QStringList &arguments);

    Action action() const { return m_action; }
    // Qt's options among the arguments, in their order, values included.
    QStringList qtArguments() const { return m_qtArguments; }
    // The files, folders and list files the FILE words name, in their order, as written
    // (a relative path stays relative). The words joined by blanks are one file when they
    // name an existing file, so "Artist - Live.mp3" needs no quotes; so are they with
    // their double quotes removed, so a command line quoted as a whole names its file.
    // Otherwise each word is a path of its own, and a single word loses its quotes as
    // before. Empty words name nothing. Empty when no file was named.
    QStringList files() const;
    // For Refuse: what was wrong, one line without the program's name.
    QString error() const { return m_error; }

    static QString usage();
    // "Jorvane" and the program's version, one line.
    static QString versionLine();

private:
    // How many words the Qt option `word` takes, itself included; 0 when it is none of Qt's.
    static int qtOptionLength(const QString &word);

    Action m_action = Action::Run;
    QStringList m_qtArguments;
    QStringList m_fileWords;
    QString m_error;
};
