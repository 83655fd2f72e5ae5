/*
 * Handles --help and a bad command line before any event loop runs. Otherwise it runs a single
 * Conversion or a BatchConversion until the job's finished() signal or an interrupt sets the exit
 * status.
 */
#include "cli/BatchConversion.h"
#include "cli/Conversion.h"
#include "cli/ConvertOptions.h"
#include "cli/InterruptWatcher.h"

#include <QCoreApplication>
#include <QTimer>

#include <cstdio>

namespace {

// Runs one conversion or a batch until it finishes or a signal interrupts it.
template <class Job>
int runUntilDone(QCoreApplication &app, const ConvertOptions &options, const char *interrupted) {
    // The watcher exists before the job starts, so from here on a signal cancels the job instead
    // of ending the process.
    InterruptWatcher watcher;
    Job job(options);
    // finished() carries the exit code straight to QCoreApplication::exit.
    QObject::connect(&job, &Job::finished, &app, &QCoreApplication::exit);
    QObject::connect(&watcher, &InterruptWatcher::interrupted, &app, [&app, &job, interrupted] {
        // cancel() comes before the message and exit(), so the bar's line is ended first and no
        // outcome still queued from the job is reported.
        job.cancel();
        std::fprintf(stderr, "jorvane-convert: %s\n", interrupted);
        app.exit(Conversion::Interrupted);
    });
    // Deferred until exec() has started the loop. A finished() emitted during start() calls
    // exit(), which ends only a loop that is already running.
    QTimer::singleShot(0, &job, &Job::start);
    return QCoreApplication::exec();
}

} // namespace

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
    if (options.action == ConvertOptions::Action::Batch)
        return runUntilDone<BatchConversion>(
            app, options,
            "interrupted; the files finished before were kept, no partial file was left");
    return runUntilDone<Conversion>(app, options, "interrupted; no output was written");
}
