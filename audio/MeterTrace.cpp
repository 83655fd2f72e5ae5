/*
 * Turns a signed mixer reading into a level and then a height, and moves the trace position by a
 * step parsed from text; nothing is kept between calls.
 */
#include "audio/MeterTrace.h"

#include <cmath>
#include <limits>

namespace MeterTrace {

qint32 magnitude(qint32 reading) {
    // Negating the minimum would overflow, so that reading is returned unchanged.
    if (reading < 0 && reading != std::numeric_limits<qint32>::min())
        return -reading;
    return reading;
}

float height(qint32 level) {
    return static_cast<float>(static_cast<double>(level) / 29000.0 * 400.0);
}

std::optional<double> step(const QString &stepText) {
    bool isNumber = false;
    const double value = stepText.trimmed().toDouble(&isNumber);
    return isNumber ? std::optional(value) : std::nullopt;
}

std::optional<qint32> advanced(qint32 traceX, std::optional<double> step) {
    if (!step)
        return std::nullopt;
    // The default rounding mode rounds halves to even.
    const double sum = std::nearbyint(static_cast<double>(traceX) + *step);
    // A NaN, infinite or oversized step is refused here; e.g. traceX 100 with step 2.5 rounds to
    // 102.
    if (!std::isfinite(sum) || sum < std::numeric_limits<qint32>::min() ||
        sum > std::numeric_limits<qint32>::max())
        return std::nullopt;
    return static_cast<qint32>(sum);
}

} // namespace MeterTrace
