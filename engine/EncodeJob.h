#pragma once

#include "engine/LameEncoder.h"
#include "engine/WavSource.h"

#include <QString>

#include <atomic>
#include <functional>
#include <memory>

// One WAV-to-MP3 job. It is set up on the owner's thread and then run() on a worker
// thread; cancel() is the only call allowed from another thread while run() is busy.
// The MP3 is written to a temporary file beside the target that replaces the target
// only when the whole stream has been written, so a failed or cancelled job leaves
// the target as it was.
class EncodeJob {
public:
    struct Result {
        bool ok = false;
        bool cancelled = false;
        int frames = 0; // MP3 frames of the finished stream
        QString error;  // for a person; empty unless the job failed
    };
    // Called on the worker thread with the MP3 frames encoded so far, at most once
    // every progressInterval.
    using Progress = std::function<void(int frames)>;
    static constexpr int progressIntervalMs = 20;

    EncodeJob(std::unique_ptr<WavSource> source, std::unique_ptr<LameEncoder> encoder,
              const QString &outputPath);

    Result run(const Progress &progress);
    void cancel() { m_cancelled.store(true, std::memory_order_relaxed); }

private:
    template <typename Sample> Result encodeAll(const Progress &progress);

    std::unique_ptr<WavSource> m_source;
    std::unique_ptr<LameEncoder> m_encoder;
    QString m_outputPath;
    std::atomic<bool> m_cancelled{false};
};
