/*
 * Reads the tag fields of an MP3 file through TagLib. Each text field comes from the version 2 tag
 * when it holds a non-blank value, else from the version 1 tag, through firstOf. The genre is
 * turned from its text forms into an ID3v1 number by genreNumberOf, and numbers outside the list
 * are rejected. The cover comes from coverFrame, and trailingBytes adds up the ID3v1 and APE tags
 * that follow the audio.
 */
#include "engine/Mp3Tags.h"

#include <QFile>
#include <QRegularExpression>

#include <taglib/apefooter.h>
#include <taglib/apetag.h>
#include <taglib/attachedpictureframe.h>
#include <taglib/id3v1genres.h>
#include <taglib/id3v1tag.h>
#include <taglib/id3v2tag.h>
#include <taglib/mpegfile.h>
#include <taglib/textidentificationframe.h>

namespace {

// to8Bit(true) gives UTF-8; trimming turns a field of only spaces into an empty one, which firstOf
// treats as missing.
QString toQString(const TagLib::String &text) {
    return QString::fromStdString(text.to8Bit(true)).trimmed();
}

QString firstOf(const TagLib::Tag *primary, const TagLib::Tag *fallback,
                TagLib::String (TagLib::Tag::*field)() const) {
    // Either tag may be null and is then skipped; the primary wins only with a non-blank value.
    for (const TagLib::Tag *tag : {primary, fallback}) {
        if (!tag)
            continue;
        const QString text = toQString((tag->*field)());
        if (!text.isEmpty())
            return text;
    }
    return {};
}

int genreNumberOf(const QString &text) {
    // reference takes the number from a leading "(17)" and ignores any text after it; number
    // accepts only a whole bare number of up to three digits.
    static const QRegularExpression reference(QStringLiteral(R"(^\((\d{1,3})\))"));
    static const QRegularExpression number(QStringLiteral(R"(^\d{1,3}$)"));
    const QRegularExpressionMatch match = reference.match(text);
    int genre = Mp3Tags::kNoGenre;
    if (match.hasMatch())
        genre = match.captured(1).toInt();
    else if (number.match(text).hasMatch())
        genre = text.toInt();
    else
        genre = TagLib::ID3v1::genreIndex(TagLib::String(text.toStdString(), TagLib::String::UTF8));
    // No number was found, so the list is walked case-insensitively by name, up to the first index
    // TagLib has no name for.
    if (genre == Mp3Tags::kNoGenre) {
        for (int i = 0; !TagLib::ID3v1::genre(i).isEmpty(); ++i) {
            if (toQString(TagLib::ID3v1::genre(i)).compare(text, Qt::CaseInsensitive) == 0)
                return i;
        }
    }
    // A number that has no name in the list becomes kNoGenre.
    return Mp3Tags::genreName(genre).isEmpty() ? Mp3Tags::kNoGenre : genre;
}

// A version 2 genre may be written as "(17)", "17", "(17)Rock" or a name of the list.
int genreOf(TagLib::ID3v2::Tag *tag) {
    if (!tag)
        return Mp3Tags::kNoGenre;
    // Each TCON frame, and each field within one, is tried in order; the first field that names a
    // listed genre wins.
    for (TagLib::ID3v2::Frame *frame : tag->frameListMap()["TCON"]) {
        auto *text = dynamic_cast<TagLib::ID3v2::TextIdentificationFrame *>(frame);
        if (!text)
            continue;
        for (const TagLib::String &field : text->fieldList()) {
            const int genre = genreNumberOf(toQString(field));
            if (genre != Mp3Tags::kNoGenre)
                return genre;
        }
    }
    return Mp3Tags::kNoGenre;
}

// The picture of the tag that stands for the file: the front cover, else the first.
const TagLib::ID3v2::AttachedPictureFrame *coverFrame(TagLib::ID3v2::Tag *tag) {
    if (!tag)
        return nullptr;
    const TagLib::ID3v2::AttachedPictureFrame *first = nullptr;
    for (const TagLib::ID3v2::Frame *frame : tag->frameListMap()["APIC"]) {
        const auto *picture = dynamic_cast<const TagLib::ID3v2::AttachedPictureFrame *>(frame);
        // Pictures without data are skipped, so an empty front cover does not hide a later
        // picture.
        if (!picture || picture->picture().isEmpty())
            continue;
        if (picture->type() == TagLib::ID3v2::AttachedPictureFrame::FrontCover)
            return picture;
        if (!first)
            first = picture;
    }
    return first;
}

} // namespace

Mp3Tags Mp3Tags::read(const QString &path) {
    Mp3Tags tags;
    const QByteArray name = QFile::encodeName(path);
    // false tells TagLib not to read the audio properties; only the tags are wanted.
    TagLib::MPEG::File file(name.constData(), false);
    if (!file.isValid())
        return tags;

    TagLib::ID3v2::Tag *id3v2 = file.hasID3v2Tag() ? file.ID3v2Tag() : nullptr;
    TagLib::ID3v1::Tag *id3v1 = file.hasID3v1Tag() ? file.ID3v1Tag() : nullptr;
    // A tag that is present but has every field empty does not count.
    tags.hasTag = (id3v2 && !id3v2->isEmpty()) || (id3v1 && !id3v1->isEmpty());
    tags.artist = firstOf(id3v2, id3v1, &TagLib::Tag::artist);
    tags.title = firstOf(id3v2, id3v1, &TagLib::Tag::title);
    tags.album = firstOf(id3v2, id3v1, &TagLib::Tag::album);
    tags.comment = firstOf(id3v2, id3v1, &TagLib::Tag::comment);
    // A version 2 year of 0 falls back to version 1; the result is capped at 32767 before the cast
    // to int.
    const unsigned year = id3v2 && id3v2->year() ? id3v2->year() : (id3v1 ? id3v1->year() : 0);
    tags.year = int(std::min(year, 32767u));
    tags.genre = genreOf(id3v2);
    // The version 1 genre is used only when version 2 gave none and the number has a name in the
    // list.
    if (tags.genre == kNoGenre && id3v1 && !genreName(int(id3v1->genreNumber())).isEmpty())
        tags.genre = int(id3v1->genreNumber());

    if (const TagLib::ID3v2::AttachedPictureFrame *cover = coverFrame(id3v2)) {
        const TagLib::ByteVector data = cover->picture();
        // QByteArray copies the bytes, so the picture outlives file.
        tags.picture = QByteArray(data.data(), qsizetype(data.size()));
        tags.pictureMimeType = QString::fromLatin1(cover->mimeType().toCString());
    }

    // An ID3v1 tag takes a fixed 128 bytes at the end of the file; the APE tag's complete size
    // includes its header.
    if (id3v1)
        tags.trailingBytes += 128;
    if (file.hasAPETag() && file.APETag()->footer())
        tags.trailingBytes += file.APETag()->footer()->completeTagSize();
    return tags;
}

// An empty name is the test that genreNumberOf and read use for "not in the list".
QString Mp3Tags::genreName(int genre) {
    return toQString(TagLib::ID3v1::genre(genre));
}
