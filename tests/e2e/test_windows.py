"""The windows as a person meets them: mode switches, message boxes, the properties window,
the encoder and decoder jobs, and where windows open on small or scaled screens."""

import os
import subprocess
import time
import unittest
from collections import Counter

from harness import (CONVERT, DECODER_CONTROLS, ENCODER_CONTROLS, PLAYER_CONTROLS, SHADE_CONTROLS, PlayerCase, close_to, lit,
                     mp3, sine_wav, twips_rect, wait_until)


def clipboard(desktop):
    return subprocess.run(["xclip", "-o", "-selection", "clipboard"], env=desktop.env(),
                          capture_output=True, text=True).stdout


class WindowsTest(PlayerCase):
    @classmethod
    def setUpClass(cls):
        super().setUpClass()
        cls.tone = mp3(os.path.join(cls.files, "tone.mp3"), [(500, 3.0)])
        cls.mono = mp3(os.path.join(cls.files, "mono.mp3"), [(500, 3.0)], channels=1)

    def menu(self, player, downs):
        """Opens the player's menu with the right button and picks the item `downs` down."""
        player.click("Image1", button=3)
        time.sleep(0.4)
        self.desktop.key(*(["Down"] * downs + ["Return"]))

    @staticmethod
    def open_job(player, kind):
        """Opens the encoder ("Enc") or the decoder ("Dec") from its player button."""
        player.click(kind)
        name = "Mp3 Hi-Fi Encoder" if kind == "Enc" else "Mp3 Decoder"
        return wait_until(lambda: player.find_named("^" + name + "$"), 3, what=name)

    @staticmethod
    def run_job(player, window, controls, source, target):
        player.click("In", window, controls)
        player.choose_file(source)
        player.click("Out", window, controls)
        player.choose_file(target)
        player.click("Begin", window, controls)

    def test_minimise_to_tray_and_back(self):
        player = self.start_player()
        icon = wait_until(player.tray_icon, 5, what="the tray icon")
        player.click("Min")
        wait_until(lambda: player.window not in player.windows(), 3, what="the player to hide")
        player.show_from_tray(icon)

    def test_strip_and_back_with_its_buttons(self):
        rec = self.record()
        player = self.start_player()
        player.click("Shade")
        strip = wait_until(player.shade, 3, what="the strip")
        self.assertNotIn(player.window, player.windows())
        player.click("LoadBut", strip, SHADE_CONTROLS)
        player.choose_file(self.tone)
        start = rec.wait_for_sound(timeout=4)
        player.click("PauseBUT", strip, SHADE_CONTROLS)
        paused = rec.wait_for_silence(after=start, timeout=3)
        # A null sink that fell idle renders its next block of up to two seconds at once, so
        # sound after a resume or a new start can take that long to reach the recording.
        player.click("PauseBUT", strip, SHADE_CONTROLS)
        resumed = rec.wait_for_sound(after=paused + 0.3, timeout=5)
        player.click("StopBut", strip, SHADE_CONTROLS)
        stopped = rec.wait_for_silence(after=resumed, timeout=3)
        player.click("PlayBut", strip, SHADE_CONTROLS)
        rec.wait_for_sound(after=stopped + 0.3, timeout=5)
        player.click("Shade", strip, SHADE_CONTROLS)
        wait_until(lambda: player.window in player.windows(), 3, what="the player to return")
        self.assertNotIn(strip, player.windows())

    def test_close_buttons_end_the_program(self):
        for use_strip in (False, True):
            with self.subTest(strip=use_strip):
                player = self.start_player()
                if use_strip:
                    player.click("Shade")
                    player.click("Close1", wait_until(player.shade, 3), SHADE_CONTROLS)
                else:
                    player.click("Close1")
                self.assertEqual(player.proc.wait(5), 0)

    def test_message_boxes_come_up_above_and_centred_on_their_window(self):
        bad = os.path.join(self.files, "bad.mp3")
        with open(bad, "wb") as f:
            f.write(b"This is not an MP3 file.\n" * 40)
        wav = sine_wav(os.path.join(self.files, "in.wav"), [(500, 0.5)])

        def begin_without_files(player):
            owner = self.open_job(player, "Enc")
            player.click("Begin", owner, ENCODER_CONTROLS)
            return owner

        def same_file(player):
            owner = self.open_job(player, "Enc")
            player.click("In", owner, ENCODER_CONTROLS)
            player.choose_file(wav)
            player.click("Out", owner, ENCODER_CONTROLS)
            dialog = player.file_dialog()
            self.desktop.key("ctrl+a")
            self.desktop.type_text(wav)
            self.desktop.key("Return")
            time.sleep(0.5)
            self.desktop.key("alt+y")  # replace the existing file
            wait_until(lambda: dialog not in player.windows(), 3, what="the save dialog")
            player.click("Begin", owner, ENCODER_CONTROLS)
            return owner

        def failed_job(player):
            owner = self.open_job(player, "Dec")
            self.run_job(player, owner, DECODER_CONTROLS, bad,
                         os.path.join(self.files, "out-of-bad.wav"))
            return owner

        cases = {
            "Online Updates": lambda p: self.menu(p, 14) or p.window,
            "Begin without files": begin_without_files,
            "output equal to input": same_file,
            "a failed job": failed_job,
        }
        for name, trigger in cases.items():
            with self.subTest(name):
                player = self.start_player()
                owner = trigger(player)
                box = player.message_box()
                self.assertAboveAndCentred(box, owner)
                player.dismiss(box)
                player.close()

    def test_properties_show_the_current_file(self):
        deep = os.path.join(self.files, "a-folder-with-a-long-name-to-push-the-file-name-out")
        os.makedirs(deep, exist_ok=True)
        first, second = [
            mp3(os.path.join(deep, name), [(tone, 1.5)], rate=rate)
            for name, tone, rate in (("first.mp3", 400, 44100), ("second.mp3", 700, 22050))]
        title = "A second song whose title is longer than its box"
        tagged = second + ".tagged.mp3"
        subprocess.run(["lame", "--quiet", "--mp3input", "-b", "64", "--tt", title,
                        "--ta", "Artist", second, tagged], check=True)
        rec = self.record()
        player = self.start_player(first)
        start = rec.wait_for_sound(timeout=4)
        player.click("Load")
        player.choose_file(tagged)
        start = rec.wait_for_sound(after=rec.wait_for_silence(after=start, timeout=4), timeout=4)
        player.click("tags")
        tags = wait_until(lambda: player.find_named("^Display File Properties$"), 3,
                          what="the properties window")
        for field, expected in (("Song", title), ("Path", tagged)):
            with self.subTest(field):
                box = {"Song": (1400, 120, 2415, 285), "Path": (120, 3120, 7095, 285)}[field]
                x, y, _, _ = self.desktop.geometry(tags)
                left, top, _, height = twips_rect(*box)
                # A click at the left edge puts the cursor before the first character shown;
                # the copy from there to the end is the whole text when the box shows its
                # beginning.
                self.desktop.click_at(x + left + 4, y + top + height // 2)
                self.desktop.key("shift+End")
                self.desktop.key("ctrl+c")
                self.assertEqual(wait_until(lambda: clipboard(self.desktop), 2,
                                            what="the clipboard"), expected)

    def test_mono_shows_no_ghost_of_stereo(self):
        player = self.start_player(self.mono)
        place = PLAYER_CONTROLS["StereoON"]
        wait_until(lambda: lit(player.grab(player.window, place), bright), 4,
                   what="the mono picture")
        time.sleep(0.3)
        region = player.grab(player.window, place, "mono")
        near_ink = set()
        for j, row in enumerate(region):
            for i, p in enumerate(row):
                if bright(p):
                    near_ink.update((i + di, j + dj) for di in (-1, 0, 1) for dj in (-1, 0, 1))
        # Whatever colour a ghost of STEREO would have, it differs from the face around
        # the MONO letters, which is the region's most common colour.
        face = Counter(p for row in region for p in row).most_common(1)[0][0]
        ghost = [(i, j) for j, row in enumerate(region) for i, p in enumerate(row)
                 if (i, j) not in near_ink and
                 max(abs(a - b) for a, b in zip(p, face)) > FACE_TOLERANCE]
        self.assertLessEqual(len(ghost), 3, "marks beside MONO at %r" % ghost[:10])

    def test_encoder_and_decoder_each_do_a_job(self):
        wav = sine_wav(os.path.join(self.files, "job.wav"), [(600, 2.0)])
        encoded = os.path.join(self.files, "job-encoded.mp3")
        decoded = os.path.join(self.files, "job-decoded.wav")
        player = self.start_player()
        for kind, source, target, controls in (("Enc", wav, encoded, ENCODER_CONTROLS),
                                               ("Dec", encoded, decoded, DECODER_CONTROLS)):
            with self.subTest(kind):
                window = self.open_job(player, kind)
                self.run_job(player, window, controls, source, target)
                wait_until(lambda: seconds_of(target) > 1.9, 15, what="the job's output")
                self.assertLess(seconds_of(target), 2.2)
                # The job window sits over the player's tool buttons.
                self.desktop.run("xdotool", "windowmove", str(window), "0", "0")
        stat = subprocess.run(["sox", decoded, "-n", "remix", "-", "stat"], capture_output=True,
                              text=True).stderr
        pitch = float(stat.split("Rough   frequency:")[1].split()[0])
        self.assertTrue(close_to(pitch, 600, 0.03), stat)


def seconds_of(path):
    """Length of a finished audio file in seconds, 0 while it is not readable yet."""
    if not os.path.exists(path):
        return 0
    if path.endswith(".mp3"):
        probe = path + ".probe.wav"
        if subprocess.run([CONVERT, path, probe], capture_output=True).returncode != 0:
            return 0
        path = probe
    out = subprocess.run(["soxi", "-D", path], capture_output=True, text=True).stdout
    try:
        return float(out)
    except ValueError:
        return 0


def bright(p):
    return max(p) > 150


# How far a pixel of the face may stray from its colour (smoothing of the letters' edges
# reaches one pixel, which the ink's neighbourhood already covers).
FACE_TOLERANCE = 12


class SmallScreenTest(PlayerCase):
    """Every window opens inside the area the desktop leaves free."""

    SCREEN = (640, 480)
    SCALE = None

    def test_windows_open_inside_the_screen(self):
        env = {"QT_SCALE_FACTOR": self.SCALE} if self.SCALE else None
        player = self.start_player(env=env)
        ax, ay, aw, ah = self.desktop.workarea()

        def inside(wid, what):
            x, y, w, h = self.desktop.geometry(wid)
            self.assertTrue(ax <= x and ay <= y and x + w <= ax + aw and y + h <= ay + ah,
                            "%s at %r lies outside %r" % (what, (x, y, w, h), (ax, ay, aw, ah)))

        inside(player.window, "the player")
        player.click("Enc")
        inside(wait_until(lambda: player.find_named("^Mp3 Hi-Fi Encoder$"), 3), "the encoder")
        player.click("Shade")
        inside(wait_until(player.shade, 3, what="the strip"), "the strip")


class ScaledScreenTest(SmallScreenTest):
    SCREEN = (1280, 800)
    SCALE = "2"


if __name__ == "__main__":
    unittest.main()
