/*
 * A scripted player engine for tests. Each overridden call first appends its name to the shared
 * log through note, adding its arguments when it has any. It then returns either a fixed 0 or the
 * public field that matches the call. A test sets the fields before a window reads them, then
 * compares the log to see which engine calls the window made and in what order.
 */
#include "tests/tools/FakeMp3Play.h"

// Only the pointer is kept. The list belongs to the test and must outlive this object, because
// every call writes to it.
FakeMp3Play::FakeMp3Play(QStringList *log) : m_log(log) {}

short FakeMp3Play::OpenFile(const QString &path, const QString &output) {
    // Both strings go in one arg call, so the entry reads
    // "OpenFile(/music/in.mp3,/music/out.wav)", as the tests expect.
    note(QStringLiteral("OpenFile(%1,%2)").arg(path, output));
    return 0;
}

short FakeMp3Play::Play() {
    note(QStringLiteral("Play"));
    return 0;
}

short FakeMp3Play::Pause() {
    note(QStringLiteral("Pause"));
    return 0;
}

short FakeMp3Play::Stop() {
    note(QStringLiteral("Stop"));
    return 0;
}

short FakeMp3Play::Seek(int frame) {
    note(QStringLiteral("Seek(%1)").arg(frame));
    return 0;
}

short FakeMp3Play::SetVolume(short left, short right) {
    // The two shorts are filled by chained arg calls, giving for example "SetVolume(100,50)".
    note(QStringLiteral("SetVolume(%1,%2)").arg(left).arg(right));
    return 0;
}

bool FakeMp3Play::HasTag() const {
    note(QStringLiteral("HasTag"));
    // Whether there is a tag depends on the title alone. A fake with an artist but an empty title
    // reports no tag.
    return !title.isEmpty();
}

QString FakeMp3Play::TagArtist() const {
    note(QStringLiteral("TagArtist"));
    return artist;
}

QString FakeMp3Play::TagTitle() const {
    note(QStringLiteral("TagTitle"));
    return title;
}

QString FakeMp3Play::TagAlbum() const {
    note(QStringLiteral("TagAlbum"));
    return album;
}

QString FakeMp3Play::TagComment() const {
    note(QStringLiteral("TagComment"));
    return comment;
}

short FakeMp3Play::TagYear() const {
    note(QStringLiteral("TagYear"));
    return year;
}

short FakeMp3Play::TagGenre() const {
    note(QStringLiteral("TagGenre"));
    return genre;
}

QString FakeMp3Play::GenreName(short &number) const {
    // The number is logged before the lookup, so a test sees "GenreName(17)" or any other number
    // asked for. The reference argument is only read.
    note(QStringLiteral("GenreName(%1)").arg(number));
    // Only 17 has a name here. Every other number, including the default -1, gives an empty
    // string.
    return number == 17 ? QStringLiteral("Rock") : QString();
}

int FakeMp3Play::SampleRate() const {
    note(QStringLiteral("SampleRate"));
    return sampleRate;
}

int FakeMp3Play::Bitrate() const {
    note(QStringLiteral("Bitrate"));
    return bitrate;
}

int FakeMp3Play::TotalLength() const {
    note(QStringLiteral("TotalLength"));
    return totalLength;
}

short FakeMp3Play::Layer() const {
    note(QStringLiteral("Layer"));
    return layer;
}

short FakeMp3Play::MpegVersion() const {
    note(QStringLiteral("MpegVersion"));
    return mpegVersion;
}

short FakeMp3Play::MpegMode() const {
    note(QStringLiteral("MpegMode"));
    return mpegMode;
}

bool FakeMp3Play::IsCopyrighted() const {
    note(QStringLiteral("IsCopyrighted"));
    return copyrighted;
}

bool FakeMp3Play::IsOriginal() const {
    note(QStringLiteral("IsOriginal"));
    return original;
}

bool FakeMp3Play::HasCrc() const {
    note(QStringLiteral("HasCrc"));
    return crc;
}
