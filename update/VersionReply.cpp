#include "update/VersionReply.h"

bool VersionReply::addPiece(const QString &piece, const QString &runningVersion) {
    if (piece.isEmpty())
        return false;
    m_collected += piece.right(3);
    return revisionNumber(runningVersion) < revisionNumber(m_collected);
}

int VersionReply::revisionNumber(const QString &text) {
    bool ok = false;
    const short number = text.trimmed().toShort(&ok, 10);
    return ok ? number : 0;
}
