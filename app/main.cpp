#include "app/Jorvane.h"
#include "engine/Mp3Play.h"

#include <QApplication>
#include <QStringList>

int main(int argc, char **argv) {
    QApplication app(argc, argv);
    QApplication::setApplicationName(Jorvane::title());
    // The player hides into the notification area; only ExitProgram ends the program.
    QApplication::setQuitOnLastWindowClosed(false);

    const QString commandLine = QApplication::arguments().mid(1).join(QLatin1Char(' '));
    Jorvane jorvane(std::make_unique<Mp3Play>(), commandLine);
    jorvane.connectSystemServices();
    jorvane.start();
    if (jorvane.isEnding())
        return 0;
    return app.exec();
}
