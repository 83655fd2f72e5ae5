#pragma once

#include <QColor>
#include <QStringList>
#include <optional>

// The entries of both colour lists, in index order.
QStringList colorListEntries();

// The colour of a colour-list index for the clock and for the level meter. The two tables
// differ only in "Default" (index 0): a blue clock, a green meter. An index outside the
// list (-1 is "no selection") has no colour.
std::optional<QColor> clockColor(int index);
std::optional<QColor> meterColor(int index);

// A colour written &HBBGGRR: blue in the high byte.
QColor colorFromBgr(quint32 bgr);
