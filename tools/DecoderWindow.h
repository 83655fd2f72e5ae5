#pragma once

#include "tools/JobWindow.h"

#include <functional>
#include <memory>

class AbstractMp3Play;

// The MP3-to-WAV decoder window. Its engine Mp3Play1 is an instance of its own, made by
// the engine factory when the controls are created and destroyed with them, so decoding
// here never touches the player's engine. Controls carry their designed names as object
// names. User-interface thread only: the engine's events arrive on it too.
class DecoderWindow : public JobWindow {
    Q_OBJECT
public:
    using EngineFactory = std::function<std::unique_ptr<AbstractMp3Play>()>;

    explicit DecoderWindow(QObject *parent = nullptr);

    void setEngineFactory(EngineFactory factory);

    // The engine of the current controls; creates the window, hidden, if needed.
    AbstractMp3Play *Mp3Play1();

    // Window timers and engine events; public so that tests drive them without waiting.
    void Timer1_Timer() override;
    void Timer2_Timer() override;
    void Timer3_Timer() override;
    void Timer4_Timer() override;
    void Mp3Play1_FramePlayed(int frame);
    void Mp3Play1_PlayEnded();
    void Mp3Play1_Error(const QString &message);

protected:
    void createControls(FormWindow *window) override;
    void forgetControls() override;
    void beginPressed(SkinPicture *picture) override;
    void beginReleased(SkinPicture *picture) override;
    void stopLight() override;

private:
    EngineFactory m_factory;
    AbstractMp3Play *m_mp3Play1 = nullptr;
};
