#include "update/VersionReply.h"

namespace {
// The reply ends in the revision as three digits; that much of each piece is kept.
constexpr int KeptPerPiece = 3;
} // namespace

bool VersionReply::addPiece(const QString &piece, const QString &runningVersion) {
    if (piece.isEmpty())
        return false;
    m_collected += piece.right(KeptPerPiece);
    return revisionNumber(runningVersion) < revisionNumber(m_collected);
}

int VersionReply::revisionNumber(const QString &text) {
    bool ok = false;
    const short number = text.trimmed().toShort(&ok, 10);
    return ok ? number : 0;
}
