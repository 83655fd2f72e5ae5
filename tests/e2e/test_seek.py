"""Dragging the seek thumbs with the real mouse moves playback."""

import os
import time
import unittest

from harness import (PlayerCase, PLAYER_CONTROLS, SHADE_CONTROLS, cyan, mp3, thumb_x, twips_rect,
                     wait_until)

# Where playback is in the file is heard as a pitch: every two seconds the tone rises by
# 30 Hz, from 300 Hz to 3270 Hz over 200 s. 48 kHz gives the most frames per second, so
# that a drag of a few pixels lands inside the file.
SEGMENT_SECONDS = 2
LOWEST, RISE = 300, 30
SEGMENTS = 100
RATE = 48000
FRAME_SECONDS = 1152 / RATE  # one MPEG-1 Layer III frame
TWIPS_PER_PIXEL = 15
# How many frames one twip of each track stands for.
PLAYER_FRAMES_PER_TWIP = 10
STRIP_FRAMES_PER_TWIP = 30
# At the first frame the thumb's left edge stands this far into the track, and its place is
# read back as a frame with these twips in it.
THUMB_START_TWIPS = 10
# A drag must land within this share of the frame the thumb's new place stands for.
LANDING_TOLERANCE = 0.05


def red(p):
    return p[0] > 180 and p[1] < 80 and p[2] < 80


def heard_seconds(frequency):
    """The middle of the segment that sounds at this frequency, or None."""
    segment = round((frequency - LOWEST) / RISE)
    if not 0 <= segment < SEGMENTS or abs(frequency - (LOWEST + RISE * segment)) > RISE / 3:
        return None
    return (segment + 0.5) * SEGMENT_SECONDS


class SeekTest(PlayerCase):
    @classmethod
    def setUpClass(cls):
        super().setUpClass()
        cls.rising = mp3(os.path.join(cls.files, "rising.mp3"),
                         [(LOWEST + RISE * k, SEGMENT_SECONDS) for k in range(SEGMENTS)],
                         rate=RATE, kbps=32)

    def drag(self, player, wid, track, is_thumb, pixels, rec):
        """Drags the thumb by `pixels`; returns its place and the recording's time at the
        press and at the release."""
        start = wait_until(lambda: thumb_x(player, wid, track, is_thumb), 3, what="the thumb")
        _, y, _, _ = self.desktop.geometry(wid)
        _, top, _, height = twips_rect(*track)
        row = y + top + height // 2
        self.desktop.press_at(round(start), row)
        pressed = rec.now()
        for step in range(1, 4):
            self.desktop.run("xdotool", "mousemove", str(round(start + pixels * step / 3)),
                             str(row))
            time.sleep(0.05)
        self.desktop.run("xdotool", "mouseup", "1")
        return start, pressed, rec.now()

    def check_drag(self, player, wid, track, is_thumb, pixels, frames_per_twip, rec, begun):
        time.sleep(0.5)
        start, pressed, released = self.drag(player, wid, track, is_thumb, pixels, rec)
        time.sleep(1.0)
        # The thumb stays where it was let go and goes on from there.
        self.assertGreaterEqual(thumb_x(player, wid, track, is_thumb) - start, pixels - 3)
        # The thumb's new place, in twips: where the frame played at the press put it, and
        # the twips it was moved. The release goes to the frame that place stands for, and
        # playback goes on from there.
        place = ((pressed - begun) / FRAME_SECONDS / frames_per_twip + THUMB_START_TWIPS +
                 pixels * TWIPS_PER_PIXEL)
        target = place * frames_per_twip * FRAME_SECONDS
        listened = released + 0.4
        expected = target + (listened - released)
        heard = heard_seconds(rec.sound().frequency(listened, 0.4))
        self.assertIsNotNone(heard, "no tone of the file after the drag")
        self.assertLessEqual(abs(heard - expected), LANDING_TOLERANCE * target + SEGMENT_SECONDS / 2,
                             "the drag landed at %.1f s, not at %.1f s" % (heard, expected))

    def test_drag_the_player_thumb(self):
        rec = self.record()
        player = self.start_player(self.rising)
        begun = rec.wait_for_sound(timeout=4)
        self.check_drag(player, player.window, PLAYER_CONTROLS["Picture10"], cyan, 30,
                        PLAYER_FRAMES_PER_TWIP, rec, begun)

    def test_drag_the_strip_thumb(self):
        rec = self.record()
        player = self.start_player(self.rising)
        begun = rec.wait_for_sound(timeout=4)
        player.click("Shade")
        strip = wait_until(player.shade, 3, what="the strip")
        self.check_drag(player, strip, SHADE_CONTROLS["Picture10"], red, 10,
                        STRIP_FRAMES_PER_TWIP, rec, begun)


if __name__ == "__main__":
    unittest.main()
