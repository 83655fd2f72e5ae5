/*
 * Moves a seek track's thumb by the pointer's travel since the press and turns its final place
 * into a frame number.
 */
#include "platform/ThumbDrag.h"

#include "platform/SeekTrack.h"

#include <algorithm>
#include <cmath>

void ThumbDrag::press(double x, const SeekTrack *track) {
    // A second press during a drag keeps the first reference.
    if (m_dragging)
        return;
    m_pressX = x;
    m_thumbAtPress = track->thumbLeft();
    m_dragging = true;
}

void ThumbDrag::move(double x, SeekTrack *track, int totalFrames) {
    if (!m_dragging)
        return;
    // For example, 1000 frames at 3 per twip gives a last place of 333; releasing there returns
    // 999.
    const int last = totalFrames / m_framesPerTwip;
    track->setThumbLeft(std::min(std::max(m_thumbAtPress + (x - m_pressX), 0.0), double(last)));
}

int ThumbDrag::release(const SeekTrack *track) {
    m_dragging = false;
    return static_cast<int>(std::lrint(track->thumbLeft() * m_framesPerTwip));
}
