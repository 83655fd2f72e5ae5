#pragma once

class QWidget;

// Asks the window manager to leave a top-level window out of the taskbar. Call it when the
// window is about to be shown (its show event): a window manager drops the hint whenever
// the window is hidden. Does nothing where the display is not X11. User-interface thread
// only.
void KeepOutOfTaskbar(QWidget *window);
