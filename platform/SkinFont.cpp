/*
 * Builds the skin's text face at a fixed pixel size worked out from a point size.
 */
#include "platform/SkinFont.h"

#include <cmath>

namespace {
constexpr double SkinDotsPerInch = 96.0;
constexpr double PointsPerInch = 72.0;
} // namespace

QFont skinFont(double points, bool bold) {
    QFont font(QStringLiteral("DejaVu Sans"));
    // For example, 10 points gives 10 × 96 / 72 ≈ 13.33, rounded to 13 pixels.
    font.setPixelSize(static_cast<int>(std::lround(points * SkinDotsPerInch / PointsPerInch)));
    font.setBold(bold);
    return font;
}
