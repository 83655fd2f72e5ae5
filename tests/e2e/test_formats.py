"""Every kind of MP3 users have, heard at its own pitch and for its own length."""

import itertools
import os
import unittest

from harness import PlayerCase, close_to, mp3

TONE = 440
SECONDS = 1.2

# 11.025 kHz is MPEG 2.5, 22.05 kHz MPEG 2, 44.1 and 48 kHz MPEG 1.
FORMATS = [dict(rate=rate, channels=channels, vbr=vbr)
           for rate, channels, vbr in itertools.product(
               (11025, 22050, 44100, 48000), (1, 2), (False, True))]


def describe(f):
    return "%s %g kHz %s" % ("stereo" if f["channels"] == 2 else "mono", f["rate"] / 1000,
                             "VBR" if f["vbr"] else "CBR")


class FormatsTest(PlayerCase):
    def test_each_format_plays_at_its_pitch_and_length(self):
        player = self.start_player()
        rec = self.record()
        for f in FORMATS:
            with self.subTest(describe(f)):
                path = mp3(os.path.join(self.files, describe(f).replace(" ", "-") + ".mp3"),
                           [(TONE, SECONDS)], **f)
                after = rec.now()
                player.click("Load")
                player.choose_file(path)
                start = rec.wait_for_sound(after=after, timeout=4)
                end = rec.wait_for_silence(after=start, timeout=4, hold=0.25)
                pitch = rec.sound().frequency(start + 0.1, end - start - 0.2)
                self.assertTrue(close_to(pitch, TONE, 0.03), "heard %.0f Hz" % pitch)
                self.assertLessEqual(abs(end - start - SECONDS), 0.2,
                                     "heard for %.2f s" % (end - start))


if __name__ == "__main__":
    unittest.main()
