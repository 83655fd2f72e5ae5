"""The player's command line typed in a terminal: help, the version and a wrong option
answer there and end at once, without a window or even a display, and a file whose name
starts with '-' plays when it follows '--'."""

import os
import re
import subprocess
import tempfile

from harness import PLAYER, PlayerCase, mp3, wait_until

SOURCE = os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "..")


def project_version():
    with open(os.path.join(SOURCE, "CMakeLists.txt")) as cmake:
        return re.search(r"project\(Jorvane VERSION (\S+)", cmake.read()).group(1)


class CommandLineTest(PlayerCase):
    @classmethod
    def setUpClass(cls):
        super().setUpClass()
        cls.dashed_name = "-dashed.mp3"
        mp3(os.path.join(cls.files, cls.dashed_name), [(500, 5)])

    def run_player(self, *args, display=True):
        """Runs the player to its end in a fresh HOME, on the test's display or on none."""
        home = tempfile.mkdtemp(prefix="home-", dir=self.desktop.dir)
        env = dict(self.desktop.env(), HOME=home, XDG_CONFIG_HOME=os.path.join(home, "config"),
                   XDG_DATA_HOME=os.path.join(home, "data"), XDG_RUNTIME_DIR=home)
        env.pop("QT_QPA_PLATFORM", None)
        if not display:
            for name in ("DISPLAY", "WAYLAND_DISPLAY"):
                env.pop(name, None)
        # A player that opened its window instead would still run at the time limit.
        return subprocess.run([PLAYER] + list(args), env=env, cwd=self.files,
                              capture_output=True, text=True, timeout=10)

    def test_help_and_version_answer_without_a_window(self):
        cases = [(("--help",), True, "Usage: jorvane "), (("-h",), False, "Usage: jorvane "),
                 (("-platform", "xcb", "--help"), True, "Usage: jorvane "),
                 (("--version",), True, "Jorvane %s\n" % project_version()),
                 (("--version",), False, "Jorvane %s\n" % project_version())]
        for args, display, start in cases:
            with self.subTest(args=args, display=display):
                result = self.run_player(*args, display=display)
                self.assertEqual(result.returncode, 0, result.stderr)
                self.assertTrue(result.stdout.startswith(start), result.stdout)
                self.assertEqual(result.stderr, "")
        usage = self.run_player("--help").stdout
        for option in ("--help", "--version", "--  "):
            self.assertIn(option, usage)

    def test_a_wrong_option_is_refused_with_usage(self):
        for args, error in ((("--frobnicate", "a.mp3"), "unknown option '--frobnicate'"),
                            ((self.dashed_name,), "unknown option '-dashed.mp3'"),
                            (("-platform",), "option '-platform' needs a value")):
            with self.subTest(args=args):
                result = self.run_player(*args)
                self.assertEqual(result.returncode, 2)
                self.assertEqual(result.stdout, "")
                self.assertTrue(result.stderr.startswith("jorvane: %s\n" % error), result.stderr)
                self.assertIn("Usage: jorvane ", result.stderr)

    def test_a_file_named_with_a_dash_plays_after_the_end_of_options(self):
        rec = self.record()
        player = self.start_player("--", self.dashed_name, cwd=self.files)
        start = rec.wait_for_sound(timeout=5)
        wait_until(lambda: any(end - begin >= 1.0 for begin, end in rec.sound().sounding(start)),
                   5, what="a second of the file")
        self.assertEqual(player.dialogs(), [])
