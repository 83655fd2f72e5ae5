#pragma once

#include "tests/engine_play/TagWriter.h"
#include "tests/engine_play/ToneMp3.h"

#include <QList>
#include <QObject>
#include <QTemporaryDir>

#include <memory>

class Mp3Play;
class MonitorRecorder;

// The real playback and decoding engine, on MP3 files the test makes itself: stream
// properties, tags, decoding to WAV (also from bad input), and playback heard on the
// private null sink's monitor.
class Mp3PlayTest : public QObject {
    Q_OBJECT

public:
    Mp3PlayTest();
    ~Mp3PlayTest() override;

private slots:
    void initTestCase();

    void streamProperties_data();
    void streamProperties();
    void fileCutShort();
    void nothingOpen();
    void tags_data();
    void tags();
    void genreNames();

    void streamOutputFormats_data();
    void streamOutputFormats();
    void joinedStreamsCountWhole();
    void cutShortKeepsStartTrimmed_data();
    void cutShortKeepsStartTrimmed();

    void decodeKeepsLengthAndPitch_data();
    void decodeKeepsLengthAndPitch();
    void decodeProgressIsThrottled();
    void decodingInHalvesGivesOneDecodersSamples_data();
    void decodingInHalvesGivesOneDecodersSamples();
    void secondHalfThatDiffersIsNotUsed_data();
    void secondHalfThatDiffersIsNotUsed();
    void placedSamplesEndTheFileOrAreCutOff_data();
    void placedSamplesEndTheFileOrAreCutOff();
    void badDecodeJobs_data();
    void badDecodeJobs();
    void stopCancelsDecodeJob();
    void destroyingEngineCancelsDecodeJob();
    void unopenedFileDoesNotPlay_data();
    void unopenedFileDoesNotPlay();

    void openForPlayingReportsWhatOpenFileReads_data();
    void openForPlayingReportsWhatOpenFileReads();
    void openForPlayingFails_data();
    void openForPlayingFails();
    void damagedFileWithAudioLaterPlays();
    void supersededOpenNeverReports_data();
    void supersededOpenNeverReports();

    void playsToneAtPitchAndLevel();
    void pauseSilencesAndResumes();
    void volumeZeroIsSilent();
    void seekMovesPlayback();
    void seekOutsideTheFile();
    void playEndedOnceAfterLastSample();
    void reopeningStartsAgain();
    void lateEventsOfEarlierFileAreDropped();
    void stopSilencesAtOnce();
    void playsSilentlyWithoutSoundServer();
    void monoPlaysAtPitchAndLength_data();
    void monoPlaysAtPitchAndLength();
    void seekIntoJoinedStream();

    void followOnJoinsDecodesExactly();
    void followOnIsHeardWithoutSeam();
    void queuedFileDropsAndFollows_data();
    void queuedFileDropsAndFollows();
    void slowOpenFollowsWithoutUnderrun_data();
    void slowOpenFollowsWithoutUnderrun();

private:
    void makeBadInputs();
    QString fixture(const QString &name, const ToneMp3 &tone, int *audioFrames = nullptr);
    QString path(const QString &name) const;
    // Waits until the engine reports a frame at or past the given one.
    static bool waitForFrame(Mp3Play &engine, int frame, int timeoutMs);

    QTemporaryDir m_dir;
    // Listens to the null sink for the whole run; none without a sound server.
    std::unique_ptr<MonitorRecorder> m_recorder;
    // A three-second 1 kHz tone at half scale, 44.1 kHz stereo, 128 kbps with Info frame.
    QString m_tone;
    int m_toneFrames = 0;
    // Two 2-second VBR tones joined end to end (1 kHz, then 1.5 kHz), and its frame
    // count: both streams and the second one's Info frame, which decodes as silence.
    QString m_joined;
    int m_joinedFrames = 0;
    // A long tone, for jobs that must still be running when they are interrupted.
    QString m_longTone;
    // One 1 kHz tone at half scale, 44.1 kHz stereo, cut into three parts of 1.3 s,
    // 0.77 s and 2.1 s (none of them a whole number of MPEG frames), each encoded alone.
    QStringList m_parts;
};

Q_DECLARE_METATYPE(ToneMp3)
Q_DECLARE_METATYPE(TagWriter)
