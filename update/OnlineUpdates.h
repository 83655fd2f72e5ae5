#pragma once

class QWidget;

// The player's "Online Updates" menu item: it says that no update is available, without
// asking the server; the check at start-up is the one that offers updates. The message
// belongs to owner's window.
// User-interface thread only.
void OnlineUpdates(QWidget *owner);
