#pragma once

class SeekTrack;

// The drag of a seek bar's thumb, shared by the player and the strip, which differ only
// in how many frames one twip of their track stands for. The press remembers where the
// pointer and the thumb were; each move places the thumb by the pointer's travel in
// pixels, kept between 0 and the last frame's place; the release gives the frame the
// thumb now stands for. Pointer positions are in twips. User-interface thread only.
class ThumbDrag {
public:
    explicit ThumbDrag(int framesPerTwip) : m_framesPerTwip(framesPerTwip) {}

    void press(double x, const SeekTrack *track);
    void move(double x, SeekTrack *track, int totalFrames);
    int release(const SeekTrack *track);

private:
    int m_framesPerTwip;
    bool SlideFlag = false;
    double IX = 0, FX = 0, TX = 0, Pos = 0;
};
