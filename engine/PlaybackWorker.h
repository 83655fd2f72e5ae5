#pragma once

#include "engine/HeardAnchor.h"
#include "engine/Mp3StreamInfo.h"
#include "engine/Mp3Tags.h"

#include <QString>

#include <atomic>
#include <chrono>
#include <condition_variable>
#include <cstdint>
#include <deque>
#include <functional>
#include <memory>
#include <mutex>
#include <thread>
#include <vector>

class AudioOutput;
class Mpg123Stream;
class PeakTap;
class PulseConnection;
class WavFileWriter;

// What the worker reports. epoch and seek identify the last load or stop, and the
// last seek, that the worker had carried out when it made the event. While a file
// plays, Frame events come only where the position jumps (a seek, the end); the
// position in between is read with PlaybackWorker::position(). Opened carries what the
// open found (stream, tags, file size in bytes); OpenFailed carries the reason in message.
struct PlaybackEvent {
    enum class Kind { Frame, Ended, Failed, Opened, OpenFailed };
    Kind kind = Kind::Frame;
    std::uint64_t epoch = 0;
    std::uint64_t seek = 0;
    int frame = 0;
    QString message;
    Mp3StreamInfo info;
    Mp3Tags tags;
    long long fileSize = 0;
};

// Plays one MP3 stream through the sound server, or decodes it as fast as it can into
// a WAV file, on a thread of its own. Without a sound server it plays silently at the
// pace of the clock and keeps trying the server; once one answers, the sound goes on
// from where the clock is. The server holds a second or two of sound, so the thread
// wakes only a few times a second while playing. Threads: the public methods are
// called on the owning thread only and return at once, except position(), which any
// thread may call; the work and the event sink run on the worker's thread. Destroying
// the worker stops its thread; a WAV job still running is cancelled and leaves no file,
// and an open still scanning its file is given up.
// Where playback is heard, in frames of the stream (with the fraction of the frame
// heard so far), for the load or stop `epoch` and the seek `seek`; nothing of it is
// valid before the worker has started playing that load.
struct PlaybackPosition {
    std::uint64_t epoch = 0;
    std::uint64_t seek = 0;
    double frame = 0.0;
    bool running = false;
    bool valid = false;
};

class PlaybackWorker {
public:
    using EventSink = std::function<void(const PlaybackEvent &)>;

    PlaybackWorker(EventSink sink, PeakTap &tap);
    ~PlaybackWorker();
    PlaybackWorker(const PlaybackWorker &) = delete;
    PlaybackWorker &operator=(const PlaybackWorker &) = delete;

    // Takes over a newly opened stream (nullptr for none), dropping the previous one;
    // with a WAV path, playing decodes into that file instead of sounding.
    void load(std::uint64_t epoch, std::unique_ptr<Mpg123Stream> stream, const QString &wavPath);
    // Drops the previous stream, then opens path for playing on the worker's thread (the
    // length scan and the tags included) and reports Opened or OpenFailed for epoch. A
    // later load, open or stop, or destroying the worker, gives the open up at its next
    // read of the file, and then nothing is reported.
    void open(std::uint64_t epoch, const QString &path);
    void play();
    void setPaused(bool paused);
    void stop(std::uint64_t epoch);
    // Below 0 plays from frame 0; at or beyond the end ends the stream.
    void seek(std::uint64_t serial, int frame);
    // Linear gains from 0 to 1, heard at once.
    void setGain(float left, float right);
    // Any thread: where the current load is heard now.
    PlaybackPosition position() const;
    // Any thread: whether the output last opened goes to nothing for want of a server.
    bool playingSilently() const { return m_silent.load(); }

private:
    using Clock = std::chrono::steady_clock;
    enum class Mode { Stopped, Playing, Paused };
    struct Command {
        enum class Kind { Load, Open, Play, Pause, Resume, Stop, Seek, Gain, Quit };
        explicit Command(Kind what, std::uint64_t number = 0, int at = 0)
            : kind(what), serial(number), frame(at) {}
        Kind kind;
        std::uint64_t serial;
        int frame;
        std::unique_ptr<Mpg123Stream> stream;
        // The WAV path of a Load, the file of an Open.
        QString wavPath;
        QString path;
    };

    void send(Command command);
    // Owner's thread: a load, open or stop numbered epoch is on its way.
    void supersede(std::uint64_t epoch);
    void install(std::uint64_t epoch, std::unique_ptr<Mpg123Stream> stream, const QString &wavPath);
    void openForPlaying(std::uint64_t epoch, const QString &path);
    void run();
    void handle(Command &command);
    void startPlaying();
    void startSegment(int frame, bool paused);
    void endSegment();
    void ensureOutput();
    void useOutput(std::unique_ptr<AudioOutput> output);
    void useBuffer(size_t samples);
    void fallBackToSilence();
    void tryServerAgain();
    std::function<void()> serverChanged();
    int clockFrame() const;
    void playStep();
    void fill();
    Clock::time_point nextStep(long long heard);
    void publish(long long heard, bool running);
    void startDecoding();
    void decodeStep();
    void failJob(const QString &message);
    int frameAt(long long heardFrames) const;
    int lastFrame() const;
    void report(int frame, bool always);
    void post(PlaybackEvent::Kind kind, int frame = 0, const QString &message = {});

    EventSink m_sink;
    PeakTap &m_tap;

    std::mutex m_mutex;
    std::condition_variable m_wake;
    std::deque<Command> m_commands;
    bool m_serverChanged = false;
    std::atomic<bool> m_silent{false};
    std::atomic<float> m_gainLeft{1.0f};
    std::atomic<float> m_gainRight{1.0f};
    // The newest load, open or stop sent, and whether the worker is being destroyed: an
    // open on the worker's thread gives up when either says it is no longer wanted.
    std::atomic<std::uint64_t> m_newestEpoch{0};
    std::atomic<bool> m_quitting{false};

    mutable std::mutex m_positionMutex;
    PlaybackPosition m_position;
    // Where m_position's segment starts, and how its frames are heard.
    HeardAnchor m_heardAnchor;
    int m_framesPerMpegFrame = 1152;
    int m_positionEnd = 0;

    // Everything below belongs to the worker's thread.
    std::unique_ptr<Mpg123Stream> m_stream;
    QString m_wavPath;
    std::unique_ptr<PulseConnection> m_pulse;
    // A connection being tried while playing silently, and when to try the next one.
    std::unique_ptr<PulseConnection> m_connecting;
    Clock::time_point m_connectingSince;
    Clock::time_point m_nextConnect;
    std::unique_ptr<AudioOutput> m_output;
    std::unique_ptr<WavFileWriter> m_wav;
    std::vector<int16_t> m_buffer;
    std::uint64_t m_epoch = 0;
    std::uint64_t m_seek = 0;
    Mode m_mode = Mode::Stopped;
    bool m_decoding = false;
    int m_startFrame = 0;
    int m_segmentFrame = 0;
    long long m_segmentWritten = 0;
    bool m_endOfStream = false;
    bool m_draining = false;
    int m_lastFrame = -1;
    Clock::time_point m_lastReport;
    Clock::time_point m_nextTick;

    std::thread m_thread;
};
