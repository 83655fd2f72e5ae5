#pragma once

#include "cli/ConvertOptions.h"
#include "cli/ProgressBar.h"

#include <QObject>

#include <memory>

class AbstractMp3Enc;
class AbstractMp3Play;

// One conversion of jorvane-convert through the program's own engines. Lives on the
// main thread, whose event loop delivers the engines' signals; the outcome arrives as
// finished() with the process's exit status, after a one-line message on standard
// error when it failed.
class Conversion : public QObject {
    Q_OBJECT
public:
    enum ExitCode { Success = 0, Failed = 1, BadCommandLine = 2, Interrupted = 130 };

    explicit Conversion(const ConvertOptions &options, QObject *parent = nullptr);
    ~Conversion() override;

    void start();
    // Stops the running job at once; its engine removes the partial output.
    void cancel();

signals:
    void finished(int exitCode);

private:
    void startEncode();
    void startDecode();
    void succeed();
    void fail(const QString &message);

    ConvertOptions m_options;
    ProgressBar m_bar;
    std::unique_ptr<AbstractMp3Enc> m_encoder;
    std::unique_ptr<AbstractMp3Play> m_decoder;
    bool m_done = false;
};
