"""Dragging the seek thumbs with the real mouse moves playback."""

import os
import time
import unittest

from harness import (PlayerCase, PLAYER_CONTROLS, SHADE_CONTROLS, close_to, cyan, mp3, thumb_x,
                     twips_rect, wait_until)

# The first minute sounds at 400 Hz, the rest at 800 Hz: a drag into the later part is
# heard as the higher tone. 48 kHz gives the most frames per second, so that a drag of a
# few pixels lands inside the file.
EARLY, LATE = 400, 800


def red(p):
    return p[0] > 180 and p[1] < 80 and p[2] < 80


class SeekTest(PlayerCase):
    @classmethod
    def setUpClass(cls):
        super().setUpClass()
        cls.two_tone = mp3(os.path.join(cls.files, "two-tone.mp3"), [(EARLY, 60), (LATE, 140)],
                           rate=48000, kbps=32)

    def drag(self, player, wid, track, is_thumb, pixels):
        start = wait_until(lambda: thumb_x(player, wid, track, is_thumb), 3, what="the thumb")
        _, y, _, _ = self.desktop.geometry(wid)
        _, top, _, height = twips_rect(*track)
        row = y + top + height // 2
        self.desktop.press_at(round(start), row)
        for step in range(1, 4):
            self.desktop.run("xdotool", "mousemove", str(round(start + pixels * step / 3)),
                             str(row))
            time.sleep(0.05)
        self.desktop.run("xdotool", "mouseup", "1")
        return start

    def check_drag(self, player, wid, track, is_thumb, pixels, rec):
        time.sleep(0.5)
        self.assertTrue(close_to(rec.sound().frequency(rec.now() - 0.3, 0.25), EARLY, 0.03))
        start = self.drag(player, wid, track, is_thumb, pixels)
        released = rec.now()
        time.sleep(1.0)
        # The thumb stays where it was let go and goes on from there.
        self.assertGreaterEqual(thumb_x(player, wid, track, is_thumb) - start, pixels - 3)
        pitch = rec.sound().frequency(released + 0.4, 0.4)
        self.assertTrue(close_to(pitch, LATE, 0.03),
                        "after the drag %.0f Hz is heard, not the later %d Hz" % (pitch, LATE))

    def test_drag_the_player_thumb(self):
        rec = self.record()
        player = self.start_player(self.two_tone)
        rec.wait_for_sound(timeout=4)
        self.check_drag(player, player.window, PLAYER_CONTROLS["Picture10"], cyan, 30, rec)

    def test_drag_the_strip_thumb(self):
        rec = self.record()
        player = self.start_player(self.two_tone)
        rec.wait_for_sound(timeout=4)
        player.click("Shade")
        strip = wait_until(player.shade, 3, what="the strip")
        self.check_drag(player, strip, SHADE_CONTROLS["Picture10"], red, 10, rec)


if __name__ == "__main__":
    unittest.main()
