"""Opening a file never freezes the window: a file of a few hundred megabytes that is
mostly junk, handed over through the media controls, leaves the player answering the bus,
and the next good file is heard at once."""

import os
import subprocess
import time
import unittest

from harness import BusCase, heard, mp3, playerctl, second_start, wait_until

# One MPEG 1 layer III frame header (128 kbps, 44.1 kHz) and the zeros that fill the frame.
SILENT_FRAME = b"\xff\xfb\x90\x00" + bytes(413)
JUNK_BYTES = 300 << 20
# The window answers each status request within this many seconds, this many times, this
# far apart: six seconds in all.
ANSWER_WITHIN = 1.0
PROBES = 12
PROBE_EVERY = 0.5
# The good file handed over after the junk is heard within this many seconds: the
# one-second open-and-play step, the open and the sound server's start.
HEARD_WITHIN = 3.0


def junk_file(path, frames):
    """`frames` silent frames, then zeros up to JUNK_BYTES (a hole, taking no room on disk)."""
    with open(path, "wb") as f:
        f.write(SILENT_FRAME * frames)
        f.truncate(JUNK_BYTES)
    return path


class OpeningTest(BusCase):

    @classmethod
    def setUpClass(cls):
        super().setUpClass()
        cls.song = mp3(os.path.join(cls.files, "song.mp3"), [(880, 10)])

    def ctl(self, *args, timeout=10):
        return playerctl(self.desktop, self.address, *args, timeout=timeout)

    def start(self):
        player = self.start_on_bus()
        wait_until(lambda: self.ctl("status").returncode == 0, 10, 0.2,
                   what="the player on the bus")
        return player

    def junk(self, name, frames):
        path = junk_file(os.path.join(self.files, name), frames)
        self.addCleanup(os.remove, path)
        return path

    def assertAnswersTheBus(self):
        for probe in range(PROBES):
            asked = time.monotonic()
            try:
                answer = self.ctl("status", timeout=ANSWER_WITHIN)
            except subprocess.TimeoutExpired:
                self.fail("status probe %d got no answer within %.1f s" % (probe, ANSWER_WITHIN))
            self.assertEqual(answer.returncode, 0, answer.stderr)
            time.sleep(max(0.0, PROBE_EVERY - (time.monotonic() - asked)))

    def heard(self, recorder, frequency, after, timeout):
        return heard(recorder, frequency, after, timeout)

    def test_junk_handed_over_leaves_the_window_answering(self):
        junk = self.junk("junk.mp3", 2)
        self.start()
        recorder = self.record()
        self.assertEqual(self.ctl("open", "file://" + junk).returncode, 0)
        self.assertAnswersTheBus()

        handed = recorder.now()
        self.assertEqual(self.ctl("open", "file://" + self.song).returncode, 0)
        heard = self.heard(recorder, 880, handed, HEARD_WITHIN + 2)
        self.assertLess(heard - handed, HEARD_WITHIN)

    # The media controls refuse a file that shows no audio where it begins, so this one is
    # handed over by a second start.
    def test_file_without_audio_is_named_as_unplayable(self):
        zeros = self.junk("nothing but zeros.mp3", 0)
        player = self.start()
        self.assertEqual(second_start(player, zeros).returncode, 0)
        box = player.message_box(timeout=6)
        self.assertAnswersTheBus()
        player.dismiss(box)
        self.assertEqual(player.lamp(), {"play": False, "stop": True})


if __name__ == "__main__":
    unittest.main()
