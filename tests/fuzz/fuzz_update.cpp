// Feeds the version reply collector arbitrary pieces: the input is split at each 0xff
// byte, the first piece being the running revision and each later one a piece received.
// Each answer is checked against a model of the rule written out here, character by
// character, without the collector's own reading of numbers.
#include "FuzzInput.h"
#include "update/VersionReply.h"

#include <QByteArray>
#include <QList>

#include <optional>

namespace {

// Each piece adds at most its last three characters to the collection.
constexpr qsizetype KeptPerPiece = 3;
constexpr int LeastRevision = -32768;
constexpr int MostRevision = 32767;

// The white space Qt trims from Latin-1 text: blank, tab to carriage return, NEL, NBSP.
bool isLatin1Space(char c) {
    const auto u = static_cast<unsigned char>(c);
    return u == ' ' || (u >= '\t' && u <= '\r') || u == 0x85 || u == 0xa0;
}

// The white space of the C locale, which the reading of the digits knows.
bool isAsciiSpace(char c) {
    return c == ' ' || (c >= '\t' && c <= '\r');
}

// A revision by the update check's rule: white space around an optional sign and at least
// one decimal digit, in the range of a signed 16-bit number; anything else counts as 0.
// Qt reads a number only up to a NUL character, as C does, once the ends are trimmed, and
// white space of the C locale before that NUL ends the number too.
int expectedRevision(const QByteArray &text) {
    qsizetype begin = 0;
    qsizetype end = text.size();
    while (begin < end && isLatin1Space(text.at(begin)))
        ++begin;
    while (end > begin && isLatin1Space(text.at(end - 1)))
        --end;
    const qsizetype nul = text.indexOf('\0', begin);
    if (nul >= 0 && nul < end)
        end = nul;
    while (end > begin && isAsciiSpace(text.at(end - 1)))
        --end;
    bool negative = false;
    if (begin < end && (text.at(begin) == '+' || text.at(begin) == '-'))
        negative = text.at(begin++) == '-';
    if (begin == end)
        return 0;
    int magnitude = 0;
    for (qsizetype i = begin; i < end; ++i) {
        const char c = text.at(i);
        if (c < '0' || c > '9')
            return 0;
        // Past the range already: more digits only make it larger.
        if (magnitude <= MostRevision + 1)
            magnitude = magnitude * 10 + (c - '0');
    }
    const int value = negative ? -magnitude : magnitude;
    return value < LeastRevision || value > MostRevision ? 0 : value;
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t *data, std::size_t size) {
    const QList<QByteArray> parts =
        QByteArray::fromRawData(reinterpret_cast<const char *>(data), qsizetype(size))
            .split('\xff');
    const QString running = QString::fromLatin1(parts.first());
    const int runningRevision = expectedRevision(parts.first());
    VersionReply reply;
    QByteArray collected;
    for (qsizetype i = 1; i < parts.size(); ++i) {
        const QByteArray &piece = parts.at(i);
        const bool newer = reply.addPiece(QString::fromLatin1(piece), running);
        collected += piece.right(KeptPerPiece);
        if (reply.collected() != QString::fromLatin1(collected))
            __builtin_trap();
        const bool expectedNewer =
            !piece.isEmpty() && runningRevision < expectedRevision(collected);
        if (newer != expectedNewer)
            __builtin_trap();
    }
    return 0;
}
