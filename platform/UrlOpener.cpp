#include "platform/UrlOpener.h"

#include "platform/WindowServices.h"

#include <QUrl>

void openWebAddress(QWidget *window, const QString &text) {
    // The window would own the opener's error boxes, but the desktop opener shows none.
    Q_UNUSED(window);
    const QUrl url(text, QUrl::StrictMode);
    if (!url.isValid() || url.host().isEmpty())
        return;
    if (url.scheme() != QLatin1String("http") && url.scheme() != QLatin1String("https"))
        return;
    OpenUrl(text);
}
