#pragma once

#include <QString>
#include <QtGlobal>
#include <optional>

// The arithmetic of the level meter's trace. Places are twips of the meter's picture box,
// with y growing downward from its top edge. Pure functions, any thread.
namespace MeterTrace {

// A figure starts this far left of the position it ends at.
constexpr qint32 FigureWidth = 50;
// When the position reaches this, the picture is cleared and the trace starts at 0 again.
constexpr qint32 WrapAt = 2800;

// A mixer reading made non-negative. The one reading that has no positive counterpart in
// 32 bits stays as it is.
qint32 magnitude(qint32 reading);

// Where a figure for this level ends: 0 for silence, 400 for a peak of 29000, about 452
// for full scale.
float height(qint32 level);

// The step a figure moves the trace by, from its text (a decimal number, blanks around it
// allowed); empty when the text is no number.
std::optional<double> step(const QString &stepText);

// traceX moved by step, rounded to the nearest integer with halves to the even neighbour.
// Empty when there is no step or the sum does not fit 32 bits.
std::optional<qint32> advanced(qint32 traceX, std::optional<double> step);

} // namespace MeterTrace
