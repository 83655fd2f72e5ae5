#pragma once

class SeekTrack;

// The drag of a seek bar's thumb, shared by the player and the strip, which differ only
// in how many frames one twip of their track stands for. The press remembers where the
// pointer and the thumb were; each move puts the thumb as far from there as the pointer
// has travelled, kept between 0 and the last frame's place, so the thumb stays under the
// pointer; the release gives the frame the thumb now stands for. Pointer positions are
// in twips from the track's left edge: the thumb itself moves during the drag, so it
// cannot be the reference. While a drag lasts the playback position must not move the
// thumb (see dragging()). User-interface thread only.
class ThumbDrag {
public:
    explicit ThumbDrag(int framesPerTwip) : m_framesPerTwip(framesPerTwip) {}

    void press(double x, const SeekTrack *track);
    void move(double x, SeekTrack *track, int totalFrames);
    int release(const SeekTrack *track);
    bool dragging() const { return m_dragging; }

private:
    int m_framesPerTwip;
    bool m_dragging = false;
    // Where the pointer and the thumb's left edge were at the press, twips.
    double m_pressX = 0;
    double m_thumbAtPress = 0;
};
