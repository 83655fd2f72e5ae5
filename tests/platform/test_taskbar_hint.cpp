/*
 * Checks, on an X display only, that a window asking to stay out of the taskbar at every show
 * carries _NET_WM_STATE_SKIP_TASKBAR exactly once in its _NET_WM_STATE property after five shows.
 * HintedWindow calls KeepOutOfTaskbar from each showEvent, and netWmState reads the property
 * straight from the X server through XCB. Each entry is compared with the atom that atom()
 * interns.
 */
#include "platform/TaskbarHint.h"
#include "tests/support/TestEnvironment.h"

#include <QWidget>

#include <cstdlib>
#include <cstring>
#include <memory>
#include <xcb/xcb.h>

namespace {

// Interns the name with only_if_exists set to 0, so the server creates the atom when it does not
// exist yet; a failed request leaves the reply null and yields XCB_ATOM_NONE.
xcb_atom_t atom(xcb_connection_t *connection, const char *name) {
    // XCB replies are malloc'd and belong to the caller, hence std::free as the deleter.
    std::unique_ptr<xcb_intern_atom_reply_t, decltype(&std::free)> reply(
        xcb_intern_atom_reply(
            connection,
            xcb_intern_atom(connection, 0, static_cast<uint16_t>(std::strlen(name)), name),
            nullptr),
        &std::free);
    return reply ? reply->atom : xcb_atom_t(XCB_ATOM_NONE);
}

// The window's _NET_WM_STATE list as the X server holds it.
QList<xcb_atom_t> netWmState(QWidget *window) {
    auto *x11 = qGuiApp->nativeInterface<QNativeInterface::QX11Application>();
    xcb_connection_t *connection = x11->connection();
    const auto id = static_cast<xcb_window_t>(window->winId());
    std::unique_ptr<xcb_get_property_reply_t, decltype(&std::free)> reply(
        xcb_get_property_reply(connection,
                               xcb_get_property(connection, 0, id,
                                                atom(connection, "_NET_WM_STATE"), XCB_ATOM_ATOM, 0,
                                                1024),
                               nullptr),
        &std::free);
    QList<xcb_atom_t> atoms;
    // A window without the property answers with format 0 and no value, which gives an empty list.
    if (reply && reply->format == 32) {
        const auto *values = static_cast<const xcb_atom_t *>(xcb_get_property_value(reply.get()));
        // The value length is in bytes, so dividing by 4 counts the atoms; the request asked for
        // at most 1024 of them.
        for (int i = 0; i < xcb_get_property_value_length(reply.get()) / 4; ++i)
            atoms.append(values[i]);
    }
    return atoms;
}

// Hints the taskbar at every show, as the program's windows do.
class HintedWindow : public QWidget {
protected:
    void showEvent(QShowEvent *event) override {
        KeepOutOfTaskbar(this);
        QWidget::showEvent(event);
    }
};

} // namespace

class TestTaskbarHint : public QObject {
    Q_OBJECT
private slots:
    void hintIsCarriedOnceAfterManyShows() {
        if (QGuiApplication::platformName() != QLatin1String("xcb"))
            QSKIP("needs an X display");
        auto *x11 = qGuiApp->nativeInterface<QNativeInterface::QX11Application>();
        const xcb_atom_t skipTaskbar = atom(x11->connection(), "_NET_WM_STATE_SKIP_TASKBAR");
        HintedWindow window;
        window.resize(80, 40);
        // Four show and hide cycles before the last show make KeepOutOfTaskbar run five times;
        // processEvents lets each hide reach the window system first.
        for (int i = 0; i < 4; ++i) {
            window.show();
            QVERIFY(QTest::qWaitForWindowExposed(&window));
            window.hide();
            QCoreApplication::processEvents();
        }
        window.show();
        QVERIFY(QTest::qWaitForWindowExposed(&window));
        // Repeated hints must not pile up duplicate entries.
        QCOMPARE(netWmState(&window).count(skipTaskbar), 1);
    }
};

JORVANE_TEST_MAIN(TestTaskbarHint)
#include "test_taskbar_hint.moc"
