/*
 * Tests PlaybackSession against the recording FakeMp3Play engine, with no window, by reading three
 * things after each step: the engine calls written to the shared log, the engine's resulting
 * state, and the signals the session emits, which are turned into text in events. Every test
 * starts from make(), which rebuilds the engine and session, wires the file asker and the signal
 * recorders, and optionally makes Song current. A data-driven table covers the transport
 * transitions. Separate tests cover the open delay, position and clock, volume, and the playlist:
 * gapless queueing, skipping unplayable tracks, next and previous, folders and resuming. The list
 * tests need real files, so they build tracks in a temporary directory.
 */
#include "app/PlaybackSession.h"
#include "playlist/PlaylistFile.h"
#include "tests/support/FakeMp3Play.h"
#include "tests/support/TestEnvironment.h"

#include <QDir>
#include <QFile>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>
#include <functional>
#include <memory>

namespace {
// Single-file paths for the transport tests; these are never created on disk, so they serve only
// where the session takes a path without checking it.
const QString Song = QStringLiteral("/music/a.mp3");
const QString Other = QStringLiteral("/music/b.mp3");
} // namespace

// The playback session's transitions, driven against the recording engine: which engine
// calls each operation makes, in order, what it leaves armed, and what it reports. No
// window takes part.
class TestSession : public QObject {
    Q_OBJECT

    QStringList log;
    // Declared before session, so the session, which is given only the raw engine pointer, is
    // destroyed first when the test object goes.
    std::unique_ptr<FakeMp3Play> engine;
    std::unique_ptr<PlaybackSession> session;
    // What the user chooses when asked; empty for a cancel.
    QStringList answer;
    // Counts how many times the session called the file asker, so tests can tell when a question
    // was asked at all.
    int questions = 0;
    // Each session signal is recorded here as a short phrase, such as "file <path>", "opening" or
    // "failed <path>: <reason>", and whole sequences are compared against these phrases.
    QStringList events;

    // A session whose engine is in the given state with Song current (unless noFile), the
    // log and the events cleared.
    void make(PlayState state, bool withFile = true) {
        // Clearing both lists first means a test's expectations cover only what happens after this
        // set-up.
        log.clear();
        events.clear();
        engine = std::make_unique<FakeMp3Play>(&log);
        session = std::make_unique<PlaybackSession>(engine.get());
        // The asker returns whatever answer holds when it is called, so a test sets answer before
        // the call that may ask.
        session->setFileAsker([this] {
            ++questions;
            return answer;
        });
        connect(session.get(), &PlaybackSession::fileChanged, this,
                [this](const QString &path) { events << QStringLiteral("file %1").arg(path); });
        connect(session.get(), &PlaybackSession::playRequested, this,
                [this] { events << QStringLiteral("play requested"); });
        connect(session.get(), &PlaybackSession::opened, this, [this] { events << "opened"; });
        connect(session.get(), &PlaybackSession::openingChanged, this, [this](bool opening) {
            events << (opening ? QStringLiteral("opening") : QStringLiteral("opening ended"));
        });
        connect(session.get(), &PlaybackSession::openFailed, this,
                [this](const QString &path, const QString &reason) {
                    events << QStringLiteral("failed %1: %2").arg(path, reason);
                });
        connect(session.get(), &PlaybackSession::ended, this, [this](bool repeating) {
            events << (repeating ? QStringLiteral("ended, again") : QStringLiteral("ended"));
        });
        // startWith is the only call here that makes a file current; its own signals are cleared
        // so that rows start from an empty event list.
        if (withFile) {
            session->startWith(Song);
            events.clear();
        }
        // The state is forced after startWith, so whatever startWith did to the engine does not
        // decide the starting state.
        engine->state = state;
        // An empty answer is a cancel, so any question left unplanned by a test is cancelled and
        // counted.
        answer.clear();
        questions = 0;
    }

    // True when an open step is armed and waiting to run; the table calls this "armed".
    bool pending() const { return session->openPending(); }

    // Tracks a.mp3, b.mp3, ... in dir; tracks() makes them, so that the list takes them as
    // playable.
    QTemporaryDir dir;
    // Only builds the path; tracks() is what creates the file.
    QString track(const QString &name) { return dir.filePath(name + QStringLiteral(".mp3")); }
    QStringList tracks(const QStringList &names) {
        QStringList paths;
        for (const QString &name : names) {
            QFile file(track(name));
            // An empty file is enough: the list accepts it as playable because it exists and has
            // the .mp3 ending, and the engine is a fake that never reads it.
            if (!file.open(QIODevice::WriteOnly))
                qFatal("cannot make %s", qPrintable(file.fileName()));
            paths << file.fileName();
        }
        return paths;
    }
    // Load chooses the tracks and the chosen first one plays; the log starts after it.
    void playFromLoad(const QStringList &names) {
        // Starts with no current file, so chooseFile asks and the chosen list becomes the
        // playlist.
        make(PlayState::Stopped, false);
        answer = tracks(names);
        QVERIFY(session->chooseFile());
        session->openAndPlay();
        // Completes the pending open so the first track is playing; the log and events are then
        // cleared so the test sees only later calls.
        engine->finishOpen();
        log.clear();
        events.clear();
    }
    QString open(const QString &name) {
        return QStringLiteral("OpenForPlaying(%1)").arg(track(name));
    }
    QString queue(const QString &name) {
        // An empty name gives "QueueNext()", the form expected when nothing is to be queued.
        return QStringLiteral("QueueNext(%1)").arg(name.isEmpty() ? QString() : track(name));
    }
    // State queries are polls rather than transitions, so they are dropped before any call
    // sequence is compared.
    QStringList calls() {
        QStringList made = log;
        made.removeAll(QStringLiteral("State"));
        return made;
    }

private slots:
    // ----- transport -----

    void transitions_data() {
        // Columns: the starting engine state, whether Song is current, the key of the operation to
        // run, the engine calls expected in order, the engine state afterwards, whether an open
        // step is still armed, and the session signals expected as event phrases.
        QTest::addColumn<PlayState>("before");
        QTest::addColumn<bool>("withFile");
        QTest::addColumn<QString>("operation");
        QTest::addColumn<QStringList>("calls");
        QTest::addColumn<PlayState>("after");
        QTest::addColumn<bool>("armed");
        QTest::addColumn<QStringList>("reported");

        const auto stopped = PlayState::Stopped;
        const auto playing = PlayState::Playing;
        const auto paused = PlayState::Paused;
        const QString open = QStringLiteral("OpenForPlaying(%1)").arg(Song);
        const QString openOther = QStringLiteral("OpenForPlaying(%1)").arg(Other);
        const QString failed = "failed " + Song + ": not an MP3";
        // Play with a file only begins the open; the engine stays Stopped until the open finishes,
        // and the open step stays armed.
        QTest::newRow("play a file starts opening it")
            << stopped << true << "play" << QStringList{open} << stopped << true
            << QStringList{"opening", "play requested"};
        QTest::newRow("play a file plays it once open")
            << stopped << true << "play, opened" << QStringList{open, "Play"} << playing << true
            << QStringList{"opening", "play requested", "opening ended"};
        // With no file, Play asks, and a cancelled answer leaves no engine call, no armed step and
        // no signal.
        QTest::newRow("play without a file, cancelled")
            << stopped << false << "play" << QStringList{} << stopped << false << QStringList{};
        // A chosen file stops the engine, becomes current and arms the open step, without opening
        // it yet.
        QTest::newRow("play without a file, chosen")
            << stopped << false << "play, choosing" << QStringList{"Stop"} << stopped << true
            << QStringList{"file " + Other, "play requested"};
        QTest::newRow("pause while playing") << playing << true << "pause" << QStringList{"Pause"}
                                             << paused << false << QStringList{};
        // The same Pause call toggles: from Paused it goes back to Playing.
        QTest::newRow("pause while paused resumes")
            << paused << true << "pause" << QStringList{"Pause"} << playing << false
            << QStringList{};
        QTest::newRow("stop while playing") << playing << true << "stop" << QStringList{"Stop"}
                                            << stopped << false << QStringList{};
        // Without repeat, the end of play stops the engine; with repeat it makes no call, stays
        // Playing and keeps the step armed.
        QTest::newRow("end without repeat stops") << playing << true << "end" << QStringList{"Stop"}
                                                  << stopped << false << QStringList{"ended"};
        QTest::newRow("end with repeat plays again")
            << playing << true << "end, repeating" << QStringList{} << playing << true
            << QStringList{"ended, again"};
        // All three starting states give the same result: one Stop, the new file current and the
        // open step armed.
        QTest::newRow("file handed over while playing")
            << playing << true << "hand over" << QStringList{"Stop"} << stopped << true
            << QStringList{"file " + Other};
        QTest::newRow("file handed over while paused")
            << paused << true << "hand over" << QStringList{"Stop"} << stopped << true
            << QStringList{"file " + Other};
        QTest::newRow("file handed over while stopped")
            << stopped << true << "hand over" << QStringList{"Stop"} << stopped << true
            << QStringList{"file " + Other};
        // Running the open step after a hand-over opens the new file and plays it, and the armed
        // step is used up.
        QTest::newRow("handed-over file opens, then plays")
            << playing << true << "hand over, then open" << QStringList{"Stop", openOther, "Play"}
            << playing << false
            << QStringList{"file " + Other, "opening", "opening ended", "opened"};
        // Once Play has opened the file, the open step only queries the state ("State") instead of
        // opening it a second time.
        QTest::newRow("open step for a file Play started does not open it again")
            << stopped << true << "play, opened, then open" << QStringList{open, "Play", "State"}
            << playing << false
            << QStringList{"opening", "play requested", "opening ended", "opened"};
        // When the step runs while the open started by Play is still in progress, it opens nothing
        // more; "play requested" comes before the open completes.
        QTest::newRow("open step waits for the open Play started")
            << stopped << true << "play, open, then opened" << QStringList{open, "Play"} << playing
            << false << QStringList{"opening", "play requested", "opening ended", "opened"};
        // An open that fails reports the reason the engine gave and never calls Play; the opening
        // span still closes before the failure is reported.
        QTest::newRow("a failed open reports the engine's reason and plays nothing")
            << stopped << true << "open a bad file" << QStringList{open} << stopped << false
            << QStringList{"opening", "opening ended", failed};
        // Two OpenForPlaying calls are expected: the one Play started failed without a report, and
        // the step then tried again, and that second failure is reported.
        QTest::newRow("a file Play could not open is opened again by the step, which fails")
            << stopped << true << "play a bad file, then open" << QStringList{open, open} << stopped
            << false << QStringList{"opening", "play requested", "opening ended",
                                    "opening", "opening ended",  failed};
        QTest::newRow("the open Play started fails while the step waits")
            << stopped << true << "play a bad file, open, then failed" << QStringList{open}
            << stopped << false
            << QStringList{"opening", "play requested", "opening ended", failed};
        // A hand-over during an open closes the opening span before the new file is reported, and
        // the new file's step is left armed.
        QTest::newRow("opening called off by another choice")
            << stopped << true << "open, then hand over" << QStringList{open, "Stop"} << stopped
            << true << QStringList{"opening", "opening ended", "file " + Other};
        QTest::newRow("opening called off by Stop")
            << stopped << true << "open, then stop" << QStringList{open, "Stop"} << stopped << false
            << QStringList{"opening", "opening ended"};
        // FileOpened and OpenFailed that arrive after Stop leave the calls and events just as Stop
        // left them.
        QTest::newRow("a result that comes after Stop is ignored")
            << stopped << true << "open, stop, then a late result" << QStringList{open, "Stop"}
            << stopped << false << QStringList{"opening", "opening ended"};
    }

    void transitions() {
        QFETCH(PlayState, before);
        QFETCH(bool, withFile);
        QFETCH(QString, operation);
        QFETCH(QStringList, calls);
        QFETCH(PlayState, after);
        QFETCH(bool, armed);
        QFETCH(QStringList, reported);
        make(before, withFile);

        // Each entry performs one table operation; the keys must match the operation column
        // exactly, because at() throws for an unknown key.
        const std::map<QString, std::function<void()>> operations = {
            {"play",
             [this] {
                 session->play();
             }},
            {"play, choosing",
             [this] {
                 answer = QStringList{Other};
                 // The QVERIFY inside the lambda returns only from the lambda, so after a failure
                 // the comparisons below still run.
                 QVERIFY(session->play());
             }},
            {"pause",
             [this] {
                 session->pause();
             }},
            {"stop",
             [this] {
                 // The step is armed first, so this row proves that stop disarms it.
                 session->scheduleOpen();
                 session->stop();
             }},
            {"end",
             [this] {
                 // Emitting the engine's own signal imitates the end of play reaching the session.
                 emit engine->PlayEnded();
             }},
            {"end, repeating",
             [this] {
                 session->setRepeat(true);
                 emit engine->PlayEnded();
             }},
            {"hand over",
             [this] {
                 session->takeFileAndPlay(Other);
             }},
            {"play, opened",
             [this] {
                 session->play();
                 engine->finishOpen();
             }},
            {"hand over, then open",
             [this] {
                 session->takeFileAndPlay(Other);
                 session->openAndPlay();
                 // The session must report that it is opening before the engine finishes.
                 QVERIFY(session->opening());
                 engine->finishOpen();
             }},
            {"play, opened, then open",
             [this] {
                 session->play();
                 engine->finishOpen();
                 session->openAndPlay();
             }},
            {"play, open, then opened",
             [this] {
                 session->play();
                 session->openAndPlay();
                 // Checks that the step announced nothing further before the first open completed.
                 QVERIFY(events.endsWith(QStringLiteral("play requested")));
                 engine->finishOpen();
             }},
            {"open a bad file",
             [this] {
                 engine->openError = QStringLiteral("not an MP3");
                 session->openAndPlay();
                 engine->finishOpen();
             }},
            {"play a bad file, then open",
             [this] {
                 engine->openError = QStringLiteral("not an MP3");
                 session->play();
                 engine->finishOpen();
                 session->openAndPlay();
                 engine->finishOpen();
             }},
            {"play a bad file, open, then failed",
             [this] {
                 engine->openError = QStringLiteral("not an MP3");
                 session->play();
                 session->openAndPlay();
                 engine->finishOpen();
             }},
            {"open, then hand over",
             [this] {
                 session->openAndPlay();
                 session->takeFileAndPlay(Other);
                 // The hand-over must cancel the engine's open at once, not merely ignore its
                 // result later.
                 QVERIFY(!engine->opening());
             }},
            {"open, then stop",
             [this] {
                 session->openAndPlay();
                 session->stop();
                 QVERIFY(!engine->opening());
             }},
            {"open, stop, then a late result",
             [this] {
                 session->openAndPlay();
                 session->stop();
                 // Both results are sent after Stop to show that neither one is acted on.
                 emit engine->FileOpened();
                 emit engine->OpenFailed(QStringLiteral("late"));
             }},
        };
        operations.at(operation)();

        // State polls are removed from both the log and the expected calls, since rows list them
        // only as a note of what happened.
        log.removeAll(QStringLiteral("State"));
        calls.removeAll(QStringLiteral("State"));
        QCOMPARE(log, calls);
        QCOMPARE(engine->state, after);
        QCOMPARE(pending(), armed);
        QCOMPARE(events, reported);
        // The session says it is opening from the last begin to the end that follows.
        QCOMPARE(session->opening(), events.lastIndexOf(QStringLiteral("opening")) >
                                         events.lastIndexOf(QStringLiteral("opening ended")));
    }

    // Stop calls off the pending step; the strip's stop stops only the sound, and the file
    // still opens when the step runs.
    void stopAndStopSoundDifferOnThePendingStep() {
        make(PlayState::Playing);
        // The step is armed, then stopSound must leave it armed while stop clears it.
        session->scheduleOpen();
        session->stopSound();
        QVERIFY(pending());
        session->stop();
        QVERIFY(!pending());
    }

    void askingIsOnlyForPlayWithoutAFileAndForLoad() {
        // With Song current, Play must not ask.
        make(PlayState::Stopped);
        session->play();
        QCOMPARE(questions, 0);
        make(PlayState::Stopped, false);
        session->play();
        QCOMPARE(questions, 1);
        // Load asks even when a file is current; a cancel returns false and leaves nothing armed.
        QVERIFY(!session->chooseFile());
        QCOMPARE(questions, 2);
        QVERIFY(!pending());
        answer = QStringList{Other};
        // A chosen file becomes current and arms the step, but Load alone does not request play.
        QVERIFY(session->chooseFile());
        QCOMPARE(session->currentFile(), Other);
        QVERIFY(pending());
        QVERIFY(!events.contains(QStringLiteral("play requested")));
    }

    void openDelayIsOneSecond() {
        make(PlayState::Stopped);
        // The delay timer is found by its object name, so renaming it breaks this test.
        QTimer *delay = session->findChild<QTimer *>(QStringLiteral("openDelay"));
        QVERIFY(delay);
        QCOMPARE(delay->interval(), 1000);
        session->takeFileAndPlay(Other);
        QVERIFY(delay->isActive());
        // A second choice within the second keeps the first one's time.
        const int remaining = delay->remainingTime();
        QTest::qWait(20);
        session->takeFileAndPlay(Song);
        // A smaller remaining time shows that the second call did not restart the timer.
        QVERIFY(delay->remainingTime() < remaining);
    }

    // ----- position -----

    void positionAndJumps() {
        make(PlayState::Playing);
        QSignalSpy moved(session.get(), &PlaybackSession::positionChanged);
        // Two is the frame left by the set-up in make().
        QCOMPARE(session->lastFrame(), 2);
        session->jumpBack();
        emit engine->FramePlayed(1000);
        QCOMPARE(moved.count(), 1);
        QCOMPARE(moved.at(0).at(0).toInt(), 1000);
        QCOMPARE(session->lastFrame(), 1000);
        session->jumpBack();
        session->jumpForward();
        // The expected seeks are -173 = 2 - 175 and 825 = 1000 - 175, so each jump back subtracts
        // 175 frames from the last frame played, with no floor at zero; the forward jump is
        // expected at 1110 while the last frame played is still 1000.
        QCOMPARE(log, QStringList({"Seek(-173)", "Seek(825)", "Seek(1110)"}));
    }

    void clockRunsOneSecondBehind_data() {
        QTest::addColumn<int>("frame");
        QTest::addColumn<int>("elapsed");
        QTest::addColumn<int>("clock");
        // 10 ms frames.
        QTest::newRow("start") << 0 << 0 << 0;
        QTest::newRow("under a second") << 99 << 0 << 0;
        QTest::newRow("one second") << 100 << 1 << 0;
        QTest::newRow("a minute and a second") << 6100 << 61 << 60;
    }
    void clockRunsOneSecondBehind() {
        QFETCH(int, frame);
        QFETCH(int, elapsed);
        QFETCH(int, clock);
        make(PlayState::Playing);
        // The frame length is set before the frame arrives, so both conversions use 10 ms.
        engine->frameMs = 10.0f;
        emit engine->FramePlayed(frame);
        QCOMPARE(session->elapsedSeconds(), elapsed);
        QCOMPARE(session->clockSeconds(), clock);
    }

    // ----- volume -----

    void volume() {
        make(PlayState::Playing);
        // The right channel reads 0 before any volume has been set.
        QVERIFY(!session->volumeRight());
        QSignalSpy changed(session.get(), &PlaybackSession::volumeChanged);
        QSignalSpy atEnd(session.get(), &PlaybackSession::volumeAtEnd);

        session->startAtFullVolume();
        QCOMPARE(session->volumeRight(), 100);
        // Starting at full volume already counts as reaching an end of the range.
        QCOMPARE(atEnd.count(), 1);
        // The drop from 100 to 95 means VolumeStep is 5.
        session->stepVolume(-PlaybackSession::VolumeStep);
        session->setVolume(40);
        QCOMPARE(log, QStringList({"SetVolume(100,100)", "SetVolume(95,95)", "SetVolume(40,40)"}));
        // Only two of the three SetVolume calls emit volumeChanged; its second argument is the
        // right channel.
        QCOMPARE(changed.count(), 2);
        QCOMPARE(changed.last().at(1).toInt(), 40);

        // At the bottom a step down goes to 0 and says so.
        session->setVolume(0);
        // A step down from 0 emits volumeAtEnd again, this time with false, so the argument tells
        // which end was reached.
        session->stepVolume(-PlaybackSession::VolumeStep);
        QCOMPARE(atEnd.count(), 2);
        QCOMPARE(atEnd.last().at(0).toBool(), false);
    }

    // The next file plays at the volume last set, silence included: the bar, the sound and
    // the media controls keep agreeing.
    void openKeepsTheVolumeLastSet() {
        // Zero is tested separately because the volume must hold after an open even when it is
        // silence.
        for (const int level : {0, 30}) {
            make(PlayState::Stopped);
            session->setVolume(level);
            log.clear();
            session->openAndPlay();
            engine->finishOpen();
            // Opening must not send any SetVolume; the level passed earlier has to remain in
            // force.
            QVERIFY2(log.filter(QStringLiteral("SetVolume")).isEmpty(), qPrintable(log.join(' ')));
            QCOMPARE(session->volumeRight(), level);
        }
    }

    // ----- the list -----

    // Load makes the list of what was chosen; the engine has the next track queued as soon
    // as the first plays, and goes on to it without a stop.
    void theListPlaysOnGaplessly() {
        playFromLoad({"a", "b", "c"});
        QCOMPARE(session->playlist()->size(), 3);
        // Once the first track plays, the second is already queued in the engine.
        QCOMPARE(engine->queuedNext(), track("b"));
        QSignalSpy changed(session.get(), &PlaybackSession::trackChanged);
        // startNext imitates the engine moving on to its queued track by itself.
        engine->startNext();
        QCOMPARE(changed.count(), 1);
        QCOMPARE(session->currentFile(), track("b"));
        QCOMPARE(session->playlist()->currentRow(), 1);
        // The move to a new track resets the frame position to 0 and queues the following track,
        // without any Stop.
        QCOMPARE(session->lastFrame(), 0);
        QCOMPARE(calls(), QStringList({queue("c")}));
        QCOMPARE(events, QStringList({"file " + track("b")}));
        // After the last track nothing is queued, and its end stops.
        engine->startNext();
        // The log was not cleared, so an unchanged list means that reaching the last track queued
        // nothing new.
        QCOMPARE(calls(), QStringList({queue("c")}));
        log.clear();
        emit engine->PlayEnded();
        QCOMPARE(calls(), QStringList({"Stop"}));
        // After the end of the last track, the last track stays current.
        QCOMPARE(session->currentFile(), track("c"));
    }

    // Without a queued track (the engine could not have it ready), the end opens the next
    // one at once; with repeat-all the first follows the last.
    void theEndOpensTheNextTrack_data() {
        QTest::addColumn<bool>("repeatAll");
        QTest::addColumn<QStringList>("atFirstEnd");
        QTest::addColumn<QStringList>("afterLast");
        QTest::newRow("stops after the last")
            << false << QStringList{"Stop", open("b")} << QStringList{"Stop"};
        QTest::newRow("repeat-all starts again")
            << true << QStringList{"Stop", open("b"), queue("a")}
            << QStringList{"Stop", open("a"), queue("b")};
    }
    void theEndOpensTheNextTrack() {
        QFETCH(bool, repeatAll);
        QFETCH(QStringList, atFirstEnd);
        QFETCH(QStringList, afterLast);
        playFromLoad({"a", "b"});
        session->playlist()->setRepeatAll(repeatAll);
        log.clear();
        emit engine->PlayEnded();
        QCOMPARE(calls(), atFirstEnd);
        QCOMPARE(session->currentFile(), track("b"));
        // The open after an end runs at once, not through the delayed open step.
        QVERIFY(!pending());
        engine->finishOpen();
        log.clear();
        emit engine->PlayEnded();
        QCOMPARE(calls(), afterLast);
    }

    // A missing track is passed over; one that cannot be opened is marked and passed over
    // without a message, whether the end or the queue found it out.
    void unplayableTracksArePassedOver() {
        playFromLoad({"a", "b", "c", "d"});
        // Removing b's file makes it missing before the session reaches it.
        QFile::remove(track("b"));
        emit engine->PlayEnded();
        QCOMPARE(session->currentFile(), track("b"));
        engine->openError = QStringLiteral("not an MP3");
        log.clear();
        engine->finishOpen();
        // The failed open of b moves straight on: Stop, open c, queue d.
        QCOMPARE(calls(), QStringList({"Stop", open("c"), queue("d")}));
        // The entry is marked Missing, not Unplayable, because its file is gone even though the
        // engine gave a format error.
        QCOMPARE(session->playlist()->at(1).mark, PlaylistEntry::Mark::Missing);
        QVERIFY(events.filter(QStringLiteral("failed")).isEmpty());
        engine->openError.clear();
        engine->finishOpen();
        QCOMPARE(engine->queuedNext(), track("d"));
        // A queued track that fails is marked Unplayable while c keeps playing, and with d ruled
        // out there is no next track.
        engine->failNext(QStringLiteral("not an MP3"));
        QCOMPARE(session->playlist()->at(3).mark, PlaylistEntry::Mark::Unplayable);
        QCOMPARE(session->currentFile(), track("c"));
        QVERIFY(!session->canGoNext());
    }

    // A track chosen by hand that cannot be opened is reported, as a single file is.
    void aChosenTrackThatFailsIsReported() {
        playFromLoad({"a", "b"});
        engine->openError = QStringLiteral("not an MP3");
        // Choosing a row by hand is the case in which a failure is reported, unlike failures met
        // while playing on.
        session->playRow(1);
        engine->finishOpen();
        QCOMPARE(events.filter(QStringLiteral("failed")),
                 QStringList({"failed " + track("b") + ": not an MP3"}));
    }

    void nextAndPrevious() {
        playFromLoad({"a", "b", "c"});
        QVERIFY(session->canGoNext());
        QVERIFY(!session->canGoPrevious());
        QVERIFY(session->next());
        // The track after it is queued while it opens.
        QCOMPARE(calls(), QStringList({"Stop", open("b"), queue("c")}));
        QVERIFY(!pending());
        engine->finishOpen();
        // Well into a track, Previous goes back to its start; near its start, to the one
        // before.
        emit engine->FramePlayed(400);
        log.clear();
        QVERIFY(session->previous());
        QCOMPARE(calls(), QStringList({"Seek(0)"}));
        emit engine->FramePlayed(10);
        log.clear();
        QVERIFY(session->previous());
        QCOMPARE(calls(), QStringList({"Stop", open("a"), queue("b")}));
        QCOMPARE(session->playlist()->currentRow(), 0);
        engine->finishOpen();
        // At the first row Previous can succeed only if repeat-all is on.
        QVERIFY(!session->previous() || session->playlist()->repeatAll());
    }

    // What the engine has queued follows the list: a change of order, of the modes, and
    // the Repeat button, which plays the current file again instead.
    void theQueueFollowsTheList() {
        playFromLoad({"a", "b", "c"});
        // Moving row 2 to position 1 gives a, c, b, so c becomes the next track and is queued.
        session->playlist()->move({2}, 1);
        QCOMPARE(engine->queuedNext(), track("c"));
        session->setRepeat(true);
        // With Repeat on, the current file plays again, so nothing is queued.
        QCOMPARE(engine->queuedNext(), QString());
        session->setRepeat(false);
        QCOMPARE(engine->queuedNext(), track("c"));
        session->stop();
        // Stop clears the queue as well, and a reorder made while stopped makes no engine call.
        QCOMPARE(engine->queuedNext(), QString());
        log.clear();
        session->playlist()->reverse();
        QCOMPARE(calls(), QStringList());
    }

    // A second start or the media controls add to the list; a drop replaces it, and the
    // old list can be had back.
    void filesFromOutside() {
        playFromLoad({"a", "b"});
        // A file handed over is added to the list rather than replacing it, and it waits for the
        // open step.
        session->takeFileAndPlay(track("c"));
        QCOMPARE(session->playlist()->size(), 3);
        QCOMPARE(session->currentFile(), track("c"));
        QVERIFY(pending());
        session->replaceAndPlay(tracks({"d", "e"}));
        QCOMPARE(session->playlist()->size(), 2);
        QCOMPARE(session->currentFile(), track("d"));
        // undo brings back the three-entry list that the drop replaced.
        QVERIFY(session->playlist()->undo());
        QCOMPARE(session->playlist()->size(), 3);
    }

    // A folder is found in the background; its first file is taken when it arrives.
    void aFolderPlaysItsFirstFile() {
        make(PlayState::Stopped, false);
        QDir(dir.path()).mkpath(QStringLiteral("album"));
        // The names make the order visible: "2 two" is expected before "10 ten", so the numbers in
        // the names sort by value, not character by character.
        for (const char *name : {"album/10 ten.mp3", "album/2 two.mp3"})
            QFile(dir.filePath(QLatin1String(name))).open(QIODevice::WriteOnly);
        // The plain file is current at once, while the folder's files arrive later, which is why
        // QTRY is needed for the size.
        session->startWithList({tracks({"a"}).constFirst(), dir.filePath(QStringLiteral("album"))});
        QCOMPARE(session->currentFile(), track("a"));
        QVERIFY(pending());
        QTRY_COMPARE(session->playlist()->size(), 3);
        QCOMPARE(session->playlist()->at(1).path, dir.filePath(QStringLiteral("album/2 two.mp3")));
        // Gathering the folder's files makes no engine calls.
        QVERIFY(calls().isEmpty());

        session->replaceAndPlay({dir.filePath(QStringLiteral("album"))});
        // Right after the drop the folder's first file is not current yet; it becomes current only
        // when the background search delivers it.
        QVERIFY(session->currentFile() != dir.filePath(QStringLiteral("album/2 two.mp3")));
        QTRY_COMPARE(session->currentFile(), dir.filePath(QStringLiteral("album/2 two.mp3")));
    }

    // The list kept from the last run: its current track is the file, and Play starts it
    // where it was left.
    void resumesWhereItWasLeft() {
        make(PlayState::Stopped, false);
        for (const QString &path : tracks({"a", "b"}))
            session->playlist()->insert(session->playlist()->size(),
                                        {PlaylistFile::entryFor(path, {})});
        session->playlist()->setCurrentRow(1);
        // The resume frame is stored without any engine call; it is used only by the next Play.
        session->resumeAt(500);
        QCOMPARE(session->currentFile(), track("b"));
        QVERIFY(calls().isEmpty());
        session->play();
        engine->finishOpen();
        // The seek to the stored frame comes between the open and Play.
        QCOMPARE(calls(), QStringList({open("b"), "Seek(500)", "Play"}));
        // Only the first Play of it resumes.
        session->stop();
        log.clear();
        session->play();
        engine->finishOpen();
        QCOMPARE(calls(), QStringList({open("b"), "Play"}));
    }

    void repeatIsReported() {
        make(PlayState::Stopped);
        QSignalSpy changed(session.get(), &PlaybackSession::repeatChanged);
        session->setRepeat(true);
        // Setting the value that is already set emits nothing, so three calls give two signals.
        session->setRepeat(true);
        session->setRepeat(false);
        QCOMPARE(changed.count(), 2);
        QVERIFY(!session->repeat());
    }
};

// Expands to the test program's main, which runs every private slot of TestSession.
JORVANE_TEST_MAIN(TestSession)
#include "test_session.moc"
