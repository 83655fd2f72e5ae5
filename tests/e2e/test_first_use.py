"""What a new user meets in the first minutes: the volume kept across files, the media
controls never waiting on a dialog, OpenUri refusing what cannot play, the pictures and
lights following the play state however it changed, a missing file handed to a running
player, a quick click on the volume buttons and the tray icon's right button. Every claim
is heard on the null sink, read back over the private session bus or seen on the display."""

import os
import subprocess
import time

from harness import (PLAYER_CONTROLS, SHADE_CONTROLS, close_to, cyan, lit, mp3, playerctl,
                     second_start, sine_wav, thumb_x, twips_rect, wait_until)
from test_desktop import DesktopCase

# The volume buttons and the lowest and highest segments of the volume bar, twips.
VOLUME_CONTROLS = {
    "VolDown": (4680, 1680, 285, 330),
    "VolUp": (5385, 1680, 285, 330),
}
SEGMENT_LEFT, SEGMENT_WIDTH, SEGMENT_HEIGHT, LOWEST_SEGMENT_TOP = 5085, 255, 45, 1440
SEGMENTS = 20
# The player's seek thumb, twips.
THUMB_WIDTH_TWIPS = 285

PLAYER_INTERFACE = "org.mpris.MediaPlayer2.Player"


def green(p):
    return p[1] > 150 and p[1] > p[0] + 60


def red(p):
    return p[0] > 150 and p[0] > p[1] + 60


class FirstUseTest(DesktopCase):

    @classmethod
    def setUpClass(cls):
        super().setUpClass()
        cls.wave = sine_wav(os.path.join(cls.files, "tone.wav"), [(500, 3)])

    def bus_env(self):
        return dict(self.desktop.env(), DBUS_SESSION_BUS_ADDRESS=self.address)

    def ctl(self, *args, timeout=10):
        return playerctl(self.desktop, self.address, *args, timeout=timeout)

    def mpris_call(self, method, timeout=5):
        """Calls a method of the player interface; returns dbus-send's exit status."""
        return subprocess.run(
            ["dbus-send", "--session", "--print-reply", "--reply-timeout=%d" % (timeout * 1000),
             "--dest=org.mpris.MediaPlayer2.jorvane", "/org/mpris/MediaPlayer2",
             PLAYER_INTERFACE + "." + method], env=self.bus_env(), capture_output=True,
            timeout=timeout + 2).returncode

    def mpris_property(self, name):
        out = subprocess.run(
            ["dbus-send", "--session", "--print-reply=literal",
             "--dest=org.mpris.MediaPlayer2.jorvane", "/org/mpris/MediaPlayer2",
             "org.freedesktop.DBus.Properties.Get", "string:" + PLAYER_INTERFACE,
             "string:" + name], env=self.bus_env(), capture_output=True, text=True,
            timeout=5, check=True).stdout
        return out.split()[-1]

    def second_start(self, player, *args):
        self.assertEqual(second_start(player, *args).returncode, 0)

    def rms(self, recorder, seconds=0.5):
        sound = recorder.sound()
        return sound.stat(sound.length - seconds, seconds)["RMS     amplitude"]

    def lit_segments(self, player):
        """How many segments of the volume bar are lit: an unlit one shows the panel's dark
        stripe, a lit one a colour from green to red."""
        self.desktop.run("xdotool", "mousemove", "0", "0")
        image = self.desktop.screenshot(os.path.join(player.home, "bar.png"))
        x, y, _, _ = self.desktop.geometry(player.window)

        def segment(i):
            left, top, width, height = twips_rect(
                SEGMENT_LEFT, LOWEST_SEGMENT_TOP - SEGMENT_HEIGHT * i, SEGMENT_WIDTH,
                SEGMENT_HEIGHT)
            return image.region(x + left, y + top, width, height)
        return sum(1 for i in range(SEGMENTS) if lit(segment(i), lambda p: max(p) > 80) > 3)

    def strip_lamp(self, player, strip):
        self.desktop.run("xdotool", "mousemove", "0", "0")
        region = player.grab(strip, SHADE_CONTROLS["StatusPlay"], "strip-lamp")
        return {"play": lit(region, green) > 3, "stop": lit(region, red) > 3}

    # 1 -------------------------------------------------------------------------------

    def test_volume_set_over_the_bus_holds_for_the_next_file(self):
        player = self.start(self.song_a)
        recorder = self.record()
        self.heard(recorder, 440, 0)
        self.assertEqual(self.ctl("volume", "0.5").returncode, 0)
        time.sleep(1.0)
        half = self.rms(recorder)
        self.assertEqual(self.lit_segments(player), 10)

        # Each way of opening another file: a second start, then the media controls.
        for index, opening in enumerate([lambda: self.second_start(player, self.song_b),
                                         lambda: self.ctl("open", "file://" + self.song_a)]):
            frequency = (880, 440)[index]
            opening()
            self.heard(recorder, frequency, recorder.now())
            time.sleep(1.0)
            self.assertLess(self.rms(recorder), half * 1.4, "louder after opening another file")
            self.assertEqual(float(self.ctl("volume").stdout), 0.5)
            self.assertEqual(self.lit_segments(player), 10)

    # 2 -------------------------------------------------------------------------------

    def test_play_over_the_bus_with_nothing_chosen_returns_at_once(self):
        player = self.start()
        self.assertEqual(self.mpris_property("CanPlay"), "false")
        started = time.monotonic()
        # Called directly: playerctl itself refuses to ask a player that cannot play.
        self.assertEqual(self.mpris_call("Play"), 0)
        self.assertEqual(self.mpris_call("PlayPause"), 0)
        self.assertLess(time.monotonic() - started, 3.0)
        time.sleep(0.5)
        self.assertEqual(player.dialogs(), [])
        self.assertEqual(self.ctl("status").stdout.strip(), "Stopped")

        # The window's own Play button still asks for a file.
        player.click("Play1")
        player.file_dialog()
        player.choose_file(self.song_b)
        wait_until(lambda: self.mpris_property("CanPlay") == "true", 5, what="CanPlay")
        wait_until(lambda: self.mpris_property("CanPause") == "true", 5, what="CanPause")

    # 3 -------------------------------------------------------------------------------

    def test_open_uri_refuses_a_wav_and_the_song_plays_on(self):
        player = self.start(self.song_a)
        recorder = self.record()
        self.heard(recorder, 440, 0)
        refused = self.ctl("open", "file://" + self.wave)
        self.assertNotEqual(refused.returncode, 0)
        time.sleep(1.5)
        self.assertEqual(player.dialogs(), [])
        self.assertEqual(self.ctl("status").stdout.strip(), "Playing")
        self.heard(recorder, 440, recorder.now() - 0.2)

        # file://localhost/ names a local file.
        self.assertEqual(self.ctl("open", "file://localhost" + self.song_b).returncode, 0)
        self.heard(recorder, 880, recorder.now())

    # 4 -------------------------------------------------------------------------------

    def test_pause_after_pause_stop_play_pauses(self):
        player = self.start(self.song_a)
        recorder = self.record()
        self.heard(recorder, 440, 0)
        player.click("Pause")
        recorder.wait_for_silence(recorder.now())
        player.click("Stop1")
        player.click("Play1")
        resumed = recorder.wait_for_sound(recorder.now(), timeout=5)
        self.assertTrue(player.lamp()["play"])
        player.click("Pause")
        recorder.wait_for_silence(resumed, timeout=3)
        self.assertEqual(self.ctl("status").stdout.strip(), "Paused")

    def test_pause_over_the_bus_then_another_file_then_the_pause_button(self):
        player = self.start(self.song_a)
        recorder = self.record()
        self.heard(recorder, 440, 0)
        self.ctl("pause")
        recorder.wait_for_silence(recorder.now())
        self.ctl("open", "file://" + self.song_b)
        started = self.heard(recorder, 880, recorder.now())
        player.click("Pause")
        recorder.wait_for_silence(started, timeout=3)
        self.assertEqual(self.ctl("status").stdout.strip(), "Paused")

    # 5 -------------------------------------------------------------------------------

    def test_strip_light_follows_the_media_controls(self):
        player = self.start(self.song_a)
        recorder = self.record()
        self.heard(recorder, 440, 0)
        player.click("Shade")
        strip = wait_until(player.shade, 3, what="the strip")
        wait_until(lambda: self.strip_lamp(player, strip)["play"], 3, what="a green strip light")
        for command, colour in [("pause", "stop"), ("play", "play"), ("stop", "stop")]:
            self.ctl(command)
            wait_until(lambda: self.strip_lamp(player, strip) == {
                "play": colour == "play", "stop": colour == "stop"}, 3,
                what="the strip light after " + command)

    # 6 -------------------------------------------------------------------------------

    def test_missing_file_handed_to_the_running_player_is_reported(self):
        player = self.start(self.song_a)
        missing = os.path.join(self.files, "nosuch.mp3")
        self.second_start(player, missing)
        box = player.message_box()
        self.assertAboveAndCentred(box, player.window)
        player.dismiss(box)

    # 13 ------------------------------------------------------------------------------

    def test_a_quick_click_on_a_volume_button_makes_one_step(self):
        player = self.start(self.song_a)
        self.assertEqual(float(self.ctl("volume").stdout), 1.0)
        player.click("VolDown", controls=VOLUME_CONTROLS)
        wait_until(lambda: float(self.ctl("volume").stdout) == 0.95, 3, what="one step down")
        player.click("VolUp", controls=VOLUME_CONTROLS)
        wait_until(lambda: float(self.ctl("volume").stdout) == 1.0, 3, what="one step up")
        self.assertEqual(self.lit_segments(player), SEGMENTS)

    # 16 ------------------------------------------------------------------------------

    def test_right_click_on_the_tray_icon_opens_the_menu(self):
        player = self.start()
        icon = wait_until(player.tray_icon, 5, what="the tray icon")
        before = set(player.windows())
        x, y, w, h = self.desktop.geometry(icon)
        self.desktop.click_at(x + w // 2, y + h // 2, button=3)
        menu = wait_until(lambda: [wid for wid, geo in player.windows().items()
                                   if wid not in before and geo[3] > 100], 3,
                          what="the menu")
        self.desktop.key("Escape")
        wait_until(lambda: menu[0] not in player.windows(), 3, what="the menu to close")


class NoSoundServerTest(DesktopCase):
    """The player's sound server is a socket that appears only after the player started."""

    def test_playing_without_a_server_says_so_until_sound_returns(self):
        late = os.path.join(self.desktop.dir, "late")
        socket = os.path.join(late, "native")
        player = self.start_player(self.song_a, env={
            "DBUS_SESSION_BUS_ADDRESS": self.address, "PULSE_SERVER": "unix:" + socket})
        recorder = self.record()
        box = player.message_box(timeout=8)
        # The notice waits for nobody: the file plays on, paced by the clock.
        env = dict(self.desktop.env(), DBUS_SESSION_BUS_ADDRESS=self.address)

        def position():
            return float(subprocess.run(["playerctl", "-p", "jorvane", "position"], env=env,
                                        capture_output=True, text=True, timeout=10).stdout)
        first = position()
        wait_until(lambda: position() > first + 1.0, 5, what="the position to move on")
        self.assertEqual(recorder.sound().sounding(), [])

        os.makedirs(late)
        os.symlink(self.desktop.pulse_server[len("unix:"):], socket)
        self.heard(recorder, 440, 0, timeout=10)
        wait_until(lambda: box not in player.windows(), 5, what="the notice to go")


class LongFileTest(DesktopCase):
    """A 25-minute file: 440 Hz, then 880 Hz for its last minute."""

    LENGTH = 25 * 60

    @classmethod
    def setUpClass(cls):
        super().setUpClass()
        # Mono at 22.05 kHz keeps the fixture quick to make; its frames last 26 ms, as at
        # 44.1 kHz, so the bar's scale is the same.
        cls.long = mp3(os.path.join(cls.files, "long.mp3"),
                       [(440, cls.LENGTH - 60), (880, 60)], rate=22050, channels=1, kbps=32)

    def ctl(self, *args):
        return playerctl(self.desktop, self.address, *args)

    def test_the_thumb_stays_on_the_bar_and_a_drag_to_its_end_reaches_the_end(self):
        player = self.start(self.long)
        recorder = self.record()
        self.heard(recorder, 440, 0)
        track = PLAYER_CONTROLS["Picture10"]
        x, _, _, _ = self.desktop.geometry(player.window)
        left, _, width, _ = twips_rect(*track)
        bar_end = x + left + width

        self.ctl("position", "1400")
        self.heard(recorder, 440, recorder.now())
        near_end = wait_until(lambda: thumb_x(player, player.window, track, cyan), 3,
                              what="the thumb at 23:20")
        self.assertLess(near_end, bar_end)

        # From the middle of the file, a drag to 98 % of the thumb's travel (the bar less the
        # thumb) goes into the last minute.
        self.ctl("position", str(self.LENGTH // 2))
        time.sleep(1.0)
        middle = thumb_x(player, player.window, track, cyan)
        self.assertTrue(close_to(middle - (x + left), width / 2, 0.1), (middle, x + left, width))
        _, y, _, _ = self.desktop.geometry(player.window)
        _, top, _, height = twips_rect(*track)
        row = y + top + height // 2
        travel = (PLAYER_CONTROLS["Picture10"][2] - THUMB_WIDTH_TWIPS) / 15
        target = middle + (0.98 - 0.5) * travel
        self.desktop.press_at(round(middle), row)
        for step in range(1, 4):
            self.desktop.run("xdotool", "mousemove",
                             str(round(middle + (target - middle) * step / 3)), str(row))
            time.sleep(0.05)
        self.desktop.run("xdotool", "mouseup", "1")
        self.heard(recorder, 880, recorder.now())
        self.assertGreater(float(self.ctl("position").stdout), self.LENGTH - 60)
