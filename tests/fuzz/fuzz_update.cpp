// Feeds the version reply collector arbitrary pieces: the input is split at each 0xff
// byte, the first piece being the running revision and each later one a piece received.
#include "FuzzInput.h"
#include "update/VersionReply.h"

#include <QByteArray>
#include <QList>

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t *data, std::size_t size) {
    const QList<QByteArray> parts =
        QByteArray::fromRawData(reinterpret_cast<const char *>(data), qsizetype(size))
            .split('\xff');
    const QString running = QString::fromLatin1(parts.first());
    VersionReply reply;
    for (qsizetype i = 1; i < parts.size(); ++i) {
        const QString piece = QString::fromLatin1(parts.at(i));
        const qsizetype before = reply.collected().size();
        const bool newer = reply.addPiece(piece, running);
        // What the update check relies on.
        if (reply.collected().size() != before + std::min<qsizetype>(piece.size(), 3))
            __builtin_trap();
        if (newer != (VersionReply::revisionNumber(running) <
                      VersionReply::revisionNumber(reply.collected())) &&
            !piece.isEmpty())
            __builtin_trap();
    }
    return 0;
}
