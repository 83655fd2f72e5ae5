#include "platform/MessageBox.h"

#include <QCoreApplication>
#include <QMessageBox>

#include <utility>

namespace {
MessageBoxHook &currentHook() {
    static MessageBoxHook hook;
    return hook;
}
} // namespace

QString applicationTitle() {
    if (!QCoreApplication::instance() || QCoreApplication::applicationName().isEmpty())
        return QStringLiteral("Jorvane");
    return QCoreApplication::applicationName();
}

void showMessageBox(const QString &text, const QString &title) {
    const QString caption = title.isEmpty() ? applicationTitle() : title;
    if (const MessageBoxHook &hook = currentHook()) {
        hook(text, caption);
        return;
    }
    QMessageBox box(QMessageBox::NoIcon, caption, text, QMessageBox::Ok);
    box.exec();
}

MessageBoxHook setMessageBoxHook(MessageBoxHook hook) {
    return std::exchange(currentHook(), std::move(hook));
}
