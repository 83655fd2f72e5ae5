#pragma once

#include <QObject>
#include <QPointer>
#include <QWidget>

class QCloseEvent;
class QMouseEvent;

class FormWindow;

// One window of the program. The object lives as long as the program; its controls
// do not. The first use (show, or any read or write of a control through window())
// creates the controls in their designed state and runs the load step; closing
// destroys the controls but keeps the object's fields; the next use starts afresh.
// User-interface thread only.
class Form : public QObject {
    Q_OBJECT
public:
    explicit Form(QObject *parent = nullptr);
    ~Form() override;

    // Creates the controls and runs the load step if they do not exist, without showing.
    QWidget *window();
    bool isLoaded() const { return !m_window.isNull(); }

    void Show();
    void Hide();
    // Destroys the controls now, as the window's close does after its close handling.
    void Unload();

protected:
    // Builds every control as a child of the window and sets the window's size and flags.
    virtual void createControls(FormWindow *window) = 0;
    // Forgets the pointers to controls that die with the window.
    virtual void forgetControls() = 0;
    virtual void onLoad() {}
    // Close handling of the window; setting cancel keeps the window open.
    virtual void onCloseRequest(bool &cancel) { Q_UNUSED(cancel); }
    // A press on the window's own surface, where no control lies.
    virtual void onSurfacePress(QMouseEvent *event) { Q_UNUSED(event); }
    // Whether the window stays out of the taskbar; asked each time it is shown.
    virtual bool keepsOutOfTaskbar() const { return true; }

private:
    friend class FormWindow;
    void closeRequested(QCloseEvent *event);
    void destroyWindow();

    QPointer<FormWindow> m_window;
    bool m_loading = false;
};

// The top-level widget of a Form. It hands its close and surface presses to the Form.
class FormWindow : public QWidget {
    Q_OBJECT
public:
    explicit FormWindow(Form *form);

protected:
    void showEvent(QShowEvent *event) override;
    void closeEvent(QCloseEvent *event) override;
    void mousePressEvent(QMouseEvent *event) override;

private:
    Form *m_form;
};
