/*
 * The root interface's fixed answers, with Raise and Quit passed to the service. DesktopEntry is
 * the desktop file's name without its ".desktop" ending, as MPRIS asks.
 */
#include "desktop/MprisRoot.h"

#include "desktop/MprisService.h"

MprisRoot::MprisRoot(MprisService *service) : QDBusAbstractAdaptor(service), m_service(service) {}

QString MprisRoot::Identity() const {
    return QStringLiteral("Jorvane");
}

QString MprisRoot::DesktopEntry() const {
    return QStringLiteral("jorvane");
}

QStringList MprisRoot::SupportedUriSchemes() const {
    return {QStringLiteral("file")};
}

QStringList MprisRoot::SupportedMimeTypes() const {
    return {QStringLiteral("audio/mpeg")};
}

void MprisRoot::Raise() {
    m_service->raise();
}

void MprisRoot::Quit() {
    m_service->quit();
}
