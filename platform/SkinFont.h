#pragma once

#include <QFont>

// The skin's text face at a point size of the 96 dpi screens the skin was laid out for,
// as a pixel size, so that text keeps its place on the skin whatever the screen's dpi.
// "MS Sans Serif" and "Verdana" map to DejaVu Sans. User-interface thread only.
QFont skinFont(double points, bool bold = false);
