#include "app/Jorvane.h"
#include "player/PlayerWindow.h"
#include "engine/AbstractMp3Play.h"
#include "platform/SeekTrack.h"
#include "platform/SkinLabel.h"
#include "platform/SkinPicture.h"
#include "platform/Twips.h"
#include "strip/StripWindow.h"

#include <QLabel>
#include <algorithm>
#include <cmath>

namespace {
// The clock fields show "0" to "9" with a leading zero; every other text stays as it is.
QString twoDigits(const QString &text) {
    if (text.size() == 1 && text[0].isDigit())
        return QLatin1Char('0') + text;
    return text;
}

// Frames to whole elapsed seconds: milliseconds rounded half to even into 32 bits, then
// divided by 1000 without remainder.
int elapsedSeconds(int frame, float frameMs) {
    const double ms = std::nearbyint(static_cast<double>(frame) * static_cast<double>(frameMs));
    const double clamped = std::clamp(ms, -2147483648.0, 2147483647.0);
    return static_cast<int>(clamped) / 1000;
}
} // namespace

void PlayerWindow::setClockText(SkinLabel *field, const QString &text) {
    const QString shown = twoDigits(text);
    if (field->text() == shown)
        return;
    field->setText(shown);
    if (field == m_label4)
        Label4_Change();
}

// The strip's clock follows the player's seconds field; it takes the minutes as they
// stand when the seconds change.
void PlayerWindow::Label4_Change() {
    StripWindow *shade = jorvane().shade();
    shade->Label4()->setText(m_label4->text());
    shade->Label3()->setText(m_label3->text());
}

// The clock stays one second behind the elapsed time and never shows less than 00:00;
// the seconds wrap at every minute however long the file.
void PlayerWindow::FramePlayed(int frame) {
    Label2()->setText(QString::number(frame));
    const int elapsed = elapsedSeconds(frame, Mp3Play1()->FrameMs());
    const int shown = std::max(elapsed - 1, 0);
    setClockText(m_label4, QString::number(shown % 60));
    setClockText(m_label3, QString::number(shown / 60));

    // A thumb being dragged stays under the pointer.
    const int played = m_label2->text().toInt();
    if (!m_thumbDrag.dragging())
        m_picture10->setThumbLeft(played / 10 + 10);
    StripWindow *shade = jorvane().shade();
    if (!shade->thumbDragging())
        shade->Picture10()->setThumbLeft(played / 30 + 10);
}

void PlayerWindow::SizeSeekBars() {
    const int frames = Mp3Play1()->TotalFrames();
    Picture10()->setWidthTwips(frames / 10 + 300);
    m_picture10->setLine1X2(frames / 10 + 300);
    SeekTrack *strip = jorvane().shade()->Picture10();
    strip->setWidthTwips(frames / 25 + 45);
    strip->setLine1X2(frames / 25 + 45);
}

void PlayerWindow::ThumbStart() {
    SeekTrack *track = Picture10();
    track->setThumbLeft(0);
    track->setThumbTop(10);
    track->Picture11()->setShown(true);
}

void PlayerWindow::Picture11_MouseDown(double x) {
    m_thumbDrag.press(x, Picture10());
}

void PlayerWindow::Picture11_MouseMove(double x) {
    m_thumbDrag.move(x, Picture10(), Mp3Play1()->TotalFrames());
}

void PlayerWindow::Picture11_MouseUp() {
    Mp3Play1()->Seek(m_thumbDrag.release(Picture10()));
}
