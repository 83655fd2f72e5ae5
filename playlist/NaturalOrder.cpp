/*
 * Walks both names side by side, comparing each run of digits as one number and each other
 * character alone, ignoring case; only names equal in that way fall back to an exact comparison.
 */
#include "playlist/NaturalOrder.h"

namespace NaturalOrder {

int compare(const QString &a, const QString &b) {
    qsizetype i = 0;
    qsizetype j = 0;
    while (i < a.size() && j < b.size()) {
        if (a[i].isDigit() && b[j].isDigit()) {
            // Leading zeros do not make a number larger.
            while (i < a.size() && a[i] == QLatin1Char('0'))
                ++i;
            while (j < b.size() && b[j] == QLatin1Char('0'))
                ++j;
            qsizetype endA = i;
            qsizetype endB = j;
            while (endA < a.size() && a[endA].isDigit())
                ++endA;
            while (endB < b.size() && b[endB].isDigit())
                ++endB;
            // With the zeros gone, the longer run is the larger number: "9" against "10" gives -1.
            if (endA - i != endB - j)
                return endA - i < endB - j ? -1 : 1;
            const int digits =
                QStringView(a).mid(i, endA - i).compare(QStringView(b).mid(j, endB - j));
            if (digits != 0)
                return digits;
            i = endA;
            j = endB;
            continue;
        }
        const int letters =
            QStringView(a).mid(i, 1).compare(QStringView(b).mid(j, 1), Qt::CaseInsensitive);
        if (letters != 0)
            return letters;
        ++i;
        ++j;
    }
    // One name is a prefix of the other, so it sorts first.
    if (i < a.size() || j < b.size())
        return i < a.size() ? 1 : -1;
    // Ties such as "Track 01" and "track 1" still get a fixed order.
    return QString::compare(a, b);
}

} // namespace NaturalOrder
