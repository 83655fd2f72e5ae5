/*
 * Writes the struct's fields into an existing MP3 file through TagLib, as either an ID3v1 tag or
 * an ID3v2.3/2.4 tag. version picks the branch. For version 2, encoding sets the text type of
 * every frame, and an empty field adds no frame. Saving names only the chosen tag kind with
 * StripNone, so a tag of the other kind already in the file stays.
 */
#include "tests/engine_play/TagWriter.h"

#include <QFile>

#include <taglib/commentsframe.h>
#include <taglib/id3v1tag.h>
#include <taglib/id3v2tag.h>
#include <taglib/mpegfile.h>
#include <taglib/textidentificationframe.h>

namespace {

TagLib::String toTagLib(const QString &text) {
    // Text goes through UTF-8 so any QString reaches TagLib intact; the frame's own type decides
    // how it is stored.
    return TagLib::String(text.toStdString(), TagLib::String::UTF8);
}

TagLib::String::Type typeOf(TagWriter::Encoding encoding) {
    switch (encoding) {
    case TagWriter::Encoding::Utf16:
        return TagLib::String::UTF16;
    case TagWriter::Encoding::Utf8:
        return TagLib::String::UTF8;
    case TagWriter::Encoding::Latin1:
        break;
    }
    // Latin1 is also the result for any value outside the listed cases.
    return TagLib::String::Latin1;
}

} // namespace

bool TagWriter::writeTo(const QString &path) const {
    const QByteArray name = QFile::encodeName(path);
    // false skips reading audio properties, because only the tag is written.
    TagLib::MPEG::File file(name.constData(), false);
    if (!file.isValid())
        return false;
    if (version == Version::V1) {
        TagLib::ID3v1::Tag *tag = file.ID3v1Tag(true);
        tag->setTitle(toTagLib(title));
        tag->setArtist(toTagLib(artist));
        tag->setAlbum(toTagLib(album));
        tag->setComment(toTagLib(comment));
        tag->setYear(unsigned(year));
        tag->setGenreNumber(unsigned(genreNumber));
        // Only ID3v1 is saved here, so the ID3v2 version argument does not affect the result.
        return file.save(TagLib::MPEG::File::ID3v1, TagLib::File::StripNone, TagLib::ID3v2::v4,
                         TagLib::File::DoNotDuplicate);
    }

    TagLib::ID3v2::Tag *tag = file.ID3v2Tag(true);
    const TagLib::String::Type type = typeOf(encoding);
    // Frames are added to whatever ID3v2 tag the file already holds; addFrame does not remove
    // existing frames with the same id.
    auto addText = [tag, type](const char *id, const QString &value) {
        if (value.isEmpty())
            return;
        auto *frame = new TagLib::ID3v2::TextIdentificationFrame(id, type);
        frame->setText(toTagLib(value));
        tag->addFrame(frame);
    };
    addText("TIT2", title);
    addText("TPE1", artist);
    addText("TALB", album);
    addText("TCON", genreText);
    // A year of 0 means unset, so no TDRC frame is written.
    if (year != 0)
        addText("TDRC", QString::number(year));
    if (!comment.isEmpty()) {
        auto *frame = new TagLib::ID3v2::CommentsFrame(type);
        // The comment frame gets a fixed language code and keeps an empty description.
        frame->setLanguage("eng");
        frame->setText(toTagLib(comment));
        tag->addFrame(frame);
    }
    // V23 saves as ID3v2.3; any other version value reaching this point saves as ID3v2.4.
    return file.save(TagLib::MPEG::File::ID3v2, TagLib::File::StripNone,
                     version == Version::V23 ? TagLib::ID3v2::v3 : TagLib::ID3v2::v4,
                     TagLib::File::DoNotDuplicate);
}
