// The volume buttons, their steps and the segment bar. The level lives in the engine;
// Text10 and Text11 mirror its read-back after each step and the bar mirrors Text10.
#include "player/PlayerWindow.h"
#include "engine/AbstractMp3Play.h"
#include "platform/SkinPicture.h"

#include <QLineEdit>
#include <QTimer>
#include <optional>

namespace {
// The number a volume field holds, or none while it keeps its design text.
std::optional<double> fieldNumber(const QLineEdit *field) {
    bool isNumber = false;
    const double value = field->text().trimmed().toDouble(&isNumber);
    return isNumber ? std::optional(value) : std::nullopt;
}

void switchOn(QTimer *timer) {
    if (!timer->isActive())
        timer->start();
}
} // namespace

// Any mouse button holds a volume button; the release reaches the pressed button wherever
// the pointer went.
void PlayerWindow::connectVolume() {
    connect(m_volUp, &SkinPicture::mousePressed, this, [this] {
        pressedLook(m_volUp, m_volUpSel);
        switchOn(m_timer55);
    });
    connect(m_volUp, &SkinPicture::mouseReleased, this, [this] {
        restoreLook(m_volUp, m_volUpSel);
        m_timer55->stop();
    });
    connect(m_volDn, &SkinPicture::mousePressed, this, [this] {
        pressedLook(m_volDn, m_volDnSel);
        switchOn(m_timer54);
    });
    connect(m_volDn, &SkinPicture::mouseReleased, this, [this] {
        restoreLook(m_volDn, m_volDnSel);
        m_timer54->stop();
    });
    connect(m_timer55, &QTimer::timeout, this, &PlayerWindow::Timer55_Timer);
    connect(m_timer54, &QTimer::timeout, this, &PlayerWindow::Timer54_Timer);
}

void PlayerWindow::Timer55_Timer() {
    stepVolume(5);
}

void PlayerWindow::Timer54_Timer() {
    stepVolume(-5);
}

// The boundary is decided by Text10, the last level read back; the new level by the
// engine's current one. While Text10 holds no number (start-up ended before the volume
// was set up) the step goes by the engine's level, which puts a number there.
void PlayerWindow::stepVolume(int delta) {
    AbstractMp3Play *engine = Mp3Play1();
    const bool up = delta > 0;
    const std::optional<double> last = fieldNumber(Text10());
    const auto readBack = [this, engine] {
        m_text11->setText(QString::number(engine->VolumeLeft()));
        m_text10->setText(QString::number(engine->VolumeRight()));
    };
    if (last && (up ? *last > 95 : *last < 5)) {
        const short end = up ? 100 : 0;
        engine->SetVolume(end, end);
        readBack();
        for (SkinPicture *segment : m_v)
            segment->setShown(up);
        return;
    }
    engine->SetVolume(static_cast<short>(engine->VolumeLeft() + delta),
                      static_cast<short>(engine->VolumeRight() + delta));
    readBack();
    LevelValue = m_text10->text().toInt();
    ShowVolumeBar(LevelValue);
}

// A level that is no multiple of 5 from 0 to 100 leaves the bar as it is.
void PlayerWindow::ShowVolumeBar(int level) {
    if (level < 0 || level > 100 || level % 5 != 0)
        return;
    const int lit = level / 5;
    for (int i = 0; i < 20; ++i)
        v(i + 1)->setShown(i < lit);
}
