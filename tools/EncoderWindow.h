#pragma once

#include "tools/JobWindow.h"

#include <functional>
#include <memory>

class AbstractMp3Enc;
class QCheckBox;
class QComboBox;

// The WAV-to-MP3 encoder window. Its engine is made by the engine factory when the
// controls are created and is destroyed with them. Controls carry their roles as object
// names. User-interface thread only: the engine's events arrive on it too.
class EncoderWindow : public JobWindow {
    Q_OBJECT
public:
    using EngineFactory = std::function<std::unique_ptr<AbstractMp3Enc>()>;

    explicit EncoderWindow(QObject *parent = nullptr);

    void setEngineFactory(EngineFactory factory);

protected:
    void createControls(FormWindow *window) override;
    void takeInput(const QString &path) override;
    void forgetControls() override;
    void onLoad() override;
    void startJob() override;

private:
    // Puts the sample rate the job will write, as the engine resolves the current
    // choices for the input file, into the tooltip of the rate list.
    void showOutputRate();
    void showPercentDone(int framesEncoded);
    void finishEncoding();

    EngineFactory m_factory;
    AbstractMp3Enc *m_encoder = nullptr;
    QComboBox *m_sampleRateList = nullptr;
    QComboBox *m_bitrateList = nullptr;
    QCheckBox *m_downsampleBox = nullptr;
    QCheckBox *m_downmixBox = nullptr;
};
