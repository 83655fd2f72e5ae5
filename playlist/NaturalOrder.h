#pragma once

#include <QString>

// The order people expect of names with numbers in them: "track 2" before "track 10".
// Runs of digits compare by their value, everything else without regard to case.
// It needs no locale support, so it sorts the same on every machine. Any thread.
namespace NaturalOrder {

// Negative, zero or positive as a sorts before, with or after b.
int compare(const QString &a, const QString &b);

inline bool less(const QString &a, const QString &b) {
    return compare(a, b) < 0;
}

} // namespace NaturalOrder
