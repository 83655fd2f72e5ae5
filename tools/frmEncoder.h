#pragma once

#include "platform/CommonDialog.h"
#include "platform/Form.h"

#include <QPoint>
#include <QPointer>
#include <QString>
#include <functional>
#include <memory>

class AbstractMp3Enc;
class QCheckBox;
class QComboBox;
class QLabel;
class QLineEdit;
class QTimer;
class SkinPicture;

// The WAV-to-MP3 encoder window. Its engine Mp3Enc1 is made by the engine factory when
// the controls are created and is destroyed with them; InputPath and OutputPath belong
// to the object and outlive a close. Controls carry their designed names as object
// names. User-interface thread only: the engine's events arrive on it too.
class frmEncoder : public Form {
    Q_OBJECT
public:
    using EngineFactory = std::function<std::unique_ptr<AbstractMp3Enc>()>;
    using MenuPopup = std::function<void(QPoint globalPos)>;

    explicit frmEncoder(QObject *parent = nullptr);
    ~frmEncoder() override;

    void setEngineFactory(EngineFactory factory);
    // The window is centred on the owner when it is created.
    void setOwner(QWidget *owner);
    // Pops up the player's menu mnuFile, and its submenu mnuTools2, at a screen position.
    void setFileMenuPopup(MenuPopup popup);
    void setToolsMenuPopup(MenuPopup popup);

    // The engine of the current controls; creates the window, hidden, if needed.
    AbstractMp3Enc *Mp3Enc1();

    QString InputPath;
    QString OutputPath;

    // Window timers and engine events; public so that tests drive them without waiting.
    void Timer1_Timer();
    void Timer2_Timer();
    void Timer3_Timer();
    void Timer4_Timer();
    void Mp3Enc1_FrameEncoded(int count);
    void Mp3Enc1_EncodeEnded();
    void Mp3Enc1_Error(const QString &message);

protected:
    void createControls(FormWindow *window) override;
    void forgetControls() override;
    void Form_Load() override;

private:
    void chooseInput();
    void chooseOutput();
    void beginPressed(SkinPicture *picture);
    void beginReleased(SkinPicture *picture);
    void surfacePressed(QWidget *control, Qt::MouseButton button, QPoint pos);
    void stopLight();

    EngineFactory m_factory;
    MenuPopup m_fileMenu;
    MenuPopup m_toolsMenu;
    QPointer<QWidget> m_owner;
    // Between Encode and the job's end or failure.
    bool m_encoding = false;

    CommonDialog m_commonDialog1;
    AbstractMp3Enc *m_mp3Enc1 = nullptr;
    SkinPicture *m_begin1 = nullptr;
    SkinPicture *m_begin2 = nullptr;
    SkinPicture *m_begin3 = nullptr;
    SkinPicture *m_red2 = nullptr;
    SkinPicture *m_green = nullptr;
    QLabel *m_lblIN = nullptr;
    QLabel *m_lblOut = nullptr;
    QLineEdit *m_percent1 = nullptr;
    QComboBox *m_khz = nullptr;
    QComboBox *m_kbps = nullptr;
    QCheckBox *m_dwnSample = nullptr;
    QCheckBox *m_dwnMix = nullptr;
    QTimer *m_timer1 = nullptr;
    QTimer *m_timer2 = nullptr;
    QTimer *m_timer3 = nullptr;
    QTimer *m_timer4 = nullptr;
};
