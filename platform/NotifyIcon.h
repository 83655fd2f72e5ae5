#pragma once

#include <QEvent>
#include <QIcon>
#include <QPointer>
#include <QWidget>
#include <array>
#include <optional>

class QSystemTrayIcon;

// The notification-area icon layer: Shell_NotifyIcon over QSystemTrayIcon, driven by the
// NOTIFYICONDATA record. The icon's mouse events reach the record's window as a
// NotifyIconEvent carrying the record's callback message and the number of the Windows
// mouse message. User-interface thread only.

constexpr quint32 NIM_ADD = 0;
constexpr quint32 NIM_MODIFY = 1;
constexpr quint32 NIM_DELETE = 2;

constexpr quint32 NIF_MESSAGE = 1;
constexpr quint32 NIF_ICON = 2;
constexpr quint32 NIF_TIP = 4;

constexpr int WM_MOUSEMOVE = 512;
constexpr int WM_LBUTTONUP = 514;
constexpr int WM_LBUTTONDBLCLK = 515;
constexpr int WM_RBUTTONUP = 517;
constexpr int WM_MBUTTONUP = 520;

struct NOTIFYICONDATA {
    quint32 cbSize = 88;
    QPointer<QWidget> hWnd;
    quint32 uID = 0;
    quint32 uFlags = 0;
    quint32 uCallbackMessage = 0;
    QIcon hIcon;
    // ANSI (Latin-1) text up to its first NUL.
    std::array<char, 64> szTip{};
};

class NotifyIconEvent : public QEvent {
public:
    NotifyIconEvent(quint32 callbackMessage, quint32 id, int mouseMessage);
    static QEvent::Type eventType();

    quint32 callbackMessage() const { return m_callbackMessage; }
    quint32 id() const { return m_id; }
    // The Windows mouse message on the icon (WM_LBUTTONUP, WM_LBUTTONDBLCLK, ...).
    int mouseMessage() const { return m_mouseMessage; }

private:
    quint32 m_callbackMessage;
    quint32 m_id;
    int m_mouseMessage;
};

// Adds, changes or removes the icon of (hWnd, uID). Returns false when the icon to change
// or remove does not exist, or the one to add already does.
//
// A left click is reported as WM_LBUTTONUP once the double-click interval has passed
// without a second click; a double-click is reported as WM_LBUTTONDBLCLK alone, so that
// a menu opened on the click never swallows the double-click.
bool Shell_NotifyIcon(quint32 message, const NOTIFYICONDATA &data);

// The tray icon behind (window, id), or nullptr; tests drive its activated() signal.
QSystemTrayIcon *notifyIconForTesting(const QWidget *window, quint32 id);

// Whether the desktop shows a notification area (GNOME shows none by default). Icons added
// without one stay hidden until one appears.
bool HasNotificationArea();
// Tests fix the answer; nothing gives the desktop's answer back.
void setNotificationAreaForTesting(std::optional<bool> available);
