#include "update/OnlineUpdates.h"

#include "platform/MessageBox.h"

void OnlineUpdates(QWidget *owner) {
    showMessageBox(owner, QStringLiteral("No updates available"));
}
