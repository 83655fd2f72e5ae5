#pragma once

#include "tools/JobWindow.h"

#include <functional>
#include <memory>

class AbstractMp3Play;

// The MP3-to-WAV decoder window. Its engine is an instance of its own, made by the engine
// factory when the controls are created and destroyed with them, so decoding here never
// touches the player's engine. Controls carry their roles as object names.
// User-interface thread only: the engine's events arrive on it too.
class DecoderWindow : public JobWindow {
    Q_OBJECT
public:
    using EngineFactory = std::function<std::unique_ptr<AbstractMp3Play>()>;

    explicit DecoderWindow(QObject *parent = nullptr);

    void setEngineFactory(EngineFactory factory);

protected:
    void createControls(FormWindow *window) override;
    void forgetControls() override;
    void startJob() override;

private:
    void showFramePosition(int frame);

    EngineFactory m_factory;
    AbstractMp3Play *m_decoder = nullptr;
};
