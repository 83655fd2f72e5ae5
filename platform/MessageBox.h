#pragma once

#include <QString>

#include <functional>

class QWidget;

// The program's message boxes: a text, a title and an OK button, shown modally.
// A replaceable hook receives every message instead of the dialog, so that tests can
// capture what would have been shown.
//
// Threads: UI thread only.

// The application's title: QCoreApplication::applicationName(), or "Jorvane" while no
// application object exists.
QString applicationTitle();

// Shows text with an OK button and waits until it is dismissed. An empty title means
// the application's title. The box is centred on the owner's window and kept above
// every window, stay-on-top ones included, since it blocks them all; without a shown
// owner it belongs to the active window, if any.
void showMessageBox(QWidget *owner, const QString &text, const QString &title = QString());

using MessageBoxHook = std::function<void(const QString &text, const QString &title)>;

// Installs a hook that receives every message in place of the dialog (an empty hook
// restores the dialog) and returns the hook it replaced.
MessageBoxHook setMessageBoxHook(MessageBoxHook hook);
