// The clock and the seek bar follow the frame the session last heard.
#include "app/Jorvane.h"
#include "app/PlaybackSession.h"
#include "platform/SeekTrack.h"
#include "platform/SkinLabel.h"
#include "platform/SkinPicture.h"
#include "player/PlayerWindow.h"

#include <algorithm>
#include <cmath>

namespace {
// The clock fields show "0" to "9" with a leading zero; every other text stays as it is.
QString twoDigits(const QString &text) {
    if (text.size() == 1 && text[0].isDigit())
        return QLatin1Char('0') + text;
    return text;
}

// The thumb's left edge at the first frame, twips: it starts inside the track's border.
constexpr int ThumbStartTwips = 10;
// The track reaches past the last frame's place by this much, so the thumb fits at the end.
constexpr int TrackEndTwips = 300;
// The thumb's top edge inside the track, twips.
constexpr int ThumbTopTwips = 10;
} // namespace

void PlayerWindow::setClockText(SkinLabel *field, const QString &text) {
    const QString shown = twoDigits(text);
    if (field->text() == shown)
        return;
    field->setText(shown);
    if (field == m_clockSeconds)
        emit clockShown(m_clockMinutes->text(), m_clockSeconds->text());
}

// The seconds wrap at every minute however long the file. A thumb being dragged stays
// under the pointer.
void PlayerWindow::showPosition(int frame) {
    window();
    const int shown = m_session->clockSeconds();
    setClockText(m_clockSeconds, QString::number(shown % 60));
    setClockText(m_clockMinutes, QString::number(shown / 60));
    if (!m_thumbDrag.dragging())
        m_seekBar->setThumbLeft(std::trunc(frame / m_seekFramesPerTwip) + ThumbStartTwips);
}

// A file whose end would put the thumb past the bar's end at the usual scale gets the
// scale that puts its last frame there; dragging and clicking follow the same scale.
void PlayerWindow::sizeSeekBars() {
    const int frames = m_session->engine()->TotalFrames();
    constexpr double travel = SeekBarWidthTwips - ThumbStartTwips - SeekThumbWidthTwips;
    m_seekFramesPerTwip = std::max<double>(SeekFramesPerTwip, frames / travel);
    const double width = std::trunc(frames / m_seekFramesPerTwip) + TrackEndTwips;
    m_seekBar->setWidthTwips(width);
    m_seekBar->setLineEnd(width);
    emit stripTrackSized(frames);
}

void PlayerWindow::resetThumb() {
    m_seekBar->setThumbLeft(0);
    m_seekBar->setThumbTop(ThumbTopTwips);
    m_seekBar->thumb()->setShown(true);
}

void PlayerWindow::thumbPressed(double x) {
    window();
    m_thumbDrag.press(x, m_seekBar);
}

void PlayerWindow::thumbMoved(double x) {
    window();
    const double lastPlace = m_session->engine()->TotalFrames() / m_seekFramesPerTwip;
    m_thumbDrag.move(x, m_seekBar, static_cast<int>(lastPlace));
}

void PlayerWindow::thumbReleased() {
    window();
    m_session->seek(
        static_cast<int>(std::lrint(m_thumbDrag.release(m_seekBar) * m_seekFramesPerTwip)));
}
