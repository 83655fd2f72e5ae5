/*
 * Keeps one notification-area record for a window and adds, modifies and deletes it through
 * Shell_NotifyIcon. It turns the window's notify-icon events into click signals. show() fills the
 * record that setIcon() and remove() send again, and the destructor removes the icon.
 */
#include "platform/TrayIcon.h"

#include <QWidget>
#include <algorithm>

TrayIcon::TrayIcon(QObject *parent) : QObject(parent) {}

TrayIcon::~TrayIcon() {
    remove();
}

void TrayIcon::show(QWidget *window, const QIcon &icon, const QString &tip) {
    if (m_window != window) {
        // Moving to a new window stops filtering the old one, so only the current window's events
        // are heard.
        if (m_window)
            m_window->removeEventFilter(this);
        m_window = window;
        window->installEventFilter(this);
    }
    m_record.cbSize = RecordSize;
    m_record.hWnd = window;
    m_record.uID = IconId;
    m_record.uFlags = NIF_MESSAGE | NIF_ICON | NIF_TIP;
    m_record.uCallbackMessage = WM_MOUSEMOVE;
    m_record.hIcon = icon;
    // The tip is padded with blanks after its terminating NUL, as the record always held it.
    m_record.szTip.fill(' ');
    // Converted to Latin-1 and cut one byte short of the buffer so the NUL always fits; with 64
    // bytes, a tip of 70 characters keeps 63.
    const QByteArray text = tip.toLatin1().left(int(m_record.szTip.size()) - 1);
    std::copy(text.begin(), text.end(), m_record.szTip.begin());
    m_record.szTip[text.size()] = '\0';
    Shell_NotifyIcon(NIM_ADD, m_record);
}

void TrayIcon::setIcon(const QIcon &icon) {
    m_record.hIcon = icon;
    Shell_NotifyIcon(NIM_MODIFY, m_record);
}

void TrayIcon::remove() {
    Shell_NotifyIcon(NIM_DELETE, m_record);
}

bool TrayIcon::eventFilter(QObject *watched, QEvent *event) {
    // Other events, and notify events of other objects, take the normal path.
    if (event->type() != NotifyIconEvent::eventType() || watched != m_window)
        return QObject::eventFilter(watched, event);
    const auto *message = static_cast<NotifyIconEvent *>(event);
    if (message->callbackMessage() == WM_MOUSEMOVE) {
        if (message->mouseMessage() == WM_LBUTTONUP)
            emit clicked();
        else if (message->mouseMessage() == WM_RBUTTONUP)
            emit rightClicked();
        else if (message->mouseMessage() == WM_LBUTTONDBLCLK)
            emit doubleClicked();
    }
    // Every notify event of the window is consumed, including mouse messages not handled above.
    return true;
}
