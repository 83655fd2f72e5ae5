#pragma once

#include "tools/JobWindow.h"

#include <functional>
#include <memory>

class AbstractMp3Enc;
class QCheckBox;
class QComboBox;

// The WAV-to-MP3 encoder window. Its engine Mp3Enc1 is made by the engine factory when
// the controls are created and is destroyed with them. Controls carry their designed
// names as object names. User-interface thread only: the engine's events arrive on it too.
class EncoderWindow : public JobWindow {
    Q_OBJECT
public:
    using EngineFactory = std::function<std::unique_ptr<AbstractMp3Enc>()>;

    explicit EncoderWindow(QObject *parent = nullptr);

    void setEngineFactory(EngineFactory factory);

    // The engine of the current controls; creates the window, hidden, if needed.
    AbstractMp3Enc *Mp3Enc1();

    // Window timers and engine events; public so that tests drive them without waiting.
    void Timer1_Timer() override;
    void Timer2_Timer() override;
    void Timer3_Timer() override;
    void Timer4_Timer() override;
    void Mp3Enc1_FrameEncoded(int count);
    void Mp3Enc1_EncodeEnded();
    void Mp3Enc1_Error(const QString &message);

protected:
    void createControls(FormWindow *window) override;
    void takeInput(const QString &path) override;
    void forgetControls() override;
    void onLoad() override;
    void beginPressed(SkinPicture *picture) override;
    void beginReleased(SkinPicture *picture) override;
    void stopLight() override;

private:
    // Puts the sample rate the job will write, as the engine resolves the current
    // choices for the input file, into the tooltip of the rate list.
    void showOutputRate();

    EngineFactory m_factory;
    AbstractMp3Enc *m_mp3Enc1 = nullptr;
    QComboBox *m_khz = nullptr;
    QComboBox *m_kbps = nullptr;
    QCheckBox *m_dwnSample = nullptr;
    QCheckBox *m_dwnMix = nullptr;
};
