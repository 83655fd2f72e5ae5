#include "platform/WindowServices.h"

#include <QCoreApplication>
#include <QDesktopServices>
#include <QUrl>
#include <QWidget>
#include <QWindow>

namespace {
std::function<void(const QString &)> &urlOpener() {
    static std::function<void(const QString &)> opener;
    return opener;
}
} // namespace

void DragWindow(QWidget *window) {
    if (!window)
        return;
    if (QWindow *handle = window->window()->windowHandle())
        handle->startSystemMove();
}

void MakeTopmost(QWidget *window) {
    if (!window)
        return;
    QWidget *top = window->window();
    if (top->windowFlags().testFlag(Qt::WindowStaysOnTopHint))
        return;
    // Changing the flags of a shown window hides it; show it again where it was.
    const bool wasVisible = top->isVisible();
    top->setWindowFlag(Qt::WindowStaysOnTopHint, true);
    if (wasVisible)
        top->show();
}

void OpenUrl(const QString &address) {
    if (urlOpener())
        urlOpener()(address);
    else
        QDesktopServices::openUrl(QUrl(address, QUrl::StrictMode));
    QCoreApplication::processEvents();
}

void setUrlOpenerForTesting(std::function<void(const QString &)> opener) {
    urlOpener() = std::move(opener);
}
