#pragma once

#include "platform/NotifyIcon.h"

#include <QIcon>
#include <QObject>
#include <QPointer>
#include <QString>

class QWidget;

// A window's icon in the notification area, with a tooltip of Latin-1 text. A left click
// is signalled once the double-click interval has passed without a second click, and a
// double-click alone, so a menu opened on the click never swallows the double-click. A
// right click is signalled on its release.
// Built on the notification-icon layer, whose events reach the window. The icon goes
// when the object does. User-interface thread only.
class TrayIcon : public QObject {
    Q_OBJECT
public:
    explicit TrayIcon(QObject *parent = nullptr);
    ~TrayIcon() override;

    // Adds the icon for window; its events arrive through window.
    void show(QWidget *window, const QIcon &icon, const QString &tip);
    void setIcon(const QIcon &icon);
    void remove();

signals:
    void clicked();
    void doubleClicked();
    void rightClicked();

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    // The layer's own numbers, which its tests look for: the first icon of the window,
    // with mouse events announced under the mouse-move message.
    static constexpr quint32 IconId = 1;
    static constexpr quint32 RecordSize = 88;

    NOTIFYICONDATA m_record;
    QPointer<QWidget> m_window;
};
