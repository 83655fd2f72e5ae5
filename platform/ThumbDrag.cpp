#include "platform/ThumbDrag.h"

#include "platform/SeekTrack.h"

#include <cmath>

void ThumbDrag::press(double x, const SeekTrack *track) {
    if (SlideFlag)
        return;
    IX = x;
    FX = track->thumbLeft();
    SlideFlag = true;
}

void ThumbDrag::move(double x, SeekTrack *track, int totalFrames) {
    if (!SlideFlag)
        return;
    Pos = FX + (x - IX);
    const int last = totalFrames / m_framesPerTwip;
    if (Pos < 0)
        Pos = 0;
    if (Pos > last)
        Pos = last;
    track->setThumbLeft(Pos);
}

int ThumbDrag::release(const SeekTrack *track) {
    SlideFlag = false;
    return static_cast<int>(std::lrint(track->thumbLeft() * m_framesPerTwip));
}
