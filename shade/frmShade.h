#pragma once

#include "platform/Form.h"

class QTimer;
class SeekTrack;
class SkinLabel;
class SkinPicture;

// The window-shade strip: a one-line, always-on-top stand-in for the player window. The
// player writes its clock, seek thumb, track length and lights into it and switches its
// refresher timer. User-interface thread only.
class frmShade : public Form {
    Q_OBJECT
public:
    explicit frmShade(QObject *parent = nullptr);

    SkinPicture *StatusPlay();
    SkinPicture *StatusStop();
    SkinLabel *Label3();
    SkinLabel *Label4();
    SeekTrack *Picture10();
    QTimer *Timer1();

protected:
    void createControls(FormWindow *window) override;
    void forgetControls() override;
    void Form_Load() override;

private:
    SkinPicture *m_shadeFace = nullptr;
    SkinPicture *m_statusPlay = nullptr;
    SkinPicture *m_statusStop = nullptr;
    SkinLabel *m_label1 = nullptr;
    SkinLabel *m_label3 = nullptr;
    SkinLabel *m_label4 = nullptr;
    SeekTrack *m_picture10 = nullptr;
    QTimer *m_timer1 = nullptr;
};
