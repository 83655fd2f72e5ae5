#include "platform/MessageBox.h"

#include <QApplication>
#include <QMessageBox>

#include "platform/WindowServices.h"

#include <utility>

namespace {
MessageBoxHook &currentHook() {
    static MessageBoxHook hook;
    return hook;
}

// QDialog centres a box on its parent before the box has laid out its text, so a box
// that then grows comes up off centre; this one centres itself once it has its size.
class OwnedMessageBox : public QMessageBox {
public:
    using QMessageBox::QMessageBox;

protected:
    void showEvent(QShowEvent *event) override {
        QMessageBox::showEvent(event);
        if (QWidget *owner = parentWidget()) {
            const QSize size = frameGeometry().size();
            move(owner->window()->frameGeometry().center() -
                 QPoint(size.width() / 2, size.height() / 2));
            KeepOnScreen(this);
        }
    }
};
} // namespace

QString applicationTitle() {
    if (!QCoreApplication::instance() || QCoreApplication::applicationName().isEmpty())
        return QStringLiteral("Jorvane");
    return QCoreApplication::applicationName();
}

void showMessageBox(QWidget *owner, const QString &text, const QString &title) {
    const QString caption = title.isEmpty() ? applicationTitle() : title;
    if (const MessageBoxHook &hook = currentHook()) {
        hook(text, caption);
        return;
    }
    QWidget *parent = owner ? owner->window() : nullptr;
    if (!parent || !parent->isVisible())
        parent = QApplication::activeWindow();
    // A parent makes the box a transient of that window, which window managers stack
    // above it and which Qt centres on it; stay-on-top windows need the box in their
    // layer too.
    OwnedMessageBox box(QMessageBox::NoIcon, caption, text, QMessageBox::Ok, parent);
    box.setWindowFlag(Qt::WindowStaysOnTopHint);
    box.exec();
}

MessageBoxHook setMessageBoxHook(MessageBoxHook hook) {
    return std::exchange(currentHook(), std::move(hook));
}
