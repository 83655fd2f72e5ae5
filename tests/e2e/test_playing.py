"""What a person sees and hears while a file plays: the level meter's running trace, the
title moving in and glowing, the volume buttons held down, and the clock, thumb and meter
when the window comes back from the notification area."""

import os
import subprocess
import time
import unittest

from harness import (CONVERT, PLAYER_CONTROLS, PlayerCase, cyan, mp3, thumb_x, twips_rect,
                     wait_until)

# The part of the level meter box that the trace uses: it starts again at 2800 twips.
TRACE = (890, 720, 2800, 495)
VOL_UP = (5385, 1680, 285, 330)
VOL_DOWN = (4680, 1680, 285, 330)
SECONDS = (1485, 330, 495, 375)
TITLE = (2205, 1320, 2610, 195)
# The title's colours as it glows, each shown for a tenth of a second.
GLOW = {(255, 0, 0), (192, 0, 0), (255, 128, 128), (255, 192, 192)}
# The title moves one character every tenth of a second; while the blanks before a file's
# name pass, that is one blank of the title's bold 11-pixel DejaVu Sans (0.348 em) each.
TITLE_PIXELS_PER_SECOND = 10 * 0.348 * 11
TRACK = PLAYER_CONTROLS["Picture10"]

# Frames of 1152 samples at 48 kHz, one twip of thumb for every ten frames.
THUMB_PIXELS_PER_SECOND = 48000 / 1152 / 10 / 15


def green(p):
    return p[1] > 200 and p[0] < 100 and p[2] < 100


def trace_pixels(region):
    """(column, row) of each pixel drawn in the meter's default colour."""
    return {(x, y) for y, row in enumerate(region) for x, p in enumerate(row) if green(p)}


class PlayingTest(PlayerCase):
    @classmethod
    def setUpClass(cls):
        super().setUpClass()
        cls.steady = mp3(os.path.join(cls.files, "steady.mp3"), [(500, 30)], rate=48000)
        # Loud and quiet halves of a second: the trace goes up and down with them.
        halves = []
        for name, gain in (("loud", "-3"), ("quiet", "-30")):
            halves.append(os.path.join(cls.files, name + ".wav"))
            subprocess.run(["sox", "-n", "-r", "44100", "-c", "2", "-b", "16", halves[-1],
                            "synth", "0.5", "sine", "500", "gain", gain], check=True)
        wav = os.path.join(cls.files, "changing.wav")
        subprocess.run(["sox"] + halves * 20 + [wav], check=True)
        cls.changing = os.path.join(cls.files, "changing.mp3")
        subprocess.run([CONVERT, wav, cls.changing, "--bitrate", "128"], check=True,
                       capture_output=True)

    def meter(self, player, name):
        self.desktop.run("xdotool", "mousemove", "0", "0")
        return trace_pixels(player.grab(player.window, TRACE, name))

    def test_meter_draws_a_running_trace(self):
        rec = self.record()
        player = self.start_player(self.steady)
        rec.wait_for_sound(timeout=5)
        time.sleep(0.5)
        shots = []
        for i in range(5):
            shots.append(self.meter(player, "meter-steady-%d" % i))
            time.sleep(0.3)
        # The trace runs across in about a second and a half and starts again at the left,
        # so a picture taken just after that shows only a stub.
        drawn = [len(shot) for shot in shots]
        self.assertGreaterEqual(sum(1 for n in drawn if n > 30), 3, "no trace: %r" % drawn)
        for a, b in zip(shots, shots[1:]):
            self.assertNotEqual(a, b, "the trace stood still between two pictures")
        # A steady tone 6 dB below full stands at 400 / 29000 * 16384 twips, 15 pixels down.
        rows = [y for shot in shots for _, y in shot]
        self.assertAlmostEqual(sum(rows) / len(rows), 15, delta=3)
        _, _, width, height = twips_rect(*TRACE)
        columns = {x for shot in shots for x, _ in shot}
        self.assertGreater(len(columns), width * 0.5, "the trace does not run across the box")

    def test_meter_follows_a_changing_level(self):
        rec = self.record()
        player = self.start_player(self.changing)
        rec.wait_for_sound(timeout=5)
        time.sleep(1.0)
        rows = [y for i in range(3) for _, y in self.meter(player, "meter-changing-%d" % i)]
        # The loud halves reach about 20 pixels down, the quiet ones stay near the top.
        self.assertLess(min(rows), 4, "the quiet parts are not drawn near the top")
        self.assertGreater(max(rows), 17, "the loud parts are not drawn low enough")

    def test_title_moves_in_and_glows_at_its_pace(self):
        rec = self.record()
        player = self.start_player(self.steady)
        rec.wait_for_sound(timeout=5)
        self.desktop.run("xdotool", "mousemove", "0", "0")
        x, y, _, _ = self.desktop.geometry(player.window)
        left, top, width, height = twips_rect(*TITLE)
        shots = []
        # Not a multiple of the glow's 0.4 s cycle, so that the pictures meet its colours.
        for i in range(7):
            before = time.monotonic()
            image = self.desktop.screenshot(os.path.join(player.home, "title-%d.png" % i))
            taken = (before + time.monotonic()) / 2
            shots.append((taken, image.region(x + left, y + top, width, height)))
            time.sleep(0.37)
        edges = []
        colours = set()
        for taken, region in shots:
            lit = [(i, p) for row in region for i, p in enumerate(row) if p[0] > 150]
            self.assertTrue(lit, "no title in the line")
            edges.append((taken, min(i for i, _ in lit)))
            colours |= {p for _, p in lit if p in GLOW}
        # The name comes in from the right over about four seconds, one blank at a time.
        moving = [(t, e) for t, e in edges if e > 2]
        self.assertGreaterEqual(len(moving), 3, "the name did not come in: %r" % edges)
        (t0, e0), (t1, e1) = moving[0], moving[-1]
        speed = (e0 - e1) / (t1 - t0)
        print("title moving at %.1f pixels a second" % speed)
        self.assertAlmostEqual(speed, TITLE_PIXELS_PER_SECOND, delta=TITLE_PIXELS_PER_SECOND * 0.2)
        self.assertGreaterEqual(len(colours), 2, "the title does not glow: %r" % colours)

    def level(self, sound, start, end):
        peaks = [p for _, p in sound.envelope(start, end, step=0.01)]
        return sorted(peaks)[len(peaks) // 2]

    def hold(self, player, rec, twips, seconds):
        """Holds a button down; returns the recording's time at the press and the release."""
        x, y = player.point(player.window, twips)
        self.desktop.run("xdotool", "mousemove", str(x), str(y))
        time.sleep(0.3)
        pressed = rec.now()
        self.desktop.run("xdotool", "mousedown", "1")
        time.sleep(seconds)
        released = rec.now()
        self.desktop.run("xdotool", "mouseup", "1")
        return pressed, released

    def test_holding_the_volume_buttons_steps_the_level(self):
        rec = self.record()
        player = self.start_player(self.steady)
        start = rec.wait_for_sound(timeout=5)
        wait_until(lambda: rec.now() > start + 1.0, 5, what="a second of the tone")
        pressed, released = self.hold(player, rec, VOL_DOWN, 0.5)
        time.sleep(1.0)
        up_pressed, up_released = self.hold(player, rec, VOL_UP, 1.5)
        time.sleep(1.0)
        sound = rec.sound()
        full = self.level(sound, pressed - 0.5, pressed)
        self.assertGreater(full, 0.4)

        # The first step, to 95 on a cubic curve, is 0.857 of the level: the first 10 ms
        # that falls below 0.93 marks when it was heard.
        after = sound.envelope(pressed, released + 0.5, step=0.01)
        first = next((t for t, p in after if p < full * 0.93), None)
        self.assertIsNotNone(first, "holding the button did not lower the volume")
        delay = first - pressed
        print("first volume step heard %.0f ms after the press" % (delay * 1000))
        self.assertLess(delay, 0.15)

        # Steps of 5 every 50 ms: the level falls through several distinct values, then
        # stays where the release left it.
        low = self.level(sound, released + 0.3, up_pressed)
        self.assertLess(low, full * 0.75, "half a second of holding lowered it too little")
        levels = [round(p / full, 2) for t, p in after if t < released]
        distinct = {l for l in levels if low * 0.98 / full < l < 0.98}
        self.assertGreaterEqual(len(distinct), 3, "no steps on the way down: %r" % levels)
        late = [p for _, p in sound.envelope(released + 0.3, up_pressed, step=0.01)]
        self.assertLess(max(late) - min(late), full * 0.05, "the level moved after release")

        self.assertAlmostEqual(self.level(sound, up_released + 0.3, up_released + 0.9), full,
                               delta=full * 0.05, msg="the up button did not bring it back")

    def test_stop_and_pause_are_heard_at_once(self):
        for button in ("Pause", "Stop1"):
            with self.subTest(button=button):
                rec = self.record()
                player = self.start_player(self.steady)
                start = rec.wait_for_sound(timeout=5)
                wait_until(lambda: rec.now() > start + 1.0, 5, what="a second of the tone")
                x, y = player.point(player.window, PLAYER_CONTROLS[button])
                self.desktop.run("xdotool", "mousemove", str(x), str(y))
                time.sleep(0.3)
                clicked = rec.now()
                self.desktop.run("xdotool", "click", "1")
                rec.wait_for_silence(after=clicked, timeout=3)
                after = rec.sound().envelope(clicked, clicked + 1.0, step=0.01)
                quiet = next(t for t, p in after if p < 0.01)
                print("%s heard %.0f ms after the click" % (button, (quiet - clicked) * 1000))
                self.assertLess(quiet - clicked, 0.12)
                player.close()
                rec.stop()

    def seconds_field(self, player, name):
        return player.grab(player.window, SECONDS, name)

    def test_back_from_the_tray_the_clock_thumb_and_meter_are_current(self):
        rec = self.record()
        player = self.start_player(self.steady)
        icon = wait_until(player.tray_icon, 5, what="the tray icon")
        rec.wait_for_sound(timeout=5)
        time.sleep(1.0)
        before_thumb = wait_until(lambda: thumb_x(player, player.window, TRACK, cyan), 3,
                                  what="the thumb")
        before_clock = self.seconds_field(player, "clock-before")
        hidden_at = time.monotonic()
        player.click("Min")
        wait_until(lambda: player.window not in player.windows(), 3, what="the player to hide")
        time.sleep(12)
        player.show_from_tray(icon)
        shown_at = time.monotonic()
        self.desktop.run("xdotool", "mousemove", "0", "0")
        shot = self.desktop.screenshot(os.path.join(player.home, "shown.png"))
        shot_took = time.monotonic() - shown_at
        wx, wy, _, _ = self.desktop.geometry(player.window)

        def at(twips):
            left, top, width, height = twips_rect(*twips)
            return shot.region(wx + left, wy + top, width, height)

        self.assertLess(shot_took, 1.0, "the screen could not be taken in time")
        self.assertNotEqual(at(SECONDS), before_clock, "the clock shows the time of hiding")
        # The meter rests while hidden: shown again, it draws on at once, at the tone's level.
        shown_meter = trace_pixels(at(TRACE))
        moving = wait_until(lambda: (lambda now: now != shown_meter and now)(
            self.meter(player, "meter-shown")), 2.0, 0.0, what="the meter to draw on")
        moved_after = time.monotonic() - shown_at
        print("meter drawing again %.0f ms after showing" % (moved_after * 1000))
        self.assertLess(moved_after, 1.0, "the meter stood still after showing")
        self.assertAlmostEqual(sum(y for _, y in moving) / len(moving), 15, delta=3)
        # Thumb: the mean column of its colour in the track, as the seek tests read it.
        left, _, _, _ = twips_rect(*TRACK)
        region = at(TRACK)
        columns = [i for i in range(len(region[0]))
                   if sum(1 for row in region if cyan(row[i])) >= 4]
        self.assertTrue(columns, "no thumb on the track")
        shown_thumb = wx + left + sum(columns) / len(columns)
        expected = before_thumb + (shown_at - hidden_at) * THUMB_PIXELS_PER_SECOND
        print("thumb moved %.1f px while hidden, %.1f px expected" %
              (shown_thumb - before_thumb, expected - before_thumb))
        self.assertAlmostEqual(shown_thumb, expected, delta=1.2)

        # A second later the clock has moved on by one step and the thumb barely at all.
        time.sleep(1.0)
        later_thumb = thumb_x(player, player.window, TRACK, cyan)
        self.assertLess(abs(later_thumb - shown_thumb), 1.5, "the thumb jumped after showing")
        self.assertNotEqual(self.seconds_field(player, "clock-later"), at(SECONDS))


if __name__ == "__main__":
    unittest.main()
