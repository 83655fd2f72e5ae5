#include "update/OnlineUpdates.h"

#include "platform/MessageBox.h"

void showNoUpdatesMessage(QWidget *owner) {
    showMessageBox(owner, QStringLiteral("No updates available"));
}
