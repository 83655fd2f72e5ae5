#pragma once

#include "cli/ConvertOptions.h"
#include "cli/ProgressBar.h"

#include <QObject>

#include <memory>
#include <vector>

class AbstractMp3Enc;
class AbstractMp3Play;

// The batch form of jorvane-convert: each input into the other format (or the one
// asked for), beside it or into the output folder, up to `jobs` files at a time, each
// on an engine of its own whose worker thread does the work. Lives on the main thread,
// whose event loop delivers the engines' signals. Draws one progress bar for the whole
// batch and writes a line on standard error for each file that failed; the others
// still finish. The outcome arrives as finished() with the process's exit status.
class BatchConversion : public QObject {
    Q_OBJECT
public:
    explicit BatchConversion(const ConvertOptions &options, QObject *parent = nullptr);
    ~BatchConversion() override;

    void start();
    // Stops every running job at once; their engines remove the partial outputs.
    // Outputs already finished are kept.
    void cancel();

signals:
    void finished(int exitCode);

private:
    struct Job {
        QString input;
        QString output;
        bool encode = false;
        // Set when the job cannot start; reported in place of running it.
        QString error;
        double share = 0.0;
        bool ended = false;
        std::unique_ptr<AbstractMp3Enc> encoder;
        std::unique_ptr<AbstractMp3Play> decoder;
    };

    void plan();
    void startMore();
    void run(Job &job);
    void end(Job &job, const QString &error);
    void showProgress();

    ConvertOptions m_options;
    ProgressBar m_bar;
    std::vector<std::unique_ptr<Job>> m_jobs;
    size_t m_next = 0;
    int m_running = 0;
    int m_ended = 0;
    bool m_failed = false;
    bool m_stopped = false;
};
