#pragma once

#include <QString>

class QWidget;

// Hands a web address (http or https) to the desktop's URL opener, which shows it in
// the browser; the test hook of OpenUrl sees it. Any other text is ignored, so that
// nothing local is ever opened or run through here, and no command interpreter is
// involved. The result is not reported. User-interface thread only.
void openWebAddress(QWidget *window, const QString &text);
