/*
 * These tests drive the encoder, decoder and properties windows through their children, looked up
 * by object name. The helpers press skin pictures with the mouse and fire timers' timeout at once
 * instead of waiting. The Encoder and Decoder fixtures give each window a factory that builds a
 * logging fake engine. Messages and Dialogs install global hooks in their constructors and remove
 * them in their destructors, so they must not outlive the test that made them. Most tests show a
 * window, click or emit engine signals, then compare the engine log, the pictures shown, the four
 * flash timers running and the text in boxes.
 */
#include "AudioFixture.h"
#include "engine/Mp3Enc.h"
#include "platform/CommonDialog.h"
#include "platform/MessageBox.h"
#include "platform/SkinPicture.h"
#include "tests/support/FakeMp3Enc.h"
#include "tests/support/FakeMp3Play.h"
#include "tests/support/MessageBoxProbe.h"
#include "tests/support/TestEnvironment.h"
#include "tools/DecoderWindow.h"
#include "tools/EncoderWindow.h"
#include "tools/PropertiesWindow.h"
#include "tools/ToolControls.h"

#include <QAbstractButton>
#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QDir>
#include <QFile>
#include <QFileDialog>
#include <QLabel>
#include <QLineEdit>
#include <QLocale>
#include <QMessageBox>
#include <QPlainTextEdit>
#include <QPointer>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QTimer>
#include <sndfile.h>

namespace {

// The search covers every descendant of the form's window. A missing name ends the whole run with
// qFatal, because every caller dereferences the result at once. The default type suits the many
// calls that want a skin picture.
template <typename T = SkinPicture> T *control(Form &form, const char *name) {
    T *found = form.window()->findChild<T *>(QLatin1String(name));
    if (!found)
        qFatal("no control %s", name);
    return found;
}

// Timers are children of the window too, so they are found by object name like any control.
QTimer *timer(Form &form, const char *name) {
    return control<QTimer>(form, name);
}

// Runs what the timer's expiry runs, without waiting for it.
void tick(Form &form, const char *name) {
    // The signal is emitted on the calling thread, so the connected slot runs before this returns,
    // whatever the timer's interval and whether or not it is active. A failed QVERIFY here returns
    // only from tick, and the calling test goes on.
    QVERIFY(QMetaObject::invokeMethod(timer(form, name), "timeout"));
}

void press(SkinPicture *picture, Qt::MouseButton button = Qt::LeftButton) {
    // Every press lands at (3,3), just inside the picture's corner, with no keyboard modifiers.
    QTest::mousePress(picture, button, {}, QPoint(3, 3));
}

void release(SkinPicture *picture, Qt::MouseButton button = Qt::LeftButton) {
    QTest::mouseRelease(picture, button, {}, QPoint(3, 3));
}

// Press and release at the same point. Tests that inspect the state between them call press and
// release themselves.
void click(SkinPicture *picture) {
    press(picture);
    release(picture);
}

// Catches the message boxes of the windows for the life of the object.
struct Messages {
    QStringList shown;
    Messages() {
        // The hook replaces the real box. It checks that every box carries the application title
        // and keeps only the text, in the order shown.
        setMessageBoxHook([this](const QString &text, const QString &title) {
            QCOMPARE(title, applicationTitle());
            shown << text;
        });
    }
    // Capture of this means the hook must be cleared before the list is destroyed, or a later box
    // would write into freed memory.
    ~Messages() { setMessageBoxHook({}); }
};

// Answers the file dialogs from a queue (an empty answer is a cancel) and records what
// each dialog was shown with.
struct Dialogs {
    QStringList answers;
    QStringList seen;
    Dialogs() {
        CommonDialog::setScriptForTesting(
            [this](const CommonDialog &dialog, CommonDialog::Mode mode) {
                // Each record is "open" or "save", the filter, and the name the dialog starts
                // with. This is how a test sees that one dialog was seeded with an earlier answer.
                seen << QStringLiteral("%1|%2|%3")
                            .arg(mode == CommonDialog::Mode::Open ? "open" : "save",
                                 dialog.filter(), dialog.fileName());
                // Answers are taken front to back. Once the queue is empty, every further dialog
                // is cancelled.
                const QString answer = answers.isEmpty() ? QString() : answers.takeFirst();
                // An empty answer becomes std::nullopt, which the dialog reports as a cancel.
                return answer.isEmpty() ? std::optional<QString>() : std::optional<QString>(answer);
            });
    }
    // Cleared for the same reason as the Messages hook: the lambda points at this object.
    ~Dialogs() { CommonDialog::setScriptForTesting({}); }
};

// Members are destroyed in reverse order, so the form, and the engine it owns, go before log, into
// which that engine writes. engine is a QPointer, so it turns null once the form deletes the
// engine, and made counts how many engines the form asked for.
struct Encoder {
    QStringList log;
    QPointer<FakeMp3Enc> engine;
    int made = 0;
    EncoderWindow form;
    Encoder() {
        // The factory runs each time the form needs an engine. It keeps a raw pointer before
        // handing ownership to the form.
        form.setEngineFactory([this]() -> std::unique_ptr<AbstractMp3Enc> {
            auto fake = std::make_unique<FakeMp3Enc>(&log);
            engine = fake.get();
            ++made;
            return fake;
        });
    }
    // The percentage box, read as text so that "000" and "100" can be told apart.
    QString percent() { return control<QLineEdit>(form, "percentDone")->text(); }
};

struct Decoder {
    QStringList log;
    QPointer<FakeMp3Play> engine;
    int made = 0;
    DecoderWindow form;
    Decoder() {
        // Same pattern as Encoder. log is declared before form, so it outlives the fake player.
        form.setEngineFactory([this]() -> std::unique_ptr<AbstractMp3Play> {
            auto fake = std::make_unique<FakeMp3Play>(&log);
            engine = fake.get();
            ++made;
            return fake;
        });
    }
    // The frame box, which holds at most three characters.
    QString box() { return control<QLineEdit>(form, "framePosition")->text(); }
};

// The result keeps the order of names, not the order of the window, so expected lists must follow
// the names given. A name with no picture aborts the run.
QStringList shownOf(Form &form, const QStringList &names) {
    QStringList shown;
    for (const QString &name : names) {
        if (control(form, name.toLatin1().constData())->isShown())
            shown << name;
    }
    return shown;
}

QStringList runningOf(Form &form) {
    QStringList running;
    // The four timers are checked in this fixed order. Every expected list must follow it, and
    // every window passed in must have all four.
    for (const char *name :
         {"beginLitTimer", "beginUnlitTimer", "lightGreenTimer", "lightRedTimer"}) {
        if (timer(form, name)->isActive())
            running << QLatin1String(name);
    }
    return running;
}

void flushDeletes() {
    // Delivers pending deleteLater events for all objects, so anything a window released on Unload
    // or close is gone before a QPointer is checked.
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
}

} // namespace

class TestTools : public QObject {
    Q_OBJECT
private slots:
    void encoderListsHoldTheirItems() {
        Encoder e;
        const auto items = [&](const char *name) {
            QStringList texts;
            auto *box = control<QComboBox>(e.form, name);
            for (int i = 0; i < box->count(); ++i)
                texts << box->itemText(i);
            return texts;
        };
        QCOMPARE(items("sampleRateList"),
                 QStringList({"kHz (Riff) - Rec'd!", "32,000 kHz", "44,100 kHz", "48,000 kHz"}));
        QCOMPARE(items("bitrateList"),
                 QStringList({"KBps", "32 kbps", "48 kbps", "96 kbps", "112 kbps", "128 kbps",
                              "160 kbps", "192 kbps"}));
        // Both lists start on their first item, the one that asks for the input's own rate or for
        // no chosen bit rate.
        QCOMPARE(control<QComboBox>(e.form, "sampleRateList")->currentIndex(), 0);
        QCOMPARE(control<QComboBox>(e.form, "bitrateList")->currentIndex(), 0);
        QVERIFY(e.form.window()->windowFlags().testFlag(Qt::WindowStaysOnTopHint));
        // The window has a fixed size and stays on top of other windows.
        QCOMPARE(e.form.window()->size(), QSize(431, 125));
    }

    // khz and kbps are list indices. Bit rate index n writes the kbps of its item times 1000:
    // index 7, "192 kbps", gives 192000. kbpsAfter is the bit rate list's index once Begin is
    // done.
    void encoderBeginCallOrder_data() {
        QTest::addColumn<int>("khz");
        QTest::addColumn<int>("kbps");
        QTest::addColumn<bool>("downsample");
        QTest::addColumn<bool>("downmix");
        QTest::addColumn<QStringList>("settings");
        QTest::addColumn<int>("kbpsAfter");
        // Rate item 0 sends 0, leaving the input's rate in place. Bit rate item 0 is sent as
        // 128000, and the list then moves to index 5, "128 kbps".
        QTest::newRow("riff, KBps") << 0 << 0 << false << false
                                    << QStringList({"Downsample(false)", "Downmix(false)",
                                                    "OutSampleRate(0)", "OutBitrate(128000)"})
                                    << 5;
        // Rate index 2 is "44,100 kHz" and is sent as 44100.
        QTest::newRow("44100, KBps") << 2 << 0 << false << false
                                     << QStringList({"Downsample(false)", "Downmix(false)",
                                                     "OutSampleRate(44100)", "OutBitrate(128000)"})
                                     << 5;
        QTest::newRow("32000, 32 kbps, both flags")
            << 1 << 1 << true << true
            << QStringList({"Downsample(true)", "Downmix(true)", "OutSampleRate(32000)",
                            "OutBitrate(32000)"})
            << 1;
        QTest::newRow("48000, 192 kbps, downmix")
            << 3 << 7 << false << true
            << QStringList({"Downsample(false)", "Downmix(true)", "OutSampleRate(48000)",
                            "OutBitrate(192000)"})
            << 7;
        QTest::newRow("riff, 48 kbps, downsample")
            << 0 << 2 << true << false
            << QStringList(
                   {"Downsample(true)", "Downmix(false)", "OutSampleRate(0)", "OutBitrate(48000)"})
            << 2;
        QTest::newRow("riff, 96") << 0 << 3 << false << false
                                  << QStringList({"Downsample(false)", "Downmix(false)",
                                                  "OutSampleRate(0)", "OutBitrate(96000)"})
                                  << 3;
        QTest::newRow("riff, 112") << 0 << 4 << false << false
                                   << QStringList({"Downsample(false)", "Downmix(false)",
                                                   "OutSampleRate(0)", "OutBitrate(112000)"})
                                   << 4;
        QTest::newRow("riff, 160") << 0 << 6 << false << false
                                   << QStringList({"Downsample(false)", "Downmix(false)",
                                                   "OutSampleRate(0)", "OutBitrate(160000)"})
                                   << 6;
    }

    void encoderBeginCallOrder() {
        QFETCH(int, khz);
        QFETCH(int, kbps);
        QFETCH(bool, downsample);
        QFETCH(bool, downmix);
        QFETCH(QStringList, settings);
        QFETCH(int, kbpsAfter);
        Encoder e;
        e.form.inputPath = QStringLiteral("/music/in.wav");
        e.form.outputPath = QStringLiteral("/music/out.mp3");
        e.form.Show();
        control<QComboBox>(e.form, "sampleRateList")->setCurrentIndex(khz);
        control<QComboBox>(e.form, "bitrateList")->setCurrentIndex(kbps);
        control<QCheckBox>(e.form, "downsampleBox")->setChecked(downsample);
        control<QCheckBox>(e.form, "downmixBox")->setChecked(downmix);
        // Showing the window and changing the lists make no engine call; only Begin does.
        QVERIFY(e.log.isEmpty());

        // One click gives OpenFiles with both paths, then the four settings in a fixed order
        // (Downsample, Downmix, OutSampleRate, OutBitrate), then Encode.
        click(control(e.form, "begin"));
        QStringList expected = {"OpenFiles(/music/in.wav,/music/out.mp3)"};
        expected << settings << "Encode";
        QCOMPARE(e.log, expected);
        // A chosen bit rate keeps its index. Only item 0 is moved to 5.
        QCOMPARE(control<QComboBox>(e.form, "bitrateList")->currentIndex(), kbpsAfter);
    }

    // The engine keeps the last rate written: the first rate item asks for the input's
    // rate again after a job at a chosen rate.
    void encoderRiffAfterChosenRate() {
        Encoder e;
        e.form.inputPath = QStringLiteral("/music/in.wav");
        e.form.outputPath = QStringLiteral("/music/out.mp3");
        e.form.Show();
        control<QComboBox>(e.form, "sampleRateList")->setCurrentIndex(3);
        click(control(e.form, "begin"));
        // Ending the first job on the same engine lets the second Begin run. The log is cleared so
        // that only the second job's calls are checked.
        emit e.engine->EncodeEnded();
        e.log.clear();
        control<QComboBox>(e.form, "sampleRateList")->setCurrentIndex(0);
        click(control(e.form, "begin"));
        // Rate item 0 is written out again as 0, not skipped.
        QVERIFY(e.log.contains(QStringLiteral("OutSampleRate(0)")));
    }

    // The press starts the light and freezes the flash on the picture it shows; the
    // release puts that picture back.
    void encoderBeginPressAndRelease() {
        Encoder e;
        e.form.inputPath = QStringLiteral("/music/in.wav");
        e.form.outputPath = QStringLiteral("/music/out.mp3");
        e.form.Show();
        // The timer is started and then fired by hand. Its expiry shows beginLit and hands over to
        // beginUnlitTimer, as the next two checks show.
        timer(e.form, "beginLitTimer")->start();
        tick(e.form, "beginLitTimer");
        QCOMPARE(shownOf(e.form, {"begin", "beginLit", "beginPressed"}), QStringList({"beginLit"}));
        QCOMPARE(runningOf(e.form), QStringList({"beginUnlitTimer"}));

        // The press goes to beginLit, the picture then visible. It shows the pressed picture,
        // stops both flash timers and starts the light.
        press(control(e.form, "beginLit"));
        QCOMPARE(shownOf(e.form, {"begin", "beginLit", "beginPressed"}),
                 QStringList({"beginPressed"}));
        QCOMPARE(runningOf(e.form), QStringList({"lightGreenTimer"}));
        // Only beginLit comes back on release. The light keeps running, and the job has been sent,
        // ending with Encode.
        release(control(e.form, "beginLit"));
        QCOMPARE(shownOf(e.form, {"begin", "beginLit", "beginPressed"}), QStringList({"beginLit"}));
        QCOMPARE(runningOf(e.form), QStringList({"lightGreenTimer"}));
        QCOMPARE(e.log.last(), QStringLiteral("Encode"));
    }

    void encoderPercentage_data() {
        QTest::addColumn<int>("count");
        QTest::addColumn<int>("total");
        QTest::addColumn<QString>("shown");
        // The window divides count by total and shows the whole percentage. For example, 1 of 3 is
        // 33.3, shown as "33", and 2 of 3 is 66.7, shown as "67".
        QTest::newRow("1 of 3") << 1 << 3 << "33";
        QTest::newRow("2 of 3") << 2 << 3 << "67";
        // Exact halves round to even: 12.5 gives 12, 37.5 gives 38, 62.5 gives 62.
        QTest::newRow("12.5 to even 12") << 1 << 8 << "12";
        QTest::newRow("37.5 to even 38") << 3 << 8 << "38";
        QTest::newRow("62.5 to even 62") << 5 << 8 << "62";
        // The same rule at the low end: 0.5 gives 0 and 1.5 gives 2.
        QTest::newRow("0.5 to even 0") << 1 << 200 << "0";
        QTest::newRow("1.5 to even 2") << 3 << 200 << "2";
        QTest::newRow("start") << 0 << 500 << "0";
        QTest::newRow("whole") << 500 << 500 << "100";
        // There is no cap at 100: 1013 of 1000 is 101.3, shown as "101".
        QTest::newRow("past the estimate") << 1013 << 1000 << "101";
        // A total of 0 leaves the box at its starting "000" rather than dividing by zero.
        QTest::newRow("no total keeps the box") << 5 << 0 << "000";
    }

    void encoderPercentage() {
        QFETCH(int, count);
        QFETCH(int, total);
        QFETCH(QString, shown);
        Encoder e;
        // Calling window() alone builds the form and, through the factory, the fake engine. The
        // test relies on this, because e.engine is dereferenced next without Show.
        e.form.window();
        // frameCount is the total the window divides by when FrameEncoded arrives.
        e.engine->frameCount = total;
        emit e.engine->FrameEncoded(count);
        QCOMPARE(e.percent(), shown);
    }

    // After the end the light holds its colour and the box "100" until the next job's
    // first progress.
    void encoderEndAndSecondJob() {
        Encoder e;
        e.form.inputPath = QStringLiteral("/music/in.wav");
        e.form.outputPath = QStringLiteral("/music/out.mp3");
        e.form.Show();
        click(control(e.form, "begin"));
        // One tick of the light turns it green, as in flashersAlternate.
        tick(e.form, "lightGreenTimer");
        QCOMPARE(shownOf(e.form, {"lightRed", "lightGreen"}), QStringList({"lightGreen"}));
        e.engine->frameCount = 40;
        // 10 of 40 frames is 25%.
        emit e.engine->FrameEncoded(10);
        QCOMPARE(e.percent(), QStringLiteral("25"));
        // The end shows "100", stops all four timers and leaves green showing.
        emit e.engine->EncodeEnded();
        QCOMPARE(e.percent(), QStringLiteral("100"));
        QVERIFY(runningOf(e.form).isEmpty());
        QCOMPARE(shownOf(e.form, {"lightRed", "lightGreen"}), QStringList({"lightGreen"}));

        // A second Begin restarts the light timer but leaves the box at "100" until progress
        // arrives.
        click(control(e.form, "begin"));
        QCOMPARE(e.percent(), QStringLiteral("100"));
        QCOMPARE(runningOf(e.form), QStringList({"lightGreenTimer"}));
        // The total is still 40, so 2 frames gives 5%.
        emit e.engine->FrameEncoded(2);
        QCOMPARE(e.percent(), QStringLiteral("5"));
    }

    // Each tick swaps its two pictures, starts its partner and stops itself.
    void flashersAlternate_data() {
        QTest::addColumn<bool>("decoder");
        QTest::addColumn<QString>("first");
        QTest::addColumn<QString>("second");
        QTest::addColumn<QString>("pictureA");
        QTest::addColumn<QString>("pictureB");
        QTest::addColumn<int>("interval");
        QTest::newRow("encoder light") << false << "lightGreenTimer"
                                       << "lightRedTimer"
                                       << "lightRed"
                                       << "lightGreen" << 500;
        QTest::newRow("encoder flash") << false << "beginLitTimer"
                                       << "beginUnlitTimer"
                                       << "begin"
                                       << "beginLit" << 500;
        QTest::newRow("decoder flash") << true << "beginLitTimer"
                                       << "beginUnlitTimer"
                                       << "begin"
                                       << "beginLit" << 450;
        QTest::newRow("decoder light") << true << "lightGreenTimer"
                                       << "lightRedTimer"
                                       << "lightRed"
                                       << "lightGreen" << 500;
    }

    void flashersAlternate() {
        QFETCH(bool, decoder);
        QFETCH(QString, first);
        QFETCH(QString, second);
        QFETCH(QString, pictureA);
        QFETCH(QString, pictureB);
        QFETCH(int, interval);
        Encoder e;
        Decoder d;
        // Both windows exist in every row. The cast picks their common base, so one code path
        // checks either.
        Form &form = decoder ? static_cast<Form &>(d.form) : e.form;
        const QStringList pair = {pictureA, pictureB};
        // Both timers of a pair share one interval. Only the decoder's Begin flash uses 450 ms;
        // the others use 500.
        QCOMPARE(timer(form, first.toLatin1().constData())->interval(), interval);
        QCOMPARE(timer(form, second.toLatin1().constData())->interval(), interval);
        // Before any tick, pictureA alone is shown and no timer runs.
        QCOMPARE(shownOf(form, pair), QStringList({pictureA}));
        QVERIFY(runningOf(form).isEmpty());
        // Two full rounds show that the cycle comes back to where it started and repeats.
        for (int round = 0; round < 2; ++round) {
            tick(form, first.toLatin1().constData());
            QCOMPARE(shownOf(form, pair), QStringList({pictureB}));
            QCOMPARE(runningOf(form), QStringList({second}));
            tick(form, second.toLatin1().constData());
            QCOMPARE(shownOf(form, pair), QStringList({pictureA}));
            QCOMPARE(runningOf(form), QStringList({first}));
        }
    }

    // The input dialog starts from the last name either choice returned; the output
    // dialog starts empty, asks before replacing, and a good choice starts the flash.
    void encoderFileChoices() {
        Encoder e;
        Dialogs dialogs;
        e.form.Show();
        // Answers are consumed in click order: output, input, then two cancels.
        dialogs.answers = {"/music/out.mp3", "/music/in.wav", "", ""};
        click(control(e.form, "outputMp3"));
        QCOMPARE(e.form.outputPath, QStringLiteral("/music/out.mp3"));
        QCOMPARE(control<QLabel>(e.form, "outputPathLabel")->text(),
                 QStringLiteral("/music/out.mp3"));
        // A good output choice starts the Begin flash.
        QCOMPARE(runningOf(e.form), QStringList({"beginLitTimer"}));
        click(control(e.form, "inputWav"));
        QCOMPARE(e.form.inputPath, QStringLiteral("/music/in.wav"));
        QCOMPARE(control<QLabel>(e.form, "inputPathLabel")->text(),
                 QStringLiteral("/music/in.wav"));

        // Cancelled output: the path empties, the flash already running goes on.
        click(control(e.form, "outputMp3"));
        QCOMPARE(e.form.outputPath, QString());
        QCOMPARE(control<QLabel>(e.form, "outputPathLabel")->text(), QString());
        QCOMPARE(runningOf(e.form), QStringList({"beginLitTimer"}));
        // Cancelled input: the dialog's name from before the output choice cleared it.
        click(control(e.form, "inputWav"));
        QCOMPARE(e.form.inputPath, QString());

        // The first save starts empty. The open starts from "/music/out.mp3", the output answer.
        // The second save starts empty again. The last open starts empty because the cancelled
        // output cleared the name.
        QCOMPARE(dialogs.seen, QStringList({"save|MP3 Files|*.mp3|ALL Files|*.*|",
                                            "open|WAV Files|*.WAV|ALL Files|*.*|/music/out.mp3",
                                            "save|MP3 Files|*.mp3|ALL Files|*.*|",
                                            "open|WAV Files|*.WAV|ALL Files|*.*|"}));
        // Choosing files never reaches the engine.
        QVERIFY(e.log.isEmpty());
    }

    void encoderReopensAfreshKeepingPaths() {
        Encoder e;
        Dialogs dialogs;
        e.form.Show();
        dialogs.answers = {"/music/in.wav", "/music/out.mp3"};
        click(control(e.form, "inputWav"));
        click(control(e.form, "outputMp3"));
        control<QComboBox>(e.form, "sampleRateList")->setCurrentIndex(2);
        control<QComboBox>(e.form, "bitrateList")->setCurrentIndex(6);
        control<QCheckBox>(e.form, "downmixBox")->setChecked(true);
        // A job is run and a frame reported, so the reset checks below start from a busy window:
        // light green, box at 50%.
        click(control(e.form, "begin"));
        tick(e.form, "lightGreenTimer");
        e.engine->frameCount = 10;
        emit e.engine->FrameEncoded(5);
        QPointer<FakeMp3Enc> first = e.engine;

        // Unload takes the window down; its engine is only released with deleteLater.
        e.form.Unload();
        QVERIFY(!e.form.isLoaded());
        flushDeletes();
        QVERIFY(first.isNull());

        // Show builds a fresh engine, the second from the factory. Labels go back to their
        // placeholders, the box to "000", and the lists, box and pictures to their defaults.
        e.form.Show();
        QCOMPARE(e.made, 2);
        QCOMPARE(control<QLabel>(e.form, "inputPathLabel")->text(),
                 QStringLiteral("Input Path..."));
        QCOMPARE(control<QLabel>(e.form, "outputPathLabel")->text(),
                 QStringLiteral("Output Path..."));
        QCOMPARE(e.percent(), QStringLiteral("000"));
        QCOMPARE(control<QComboBox>(e.form, "sampleRateList")->currentIndex(), 0);
        QCOMPARE(control<QComboBox>(e.form, "bitrateList")->currentIndex(), 0);
        QVERIFY(!control<QCheckBox>(e.form, "downmixBox")->isChecked());
        QCOMPARE(shownOf(e.form, {"lightRed", "lightGreen", "begin", "beginLit", "beginPressed"}),
                 QStringList({"lightRed", "begin"}));
        QVERIFY(runningOf(e.form).isEmpty());

        // The paths survived even though the labels no longer show them: Begin opens the same two
        // files.
        e.log.clear();
        click(control(e.form, "begin"));
        QCOMPARE(e.log.first(), QStringLiteral("OpenFiles(/music/in.wav,/music/out.mp3)"));
    }

    void encoderRefusesJobsWithoutTwoDistinctPaths_data() {
        QTest::addColumn<QString>("input");
        QTest::addColumn<QString>("output");
        QTest::addColumn<QString>("message");
        // Both messages come from ToolControls, so the test does not depend on their wording.
        const QString missing = ToolControls::missingPathsMessage();
        QTest::newRow("nothing chosen") << ""
                                        << "" << missing;
        QTest::newRow("no input") << ""
                                  << "/music/out.mp3" << missing;
        QTest::newRow("no output") << "/music/in.wav"
                                   << "" << missing;
        QTest::newRow("same file") << "/music/a.wav"
                                   << "/music/a.wav" << ToolControls::sameFileMessage();
        // The window compares resolved paths: "/music/../music/./a.wav" names the same file as
        // "/music/a.wav".
        QTest::newRow("same file, other spelling")
            << "/music/a.wav"
            << "/music/../music/./a.wav" << ToolControls::sameFileMessage();
    }

    void encoderRefusesJobsWithoutTwoDistinctPaths() {
        QFETCH(QString, input);
        QFETCH(QString, output);
        QFETCH(QString, message);
        Encoder e;
        Messages messages;
        e.form.inputPath = input;
        e.form.outputPath = output;
        e.form.Show();
        click(control(e.form, "begin"));
        QCOMPARE(messages.shown, QStringList({message}));
        QVERIFY(e.log.isEmpty());
        QVERIFY(runningOf(e.form).isEmpty());
        // A refusal shows neither the flash nor the pressed picture, and the light stays red.
        QCOMPARE(shownOf(e.form, {"lightRed", "begin", "beginPressed"}),
                 QStringList({"lightRed", "begin"}));
    }

    void sameFileSeesThroughLinks() {
        TestEnvironment here;
        const QString root = here.path();
        QDir(root).mkpath(QStringLiteral("real"));
        // A symbolic link "alias" pointing at the "real" folder.
        QVERIFY(QFile::link(root + "/real", root + "/alias"));
        QFile wav(root + "/real/a.wav");
        QVERIFY(wav.open(QIODevice::WriteOnly));
        wav.close();
        // An existing file reached through either folder is the same file.
        QVERIFY(ToolControls::sameFile(root + "/real/a.wav", root + "/alias/a.wav"));
        // A file that does not exist yet still matches through the linked folder.
        QVERIFY(ToolControls::sameFile(root + "/real/new.mp3", root + "/alias/new.mp3"));
        // Different names in one folder are different files.
        QVERIFY(!ToolControls::sameFile(root + "/real/a.wav", root + "/real/a.mp3"));
    }

    // A refusal while a job runs leaves the running job's light alone.
    void encoderRefusalDuringJobKeepsLight() {
        Encoder e;
        Messages messages;
        e.form.inputPath = QStringLiteral("/music/in.wav");
        e.form.outputPath = QStringLiteral("/music/out.mp3");
        e.form.Show();
        click(control(e.form, "begin"));
        // The output is cleared while the first job runs, so the second Begin is refused.
        e.form.outputPath.clear();
        click(control(e.form, "begin"));
        QCOMPARE(messages.shown.size(), 1);
        // The refusal made one box, and the running job's light timer goes on.
        QCOMPARE(runningOf(e.form), QStringList({"lightGreenTimer"}));
    }

    void encoderFailureShowsEngineMessage() {
        Encoder e;
        Messages messages;
        e.form.inputPath = QStringLiteral("/music/in.wav");
        e.form.outputPath = QStringLiteral("/music/out.mp3");
        e.form.Show();
        click(control(e.form, "begin"));
        e.engine->frameCount = 100;
        emit e.engine->FrameEncoded(40);
        // The engine's text is shown word for word, as the only message.
        emit e.engine->Error(QStringLiteral("Cannot read \"/music/in.wav\"."));
        QCOMPARE(messages.shown, QStringList({"Cannot read \"/music/in.wav\"."}));
        // The box keeps the last progress: 40 of 100 frames.
        QCOMPARE(e.percent(), QStringLiteral("40"));
        QVERIFY(runningOf(e.form).isEmpty());
    }

    // The rate list's tooltip names the rate the job really writes: the rate chosen (the
    // input's own for the first item), halved when downsampling, then moved to the nearest
    // rate MP3 allows at the bit rate. The job is run and its MP3 read back to prove it.
    void encoderRateTipNamesTheRateWritten_data() {
        QTest::addColumn<int>("inputRate");
        QTest::addColumn<int>("khz");
        QTest::addColumn<int>("kbps");
        QTest::addColumn<bool>("downsample");
        QTest::addColumn<int>("written");
        // For example, a 48 kHz input at 32,000 halved gives 16,000, which 96 kbps allows, so
        // 16,000 is written.
        QTest::newRow("48k, 32,000 halved at 96") << 48000 << 1 << 3 << true << 16000;
        // Here 32,000 halved is 16,000, but at 192 kbps the nearest rate allowed is 32,000.
        QTest::newRow("22k, 32,000 halved at 192") << 22050 << 1 << 7 << true << 32000;
        QTest::newRow("input's rate") << 44100 << 0 << 0 << false << 44100;
        QTest::newRow("input's rate halved") << 44100 << 0 << 5 << true << 22050;
        // The same 8 kHz input is raised to 32,000 at 192 kbps, but kept at 8,000 at 32 kbps.
        QTest::newRow("8k input at 192") << 8000 << 0 << 7 << false << 32000;
        QTest::newRow("8k input at 32") << 8000 << 0 << 1 << false << 8000;
        QTest::newRow("48,000 halved at 160") << 44100 << 3 << 6 << true << 24000;
        QTest::newRow("44,100 at 48") << 44100 << 2 << 2 << false << 44100;
    }
    void encoderRateTipNamesTheRateWritten() {
        QFETCH(int, inputRate);
        QFETCH(int, khz);
        QFETCH(int, kbps);
        QFETCH(bool, downsample);
        QFETCH(int, written);
        QTemporaryDir dir;
        const QString input = dir.filePath(QStringLiteral("in.wav"));
        // Writes a real WAV at inputRate for the real engine to read, and checks that something
        // was written.
        QVERIFY(AudioFixture::writeTone(input, SF_FORMAT_PCM_16, inputRate, 2, 0.5, 440) > 0);
        Messages messages;
        Dialogs dialogs;
        EncoderWindow form;
        AbstractMp3Enc *engine = nullptr;
        // The real encoder, not the fake. Its pointer is kept so that a spy can wait on its end
        // signal.
        form.setEngineFactory([&engine]() -> std::unique_ptr<AbstractMp3Enc> {
            auto real = std::make_unique<Mp3Enc>();
            engine = real.get();
            return real;
        });
        form.Show();
        auto *rates = control<QComboBox>(form, "sampleRateList");
        // Before an input is chosen, only the tooltip's first line is checked.
        QVERIFY(
            rates->toolTip().startsWith(QStringLiteral("Select Output kHz (Riff Header Rec'd)\n")));
        dialogs.answers << input;
        click(control(form, "inputWav"));
        rates->setCurrentIndex(khz);
        control<QComboBox>(form, "bitrateList")->setCurrentIndex(kbps);
        control<QCheckBox>(form, "downsampleBox")->setChecked(downsample);
        // The rate is written with English digit grouping, so 44100 appears as "44,100".
        QCOMPARE(rates->toolTip(), QStringLiteral("Select Output kHz (Riff Header Rec'd)\n"
                                                  "This job writes an MP3 of %1 Hz.")
                                       .arg(QLocale(QLocale::English).toString(written)));

        form.outputPath = dir.filePath(QStringLiteral("out.mp3"));
        // The spy is attached before the click, so that an end signal emitted during the job is
        // counted.
        QSignalSpy ended(engine, &AbstractMp3Enc::EncodeEnded);
        click(control(form, "begin"));
        // The test waits up to 30 seconds for the real encode to finish.
        QTRY_COMPARE_WITH_TIMEOUT(ended.count(), 1, 30000);
        QCOMPARE(messages.shown, QStringList());
        // The MP3 written is decoded, and its rate must equal the one the tooltip named.
        QCOMPARE(AudioFixture::decodeMp3(form.outputPath).pcm.rate, written);
    }

    void decoderBeginCallOrder() {
        Decoder d;
        d.form.inputPath = QStringLiteral("/music/in.mp3");
        d.form.outputPath = QStringLiteral("/music/out.wav");
        d.form.Show();
        // The flash is running before the press, so the press can be seen to stop it.
        timer(d.form, "beginLitTimer")->start();
        // The decoder's press already shows the pressed picture and starts the light, but makes no
        // engine call.
        press(control(d.form, "begin"));
        QCOMPARE(runningOf(d.form), QStringList({"lightGreenTimer"}));
        QCOMPARE(shownOf(d.form, {"begin", "beginLit", "beginPressed"}),
                 QStringList({"beginPressed"}));
        QVERIFY(d.log.isEmpty());
        // The job is sent on release: OpenFile with both paths, then Play. The plain Begin picture
        // comes back.
        release(control(d.form, "begin"));
        QCOMPARE(d.log, QStringList({"OpenFile(/music/in.mp3,/music/out.wav)", "Play"}));
        QCOMPARE(shownOf(d.form, {"begin", "beginLit", "beginPressed"}), QStringList({"begin"}));
        QCOMPARE(runningOf(d.form), QStringList({"lightGreenTimer"}));
        QVERIFY(d.form.window()->windowFlags().testFlag(Qt::WindowStaysOnTopHint));
    }

    void decoderFrameBoxKeepsThreeCharacters_data() {
        QTest::addColumn<int>("frame");
        QTest::addColumn<QString>("shown");
        QTest::newRow("0") << 0 << "0";
        QTest::newRow("7") << 7 << "7";
        QTest::newRow("999") << 999 << "999";
        // The box keeps the first three characters of the number, not a rounded value: 1234 gives
        // "123" and 98765 gives "987".
        QTest::newRow("1000") << 1000 << "100";
        QTest::newRow("1234") << 1234 << "123";
        QTest::newRow("98765") << 98765 << "987";
    }

    void decoderFrameBoxKeepsThreeCharacters() {
        QFETCH(int, frame);
        QFETCH(QString, shown);
        Decoder d;
        d.form.window();
        emit d.engine->FramePlayed(frame);
        QCOMPARE(d.box(), shown);
    }

    void decoderEndKeepsLightAndBox() {
        Decoder d;
        d.form.inputPath = QStringLiteral("/music/in.mp3");
        d.form.outputPath = QStringLiteral("/music/out.wav");
        d.form.Show();
        click(control(d.form, "begin"));
        tick(d.form, "lightGreenTimer");
        // 4321 is cut to "432".
        emit d.engine->FramePlayed(4321);
        emit d.engine->PlayEnded();
        QVERIFY(runningOf(d.form).isEmpty());
        QCOMPARE(shownOf(d.form, {"lightRed", "lightGreen"}), QStringList({"lightGreen"}));
        QCOMPARE(d.box(), QStringLiteral("432"));
        // A new Begin keeps the old frame text until the new job reports a frame.
        click(control(d.form, "begin"));
        QCOMPARE(d.box(), QStringLiteral("432"));
    }

    void decoderFileChoices() {
        Decoder d;
        Dialogs dialogs;
        d.form.Show();
        dialogs.answers = {"/music/in.mp3", "/music/out.wav", ""};
        click(control(d.form, "inputMp3"));
        click(control(d.form, "outputWav"));
        QCOMPARE(d.form.inputPath, QStringLiteral("/music/in.mp3"));
        QCOMPARE(d.form.outputPath, QStringLiteral("/music/out.wav"));
        QCOMPARE(control<QLabel>(d.form, "outputPathLabel")->text(),
                 QStringLiteral("/music/out.wav"));
        QCOMPARE(runningOf(d.form), QStringList({"beginLitTimer"}));
        click(control(d.form, "outputWav"));
        QCOMPARE(d.form.outputPath, QString());
        QCOMPARE(runningOf(d.form), QStringList({"beginLitTimer"}));
        // Neither decoder dialog is seeded from the other's answer; both start with an empty name.
        QCOMPARE(dialogs.seen, QStringList({"open|MP3 Files|*.mp3|ALL Files|*.*|",
                                            "save|WAV Files|*.wav|ALL Files|*.*|",
                                            "save|WAV Files|*.wav|ALL Files|*.*|"}));
    }

    // The output dialog's answer gets the format's suffix when its name has no dot of its
    // own; an input keeps the name chosen.
    void outputNameGetsTheFormatsSuffix_data() {
        QTest::addColumn<bool>("encoder");
        QTest::addColumn<QString>("answer");
        QTest::addColumn<QString>("output");
        QTest::newRow("decoder, bare name") << false << QStringLiteral("/music/décodé 660")
                                            << QStringLiteral("/music/décodé 660.wav");
        QTest::newRow("encoder, bare name")
            << true << QStringLiteral("/music/take") << QStringLiteral("/music/take.mp3");
        QTest::newRow("dot in the folder only") << false << QStringLiteral("/music/v1.2/take")
                                                << QStringLiteral("/music/v1.2/take.wav");
        QTest::newRow("own suffix, other case")
            << false << QStringLiteral("/music/take.WAV") << QStringLiteral("/music/take.WAV");
        QTest::newRow("other suffix kept")
            << true << QStringLiteral("/music/take.mp2") << QStringLiteral("/music/take.mp2");
    }
    void outputNameGetsTheFormatsSuffix() {
        QFETCH(bool, encoder);
        QFETCH(QString, answer);
        QFETCH(QString, output);
        Encoder e;
        Decoder d;
        // Both windows derive from JobWindow, which holds the paths; the row picks one.
        JobWindow &form = encoder ? static_cast<JobWindow &>(e.form) : d.form;
        Dialogs dialogs;
        form.Show();
        // The input answer has no suffix, so the test shows that inputs are kept as chosen.
        dialogs.answers = {QStringLiteral("/music/in"), answer};
        click(control(form, encoder ? "inputWav" : "inputMp3"));
        click(control(form, encoder ? "outputMp3" : "outputWav"));
        QCOMPARE(form.inputPath, QStringLiteral("/music/in"));
        QCOMPARE(form.outputPath, output);
        QCOMPARE(control<QLabel>(form, "outputPathLabel")->text(), output);
    }

    // The real save dialog: a bare name typed in comes back with the suffix, and a file
    // that already has the suffixed name is asked about before it would be replaced.
    void saveDialogAddsTheSuffixBeforeAskingToReplace() {
        QTemporaryDir dir;
        CommonDialog dialog;
        dialog.setFilter(QStringLiteral("WAV Files|*.wav|ALL Files|*.*"));
        dialog.setDefaultSuffix(QStringLiteral("wav"));
        QStringList questions;
        int answers = 0;
        // The timer plays the person at the screen: every 10 ms it looks at the active modal
        // widget and answers it.
        QTimer person;
        person.setInterval(10);
        connect(&person, &QTimer::timeout, this, [&] {
            QWidget *modal = QApplication::activeModalWidget();
            if (auto *question = qobject_cast<QMessageBox *>(modal)) {
                questions << question->text();
                // Every replace question is answered No.
                question->button(QMessageBox::No)->click();
            } else if (auto *files = qobject_cast<QFileDialog *>(modal)) {
                // A second file dialog in one session is cancelled. This is how a No ends ShowSave
                // with false.
                if (answers++ > 0) {
                    files->reject();
                    return;
                }
                files->selectFile(dir.filePath(QStringLiteral("song")));
                // Queued: the question comes up inside the accept, and this timer does
                // not fire again while its own handler runs.
                QMetaObject::invokeMethod(files, "accept", Qt::QueuedConnection);
            }
        });
        person.start();
        // With no file present, the first accept succeeds and the bare "song" comes back with the
        // "wav" suffix.
        QVERIFY(dialog.ShowSave(nullptr));
        QCOMPARE(dialog.fileName(), dir.filePath(QStringLiteral("song.wav")));
        QVERIFY(questions.isEmpty());

        // An empty song.wav now exists, so the next save of "song" must ask before replacing it.
        QFile existing(dialog.fileName());
        QVERIFY(existing.open(QIODevice::WriteOnly));
        existing.close();
        answers = 0;
        // No, then the cancel that follows, make ShowSave fail after exactly one question, and
        // that question names the suffixed file.
        QVERIFY(!dialog.ShowSave(nullptr));
        QCOMPARE(questions.size(), 1);
        QVERIFY2(questions.at(0).contains(QStringLiteral("song.wav")), qPrintable(questions.at(0)));
    }

    // Escape closes each tool window as its Exit does; the job windows keep their paths.
    void escapeClosesTheToolWindows_data() {
        QTest::addColumn<QString>("tool");
        QTest::newRow("encoder") << "encoder";
        QTest::newRow("decoder") << "decoder";
        QTest::newRow("properties") << "properties";
    }
    void escapeClosesTheToolWindows() {
        QFETCH(QString, tool);
        Encoder e;
        Decoder d;
        PropertiesWindow properties;
        Form &form = tool == QLatin1String("encoder")   ? static_cast<Form &>(e.form)
                     : tool == QLatin1String("decoder") ? static_cast<Form &>(d.form)
                                                        : properties;
        // The encoder's output is set in every row, so the encoder's path can be checked whichever
        // window Escape closes.
        e.form.outputPath = QStringLiteral("/music/out.mp3");
        form.Show();
        QVERIFY(QTest::qWaitForWindowActive(form.window()));
        // The key goes to the focused child if there is one, otherwise to the window itself.
        QTest::keyClick(form.window()->focusWidget() ? form.window()->focusWidget() : form.window(),
                        Qt::Key_Escape);
        // Escape unloads the form, as Exit does.
        QVERIFY(!form.isLoaded());
        flushDeletes();
        QCOMPARE(e.form.outputPath, QStringLiteral("/music/out.mp3"));
        // A later Show loads the form again.
        form.Show();
        QVERIFY(form.isLoaded());
    }

    // Without an output the engine's OpenFile would play the input aloud.
    void decoderRefusesJobsWithoutTwoDistinctPaths() {
        Decoder d;
        Messages messages;
        d.form.inputPath = QStringLiteral("/music/in.mp3");
        // No output path at all: refused with the missing-paths message.
        d.form.Show();
        click(control(d.form, "begin"));
        // The output equals the input: refused with the same-file message.
        d.form.outputPath = QStringLiteral("/music/in.mp3");
        click(control(d.form, "begin"));
        QCOMPARE(messages.shown, QStringList({ToolControls::missingPathsMessage(),
                                              ToolControls::sameFileMessage()}));
        // Neither refusal reaches the engine, and no timer starts.
        QVERIFY(d.log.isEmpty());
        QVERIFY(runningOf(d.form).isEmpty());
    }

    void decoderFailureShowsEngineMessage() {
        Decoder d;
        Messages messages;
        d.form.inputPath = QStringLiteral("/music/in.mp3");
        d.form.outputPath = QStringLiteral("/music/out.wav");
        d.form.Show();
        click(control(d.form, "begin"));
        // The engine's error text is shown as given, and every timer stops.
        emit d.engine->Error(QStringLiteral("Not an MP3 file."));
        QCOMPARE(messages.shown, QStringList({"Not an MP3 file."}));
        QVERIFY(runningOf(d.form).isEmpty());
    }

    // Every message of the encoder and the decoder comes up over its own window, which
    // stays on top: a Begin without files, an output equal to the input, a failed job.
    void jobMessagesComeUpOverTheirWindow() {
        Encoder e;
        Decoder d;
        // whileMessageBoxShows runs cause and reports the box that came up. The box must belong to
        // this form's window, stay on top and carry the application title.
        auto check = [](Form &form, const char *what, const std::function<void()> &cause) {
            const ShownMessageBox box = whileMessageBoxShows(cause);
            QVERIFY2(box.shown, what);
            QVERIFY2(box.owner == form.window(), what);
            QVERIFY2(box.onTop, what);
            QCOMPARE(box.title, applicationTitle());
        };
        for (JobWindow *job : std::initializer_list<JobWindow *>{&e.form, &d.form}) {
            job->Show();
            SkinPicture *begin = control(*job, "begin");
            check(*job, "no files", [&] { click(begin); });
            // One path on both sides triggers the same-file refusal.
            job->inputPath = QStringLiteral("/music/a");
            job->outputPath = QStringLiteral("/music/a");
            check(*job, "same file", [&] { click(begin); });
        }
        // The input is still "/music/a" from the loop. With a distinct output, Begin starts a job,
        // so the engine exists when its Error is emitted.
        e.form.outputPath = QStringLiteral("/music/out.mp3");
        click(control(e.form, "begin"));
        check(e.form, "encoder failure", [&] { emit e.engine->Error(QStringLiteral("Failed.")); });
        d.form.outputPath = QStringLiteral("/music/out.wav");
        click(control(d.form, "begin"));
        check(d.form, "decoder failure", [&] { emit d.engine->Error(QStringLiteral("Failed.")); });
    }

    void decoderReopensAfreshKeepingPaths() {
        Decoder d;
        d.form.inputPath = QStringLiteral("/music/in.mp3");
        d.form.outputPath = QStringLiteral("/music/out.wav");
        d.form.Show();
        click(control(d.form, "begin"));
        emit d.engine->FramePlayed(55);
        // The label is changed by hand so the test can prove that the next Show resets it.
        control<QLabel>(d.form, "inputPathLabel")->setText(QStringLiteral("changed"));
        QPointer<FakeMp3Play> first = d.engine;
        d.form.Unload();
        flushDeletes();
        QVERIFY(first.isNull());

        d.form.Show();
        QCOMPARE(d.made, 2);
        QCOMPARE(control<QLabel>(d.form, "inputPathLabel")->text(),
                 QStringLiteral("Input Path..."));
        // The decoder's output placeholder is "Output Path", with no dots, unlike the encoder's.
        QCOMPARE(control<QLabel>(d.form, "outputPathLabel")->text(), QStringLiteral("Output Path"));
        QCOMPARE(d.box(), QStringLiteral("000"));
        QVERIFY(runningOf(d.form).isEmpty());
        d.log.clear();
        click(control(d.form, "begin"));
        // The paths survived the unload: the new engine gets the same OpenFile and Play.
        QCOMPARE(d.log, QStringList({"OpenFile(/music/in.mp3,/music/out.wav)", "Play"}));
    }

    // Each control paints its own picture of the skin, and every picture exists: a missing
    // one would leave its control blank without any error.
    void jobWindowsPaintTheirSkinPictures() {
        Encoder e;
        Decoder d;
        const QList<std::pair<JobWindow *, QStringList>> windows = {
            {&e.form,
             {"background=encoder-background", "inputPathBar=path-bar", "outputPathBar=path-bar",
              "inputWav=input-wav", "inputWavPressed=input-wav-pressed", "outputMp3=output-mp3",
              "outputMp3Pressed=output-mp3-pressed", "begin=begin", "beginLit=begin-lit",
              "beginPressed=begin-pressed", "lightGreen=light-green", "lightRed=light-red",
              "tools=encoder-tools", "toolsPressed=encoder-tools-pressed",
              "percentSign=percent-sign"}},
            {&d.form,
             {"background=decoder-background", "framePositionCaption=frame-position-caption",
              "inputPathBar=path-bar", "outputPathBar=path-bar", "inputMp3=input-mp3",
              "inputMp3Pressed=input-mp3-pressed", "outputWav=output-wav",
              "outputWavPressed=output-wav-pressed", "begin=begin", "beginLit=begin-lit",
              "beginPressed=begin-pressed", "lightGreen=light-green", "lightRed=light-red",
              "tools=decoder-tools", "toolsPressed=decoder-tools-pressed"}},
        };
        for (const auto &[form, expected] : windows) {
            QStringList painted;
            // Every skin picture in the window is listed as objectName=picture name, and its
            // picture must exist as ":/skin/<name>.svg".
            for (const SkinPicture *picture : form->window()->findChildren<SkinPicture *>()) {
                painted << picture->objectName() + u'=' + picture->name();
                QVERIFY2(QFile::exists(QStringLiteral(":/skin/%1.svg").arg(picture->name())),
                         qPrintable(picture->objectName()));
            }
            // Both lists are sorted, so the order of children does not matter. Equality still
            // fails on any extra or missing picture.
            painted.sort();
            QStringList sorted = expected;
            sorted.sort();
            QCOMPARE(painted, sorted);
        }
        const QString arrow = QStringLiteral(":/skin/list-arrow.svg");
        // The combo box arrow comes from a stylesheet url, which the loop above does not cover.
        QVERIFY(control<QComboBox>(e.form, "sampleRateList")
                    ->styleSheet()
                    .contains("url(" + arrow + ')'));
        QVERIFY(QFile::exists(arrow));
    }

    void surfaceRightButtonPopsFileMenu() {
        Encoder e;
        Decoder d;
        QStringList popups;
        e.form.setFileMenuPopup([&](QPoint) { popups << "enc file"; });
        e.form.setToolsMenuPopup([&](QPoint) { popups << "enc tools"; });
        d.form.setFileMenuPopup([&](QPoint) { popups << "dec file"; });
        d.form.setToolsMenuPopup([&](QPoint) { popups << "dec tools"; });
        e.form.Show();
        d.form.Show();
        // A right press on a surface picture of a window pops that window's own file menu. Here
        // that is the path bar, the percent sign and the frame caption.
        press(control(e.form, "outputPathBar"), Qt::RightButton);
        press(control(e.form, "percentSign"), Qt::RightButton);
        press(control(d.form, "framePositionCaption"), Qt::RightButton);
        // A left click on a tools picture pops its window's tools menu.
        click(control(e.form, "tools"));
        click(control(d.form, "tools"));
        QCOMPARE(popups,
                 QStringList({"enc file", "enc file", "dec file", "enc tools", "dec tools"}));
        // After the click, the plain tools picture is shown again.
        QCOMPARE(shownOf(d.form, {"tools", "toolsPressed"}), QStringList({"tools"}));
    }

    void tagsNoFileRules_data() {
        QTest::addColumn<short>("version");
        QTest::addColumn<short>("layer");
        QTest::addColumn<int>("rate");
        QTest::addColumn<int>("bitrate");
        QTest::addColumn<int>("length");
        // Version, mode, layer, sample rate, bit rate, length.
        QTest::addColumn<QStringList>("shown");
        // The rule: if version, sample rate or bit rate is -1, the first five figures all read "No
        // File", with "No file" for the rate. Length is judged alone, and 0 gives "No File".
        QTest::newRow("a file") << short(1) << short(3) << 44 << 128 << 215
                                << QStringList(
                                       {"1", "1", "MPEG Layer 3 Audio", "44", "128", "215"});
        QTest::newRow("layer 2") << short(2) << short(2) << 22 << 64 << 1
                                 << QStringList({"2", "1", "MPEG Layer 2 Audio", "22", "64", "1"});
        // A layer of -1 on its own is printed as a number, not treated as no file.
        QTest::newRow("layer -1 alone")
            << short(1) << short(-1) << 44 << 128 << 215
            << QStringList({"1", "1", "MPEG Layer -1 Audio", "44", "128", "215"});
        QTest::newRow("rate -1 alone")
            << short(1) << short(3) << -1 << 128 << 215
            << QStringList({"No File", "No File", "No File", "No file", "No File", "215"});
        QTest::newRow("version -1 alone")
            << short(-1) << short(3) << 44 << 128 << 215
            << QStringList({"No File", "No File", "No File", "No file", "No File", "215"});
        QTest::newRow("bit rate -1 alone")
            << short(1) << short(3) << 44 << -1 << 215
            << QStringList({"No File", "No File", "No File", "No file", "No File", "215"});
        QTest::newRow("length 0 alone")
            << short(1) << short(3) << 44 << 128 << 0
            << QStringList({"1", "1", "MPEG Layer 3 Audio", "44", "128", "No File"});
        QTest::newRow("nothing open")
            << short(-1) << short(-1) << -1 << -1 << 0
            << QStringList({"No File", "No File", "No File", "No file", "No File", "No File"});
    }

    void tagsNoFileRules() {
        QFETCH(short, version);
        QFETCH(short, layer);
        QFETCH(int, rate);
        QFETCH(int, bitrate);
        QFETCH(int, length);
        QFETCH(QStringList, shown);
        QStringList log;
        // The flags are set to fixed values in every row, and the Yes/No labels must not follow
        // the no-file rule.
        FakeMp3Play engine(&log);
        engine.mpegVersion = version;
        engine.mpegMode = 1;
        engine.layer = layer;
        engine.sampleRate = rate;
        engine.bitrate = bitrate;
        engine.totalLength = length;
        engine.original = true;
        engine.crc = false;
        engine.copyrighted = true;
        PropertiesWindow tags;
        // The labels are read without Show.
        tags.setPlayerEngine(&engine);
        QStringList texts;
        for (const char *name : {"version", "mode", "layer", "sampleRate", "bitrate", "length"})
            texts << control<QLabel>(tags, name)->text();
        QCOMPARE(texts, shown);
        QCOMPARE(control<QLabel>(tags, "original")->text(), QStringLiteral("Yes"));
        QCOMPARE(control<QLabel>(tags, "crc")->text(), QStringLiteral("No"));
        QCOMPARE(control<QLabel>(tags, "copyrighted")->text(), QStringLiteral("Yes"));
    }

    // Every figure stands in the row of the caption that names it, and shows the engine's
    // report for that caption. One flag at a time is set, so that no two flags can swap.
    void tagsFiguresStandBesideTheirCaptions_data() {
        QTest::addColumn<QString>("flagSet");
        QTest::newRow("original") << "original";
        QTest::newRow("crc") << "crc";
        QTest::newRow("copyrighted") << "copyrighted";
    }

    void tagsFiguresStandBesideTheirCaptions() {
        QFETCH(QString, flagSet);
        QStringList log;
        FakeMp3Play engine(&log);
        engine.title = QStringLiteral("Song B");
        engine.album = QStringLiteral("Album C");
        engine.artist = QStringLiteral("Artist A");
        engine.year = 1999;
        engine.genre = 17;
        engine.mpegVersion = 1;
        engine.mpegMode = 2;
        engine.sampleRate = 44100;
        engine.bitrate = 128;
        engine.totalLength = 215;
        engine.original = flagSet == QLatin1String("original");
        engine.crc = flagSet == QLatin1String("crc");
        engine.copyrighted = flagSet == QLatin1String("copyrighted");
        PropertiesWindow tags;
        tags.setPlayerEngine(&engine);
        const auto yes = [&](const char *flag) {
            return flagSet == QLatin1String(flag) ? QStringLiteral("Yes") : QStringLiteral("No");
        };
        const struct {
            const char *value;
            QString caption;
            QString shown;
        } rows[] = {
            {"title", "Song Title:", "Song B"},
            {"album", "Album Name:", "Album C"},
            {"artist", "Artist:", "Artist A"},
            {"year", "Year:", "1999"},
            {"genre", "Genre:", "Rock"},
            {"version", "MPEG Version", "1"},
            {"mode", "MPEG Mode", "2"},
            {"sampleRate", "Sample Frequency", "44100"},
            {"bitrate", "Bitrate", "128"},
            {"original", "Is Original", yes("original")},
            {"crc", "Crc's", yes("crc")},
            {"copyrighted", "IsCopyrighted", yes("copyrighted")},
            {"length", "Total Length", "215"},
        };
        for (const auto &row : rows) {
            // The value widget is either a QLineEdit or, if not, read as a QLabel.
            QWidget *value = control<QWidget>(tags, row.value);
            // Each caption is named after its value with "Caption" added.
            const QByteArray captionName = QByteArray(row.value) + "Caption";
            auto *caption = control<QLabel>(tags, captionName.constData());
            QCOMPARE(caption->text(), row.caption);
            // Same top and same parent put caption and value in one row.
            QCOMPARE(caption->y(), value->y());
            QCOMPARE(caption->parentWidget(), value->parentWidget());
            const auto *box = qobject_cast<QLineEdit *>(value);
            QCOMPARE(box ? box->text() : static_cast<QLabel *>(value)->text(), row.shown);
        }
    }

    void tagsFieldsYearsAndReadOrder_data() {
        QTest::addColumn<short>("year");
        QTest::addColumn<QString>("comment");
        QTest::addColumn<QString>("yearShown");
        QTest::addColumn<QString>("commentShown");
        QTest::newRow("1999, comment") << short(1999) << "Live take"
                                       << "1999"
                                       << "Live take";
        // A year of 0 shows an empty box.
        QTest::newRow("no year, no comment") << short(0) << ""
                                             << ""
                                             << "";
        // A negative year is printed as it is.
        QTest::newRow("negative year") << short(-5) << ""
                                       << "-5"
                                       << "";
    }

    void tagsFieldsYearsAndReadOrder() {
        QFETCH(short, year);
        QFETCH(QString, comment);
        QFETCH(QString, yearShown);
        QFETCH(QString, commentShown);
        QStringList log;
        FakeMp3Play engine(&log);
        engine.title = QStringLiteral("Song B");
        engine.album = QStringLiteral("Album C");
        engine.artist = QStringLiteral("Artist A");
        engine.comment = comment;
        engine.year = year;
        engine.genre = 17;
        PropertiesWindow tags;
        tags.setPlayerEngine(&engine);
        tags.Show();
        QCOMPARE(control<QLineEdit>(tags, "title")->text(), QStringLiteral("Song B"));
        QCOMPARE(control<QLineEdit>(tags, "album")->text(), QStringLiteral("Album C"));
        QCOMPARE(control<QLineEdit>(tags, "artist")->text(), QStringLiteral("Artist A"));
        QCOMPARE(control<QLineEdit>(tags, "genre")->text(), QStringLiteral("Rock"));
        QCOMPARE(control<QLineEdit>(tags, "year")->text(), yearShown);
        QCOMPARE(control<QPlainTextEdit>(tags, "comments")->toPlainText(), commentShown);
        // This is the exact order and count of engine reads when the window fills. GenreName is
        // given the number TagGenre returned, and HasTag is never asked.
        QCOMPARE(log, QStringList({"TagTitle", "TagYear", "TagAlbum", "TagArtist", "TagComment",
                                   "TagGenre", "GenreName(17)", "MpegMode", "MpegVersion",
                                   "IsCopyrighted", "IsOriginal", "TotalLength", "HasCrc", "Layer",
                                   "SampleRate", "Bitrate"}));
        QCOMPARE(tags.window()->windowTitle(), QStringLiteral("Display File Properties"));
        QVERIFY(tags.window()->windowFlags().testFlag(Qt::WindowStaysOnTopHint));
    }

    // The player's path write creates the window hidden and reads the engine once; each
    // later path, shown or hidden, reads it again; after a close the next show reads the
    // engine afresh. Long texts show their beginning.
    void tagsPathWriteAndRefill() {
        QStringList log;
        FakeMp3Play engine(&log);
        engine.title = QStringLiteral("First");
        engine.artist = QStringLiteral("Artist A");
        PropertiesWindow tags;
        tags.setPlayerEngine(&engine);
        // setPath loads the window, keeps it hidden and reads the engine once. The path box is
        // read-only.
        tags.setPath(QStringLiteral("/music/first.mp3"));
        QVERIFY(tags.isLoaded());
        QVERIFY(!tags.window()->isVisible());
        QVERIFY(tags.Path()->isReadOnly());
        QCOMPARE(log.count(QStringLiteral("TagTitle")), 1);

        // A 300-character path and title. Cursor position 0 means each box shows the text's
        // beginning.
        const QString longPath = QStringLiteral("/music/") + QString(300, QLatin1Char('x'));
        engine.title = QString(300, QLatin1Char('t'));
        engine.totalLength = 215;
        log.clear();
        tags.setPath(longPath);
        tags.Show();
        // Setting the path read the engine once, and the Show that followed did not read it again.
        QCOMPARE(log.count(QStringLiteral("TagTitle")), 1);
        auto *song = control<QLineEdit>(tags, "title");
        QCOMPARE(song->text(), engine.title);
        QCOMPARE(control<QLabel>(tags, "length")->text(), QStringLiteral("215"));
        QCOMPARE(tags.Path()->text(), longPath);
        QCOMPARE(tags.Path()->cursorPosition(), 0);
        QCOMPARE(song->cursorPosition(), 0);

        // No comment in the engine gives an empty comments box.
        QCOMPARE(control<QPlainTextEdit>(tags, "comments")->toPlainText(), QString());

        engine.title = QStringLiteral("Second");
        engine.comment = QStringLiteral("Live take");
        engine.totalLength = 0;
        // A new path while the window is shown refills it: new title, the comment, and length 0
        // shown as "No File".
        tags.setPath(QStringLiteral("/music/second.mp3"));
        QCOMPARE(song->text(), QStringLiteral("Second"));
        QCOMPARE(control<QPlainTextEdit>(tags, "comments")->toPlainText(),
                 QStringLiteral("Live take"));
        QCOMPARE(control<QLabel>(tags, "length")->text(), QStringLiteral("No File"));

        // Closing the window unloads it. The next Show reads the engine again but starts with an
        // empty path.
        QVERIFY(tags.window()->close());
        QVERIFY(!tags.isLoaded());
        tags.Show();
        QCOMPARE(control<QLineEdit>(tags, "title")->text(), QStringLiteral("Second"));
        QCOMPARE(tags.Path()->text(), QString());
    }
};

JORVANE_TEST_MAIN(TestTools)
#include "test_tools.moc"
