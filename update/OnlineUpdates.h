#pragma once

#include <QString>
#include <functional>

class QWidget;
class UpdateWindow;

// The answer of the player's "Online Updates" menu item: the start-up check's question to
// the maker's server, asked again. A higher revision shows offer; otherwise a message says
// that no update is available or that the server could not be reached. One such check
// runs at a time: asking again while one runs starts it afresh. runningVersion gives the
// running revision as decimal text. The messages belong to owner's window, or to the
// active window once owner is gone; offer must outlive the check, which is its child.
// Asynchronous, user-interface thread only: the answer comes from the event loop.
void checkForUpdatesOnRequest(QWidget *owner, UpdateWindow *offer,
                              std::function<QString()> runningVersion);

// The texts of the two messages.
QString noUpdatesMessage();
QString serverUnreachableMessage();
