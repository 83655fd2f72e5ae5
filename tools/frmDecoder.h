#pragma once

#include "platform/CommonDialog.h"
#include "platform/Form.h"

#include <QPoint>
#include <QPointer>
#include <QString>
#include <functional>
#include <memory>

class AbstractMp3Play;
class QLabel;
class QLineEdit;
class QTimer;
class SkinPicture;

// The MP3-to-WAV decoder window. Its engine Mp3Play1 is an instance of its own, made by
// the engine factory when the controls are created and destroyed with them, so decoding
// here never touches the player's engine; InputPath and OutputPath belong to the object
// and outlive a close. Controls carry their designed names as object names.
// User-interface thread only: the engine's events arrive on it too.
class frmDecoder : public Form {
    Q_OBJECT
public:
    using EngineFactory = std::function<std::unique_ptr<AbstractMp3Play>()>;
    using MenuPopup = std::function<void(QPoint globalPos)>;

    explicit frmDecoder(QObject *parent = nullptr);
    ~frmDecoder() override;

    void setEngineFactory(EngineFactory factory);
    // The window is centred on the owner when it is created.
    void setOwner(QWidget *owner);
    // Pops up the player's menu mnuFile, and its submenu mnuTools2, at a screen position.
    void setFileMenuPopup(MenuPopup popup);
    void setToolsMenuPopup(MenuPopup popup);

    // The engine of the current controls; creates the window, hidden, if needed.
    AbstractMp3Play *Mp3Play1();

    QString InputPath;
    QString OutputPath;

    // Window timers and engine events; public so that tests drive them without waiting.
    void Timer1_Timer();
    void Timer2_Timer();
    void Timer3_Timer();
    void Timer4_Timer();
    void Mp3Play1_FramePlayed(int frame);
    void Mp3Play1_PlayEnded();
    void Mp3Play1_Error(const QString &message);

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
    // Between Play and the job's end or failure.
    bool m_decoding = false;

    CommonDialog m_commonDialog1;
    AbstractMp3Play *m_mp3Play1 = nullptr;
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
};
