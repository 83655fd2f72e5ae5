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

// What the encoder and decoder windows share: a job from inputPath to outputPath started
// by the Begin button, which flashes once an output is chosen; a light that flashes from
// red to green and back while the job runs; the owner and the player's menus. Each flash
// is a pair of timers, each showing one picture, starting the other and stopping itself.
// Each window builds its own controls and runs its own job; inputPath and outputPath
// belong to the object and outlive a close. User-interface thread only: the engine's
// events arrive on it too.
class JobWindow : public Form {
    Q_OBJECT
public:
    using MenuPopup = std::function<void(QPoint globalPos)>;

    ~JobWindow() override;

    // The window is centred on the owner when it is created.
    void setOwner(QWidget *owner);
    // Pop up the player's options menu and its tools menu at a screen position.
    void setFileMenuPopup(MenuPopup popup);
    void setToolsMenuPopup(MenuPopup popup);

    // The job's files. Writing them leaves the path labels alone: those show what was
    // chosen or dropped.
    QString inputPath;
    QString outputPath;

protected:
    explicit JobWindow(QObject *parent);

    // The progress box holds this many characters; a longer figure loses its end.
    static constexpr int ProgressDigits = 3;

    // Flags, size and face common to both windows.
    static void setUpWindow(FormWindow *window, const QString &name, const QString &title);
    // A red-on-black path label in twips.
    static QLabel *addPathLabel(FormWindow *window, const char *name, const QString &text,
                                const QRect &twips);
    // The thin line under the progress box, in twips.
    static void addProgressUnderline(FormWindow *window, const QRect &twips);
    // The Begin button's flash steps every beginPeriodMs, the light's every lightPeriodMs.
    void addFlashTimers(FormWindow *window, int beginPeriodMs, int lightPeriodMs);
    // While pressed, `picture` gives way to `pressed`; the release restores it and runs
    // `released` with the release position in the picture.
    void connectPressedPicture(SkinPicture *picture, SkinPicture *pressed,
                               std::function<void(QPoint pos)> released);
    // The Tools button pops up the tools menu.
    void connectTools(SkinPicture *tools, SkinPicture *toolsPressed);
    // A press on the Begin button, in its normal or lit look, starts the light; the
    // release starts the job.
    void connectBegin();
    // A right press on a surface pops up the options menu; another press drags the window.
    void connectSurfaces(std::initializer_list<SkinPicture *> surfaces);
    // The engine becomes a child of the window, so a job still reporting while the window
    // is being destroyed never outlives it; its events to this object end with the controls.
    void adoptEngine(QObject *engine, FormWindow *window);
    // Last step of createControls: a fresh file dialog, no job, Escape closing the window,
    // centred on the owner.
    void finishControls(FormWindow *window);

    void forgetControls() override;
    void onLoad() override;

    void chooseInput(const QString &filter);
    // A file dropped on the window, or chosen, becomes the input as the dialog's choice does.
    virtual void takeInput(const QString &path);
    void acceptInputDrops(FormWindow *window, const QString &suffix);
    // A chosen output starts the Begin button's flash; a cancel empties the output. A name
    // chosen without a dot gets suffix (no dot of its own) added.
    void chooseOutput(const QString &filter, const QString &suffix);
    void startLight();
    void stopLight();
    // The light starts and the Begin button's flash stops, as a press on Begin does.
    void switchFlashToLight();
    // Runs when Begin is released over a job with two distinct paths.
    virtual void startJob() = 0;
    // The job is over: the light stops where it is and the window takes a new job.
    void endJob();
    void failJob(const QString &message);

    // Between the job's start and its end or failure.
    bool m_busy = false;

    SkinPicture *m_begin = nullptr;
    SkinPicture *m_beginLit = nullptr;
    SkinPicture *m_beginPressed = nullptr;
    SkinPicture *m_lightRed = nullptr;
    SkinPicture *m_lightGreen = nullptr;
    QLabel *m_inputPathLabel = nullptr;
    QLabel *m_outputPathLabel = nullptr;
    QLineEdit *m_progress = nullptr;

private:
    // One flash step: `off` gives way to `on`, and `next` takes over from `current`.
    static void flash(SkinPicture *off, SkinPicture *on, QTimer *next, QTimer *current);
    // The four flash steps, each run by the timer of the same name.
    void showLightGreen();
    void showLightRed();
    void showBeginLit();
    void showBeginUnlit();
    void pressBegin(SkinPicture *picture);
    void releaseBegin(SkinPicture *picture);
    // Refuses a job without both paths or onto its own input: stops the light unless a job
    // runs, tells the user, and answers true. Without an output the decoder's engine would
    // play the input aloud instead of decoding it.
    bool refuseJob();
    void surfacePressed(QWidget *control, Qt::MouseButton button, QPoint pos);

    CommonDialog m_fileDialog;
    QTimer *m_lightGreenTimer = nullptr;
    QTimer *m_lightRedTimer = nullptr;
    QTimer *m_beginLitTimer = nullptr;
    QTimer *m_beginUnlitTimer = nullptr;
    MenuPopup m_optionsMenu;
    MenuPopup m_toolsMenu;
    QPointer<QWidget> m_owner;
    QObject *m_engine = nullptr;
};
