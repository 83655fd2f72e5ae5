#include "platform/UrlOpener.h"

#include "platform/WindowServices.h"

#include <QUrl>

void ShellOpen(QWidget *window, const QString &text) {
    // The owner window only placed the shell's own error boxes; the desktop opener has none.
    Q_UNUSED(window);
    const QUrl url(text, QUrl::StrictMode);
    if (!url.isValid() || url.host().isEmpty())
        return;
    if (url.scheme() != QLatin1String("http") && url.scheme() != QLatin1String("https"))
        return;
    OpenUrl(text);
}
