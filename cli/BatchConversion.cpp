/*
 * Runs a batch of conversions. start() plans one job per input, naming its output and marking the
 * jobs that cannot run, then startMore() launches jobs until the limit of jobs at a time is
 * reached. Each running job owns its own encoder or decoder. The engine's progress signals update
 * the bar, and its end and error signals come back through queued calls into end(). end() frees
 * the engine, reports a failure on standard error and calls startMore() again. A job planned with
 * an error is never given an engine but ends through the same queued path, so it counts toward the
 * finish like any other.
 */
#include "cli/BatchConversion.h"

#include "cli/Conversion.h"
#include "engine/Mp3Enc.h"
#include "engine/Mp3Play.h"

#include <QDir>
#include <QFileInfo>
#include <QSet>
#include <QThread>

#include <cstdio>

namespace {

// The messages of plan() name the input in this form, which is what end() looks for so that it
// does not name the input twice.
QString shown(const QString &path) {
    return QDir::toNativeSeparators(path);
}

} // namespace

BatchConversion::BatchConversion(const ConvertOptions &options, QObject *parent)
    : QObject(parent), m_options(options) {}

BatchConversion::~BatchConversion() = default;

void BatchConversion::start() {
    plan();
    // An empty outputDir puts each output beside its input, so there is nothing to make. If the
    // folder cannot be made, this one error replaces any error plan() set on every job. Each job
    // then reports it through the normal path, and the batch does not stop at once.
    if (!m_options.outputDir.isEmpty() && !QDir().mkpath(m_options.outputDir)) {
        const QString error =
            QStringLiteral("the output folder %1 cannot be made").arg(shown(m_options.outputDir));
        for (const auto &job : m_jobs)
            job->error = error;
    }
    startMore();
}

// Names each job's output and finds the jobs that cannot run: an input of neither
// kind, one already in the format asked for, or an output another job writes too.
void BatchConversion::plan() {
    // Absolute output paths already claimed by a job that can run. With --output-dir DIR, song.wav
    // from two folders both name DIR/song.mp3, so the first claims it and the second fails.
    QSet<QString> outputs;
    for (const QString &input : m_options.inputs) {
        auto job = std::make_unique<Job>();
        job->input = input;
        const QFileInfo file(input);
        const QString suffix = file.suffix().toLower();
        // Without --to, the suffix decides, and anything but mp3 is encoded. With neither --to nor
        // an mp3 or wav suffix, the job gets an error but is still given an output name below.
        bool encode = suffix != QStringLiteral("mp3");
        if (m_options.target == ConvertOptions::Target::Mp3)
            encode = true;
        else if (m_options.target == ConvertOptions::Target::Wav)
            encode = false;
        else if (suffix != QStringLiteral("mp3") && suffix != QStringLiteral("wav"))
            job->error = QStringLiteral("%1 is neither an MP3 nor a WAV file; --to mp3 or --to wav "
                                        "says what to make of it")
                             .arg(shown(input));
        job->encode = encode;
        const QString target = encode ? QStringLiteral("mp3") : QStringLiteral("wav");
        // This is checked only while there is no error yet, so the first problem found is the one
        // reported. With --to mp3, song.MP3 lowercases to the suffix mp3 and fails as already an
        // MP3.
        if (job->error.isEmpty() && suffix == target)
            job->error =
                QStringLiteral("%1 is already a %2 file").arg(shown(input), target.toUpper());
        const QString folder = m_options.outputDir.isEmpty() ? file.path() : m_options.outputDir;
        // completeBaseName keeps everything before the last dot, so a.b.wav becomes a.b.mp3.
        job->output = QDir(folder).filePath(file.completeBaseName() + u'.' + target);
        // Taken as an absolute path, so a relative and an absolute spelling of the same folder
        // give the same key.
        const QString key = QFileInfo(job->output).absoluteFilePath();
        if (job->error.isEmpty() && outputs.contains(key))
            job->error = QStringLiteral("%1 is made from another file of this batch already; %2 "
                                        "is not converted")
                             .arg(shown(job->output), shown(input));
        // Only a job that will run claims its output, so a failed job never blocks a later one.
        if (job->error.isEmpty())
            outputs.insert(key);
        m_jobs.push_back(std::move(job));
    }
}

void BatchConversion::startMore() {
    // --jobs wins; otherwise one job per core that Qt reports, and never fewer than one.
    const int limit =
        m_options.jobs > 0 ? m_options.jobs : std::max(1, QThread::idealThreadCount());
    // m_next only grows, so each job is run once, in input order.
    while (!m_stopped && m_running < limit && m_next < m_jobs.size())
        run(*m_jobs[m_next++]);
    // Running at zero with every job handed out means each started job, planned failures included,
    // has come back through end().
    if (!m_stopped && m_running == 0 && m_next == m_jobs.size()) {
        // Finished: nothing may start or report after this.
        m_stopped = true;
        m_bar.finish();
        // One failed file makes the whole batch exit as Failed, though the other files still ran.
        emit finished(m_failed ? Conversion::Failed : Conversion::Success);
    }
}

// The count rises before any outcome can arrive and falls again in end(), for a planned failure as
// well as for an engine job.
void BatchConversion::run(Job &job) {
    ++m_running;
    // The engines may report a failure before their starting call returns: the job's
    // end, and with it the next start, waits for the event loop.
    auto failed = [this, &job](const QString &message) {
        // The queued call runs end() on this object's thread after run() returns. job is held by
        // reference, and each Job lives behind its own unique_ptr in m_jobs for the batch's
        // lifetime.
        QMetaObject::invokeMethod(
            this, [this, &job, message] { end(job, message); }, Qt::QueuedConnection);
    };
    if (!job.error.isEmpty()) {
        failed(job.error);
        return;
    }
    auto succeeded = [this, &job] {
        QMetaObject::invokeMethod(
            this, [this, &job] { end(job, {}); }, Qt::QueuedConnection);
    };
    if (job.encode) {
        job.encoder = std::make_unique<Mp3Enc>();
        AbstractMp3Enc *encoder = job.encoder.get();
        // The job's share is frames encoded over the total frame count. The max with 1 keeps a
        // total of 0 from dividing by zero.
        connect(encoder, &AbstractMp3Enc::FrameEncoded, this, [this, &job, encoder](int count) {
            job.share = double(count) / std::max(1, encoder->FrameCount());
            showProgress();
        });
        connect(encoder, &AbstractMp3Enc::EncodeEnded, this, succeeded);
        connect(encoder, &AbstractMp3Enc::Error, this, failed);
        m_options.encode(*encoder, job.input, job.output);
    } else {
        job.decoder = std::make_unique<Mp3Play>();
        AbstractMp3Play *decoder = job.decoder.get();
        // frame + 1 counts the frame just played, so frame 99 of 200 gives a share of 0.5.
        connect(decoder, &AbstractMp3Play::FramePlayed, this, [this, &job, decoder](int frame) {
            job.share = double(frame + 1) / std::max(1, decoder->TotalFrames());
            showProgress();
        });
        connect(decoder, &AbstractMp3Play::PlayEnded, this, succeeded);
        connect(decoder, &AbstractMp3Play::Error, this, failed);
        // A failed OpenFile is not checked here; its failure arrives through Play's Error signal,
        // as in Conversion.
        decoder->OpenFile(job.input, job.output);
        decoder->Play();
    }
}

void BatchConversion::end(Job &job, const QString &error) {
    // ended lets only the first outcome of a job count, should more than one be queued. After
    // m_stopped, nothing is reported.
    if (m_stopped || job.ended)
        return;
    job.ended = true;
    // A failed job counts as done in the bar too, so the bar reaches 100% once every job has
    // ended.
    job.share = 1.0;
    --m_running;
    ++m_ended;
    // The engine's thread has nothing more to do.
    job.encoder.reset();
    job.decoder.reset();
    if (!error.isEmpty()) {
        m_failed = true;
        // The bar is taken off its line so that the error gets a line of its own; the
        // showProgress() call below draws the bar again under it.
        m_bar.clear();
        // Messages from plan() already contain the input. Any other message gets the input as a
        // prefix, as in "in.wav: message".
        const QString line = error.contains(shown(job.input))
                                 ? error
                                 : QStringLiteral("%1: %2").arg(shown(job.input), error);
        std::fprintf(stderr, "jorvane-convert: %s\n", line.toLocal8Bit().constData());
    }
    showProgress();
    startMore();
}

void BatchConversion::showProgress() {
    // Without a terminal nothing is drawn, so the sum is skipped.
    if (!m_bar.visible())
        return;
    // The overall share is the mean of the jobs' shares. Three jobs at 1.0, 0.5 and 0 draw 50%
    // with "1/3 files".
    double done = 0.0;
    for (const auto &job : m_jobs)
        done += job->share;
    m_bar.show(done / double(m_jobs.size()),
               QStringLiteral("%1/%2 files").arg(m_ended).arg(m_jobs.size()));
}

void BatchConversion::cancel() {
    // Set first so that end() and startMore() ignore anything still queued. finished() is not
    // emitted here, because main exits with its own status.
    m_stopped = true;
    for (const auto &job : m_jobs) {
        job->encoder.reset();
        job->decoder.reset();
    }
    m_bar.finish();
}
