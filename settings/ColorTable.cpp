/*
 * Maps colour-list indices to colours taken from tables written blue-green-red.
 */
#include "settings/ColorTable.h"

#include <array>

namespace {
// "Default" first; the remaining entries are shared by both lists.
constexpr std::array<quint32, 9> ClockBgr = {0xFF0000, 0xFF0000, 0x0000FF, 0x0080FF, 0x0000C0,
                                             0x00FFFF, 0xFF00FF, 0xFFFFFF, 0xC0C0C0};
constexpr quint32 MeterDefaultBgr = 0x00FF00;
} // namespace

QStringList colorListEntries() {
    return {QStringLiteral("Default"), QStringLiteral("Blue"),   QStringLiteral("Red"),
            QStringLiteral("Orange"),  QStringLiteral("Maroon"), QStringLiteral("Yellow"),
            QStringLiteral("Purple"),  QStringLiteral("White"),  QStringLiteral("Gray")};
}

QColor colorFromBgr(quint32 bgr) {
    // Red is the low byte: 0x0080FF gives red 255, green 128, blue 0.
    return QColor(int(bgr & 0xFF), int((bgr >> 8) & 0xFF), int((bgr >> 16) & 0xFF));
}

std::optional<QColor> clockColor(int index) {
    // The bound is the table's nine entries, so -1 and 9 both give no colour.
    if (index < 0 || index >= int(ClockBgr.size()))
        return std::nullopt;
    return colorFromBgr(ClockBgr[index]);
}

std::optional<QColor> meterColor(int index) {
    // Only index 0 differs from the clock table; every other index, valid or not, goes through
    // clockColor.
    if (index == 0)
        return colorFromBgr(MeterDefaultBgr);
    return clockColor(index);
}
