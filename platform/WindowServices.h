#pragma once

#include <QString>
#include <functional>

class QWidget;

// Window services shared by every skinned window. User-interface thread only.

// Lets the window manager move the window with the mouse, as if its caption were held.
// Called on a press; the move begins when the pointer leaves the drag distance with the
// button still held, so a click or double-click in place reaches the window as usual.
void DragWindow(QWidget *window);

// Moves the window, by as little as it takes, so that it lies inside the available area
// of its screen (the screen under its centre, else the one it is on); a window larger
// than that area keeps its top-left corner inside. Called as a window is shown.
void KeepOnScreen(QWidget *window);

// Keeps the window above other windows.
void MakeTopmost(QWidget *window);

// Opens a web or mail address with the desktop's URL opener; no command interpreter is
// involved. Pending window events are handled before it returns.
void OpenUrl(const QString &address);

// Tests replace the URL opener to see the addresses instead of opening them; an empty
// function restores the desktop's opener.
void setUrlOpenerForTesting(std::function<void(const QString &)> opener);

// Sets up how windows reach the X server; called before the application object exists.
// Qt's X11 backing store shares memory with the server, and before it paints again over
// pixels it sent that way it waits for a round trip to the server, which wakes the
// program twice more for every repaint of a clock, title or meter. Without shared memory
// the pixels of a repaint travel in the request, and nothing waits. A choice the user
// made in QT_XCB_NO_MITSHM stands.
void prepareWindowSystem();
