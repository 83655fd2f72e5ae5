"""A file dragged from another program and dropped on the player through X's own
drag-and-drop is played."""

import os
import unittest

from harness import PlayerCase, close_to, mp3, wait_until
from xdnd import drop_files


class DropTest(PlayerCase):
    @classmethod
    def setUpClass(cls):
        super().setUpClass()
        cls.song = mp3(os.path.join(cls.files, "dropped song.mp3"), [(660, 6)])

    def test_dropped_file_is_heard(self):
        player = self.start_player()
        rec = self.record()
        x, y, width, height = self.desktop.geometry(player.window)
        taken = drop_files(self.desktop.display, player.window, x + width // 2, y + height // 2,
                           [self.song])
        self.assertTrue(taken, "the player refused the drop")
        start = rec.wait_for_sound(timeout=5)
        wait_until(lambda: rec.now() > start + 1.0, 5, what="a second of the song")
        pitch = rec.sound().frequency(start + 0.3, 0.5)
        self.assertTrue(close_to(pitch, 660, 0.03), "%.0f Hz was heard, not 660 Hz" % pitch)


if __name__ == "__main__":
    unittest.main()
