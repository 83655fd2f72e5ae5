#pragma once

#include <QString>
#include <condition_variable>
#include <cstdint>
#include <deque>
#include <memory>
#include <mutex>
#include <thread>
#include <vector>

struct sf_private_tag;

// A 16-bit PCM WAV file written through libsndfile into a temporary file beside the
// target. Only commit() puts it in the target's place (replacing a file of that name);
// a writer destroyed before that removes its temporary file, so a failed or cancelled
// job leaves no partial file and never touches an existing one.
// The samples handed to write() are copied into blocks that a thread of the writer's own
// writes to the file, so that the caller decodes the next samples meanwhile; a failure
// of that thread is reported by the next write() or by commit(). Its calls are made from
// one thread at a time, except place().
// A later stretch of the file may be written at the same time by place(), from another
// thread: write() fills the file from its start up to that stretch, and commit() takes
// the file's length from the last sample placed.
class WavFileWriter {
public:
    // nullptr with a message for a person in *error when the file cannot be made.
    static std::unique_ptr<WavFileWriter> create(const QString &target, int sampleRate,
                                                 int channels, QString *error);
    ~WavFileWriter();
    WavFileWriter(const WavFileWriter &) = delete;
    WavFileWriter &operator=(const WavFileWriter &) = delete;

    // Interleaved samples; false when these or earlier ones could not all be written.
    bool write(const int16_t *samples, long long frames);
    // Writes interleaved samples at their place, counted in sample frames from the
    // file's first, beyond what write() will have reached by commit(). Safe to call from
    // any one thread while the owner's thread calls write(); false when they could not
    // all be written, with the reason in *error.
    bool place(long long frame, const int16_t *samples, long long frames, QString *error);
    // Gives up what place() wrote: write() goes on over it, and commit() cuts off what
    // it leaves beyond the last sample of write(). Called once place() is no longer called.
    void dropPlaced();
    // Waits for every sample to be written, then finishes the file and puts it in place.
    bool commit();
    QString errorText() const { return m_error; }

private:
    using Block = std::vector<int16_t>;

    WavFileWriter() = default;
    void failWith(int errorNumber);
    // Hands the block being filled to the writing thread, waiting while it has enough.
    bool handOver();
    // The writing thread: writes the blocks in their order until told to stop.
    void writeBlocks();
    // Stops the writing thread once it has written what it was handed; false when a
    // block could not be written.
    bool finishWriting();
    // Gives the file the length of the placed samples (through libsndfile, which writes
    // the header from the last sample it wrote) or of write()'s, where they were dropped.
    bool settleLength();

    QString m_target;
    QString m_temporary;
    int m_fd = -1;
    sf_private_tag *m_file = nullptr;
    int m_channels = 2;
    // Where the samples begin in the file, behind the header libsndfile writes at once.
    long long m_dataOffset = 0;
    long long m_framesWritten = 0;
    bool m_committed = false;
    QString m_error;

    Block m_filling;
    std::thread m_writer;
    // Guards what follows; m_changed tells either side that it changed.
    std::mutex m_mutex;
    std::condition_variable m_changed;
    std::deque<Block> m_full;
    std::vector<Block> m_spare;
    bool m_stopping = false;
    // The writing thread's failure: the errno of the write, or 0 for one of libsndfile's own.
    bool m_writeFailed = false;
    int m_writeErrno = 0;
    // Where the placed samples end, and the last sample frame placed there; guarded by
    // m_mutex.
    long long m_placedEnd = 0;
    std::vector<int16_t> m_lastPlaced;
    bool m_placedDropped = false;
};
