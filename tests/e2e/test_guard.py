"""What no other file, peer or process may do to the player: plant a socket where its
second starts would hand over, hold its hand-over socket with idle connections, or throw
it off its place with an out-of-range seek over the session bus. Each claim is heard on
the null sink or counted among the processes."""

import errno
import os
import pwd
import socket
import subprocess
import tempfile
import time
import unittest

from harness import (PLAYER, STEPS, BusCase, heard, mp3, player_processes, player_windows,
                     second_start, spawn, step_at, stop_process, wait_until)

SOCKET_NAME = "Jorvane.instance"
# The player serves at most this many peers at once and drops one idle for this long.
MAX_PEERS = 32
IDLE_SECONDS = 3.0
FLOOD = 300
# Descriptors the player may open for other work while the flood goes on.
OTHER_DESCRIPTORS = 24
NOBODY = 65534
INT64_MAX = 2 ** 63 - 1
# Starts made at one moment: the more, the likelier two of them meet in the same instant.
SIMULTANEOUS_STARTS = 6
# One tone per second, rising by 100 Hz: where playback is in the file is heard as a pitch.


def planted_listener(path):
    """A listening socket at `path`, as another user would leave one."""
    listener = socket.socket(socket.AF_UNIX, socket.SOCK_STREAM)
    listener.bind(path)
    listener.listen(16)
    listener.setblocking(False)
    return listener


def was_contacted(listener):
    try:
        peer, _ = listener.accept()
    except BlockingIOError:
        return False
    peer.close()
    return True


class GuardTest(BusCase):
    @classmethod
    def setUpClass(cls):
        super().setUpClass()
        cls.song_a = mp3(os.path.join(cls.files, "song a.mp3"), [(440, 30)])
        cls.song_b = mp3(os.path.join(cls.files, "song b.mp3"), [(880, 30)])
        cls.steps = mp3(os.path.join(cls.files, "steps.mp3"), STEPS)

    def heard(self, recorder, frequency, after, timeout=6.0):
        heard(recorder, frequency, after, timeout)

    def second_start(self, player, song):
        done = second_start(player, song)
        self.assertEqual(done.returncode, 0, done.stderr)

    def assertOnePlayer(self, player):
        self.assertEqual(player_processes(player.home), [player.proc.pid])
        self.assertEqual(player_windows(self.desktop, player.home, *player.size_of("player")),
                         [player.window])

    def test_planted_fallback_folder_is_not_used(self):
        # Without XDG_RUNTIME_DIR Qt falls back to runtime-<user> in the temporary folder;
        # another user made that first, and left sockets there and beside it.
        shared = tempfile.mkdtemp(prefix="shared-", dir=self.desktop.dir)
        os.chmod(shared, 0o1777)
        fallback = os.path.join(shared, "runtime-" + pwd.getpwuid(os.geteuid()).pw_name)
        os.mkdir(fallback)
        os.chmod(fallback, 0o777)
        if os.geteuid() == 0:
            os.chown(fallback, NOBODY, NOBODY)
        else:
            os.rmdir(fallback)
            os.symlink(shared, fallback)
        planted = [planted_listener(os.path.join(folder, SOCKET_NAME))
                   for folder in (shared, fallback) if not os.path.islink(folder)]
        for listener in planted:
            self.addCleanup(listener.close)

        rec = self.record()
        player = self.start_player(self.song_a, env={"XDG_RUNTIME_DIR": None, "TMPDIR": shared})
        self.heard(rec, 440, 0)
        self.second_start(player, self.song_b)
        self.heard(rec, 880, rec.now())
        self.assertOnePlayer(player)
        self.assertEqual([was_contacted(listener) for listener in planted],
                         [False] * len(planted), "a planted socket was asked to open the song")
        own = os.path.join(player.env["XDG_CACHE_HOME"], "jorvane-runtime")
        self.assertEqual(os.lstat(own).st_mode & 0o7777, 0o700)
        self.assertTrue(os.path.exists(os.path.join(own, SOCKET_NAME)))

    def test_flood_of_idle_connections(self):
        rec = self.record()
        player = self.start_player(self.song_a)
        self.heard(rec, 440, 0)
        path = os.path.join(player.env["XDG_RUNTIME_DIR"], SOCKET_NAME)
        descriptors = "/proc/%d/fd" % player.proc.pid
        before = len(os.listdir(descriptors))
        peers = []
        most = before
        for _ in range(FLOOD):
            peer = socket.socket(socket.AF_UNIX, socket.SOCK_STREAM)
            peer.setblocking(False)
            # A full backlog refuses for the moment; the player accepts as it can.
            wait_until(lambda: peer.connect_ex(path) in (0, errno.EISCONN), 5,
                       interval=0.01, what="room in the backlog")
            peers.append(peer)
            try:
                peer.sendall(b"open /par")
            except (BrokenPipeError, ConnectionResetError):
                pass  # already dropped to make room for later ones
            most = max(most, len(os.listdir(descriptors)))
        self.addCleanup(lambda: [peer.close() for peer in peers])
        self.assertLessEqual(most, before + MAX_PEERS + OTHER_DESCRIPTORS,
                             "the player held on to the idle connections")

        self.second_start(player, self.song_b)
        self.heard(rec, 880, rec.now())
        self.assertOnePlayer(player)

        # Every idle peer has been let go by now: reading finds the end of the stream.
        time.sleep(IDLE_SECONDS + 1.0)
        still_held = 0
        for peer in peers:
            peer.settimeout(0)
            try:
                if peer.recv(16) != b"":
                    still_held += 1
            except BlockingIOError:
                still_held += 1
            except ConnectionResetError:
                pass
        self.assertEqual(still_held, 0)

    def test_two_starts_at_the_same_moment(self):
        first = self.start_player()
        # Several more starts of the same user at once, while the first is running and
        # after it has gone: each time exactly one player is left.
        for round_ in ("beside a running player", "with none running"):
            with self.subTest(round_):
                starts = [spawn([PLAYER, self.song_a], env=first.env,
                                stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL)
                          for _ in range(SIMULTANEOUS_STARTS)]
                for proc in starts:
                    self.addCleanup(stop_process, proc)
                wait_until(lambda: sum(proc.poll() is None for proc in starts) <= 1 and
                           len(player_processes(first.home)) == 1, 15,
                           what="one player to be left")
                time.sleep(1.0)
                self.assertEqual(len(player_processes(first.home)), 1)
                self.assertEqual(len(player_windows(self.desktop, first.home,
                                                    *first.size_of("player"))), 1)
                stop_process(first.proc)
                for proc in starts:
                    stop_process(proc)
                wait_until(lambda: not player_processes(first.home), 5, what="the players to end")

    def test_seek_beyond_any_position_over_the_bus(self):
        rec = self.record()
        bus = {"DBUS_SESSION_BUS_ADDRESS": self.address}
        player = self.start_player(self.steps, env=bus)
        env = dict(player.env)

        def seek_to_the_end_of_time():
            return subprocess.run(
                ["dbus-send", "--session", "--print-reply",
                 "--dest=org.mpris.MediaPlayer2.jorvane", "/org/mpris/MediaPlayer2",
                 "org.mpris.MediaPlayer2.Player.Seek", "int64:%d" % INT64_MAX],
                env=env, capture_output=True, text=True, timeout=10)

        start = rec.wait_for_sound(timeout=4)
        wait_until(lambda: rec.now() > start + 2.3, 5, what="the third second")
        wait_until(lambda: seek_to_the_end_of_time().returncode == 0, 5,
                   what="the player on the bus")
        sent = rec.now()
        wait_until(lambda: rec.now() > sent + 1.1, 5, what="a second after the seek")
        sound = rec.stop()

        # Tenths of a second that straddle a change of step name none; the others must go
        # on from where playback was, not start again at second 0.
        def steps(start, end):
            return [step for step in (step_at(f) for _, f in sound.tones(start, end, 0.1))
                    if step is not None]
        before = steps(sent - 0.6, sent - 0.1)
        after = steps(sent + 0.2, sent + 1.0)
        self.assertTrue(before and after, "no steps of the file heard around the seek")
        self.assertEqual(sorted(after), after, "playback went back: %r" % after)
        self.assertIn(after[0], (before[-1], before[-1] + 1),
                      "after the seek second %r was heard, not the following of %r"
                      % (after[0], before[-1]))
        self.assertIsNone(player.proc.poll(), "the player ended")


if __name__ == "__main__":
    unittest.main()
