"""The transport buttons, pressed with the real mouse and heard on the sink."""

import os
import subprocess
import time
import unittest

from harness import (PlayerCase, PLAYER_CONTROLS, STEPS, close_to, lit, mp3, player_processes,
                     player_windows, step_at, wait_until)


class TransportTest(PlayerCase):
    @classmethod
    def setUpClass(cls):
        super().setUpClass()
        cls.steps = mp3(os.path.join(cls.files, "steps.mp3"), STEPS)
        cls.short = mp3(os.path.join(cls.files, "short.mp3"), [(500, 1.0)])

    def load(self, player, path):
        player.click("Load")
        player.choose_file(path)

    def test_load_play_stop(self):
        player = self.start_player()
        rec = self.record()
        self.load(player, self.steps)
        start = rec.wait_for_sound(timeout=4)
        time.sleep(0.5)
        self.assertEqual(player.lamp(), {"play": True, "stop": False})
        player.click("Stop1")
        end = rec.wait_for_silence(after=start, timeout=3)
        self.assertLess(end - start, 2.5)
        self.assertEqual(player.lamp(), {"play": False, "stop": True})
        # A stop also disarms the pending open-and-play step. Listened to for long enough
        # that an idle null sink has delivered whatever that step would have played.
        wait_until(lambda: rec.now() > end + 2.7, 6, what="2.5 s after the stop")
        loudest = max(level for _, level in rec.stop().envelope(end + 0.2))
        self.assertLess(loudest, 0.01, "sound came after the stop")

    def test_play_with_a_file_chosen_starts_once(self):
        player = self.start_player()
        rec = self.record()
        self.load(player, self.steps)
        start = rec.wait_for_sound(timeout=4)
        player.click("Stop1")
        after = rec.wait_for_silence(after=start, timeout=3)
        player.click("Play1")
        start = rec.wait_for_sound(after=after + 0.1, timeout=3)
        time.sleep(3.2)
        heard = [step_at(f) for _, f in rec.stop().tones(start + 0.1, start + 3.0, 0.2)]
        # The first second is heard once, then the steps follow on: 0, 1, 2.
        self.assertLessEqual(heard.count(0), 6, "the first second came twice: %r" % heard)
        self.assertIn(2, heard, heard)
        steps = [h for h in heard if h is not None]
        self.assertEqual(steps, sorted(steps), heard)

    def test_play_without_a_file_opens_the_file_dialog(self):
        player = self.start_player()
        rec = self.record()
        player.click("Play1")
        player.choose_file(self.short)
        start = rec.wait_for_sound(timeout=4)
        time.sleep(0.5)
        sound = rec.stop()
        self.assertTrue(close_to(sound.frequency(start + 0.1, 0.3), 500, 0.04))

    def test_pause_and_resume(self):
        rec = self.record()
        player = self.start_player(self.steps)
        start = rec.wait_for_sound(timeout=4)
        desk = self.desktop
        desk.run("xdotool", "mousemove", "0", "0")
        normal = player.grab(player.window, PLAYER_CONTROLS["Pause"], "pause-normal")
        # Pause well inside the second step, so that the tone just before the pause and the
        # one just after the resume both lie in it.
        wait_until(lambda: rec.now() >= start + 1.3, 4, what="the second step")
        player.click("Pause")
        paused = rec.wait_for_silence(after=start, timeout=3)
        desk.run("xdotool", "mousemove", "0", "0")
        pressed = player.grab(player.window, PLAYER_CONTROLS["Pause"], "pause-pressed")
        self.assertNotEqual(pressed, normal, "the pressed picture does not stay while paused")
        self.assertEqual(player.lamp(), {"play": False, "stop": True})
        time.sleep(0.5)
        player.click("Pause")  # lands on the pressed picture, which lies under Pause
        resumed = rec.wait_for_sound(after=paused + 0.4, timeout=3)
        time.sleep(0.4)
        desk.run("xdotool", "mousemove", "0", "0")
        self.assertEqual(player.grab(player.window, PLAYER_CONTROLS["Pause"], "pause-after"),
                         normal, "the pressed picture stays lit after resuming")
        self.assertEqual(player.lamp(), {"play": True, "stop": False})
        # Resuming goes on where the pause stopped, not from the start.
        sound = rec.stop()
        self.assertEqual(step_at(sound.frequency(paused - 0.25, 0.2)),
                         step_at(sound.frequency(resumed + 0.05, 0.2)))

    def test_jumps_back_and_forward(self):
        rec = self.record()
        player = self.start_player(self.steps)
        start = rec.wait_for_sound(timeout=4)
        time.sleep(1.6)
        player.click("ffw")  # 110 frames: about 2.9 s on
        pressed = rec.now()
        time.sleep(1.5)
        player.click("back")  # 175 frames: about 4.6 s back
        back = rec.now()
        time.sleep(0.8)
        sound = rec.stop()
        before = step_at(sound.frequency(pressed - 0.35, 0.2))
        ahead = step_at(sound.frequency(pressed + 0.1, 0.15))
        again = step_at(sound.frequency(back + 0.1, 0.15))
        self.assertEqual(before, 1, "not in the second step before the jump")
        self.assertIn(ahead, (3, 4, 5), "the forward jump went to second %r" % ahead)
        self.assertIn(again, (0, 1, 2), "the back jump went to second %r" % again)
        # Playing on from the forward jump, it was ahead of where the back jump landed.
        until = step_at(sound.frequency(back - 0.3, 0.2))
        self.assertIn(until, (4, 5, 6), "before the back jump second %r was heard" % until)

    def test_repeat_plays_the_file_again(self):
        player = self.start_player()
        player.click("Rep")
        rec = self.record()
        self.load(player, self.short)
        first = rec.wait_for_sound(timeout=4)
        time.sleep(4.5)
        spans = rec.stop().sounding(first - 0.1)
        self.assertGreaterEqual(len(spans), 2, spans)
        gap = spans[1][0] - spans[0][1]
        self.assertTrue(0.7 <= gap <= 1.8, "the replay came after %.2f s" % gap)

    def test_unplayable_file_is_named_in_a_message_box(self):
        player = self.start_player(self.short)
        wait_until(lambda: lit(player.grab(player.window, PLAYER_CONTROLS["Label12"], "rate"),
                               blue_text), 4, what="the rate labels")
        sizes = []
        for name in ("x.mp3", "a-file" + "-with-a-long-name" * 8 + "-that-holds-no-sound.mp3"):
            path = os.path.join(self.files, name)
            with open(path, "wb") as f:
                f.write(b"This is not an MP3 file.\n" * 40)
            self.load(player, path)
            box = player.message_box(timeout=4)
            self.assertAboveAndCentred(box, player.window)
            sizes.append(self.desktop.geometry(box)[2:])
            player.dismiss(box)
            self.assertEqual(player.lamp(), {"play": False, "stop": True})
            for label in ("Label12", "Label13"):
                self.assertEqual(
                    lit(player.grab(player.window, PLAYER_CONTROLS[label], label), blue_text),
                    0, "%s is not blank" % label)
        # The message grows with the name of the file (wider, or taller where it wraps), so
        # it names it.
        (short_width, short_height), (long_width, long_height) = sizes
        self.assertTrue(long_width > short_width + 100 or long_height > short_height, sizes)

    def test_second_start_leaves_one_player(self):
        rec = self.record()
        player = self.start_player(self.steps)
        rec.wait_for_sound(timeout=4)
        second = subprocess.run([player.proc.args[0], self.short], env=player.env,
                                capture_output=True, timeout=10)
        self.assertEqual(second.returncode, 0)
        time.sleep(1.5)
        self.assertIsNone(player.proc.poll())
        # Every player of this HOME counts, not only the first: one process, one window.
        self.assertEqual(player_processes(player.home), [player.proc.pid])
        windows = (player_windows(self.desktop, player.home, *player.size_of("player")) +
                   player_windows(self.desktop, player.home, *player.size_of("shade")))
        self.assertEqual(windows, [player.window])
        # The running player still plays (its own file, or the one handed over to it).
        self.assertGreater(min(p for _, p in rec.stop().envelope()[-6:]), 0.05)


def blue_text(pixel):
    return pixel[2] > 150 and pixel[0] < 100 and pixel[1] < 100


if __name__ == "__main__":
    unittest.main()
