/*
 * Keeps one NotifyIconEntry per window-and-id pair in a process-wide map, so Shell_NotifyIcon
 * adds, changes or removes a QSystemTrayIcon by looking up the record's key. Each entry holds its
 * own copy of the record. apply merges in only the parts whose NIF_ flag is set, and deliver later
 * reads the stored callback message and window. Activation reasons become Windows mouse-message
 * numbers, which are sent synchronously to the window as a NotifyIconEvent. A separate optional
 * lets tests fix the notification-area answer instead of asking the desktop.
 */
#include "platform/NotifyIcon.h"

#include <QApplication>
#include <QSystemTrayIcon>
#include <QTimer>
#include <map>
#include <memory>
#include <utility>

namespace {

// One icon of the notification area with the record it was last given.
class NotifyIconEntry : public QObject {
public:
    explicit NotifyIconEntry(const NOTIFYICONDATA &data) : m_data(data) {
        m_clickDelay.setSingleShot(true);
        m_clickDelay.setInterval(QApplication::doubleClickInterval());
        // A single click is held back for the double-click interval, and WM_LBUTTONUP goes out
        // only if no second click stops the timer first.
        connect(&m_clickDelay, &QTimer::timeout, this, [this] { deliver(WM_LBUTTONUP); });
        connect(&m_icon, &QSystemTrayIcon::activated, this, &NotifyIconEntry::activated);
        apply(data);
        m_icon.show();
    }

    void apply(const NOTIFYICONDATA &data) {
        // uFlags is replaced, not merged, so a later modify without NIF_MESSAGE stops delivery
        // even though the old callback message stays stored.
        m_data.uFlags = data.uFlags;
        if (data.uFlags & NIF_MESSAGE)
            m_data.uCallbackMessage = data.uCallbackMessage;
        if (data.uFlags & NIF_ICON)
            m_icon.setIcon(data.hIcon);
        if (data.uFlags & NIF_TIP) {
            // szTip need not be NUL-terminated: when it has no NUL, end is the array's end and all
            // 64 characters are used.
            const auto end = std::find(data.szTip.begin(), data.szTip.end(), '\0');
            m_icon.setToolTip(QString::fromLatin1(data.szTip.data(), end - data.szTip.begin()));
        }
    }

    QSystemTrayIcon *icon() { return &m_icon; }

private:
    void activated(QSystemTrayIcon::ActivationReason reason) {
        switch (reason) {
        case QSystemTrayIcon::Trigger:
            m_clickDelay.start();
            break;
        case QSystemTrayIcon::DoubleClick:
            // Cancels the WM_LBUTTONUP still pending from the first click's Trigger.
            m_clickDelay.stop();
            deliver(WM_LBUTTONDBLCLK);
            break;
        case QSystemTrayIcon::Context:
            deliver(WM_RBUTTONUP);
            break;
        case QSystemTrayIcon::MiddleClick:
            deliver(WM_MBUTTONUP);
            break;
        case QSystemTrayIcon::Unknown:
            break;
        }
    }

    void deliver(int mouseMessage) {
        // Events are dropped when the record has no callback message or when the window is gone,
        // since the QPointer is null after the widget is destroyed.
        if (!(m_data.uFlags & NIF_MESSAGE) || m_data.hWnd.isNull())
            return;
        NotifyIconEvent event(m_data.uCallbackMessage, m_data.uID, mouseMessage);
        QCoreApplication::sendEvent(m_data.hWnd, &event);
    }

    NOTIFYICONDATA m_data;
    QSystemTrayIcon m_icon;
    QTimer m_clickDelay;
};

using Key = std::pair<const QWidget *, quint32>;

// This stays empty until a test sets it.
std::optional<bool> &notificationAreaForTesting() {
    static std::optional<bool> available;
    return available;
}

std::map<Key, std::unique_ptr<NotifyIconEntry>> &icons() {
    static std::map<Key, std::unique_ptr<NotifyIconEntry>> all;
    return all;
}

} // namespace

NotifyIconEvent::NotifyIconEvent(quint32 callbackMessage, quint32 id, int mouseMessage)
    : QEvent(eventType()), m_callbackMessage(callbackMessage), m_id(id),
      m_mouseMessage(mouseMessage) {}

QEvent::Type NotifyIconEvent::eventType() {
    static const auto type = static_cast<QEvent::Type>(QEvent::registerEventType());
    return type;
}

bool Shell_NotifyIcon(quint32 message, const NOTIFYICONDATA &data) {
    // The key pairs the window pointer with uID, so the same id on two windows names two separate
    // icons.
    const Key key(data.hWnd.data(), data.uID);
    auto found = icons().find(key);
    switch (message) {
    case NIM_ADD:
        // An add for a null window is refused, because its events would have nowhere to go.
        if (found != icons().end() || data.hWnd.isNull())
            return false;
        icons().emplace(key, std::make_unique<NotifyIconEntry>(data));
        return true;
    case NIM_MODIFY:
        if (found == icons().end())
            return false;
        found->second->apply(data);
        return true;
    case NIM_DELETE:
        if (found == icons().end())
            return false;
        icons().erase(found);
        return true;
    default:
        return false;
    }
}

QSystemTrayIcon *notifyIconForTesting(const QWidget *window, quint32 id) {
    const auto found = icons().find(Key(window, id));
    return found == icons().end() ? nullptr : found->second->icon();
}

bool HasNotificationArea() {
    // A value fixed by a test wins over the desktop's answer.
    return notificationAreaForTesting().value_or(QSystemTrayIcon::isSystemTrayAvailable());
}

void setNotificationAreaForTesting(std::optional<bool> available) {
    notificationAreaForTesting() = available;
}
