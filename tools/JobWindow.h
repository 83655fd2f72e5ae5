#pragma once

#include "platform/CommonDialog.h"
#include "platform/Form.h"

#include <QPoint>
#include <QPointer>
#include <QString>
#include <functional>
#include <initializer_list>

class QLabel;
class QRect;
class QLineEdit;
class QTimer;
class SkinPicture;

// What the encoder and decoder windows share: a job from InputPath to OutputPath started
// by the flashing Begin button, a light of two pictures (red2, green) that flashes while
// the job runs, four timers driving the two flashers, the owner and the player's menus.
// Each window builds its own controls and steps; InputPath and OutputPath belong to the
// object and outlive a close. User-interface thread only: the engine's events arrive on
// it too.
class JobWindow : public Form {
    Q_OBJECT
public:
    using MenuPopup = std::function<void(QPoint globalPos)>;

    ~JobWindow() override;

    // The window is centred on the owner when it is created.
    void setOwner(QWidget *owner);
    // Pops up the player's menu mnuFile, and its submenu mnuTools2, at a screen position.
    void setFileMenuPopup(MenuPopup popup);
    void setToolsMenuPopup(MenuPopup popup);

    QString InputPath;
    QString OutputPath;

    // Window timers; public so that tests drive them without waiting.
    virtual void Timer1_Timer() = 0;
    virtual void Timer2_Timer() = 0;
    virtual void Timer3_Timer() = 0;
    virtual void Timer4_Timer() = 0;

protected:
    explicit JobWindow(QObject *parent);

    // Flags, size and face common to both windows.
    static void setUpWindow(FormWindow *window, const QString &name, const QString &title);
    // A red-on-black path box in twips.
    static QLabel *addPathLabel(FormWindow *window, const char *name, const QString &text,
                                const QRect &twips);
    // The thin line Shape2 under the percentage box, in twips.
    static void addLine(FormWindow *window, const QRect &twips);
    // Timer1 and Timer2 tick every firstPair ms, Timer3 and Timer4 every secondPair ms.
    void addTimers(FormWindow *window, int firstPair, int secondPair);
    // While pressed, `picture` gives way to `pressed`; the release restores it and runs
    // `released` with the release position in the picture.
    void connectPressedPicture(SkinPicture *picture, SkinPicture *pressed,
                               std::function<void(QPoint pos)> released);
    // The Tools button pops up the tools menu.
    void connectTools(SkinPicture *tools, SkinPicture *toolsel);
    // Begin1 and Begin2 run the window's beginPressed and beginReleased.
    void connectBegin();
    // A right press on a surface pops up the file menu; another press drags the window.
    void connectSurfaces(std::initializer_list<SkinPicture *> surfaces);
    // The engine becomes a child of the window, so a job still reporting while the window
    // is being destroyed never outlives it; its events to this object end with the controls.
    void adoptEngine(QObject *engine, FormWindow *window);
    // Last step of createControls: a fresh file dialog, no job, centred on the owner.
    void finishControls(FormWindow *window);

    void forgetControls() override;
    void onLoad() override;

    void chooseInput(const QString &filter);
    // A file dropped on the window, or chosen, becomes the input as the dialog's choice does.
    virtual void takeInput(const QString &path);
    void acceptInputDrops(FormWindow *window, const QString &suffix);
    // Whether an output file was chosen.
    bool chooseOutput(const QString &filter);
    // Refuses a job without both paths or onto its own input: stops the light unless a job
    // runs, tells the user, and answers true.
    bool refuseJob();
    // One flash step: `off` gives way to `on`, and `next` takes over from `current`.
    static void flash(SkinPicture *off, SkinPicture *on, QTimer *next, QTimer *current);

    virtual void beginPressed(SkinPicture *picture) = 0;
    virtual void beginReleased(SkinPicture *picture) = 0;
    virtual void stopLight() = 0;

    // Between the job's start and its end or failure.
    bool m_busy = false;

    CommonDialog m_commonDialog1;
    SkinPicture *m_begin1 = nullptr;
    SkinPicture *m_begin2 = nullptr;
    SkinPicture *m_begin3 = nullptr;
    SkinPicture *m_red2 = nullptr;
    SkinPicture *m_green = nullptr;
    QLabel *m_lblIN = nullptr;
    QLabel *m_lblOut = nullptr;
    QLineEdit *m_percent1 = nullptr;
    QTimer *m_timer1 = nullptr;
    QTimer *m_timer2 = nullptr;
    QTimer *m_timer3 = nullptr;
    QTimer *m_timer4 = nullptr;

private:
    void surfacePressed(QWidget *control, Qt::MouseButton button, QPoint pos);

    MenuPopup m_fileMenu;
    MenuPopup m_toolsMenu;
    QPointer<QWidget> m_owner;
    QObject *m_engine = nullptr;
};
