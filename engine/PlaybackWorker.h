#pragma once

#include "engine/AudioOutput.h"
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
#include <optional>
#include <thread>
#include <vector>

class FileOpener;
class Mpg123Stream;
class PeakTap;
class PulseConnection;
class WavDecodeJob;

// What the worker reports. epoch and seek identify the last load or stop, and the
// last seek, that the worker had carried out when it made the event; track counts the
// queued files that took over since that load (0 for the loaded file itself). While a
// file plays, Frame events come only where the position jumps (a seek, the end); the
// position in between is read with PlaybackWorker::position(). Opened and NextStarted
// carry what the open found (stream, tags, file size in bytes); OpenFailed and NextFailed
// carry the reason in message, NextFailed also the queued file's path.
struct PlaybackEvent {
    enum class Kind { Frame, Ended, Failed, Opened, OpenFailed, NextStarted, NextFailed };
    Kind kind = Kind::Frame;
    std::uint64_t epoch = 0;
    std::uint64_t seek = 0;
    std::uint64_t track = 0;
    int frame = 0;
    QString message;
    QString path;
    Mp3StreamInfo info;
    Mp3Tags tags;
    long long fileSize = 0;
};

// Plays one MP3 stream through the sound server, or decodes it as fast as it can into
// a WAV file, on a thread of its own. Without a sound server it plays silently at the
// pace of the clock and keeps trying the server; once one answers, the sound goes on
// from where the clock is. The server holds a second or two of sound, so the thread
// wakes only a few times a second while playing.
// A file queued to follow is opened by a FileOpener on a thread of its own. Its samples
// go into the same output stream straight after the current file's last one when its
// rate and channels match (a new stream after a drain otherwise), and it takes over,
// reported as NextStarted, when its first sample is heard. A new output stream opened
// before that holds nothing of the queued file: a seek goes on at its frame, replacing
// or dropping the queued file at the current file's sample heard, and a file still
// queued follows again from its own start.
// When the current file's last sample is written before the queued file is open (or
// with none queued yet, when the file took over from a queued one or is itself queued
// and not heard yet, so that its owner may still queue the next), the output plays on
// without a drain while it holds more than kDrainMargin (a quarter of a
// second) of sound, and once it has been heard out the worker waits at most
// kLateNextWait (half a second) for the open before it ends the file and gives the
// queued one up; a file that opens in that wait starts in a new output stream.
// Threads: the public methods are called on the owning thread only and return at once,
// except position(), which any thread may call; the work and the event sink run on the
// worker's thread. Destroying the worker stops its thread; a WAV job still running is
// cancelled and leaves no file, and an open still scanning its file is given up.
// Where playback is heard, in frames of the stream (with the fraction of the frame
// heard so far), for the load or stop `epoch`, the seek `seek` and the file `track`
// (as in PlaybackEvent); nothing of it is valid before the worker has started playing
// that load.
struct PlaybackPosition {
    std::uint64_t epoch = 0;
    std::uint64_t seek = 0;
    std::uint64_t track = 0;
    double frame = 0.0;
    bool running = false;
    bool valid = false;
};

class PlaybackWorker {
public:
    using EventSink = std::function<void(const PlaybackEvent &)>;

    // With outputs, playback goes to the outputs it makes and never to a sound server.
    PlaybackWorker(EventSink sink, PeakTap &tap, AudioOutputFactory outputs = {});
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
    // path is to follow the loaded file without a gap; ticket (counting up, never 0)
    // names it in NextFailed. An empty path drops the queued file; so do a load, an
    // open and a stop. Queuing the file already queued keeps it as it is. Ignored for a
    // WAV job.
    void queueNext(std::uint64_t ticket, const QString &path);
    void play();
    void setPaused(bool paused);
    void stop(std::uint64_t epoch);
    // Below 0 plays from frame 0; at or beyond the end ends the stream, or moves on to
    // the queued file. A seek meant for a track that has since been followed by
    // another is not carried out.
    void seek(std::uint64_t serial, int frame, std::uint64_t track);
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
        enum class Kind {
            Load,
            Open,
            Queue,
            NextOpened,
            Play,
            Pause,
            Resume,
            Stop,
            Seek,
            Gain,
            Quit
        };
        explicit Command(Kind what, std::uint64_t number = 0, int at = 0)
            : kind(what), serial(number), frame(at) {}
        Kind kind;
        std::uint64_t serial;
        int frame;
        // The track a Seek is meant for.
        std::uint64_t track = 0;
        std::unique_ptr<Mpg123Stream> stream;
        // The WAV path of a Load, the file of an Open or a Queue.
        QString wavPath;
        QString path;
        // What the opener found for a NextOpened (stream is the one above).
        Mp3Tags tags;
        long long fileSize = 0;
        QString error;
    };
    // The file queued to follow the current one: opening while ticket is set and stream
    // is not; `startsAt` is the output frame where its first sample was written, when
    // its samples follow the current file's in the output stream.
    struct QueuedFile {
        std::uint64_t ticket = 0;
        QString path;
        std::unique_ptr<Mpg123Stream> stream;
        Mp3Tags tags;
        long long fileSize = 0;
        std::optional<long long> startsAt;
    };

    void send(Command command);
    // Owner's thread: a load, open or stop numbered epoch is on its way.
    void supersede(std::uint64_t epoch);
    void install(std::uint64_t epoch, std::unique_ptr<Mpg123Stream> stream, const QString &wavPath);
    void openForPlaying(std::uint64_t epoch, const QString &path);
    void queue(std::uint64_t ticket, const QString &path);
    void nextOpened(Command &command);
    void dropNext();
    bool nextOpening() const { return m_next.ticket != 0 && !m_next.stream; }
    // Whether the queued file is open and plays in the output stream now open.
    bool nextFitsOutput() const;
    // Where the current file is heard, as the frame and the stream's sample.
    double heardFrame(long long heard) const;
    long long heardSample(long long heard) const;
    void restartAtHeard();
    bool followOn();
    void handOverIfHeard(long long heard);
    void startNext(bool paused);
    PlaybackEvent nextStarted(QueuedFile &file);
    bool waitsForNext(long long heard);
    PlaybackEvent event(PlaybackEvent::Kind kind) const;
    void run();
    void handle(Command &command);
    void startPlaying();
    void startSegment(int frame, bool paused);
    void openSegment(double frame, bool paused);
    void endSegment();
    void ensureOutput();
    void useOutput(std::unique_ptr<AudioOutput> output);
    void useBuffer(size_t samples);
    void fallBackToSilence();
    void tryServerAgain();
    std::function<void()> serverChanged();
    int clockFrame();
    void playStep();
    void fill();
    Mpg123Stream &feed() const;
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
    AudioOutputFactory m_outputs;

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
    std::uint64_t m_positionTrack = 0;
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
    std::unique_ptr<WavDecodeJob> m_wav;
    std::vector<int16_t> m_buffer;
    QueuedFile m_next;
    std::uint64_t m_epoch = 0;
    std::uint64_t m_seek = 0;
    std::uint64_t m_track = 0;
    Mode m_mode = Mode::Stopped;
    bool m_decoding = false;
    int m_startFrame = 0;
    // The output stream now open: where the current file's part of it starts (an output
    // frame, after the files it followed), which frame and sample of the file that is,
    // and the frames written to it.
    long long m_segmentOffset = 0;
    double m_segmentFrame = 0.0;
    long long m_segmentSample = 0;
    long long m_segmentWritten = 0;
    int m_outputRate = 0;
    int m_outputChannels = 0;
    // The stream being written (the queued file once it follows) has no more samples.
    bool m_endOfStream = false;
    bool m_draining = false;
    bool m_playingNow = false;
    // When the output had played out everything, with a queued file still opening.
    std::optional<Clock::time_point> m_drainedAt;
    // NextStarted of a queued file that starts a new output stream, posted once the
    // stream is heard.
    std::optional<PlaybackEvent> m_announcement;
    int m_lastFrame = -1;
    Clock::time_point m_lastReport;
    Clock::time_point m_nextTick;

    std::thread m_thread;
    // Declared last: destroyed first, so that its thread no longer sends commands.
    std::unique_ptr<FileOpener> m_opener;
};
