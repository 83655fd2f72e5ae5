#include "cli/Conversion.h"
#include "cli/ConvertOptions.h"
#include "cli/InterruptWatcher.h"

#include <QCoreApplication>
#include <QTimer>

#include <cstdio>

int main(int argc, char **argv) {
    QCoreApplication app(argc, argv);
    const ConvertOptions options = ConvertOptions::parse(QCoreApplication::arguments());
    if (options.action == ConvertOptions::Action::Help) {
        std::fputs(ConvertOptions::helpText().toLocal8Bit().constData(), stdout);
        return Conversion::Success;
    }
    if (options.action == ConvertOptions::Action::Invalid) {
        std::fprintf(stderr, "jorvane-convert: %s\n", options.error.toLocal8Bit().constData());
        return Conversion::BadCommandLine;
    }

    InterruptWatcher watcher;
    Conversion conversion(options);
    QObject::connect(&conversion, &Conversion::finished, &app, &QCoreApplication::exit);
    QObject::connect(&watcher, &InterruptWatcher::interrupted, &app, [&app, &conversion] {
        conversion.cancel();
        std::fputs("jorvane-convert: interrupted; no output was written\n", stderr);
        app.exit(Conversion::Interrupted);
    });
    QTimer::singleShot(0, &conversion, &Conversion::start);
    return QCoreApplication::exec();
}
