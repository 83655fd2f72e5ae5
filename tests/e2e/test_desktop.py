"""The player on a Linux desktop: media controls over a private session bus (playerctl),
a second start handing its file over, a desktop without a notification area, and a
Wayland compositor. Every claim is heard on the null sink or seen on the display."""

import os
import subprocess
import time
import unittest

from harness import (BusCase, Desktop, Image, Player, PlayerCase, Recorder, heard, lit, mp3,
                     player_processes, player_windows, playerctl, second_start, spawn, stop_process,
                     twips_rect, wait_until, close_to, PLAYER, PLAYER_CONTROLS)


class DesktopCase(BusCase):
    """Player cases with a private session bus beside the display and the sound server."""

    @classmethod
    def setUpClass(cls):
        super().setUpClass()
        # Two songs: A is 440 Hz then 660 Hz after 15 s; B is 880 Hz throughout.
        cls.song_a = mp3(os.path.join(cls.files, "song a.mp3"), [(440, 15), (660, 15)])
        cls.song_b = mp3(os.path.join(cls.files, "song b.mp3"), [(880, 30)])

    def start(self, *args):
        return self.start_on_bus(*args)

    def heard(self, recorder, frequency, after, timeout=6.0):
        return heard(recorder, frequency, after, timeout)


class MprisTest(DesktopCase):

    def ctl(self, *args, check=True):
        result = playerctl(self.desktop, self.address, *args)
        if check:
            self.assertEqual(result.returncode, 0, result.stderr)
        return result

    def status(self):
        return self.ctl("status").stdout.strip()

    def test_playerctl_drives_the_running_player(self):
        player = self.start(self.song_a)
        recorder = self.record()
        self.heard(recorder, 440, 0)
        self.assertEqual(self.status(), "Playing")
        self.assertEqual(self.ctl("metadata", "xesam:title").stdout.strip(), "song a.mp3")
        length = int(self.ctl("metadata", "mpris:length").stdout)
        self.assertTrue(close_to(length, 30e6, 0.01), length)

        self.ctl("pause")
        recorder.wait_for_silence(recorder.now())
        self.assertEqual(self.status(), "Paused")
        self.assertTrue(player.lamp()["stop"])
        # The position is the frame heard, and it stands still while paused.
        paused_at = float(self.ctl("position").stdout)
        self.assertGreater(paused_at, 0.0)
        time.sleep(0.5)
        self.assertEqual(float(self.ctl("position").stdout), paused_at)

        self.ctl("play")
        recorder.wait_for_sound(recorder.now())
        self.assertEqual(self.status(), "Playing")

        # A seek past the change of tone is heard as the second tone.
        self.ctl("position", "20")
        self.heard(recorder, 660, recorder.now())
        self.assertTrue(19.5 <= float(self.ctl("position").stdout) <= 22.5)

        # Half the volume: the bar and the level follow.
        before = max(p for _, p in recorder.sound().envelope(recorder.now() - 0.5))
        self.ctl("volume", "0.5")
        self.assertEqual(float(self.ctl("volume").stdout), 0.5)
        time.sleep(1.0)
        after = max(p for _, p in recorder.sound().envelope(recorder.now() - 0.4))
        self.assertLess(after, before * 0.75, (before, after))

        self.ctl("open", "file://" + self.song_b)
        self.heard(recorder, 880, recorder.now())
        # The song changes through the one-second open-and-play step; the title follows it.
        wait_until(lambda: self.ctl("metadata", "xesam:title").stdout.strip() == "song b.mp3",
                   3, 0.2, what="the second song's title")

        # Another scheme is refused with an error, and the song plays on.
        self.assertNotEqual(self.ctl("open", "https://example.com/a.mp3", check=False).returncode,
                            0)
        self.ctl("stop")
        recorder.wait_for_silence(recorder.now())
        self.assertEqual(self.status(), "Stopped")
        self.assertTrue(player.lamp()["stop"])


class HandOverTest(DesktopCase):

    def second_start(self, *args):
        self.assertEqual(second_start(self.player, *args).returncode, 0)

    def test_second_start_plays_its_file_in_the_running_player(self):
        self.player = self.start(self.song_a)
        recorder = self.record()
        self.heard(recorder, 440, 0)
        self.second_start(self.song_b)
        self.heard(recorder, 880, recorder.now())
        self.assertOnePlayer()

    def test_second_start_brings_the_player_out_of_the_tray(self):
        self.player = self.start(self.song_b)
        recorder = self.record()
        self.heard(recorder, 880, 0)
        self.player.click("Min")
        wait_until(lambda: self.player.window not in self.player.windows(), 5,
                   what="the player to hide")
        # A relative path, as a shell in the song's folder gives it.
        env = dict(self.player.env)
        done = subprocess.run([os.path.abspath(PLAYER), os.path.basename(self.song_a)], env=env,
                              cwd=self.files, capture_output=True, timeout=15)
        self.assertEqual(done.returncode, 0)
        wait_until(lambda: self.player.window in self.player.windows(), 5,
                   what="the player to come back")
        self.heard(recorder, 440, recorder.now())
        self.assertOnePlayer()

    def assertOnePlayer(self):
        """One player process of this HOME runs, with one player window among them all."""
        self.assertEqual(player_processes(self.player.home), [self.player.proc.pid])
        self.assertEqual(player_windows(self.desktop, self.player.home,
                                        *self.player.size_of("player")), [self.player.window])


class TraylessDesktop(Desktop):
    """The same display with icewm's notification area switched off."""

    def _start_display(self, width, height):
        read_end, write_end = os.pipe()
        with open(os.path.join(self.dir, "xvfb.log"), "w") as out:
            self.procs.append(spawn(["Xvfb", "-displayfd", str(write_end), "-screen", "0",
                                     "%dx%dx24" % (width, height), "-nolisten", "tcp"],
                                    stdout=out, stderr=out, pass_fds=(write_end,)))
        os.close(write_end)
        with os.fdopen(read_end) as pipe:
            self.display = ":" + pipe.readline().strip()
        home = os.path.join(self.dir, "wm-home")
        os.makedirs(os.path.join(home, ".icewm"))
        with open(os.path.join(home, ".icewm", "preferences"), "w") as prefs:
            prefs.write("TaskBarEnableSystemTray=0\n")
        env = dict(os.environ, DISPLAY=self.display, HOME=home)
        with open(os.path.join(self.dir, "icewm.log"), "w") as log:
            self.procs.append(spawn(["icewm"], env=env, stdout=log, stderr=log))
        wait_until(lambda: self.root_property("_NET_SUPPORTING_WM_CHECK"), 20,
                   what="the window manager")


class NoTrayTest(PlayerCase):

    @classmethod
    def setUpClass(cls):
        cls.desktop = TraylessDesktop(*cls.SCREEN)
        cls.files = cls.desktop.dir

    def test_minimise_and_get_the_window_back(self):
        player = self.start_player()
        state = lambda: self.desktop.run("xprop", "-id", str(player.window), "_NET_WM_STATE")
        self.assertNotIn("SKIP_TASKBAR", state())
        for way in ("button", "menu"):
            if way == "button":
                player.click("Min")
            else:
                player.click("Image1", button=3)
                menu = wait_until(lambda: [w for w in player.windows() if w != player.window],
                                  5, what="the menu")[0]
                # "Minimize to Systray" is eleven items below the first, which the pointer selects.
                self.desktop.run("xdotool", "mousemove", "--window", str(menu), "40", "5")
                for _ in range(11):
                    self.desktop.key("Down")
                self.desktop.key("Return")
            wait_until(lambda: "HIDDEN" in state(), 5, what="the window to minimise (%s)" % way)
            self.assertIn(player.window, [int(w, 16) for w in __import__("re").findall(
                r"0x[0-9a-f]+", self.desktop.root_property("_NET_CLIENT_LIST") or "")])
            # What a click on its taskbar entry does.
            self.desktop.run("xdotool", "windowactivate", str(player.window), check=False)
            wait_until(lambda: "HIDDEN" not in state() and player.window in player.windows(), 5,
                       what="the window to come back (%s)" % way)
        shot = self.desktop.screenshot(os.path.join(self.desktop.dir, "trayless.png"))
        x, y, w, h = self.desktop.geometry(player.window)
        self.assertGreater(len(set(p for row in shot.region(x, y, w, h) for p in row)), 20)


# Where the clock and the rate labels of a playing 44.1 kHz, 128 kbit/s file are drawn in
# the skin's pure blue, pixels from the player's top left, and how far they span.
CLOCK_AND_RATES_AT = (65, 26)
CLOCK_AND_RATES_SPAN = (231, 49)
CLOCK_AND_RATES_MIN_PIXELS = 300


def clock_blue(p):
    return p[2] > 200 and p[0] < 60 and p[1] < 60


class WaylandTest(unittest.TestCase):
    """The player under a headless Weston compositor, natively (QT_QPA_PLATFORM=wayland)."""

    def setUp(self):
        self.desktop = Desktop.__new__(Desktop)
        import tempfile
        self.desktop.dir = tempfile.mkdtemp(prefix="jorvane-wayland-")
        os.chmod(self.desktop.dir, 0o700)
        self.desktop.procs = []
        self.desktop.display = ""
        self.addCleanup(self.desktop.close)
        self.desktop._start_pulse()
        self.runtime = os.path.join(self.desktop.dir, "runtime")
        os.makedirs(self.runtime, mode=0o700)
        env = dict(os.environ, XDG_RUNTIME_DIR=self.runtime)
        with open(os.path.join(self.desktop.dir, "weston.log"), "w") as log:
            self.desktop.procs.append(spawn(
                ["weston", "--backend=headless-backend.so", "--use-pixman", "--debug",
                 "--socket=wayland-e2e", "--width=800", "--height=500", "--idle-time=0"],
                env=env, stdout=log, stderr=log))
        wait_until(lambda: os.path.exists(os.path.join(self.runtime, "wayland-e2e")), 10,
                   what="the compositor")

    def assertSkinDrawn(self, image):
        """The player's face in the compositor's picture: the clock and the rate labels in
        the skin's pure blue span the place they span on X, and from there the play light
        is lit green and the stop light is dark."""
        blue = [(x, y) for y in range(image.height) for x in range(image.width)
                if clock_blue(image.pixel(x, y))]
        self.assertGreater(len(blue), CLOCK_AND_RATES_MIN_PIXELS, "no clock or rates drawn")
        left, top = min(x for x, _ in blue), min(y for _, y in blue)
        width = max(x for x, _ in blue) - left + 1
        height = max(y for _, y in blue) - top + 1
        self.assertLessEqual(abs(width - CLOCK_AND_RATES_SPAN[0]), 3, (width, height))
        self.assertLessEqual(abs(height - CLOCK_AND_RATES_SPAN[1]), 3, (width, height))
        origin = (left - CLOCK_AND_RATES_AT[0], top - CLOCK_AND_RATES_AT[1])

        def place(name):
            x, y, w, h = twips_rect(*PLAYER_CONTROLS[name])
            return image.region(origin[0] + x, origin[1] + y, w, h)
        self.assertGreater(lit(place("StatusPlay"), lambda p: p[1] > 150 and p[1] > p[0] + 60),
                           3, "the play light is not lit")
        self.assertLessEqual(lit(place("StatusStop"), lambda p: p[0] > 150 and p[0] > p[1] + 60),
                             3, "the stop light is lit")

    def test_plays_natively_without_warnings(self):
        song = mp3(os.path.join(self.desktop.dir, "song.mp3"), [(440, 8)])
        home = os.path.join(self.desktop.dir, "home")
        env = dict(self.desktop.env(), XDG_RUNTIME_DIR=self.runtime, WAYLAND_DISPLAY="wayland-e2e",
                   QT_QPA_PLATFORM="wayland", HOME=home,
                   XDG_CONFIG_HOME=os.path.join(home, "config"))
        env.pop("DISPLAY", None)
        log_path = os.path.join(self.desktop.dir, "player.log")
        with open(log_path, "w") as log:
            player = spawn([PLAYER, song], env=env, stdout=log, stderr=subprocess.STDOUT)
        self.addCleanup(stop_process, player)
        recorder = Recorder(self.desktop, self.desktop.dir)
        self.addCleanup(recorder.stop)
        start = recorder.wait_for_sound(0, 10)
        wait_until(lambda: recorder.now() > start + 1.6, 5, what="a second and a half of sound")
        frequency = recorder.sound().frequency(start + 0.5, 1.0)
        self.assertTrue(close_to(frequency, 440, 0.05), frequency)

        subprocess.run(["weston-screenshooter"], env=env, cwd=self.desktop.dir, timeout=20,
                       check=True)
        shots = [f for f in os.listdir(self.desktop.dir) if f.startswith("wayland-screenshot")]
        self.assertEqual(len(shots), 1)
        shot = os.path.join(os.environ.get("JORVANE_E2E_SHOTS", self.desktop.dir), "wayland.png")
        os.replace(os.path.join(self.desktop.dir, shots[0]), shot)
        self.assertSkinDrawn(Image(shot))

        self.assertIsNone(player.poll(), "the player ended")
        stop_process(player)
        with open(log_path) as log:
            lines = [l for l in log.read().splitlines() if l.strip()]
        # The one line Qt writes at start-up for its tray watcher is all there may be.
        self.assertLessEqual(len(lines), 2, "\n".join(lines[:20]))


if __name__ == "__main__":
    unittest.main()


class WaylandDragTest(PlayerCase):
    """Weston in a window of the virtual display (its X11 back end), so that real X input
    reaches the Wayland player: the player is dragged by its surface and its menu opens."""

    def setUp(self):
        self.runtime = os.path.join(self.desktop.dir, "wl-runtime")
        os.makedirs(self.runtime, mode=0o700, exist_ok=True)
        os.makedirs(os.path.join(self.runtime, "config"), exist_ok=True)
        with open(os.path.join(self.runtime, "config", "weston.ini"), "w") as ini:
            ini.write("[shell]\nbackground-color=0xff000000\npanel-position=none\n")
        env = dict(self.desktop.env(), XDG_RUNTIME_DIR=self.runtime,
                   XDG_CONFIG_HOME=os.path.join(self.runtime, "config"))
        log = open(os.path.join(self.runtime, "weston.log"), "w")
        self.addCleanup(log.close)
        weston = spawn(["weston", "--backend=x11-backend.so", "--use-pixman", "--socket=wl-drag",
                        "--width=800", "--height=500"], env=env, stdout=log, stderr=log)
        self.addCleanup(stop_process, weston)
        self.output = int(wait_until(
            lambda: self.desktop.run("xdotool", "search", "--onlyvisible", "--classname",
                                     "^weston", check=False).split()[:1], 10,
            what="the compositor's window")[0])

    def skin_box(self, name):
        """The bounding box of what is not the compositor's black background, in X pixels."""
        path = os.path.join(self.runtime, name + ".png")
        # Away from the compositor, whose own pointer would count as drawn.
        self.desktop.run("xdotool", "mousemove", "1200", "780")
        self.desktop.run("import", "-silent", "-window", str(self.output), path)
        from harness import Image
        image = Image(path)
        # Rows and columns with enough drawn pixels: the compositor's pointer has too few.
        rows, columns = {}, {}
        for y in range(0, image.height, 2):
            for x in range(0, image.width, 2):
                if sum(image.pixel(x, y)) > 30:
                    rows[y] = rows.get(y, 0) + 1
                    columns[x] = columns.get(x, 0) + 1
        ys = [y for y, n in rows.items() if n >= 20]
        xs = [x for x, n in columns.items() if n >= 20]
        ox, oy, _, _ = self.desktop.geometry(self.output)
        return (ox + min(xs), oy + min(ys), max(xs) - min(xs), max(ys) - min(ys)) if xs else None

    def test_drag_by_the_surface_and_open_the_menu(self):
        home = os.path.join(self.desktop.dir, "wl-home")
        env = dict(self.desktop.env(), XDG_RUNTIME_DIR=self.runtime, WAYLAND_DISPLAY="wl-drag",
                   QT_QPA_PLATFORM="wayland", HOME=home,
                   XDG_CONFIG_HOME=os.path.join(home, "config"))
        env.pop("DISPLAY", None)
        player = spawn([PLAYER], env=env, stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL)
        self.addCleanup(stop_process, player)
        box = wait_until(lambda: (lambda b: b if b and b[2] > 300 else None)(
            self.skin_box("start")), 10, what="the player on the compositor")
        self.assertTrue(370 <= box[2] <= 390 and 160 <= box[3] <= 180, box)

        # Press on the skin's surface (Image1), move in steps, release.
        left, top, width, height = PLAYER_CONTROLS["Image1"]
        x = box[0] + round((left + width / 2) / 15)
        y = box[1] + round((top + height / 2) / 15)
        self.desktop.press_at(x, y)
        for step in range(1, 11):
            self.desktop.run("xdotool", "mousemove", str(x + 12 * step), str(y - 8 * step))
            time.sleep(0.03)
        self.desktop.run("xdotool", "mouseup", "1")
        moved = wait_until(lambda: (lambda b: b if b and b[:2] != box[:2] else None)(
            self.skin_box("moved")), 5, what="the player to move")
        self.assertLessEqual(abs(moved[0] - (box[0] + 120)), 6, (box, moved))
        self.assertLessEqual(abs(moved[1] - (box[1] - 80)), 6, (box, moved))

        # A right press opens the menu beside the player: the drawn area grows.
        self.desktop.click_at(moved[0] + 160, moved[1] + 110, button=3)
        grown = wait_until(lambda: (lambda b: b if b and b[3] > moved[3] + 50 else None)(
            self.skin_box("menu")), 5, what="the menu")
        self.assertGreater(grown[3], moved[3] + 50)
        self.desktop.key("Escape")
