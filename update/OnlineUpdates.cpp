/*
 * Runs the on-demand update check with one reusable VersionCheck, kept as a named child of the
 * offer window. Each request replaces the old answer connection with one for this owner and
 * restarts the check. Only the Current and Unreachable outcomes show a message here.
 */
#include "update/OnlineUpdates.h"

#include "platform/MessageBox.h"
#include "update/UpdateWindow.h"
#include "update/VersionCheck.h"

#include <QPointer>
#include <QWidget>

namespace {
const QString RequestedCheckName = QStringLiteral("requestedVersionCheck");
} // namespace

QString noUpdatesMessage() {
    return QStringLiteral("No updates available");
}

QString serverUnreachableMessage() {
    return QStringLiteral("The update server could not be reached.");
}

void checkForUpdatesOnRequest(QWidget *owner, UpdateWindow *offer,
                              std::function<QString()> runningVersion) {
    // The name lookup finds the check made by an earlier request, so all requests share one.
    auto *check = offer->findChild<VersionCheck *>(RequestedCheckName, Qt::FindDirectChildrenOnly);
    if (!check) {
        check = new VersionCheck(offer, offer);
        check->setObjectName(RequestedCheckName);
    }
    // Dropping earlier connections keeps a repeated request from answering twice.
    check->disconnect(offer);
    // The guarded pointer reads null once owner is destroyed, instead of dangling.
    const QPointer<QWidget> answerOwner(owner);
    QObject::connect(check, &VersionCheck::finished, offer,
                     [answerOwner](VersionCheck::Outcome outcome) {
                         if (outcome == VersionCheck::Outcome::Current)
                             showMessageBox(answerOwner, noUpdatesMessage());
                         else if (outcome == VersionCheck::Outcome::Unreachable)
                             showMessageBox(answerOwner, serverUnreachableMessage());
                     });
    check->start(std::move(runningVersion), [answerOwner] { return answerOwner.data(); });
}
