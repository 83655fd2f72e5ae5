#pragma once

class QWidget;

// The answer of the player's "Online Updates" menu item: a message that no update is
// available, without asking the server; the check at start-up is the one that offers
// updates. The message belongs to owner's window.
// User-interface thread only.
void showNoUpdatesMessage(QWidget *owner);
