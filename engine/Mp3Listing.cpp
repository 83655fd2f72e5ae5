#include "engine/Mp3Listing.h"

#include <QFile>

#include <taglib/id3v1tag.h>
#include <taglib/id3v2tag.h>
#include <taglib/mpegfile.h>
#include <taglib/mpegproperties.h>

Mp3Listing Mp3Listing::read(const QString &path) {
    Mp3Listing listing;
    listing.tags = Mp3Tags::read(path);
    const QByteArray name = QFile::encodeName(path);
    TagLib::MPEG::File file(name.constData(), true, TagLib::AudioProperties::Fast);
    if (!file.isValid())
        return listing;
    if (const TagLib::Tag *tag = file.tag())
        listing.trackNumber = int(std::min(tag->track(), 9999u));
    // TagLib takes any file as MPEG; one without a frame it could read has no sample rate.
    const TagLib::MPEG::Properties *properties = file.audioProperties();
    if (properties && properties->sampleRate() > 0)
        listing.lengthSeconds = properties->lengthInSeconds();
    return listing;
}
