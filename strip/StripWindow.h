#pragma once

#include "platform/Form.h"
#include "platform/ThumbDrag.h"

#include <QPoint>
#include <functional>

class QMenu;
class QTimer;
class SeekTrack;
class SkinLabel;
class SkinPicture;

// The window-shade strip: a one-line, always-on-top stand-in for the player window. It has
// no playback of its own: its buttons drive the player's engine and the player's transport
// operations, and the player writes its clock, seek thumb, track length and lights into it
// and switches its refresher timer. Created hidden at its first use and kept until the
// program ends. User-interface thread only.
class StripWindow : public Form {
    Q_OBJECT
public:
    explicit StripWindow(QObject *parent = nullptr);

    // Controls the player writes.
    SkinPicture *StatusPlay();
    SkinPicture *StatusStop();
    SkinLabel *Label3();
    SkinLabel *Label4();
    SeekTrack *Picture10();
    QTimer *Timer1();
    // A control by its name, for the few without an accessor of their own.
    template <typename T> T *control(const QString &name) { return window()->findChild<T *>(name); }

    // The buttons.
    void StopBut_Click();
    void PauseBUT_Click();
    void PlayBut_Click();
    void LoadBut_Click();
    void BackBut_MouseDown();
    void FwdBut_MouseDown();
    // Hides the strip and brings the player back in its normal state.
    void BackToPlayer();
    void Timer1_Timer();

    // The drag of the thumb; x is the mouse's horizontal position in the track, twips.
    void Picture11_MouseDown(double x);
    void Picture11_MouseMove(double x);
    void Picture11_MouseUp();
    bool thumbDragging() const { return m_thumbDrag.dragging(); }

    // The player's menu opens through this; tests replace it to see which menu opened where.
    using MenuPopper = std::function<void(QMenu *menu, QPoint globalPos)>;
    void setMenuPopperForTesting(MenuPopper popper) { m_menuPopper = std::move(popper); }

protected:
    void createControls(FormWindow *window) override;
    void forgetControls() override;
    void onLoad() override;

private:
    SkinPicture *picture(const QString &name, const QString &skin, int left, int top, int width,
                         int height, const QString &tip);
    void connectControls();
    void surfacePress(Qt::MouseButton button);
    void showPlayState();

    SkinPicture *m_shadeFace = nullptr;
    SkinPicture *m_statusPlay = nullptr;
    SkinPicture *m_statusStop = nullptr;
    SkinLabel *m_label1 = nullptr;
    SkinLabel *m_label3 = nullptr;
    SkinLabel *m_label4 = nullptr;
    SkinPicture *m_backBut = nullptr, *m_fwdBut = nullptr, *m_stopBut = nullptr;
    SkinPicture *m_playBut = nullptr, *m_pauseBUT = nullptr, *m_loadBut = nullptr;
    SkinPicture *m_shade = nullptr, *m_shadeSel = nullptr;
    SkinPicture *m_close1 = nullptr, *m_closeSel = nullptr;
    SeekTrack *m_picture10 = nullptr;
    QTimer *m_timer1 = nullptr;

    // Drag state of the thumb, twips; it outlives the controls.
    // One twip of the thumb's track stands for 30 frames.
    ThumbDrag m_thumbDrag{30};
    MenuPopper m_menuPopper;
};
