#include "update/OnlineUpdates.h"

#include "platform/MessageBox.h"

void OnlineUpdates() {
    showMessageBox(QStringLiteral("No updates available"));
}
