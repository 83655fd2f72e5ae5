#include "platform/Form.h"

#include <QCloseEvent>
#include <QMouseEvent>

#include "platform/TaskbarHint.h"
#include "platform/WindowServices.h"

Form::Form(QObject *parent) : QObject(parent) {}

Form::~Form() {
    delete m_window.data();
}

QWidget *Form::window() {
    if (m_window.isNull()) {
        m_window = new FormWindow(this);
        m_window->setAttribute(Qt::WA_DeleteOnClose, false);
        m_loading = true;
        createControls(m_window);
        onLoad();
        m_loading = false;
    }
    return m_window;
}

void Form::Show() {
    QWidget *w = window();
    w->show();
    w->raise();
    w->activateWindow();
}

void Form::Hide() {
    if (!m_window.isNull())
        m_window->hide();
}

void Form::Unload() {
    if (m_window.isNull())
        return;
    bool cancel = false;
    onCloseRequest(cancel);
    if (!cancel)
        destroyWindow();
}

void Form::closeRequested(QCloseEvent *event) {
    bool cancel = false;
    onCloseRequest(cancel);
    if (cancel) {
        event->ignore();
        return;
    }
    event->accept();
    destroyWindow();
}

void Form::destroyWindow() {
    FormWindow *old = m_window.data();
    m_window = nullptr;
    forgetControls();
    if (old) {
        old->hide();
        // A handler of one of its own controls may be running: delete on the way out.
        old->deleteLater();
    }
}

FormWindow::FormWindow(Form *form) : QWidget(nullptr), m_form(form) {}

// A window without a taskbar button says so at every show: the window manager forgets the
// hint whenever a window is hidden. A window placed by design or beside another one may
// lie off a small or scaled screen: each show brings it inside.
void FormWindow::showEvent(QShowEvent *event) {
    if (!event->spontaneous())
        KeepOnScreen(this);
    if (m_form->keepsOutOfTaskbar())
        KeepOutOfTaskbar(this);
    QWidget::showEvent(event);
}

void FormWindow::closeEvent(QCloseEvent *event) {
    m_form->closeRequested(event);
}

void FormWindow::mousePressEvent(QMouseEvent *event) {
    m_form->onSurfacePress(event);
}
