#pragma once

#include "platform/MessageBox.h"

#include <QAbstractButton>
#include <QApplication>
#include <QMessageBox>
#include <QTimer>
#include <functional>

// What a real message box looked like while it was up.
struct ShownMessageBox {
    bool shown = false;
    QWidget *owner = nullptr;
    bool onTop = false;
    QRect frame;
    QString text;
    QString title;
};

// Runs an action with the real dialog in place of the test's message hook, notes the
// first message box that comes up, and answers it with OK.
inline ShownMessageBox whileMessageBoxShows(const std::function<void()> &action) {
    const MessageBoxHook previous = setMessageBoxHook({});
    ShownMessageBox seen;
    QTimer poll;
    poll.setInterval(5);
    QObject::connect(&poll, &QTimer::timeout, [&] {
        auto *box = qobject_cast<QMessageBox *>(QApplication::activeModalWidget());
        if (!box || !box->isVisible())
            return;
        poll.stop();
        seen = {true,
                box->parentWidget(),
                box->windowFlags().testFlag(Qt::WindowStaysOnTopHint),
                box->frameGeometry(),
                box->text(),
                box->windowTitle()};
        box->button(QMessageBox::Ok)->click();
    });
    poll.start();
    action();
    setMessageBoxHook(previous);
    return seen;
}
