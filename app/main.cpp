#include "app/CommandLine.h"
#include "app/Jorvane.h"
#include "engine/Mp3Play.h"
#include "platform/WindowServices.h"

#include <QApplication>
#include <QByteArrayList>
#include <QStringList>

#include <cstdio>
#include <vector>

namespace {
void print(std::FILE *stream, const QString &text) {
    std::fputs(text.toLocal8Bit().constData(), stream);
}
} // namespace

int main(int argc, char **argv) {
    QStringList words;
    for (int i = 1; i < argc; ++i)
        words << QString::fromLocal8Bit(argv[i]);
    // Read before the application object exists, so that help, the version and a wrong
    // command line need no display and start no player.
    const CommandLine commandLine(words);
    switch (commandLine.action()) {
    case CommandLine::Action::ShowHelp:
        print(stdout, CommandLine::usage());
        return CommandLine::ExitSuccess;
    case CommandLine::Action::ShowVersion:
        print(stdout, CommandLine::versionLine() + QLatin1Char('\n'));
        return CommandLine::ExitSuccess;
    case CommandLine::Action::Refuse:
        print(stderr, QStringLiteral("jorvane: ") + commandLine.error() + QStringLiteral("\n\n") +
                          CommandLine::usage());
        return CommandLine::ExitUsage;
    case CommandLine::Action::Run:
        break;
    }

    // Qt is given its own options only, so that it takes no word of the file for one. The
    // words and the pointers to them live as long as the application object.
    QByteArrayList qtWords{QByteArray(argv[0])};
    for (const QString &word : commandLine.qtArguments())
        qtWords << word.toLocal8Bit();
    std::vector<char *> qtArgv;
    for (QByteArray &word : qtWords)
        qtArgv.push_back(word.data());
    qtArgv.push_back(nullptr);
    int qtArgc = int(qtWords.size());

    prepareWindowSystem();
    QApplication app(qtArgc, qtArgv.data());
    QApplication::setApplicationName(Jorvane::title());
    // The player hides into the notification area; only ExitProgram ends the program.
    QApplication::setQuitOnLastWindowClosed(false);

    Jorvane jorvane(std::make_unique<Mp3Play>(), commandLine.files());
    jorvane.connectSystemServices();
    jorvane.start();
    if (jorvane.isEnding())
        return 0;
    return app.exec();
}
