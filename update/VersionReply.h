#pragma once

#include <QString>

// The reply to the version request as it arrives, piece by piece: the last three
// characters of each piece (all of a shorter one) are appended to the collected text, and
// after each piece the whole collection is read as the server's revision. A plain value;
// any thread, one at a time.
class VersionReply {
public:
    // Adds one piece; answers whether the collected revision is above the running one
    // (decimal text). An empty piece adds nothing and answers false.
    bool addPiece(const QString &piece, const QString &runningVersion);
    const QString &collected() const { return m_collected; }

    // A revision as a 16-bit signed number; blanks and line breaks around the digits are
    // skipped, and anything that is not such a number (also beyond 32767) gives 0.
    static int revisionNumber(const QString &text);

private:
    QString m_collected;
};
