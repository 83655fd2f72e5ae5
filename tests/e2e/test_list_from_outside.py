"""The list from outside the player: several files on the command line, a second start
with several files, and the media controls moving through the list (playerctl over a
private session bus). Each track is a tone of its own pitch, so the order is heard."""

import os

from harness import (BusCase, heard, mp3, player_processes, playerctl, second_start,
                     wait_until)

# Short tracks that end one after another within a few seconds, and long ones that do not
# end while a case moves between them.
SHORT_SECONDS = 3
SHORT_TONES = (440, 660, 880)
LONG_SECONDS = 30
LONG_TONES = (330, 550, 770)
# One tone cut in three files at places that are not ends of MPEG frames, looked at in
# blocks of a few milliseconds (two and a half periods of the tone); a sine 6 dB below full
# peaks near 0.5 in each of them.
GAPLESS_TONE = 500
GAPLESS_PARTS = (1.3, 0.77, 1.7)
GAPLESS_BLOCK = 0.005
GAPLESS_LEVEL = 0.3
# How much of a track must have been heard for Previous to restart it.
RESTART_SECONDS = 3


def pitches_in_order(sound, start, end, tones, step=0.25):
    """The tones heard from start to end, in their order, a tone heard for a while counted
    once. A tone counts when it holds for two steps: a step that is partly silence, at a
    change of track, reads a lower pitch, which may be another of `tones`."""
    order = []
    previous = None
    for _, frequency in sound.tones(start, end, step):
        tone = next((t for t in tones if abs(frequency - t) <= 0.05 * t), None)
        if tone is not None and tone == previous and (not order or order[-1] != tone):
            order.append(tone)
        previous = tone
    return order


class ListFromOutsideTest(BusCase):

    @classmethod
    def setUpClass(cls):
        super().setUpClass()
        cls.short = [mp3(os.path.join(cls.files, "short %d.mp3" % tone), [(tone, SHORT_SECONDS)])
                     for tone in SHORT_TONES]
        cls.long = [mp3(os.path.join(cls.files, "long %d.mp3" % tone), [(tone, LONG_SECONDS)])
                    for tone in LONG_TONES]

    def start(self, *args):
        return self.start_on_bus(*args)

    def ctl(self, *args):
        result = playerctl(self.desktop, self.address, *args)
        self.assertEqual(result.returncode, 0, result.stderr)
        return result.stdout.strip()

    def test_files_on_the_command_line_play_in_order(self):
        self.start(*self.short)
        recorder = self.record()
        first = heard(recorder, SHORT_TONES[0], 0, timeout=8)
        last = heard(recorder, SHORT_TONES[2], first + SHORT_SECONDS, timeout=3 * SHORT_SECONDS)
        # After the last track the list ends: nothing more is heard.
        quiet = recorder.wait_for_silence(last, timeout=SHORT_SECONDS + 3)
        sound = recorder.sound()
        self.assertEqual(pitches_in_order(sound, first, quiet, SHORT_TONES), list(SHORT_TONES))
        # Each track is heard for about its length.
        self.assertAlmostEqual(quiet - first, 3 * SHORT_SECONDS, delta=1.5)

    def test_one_tone_in_three_files_is_heard_without_a_gap(self):
        # Cut where no MPEG frame ends; lame writes the encoder's delay and padding, which
        # the player trims, and the second file follows in the same output stream.
        parts = [mp3(os.path.join(self.files, "part %d.mp3" % i), [(GAPLESS_TONE, seconds)],
                     vbr=True) for i, seconds in enumerate(GAPLESS_PARTS)]
        self.start(*parts)
        recorder = self.record()
        start = recorder.wait_for_sound(0, timeout=8)
        end = recorder.wait_for_silence(start, timeout=sum(GAPLESS_PARTS) + 3)
        self.assertAlmostEqual(end - start, sum(GAPLESS_PARTS), delta=0.2)
        # Every few milliseconds of it sound, the join included: a gap of one output
        # block, or a sample lost or repeated at a wrong phase, would show as a dip.
        blocks = recorder.sound().envelope(start + 0.05, end - 0.05, step=GAPLESS_BLOCK)
        self.assertGreater(len(blocks), 500)
        quiet = [round(t, 3) for t, peak in blocks if peak < GAPLESS_LEVEL]
        self.assertEqual(quiet, [])

    def test_second_start_with_two_files_adds_both_and_plays_the_first(self):
        player = self.start(self.long[0])
        recorder = self.record()
        heard(recorder, LONG_TONES[0], 0, timeout=8)
        done = second_start(player, self.long[1], self.long[2])
        self.assertEqual(done.returncode, 0, done.stderr)
        heard(recorder, LONG_TONES[1], recorder.now())
        self.assertEqual(player_processes(player.home), [player.proc.pid])
        # The second of them follows it in the list.
        self.ctl("next")
        heard(recorder, LONG_TONES[2], recorder.now())

    def test_next_and_previous_from_the_media_controls(self):
        self.start(*self.long)
        recorder = self.record()
        heard(recorder, LONG_TONES[0], 0, timeout=8)
        self.ctl("next")
        heard(recorder, LONG_TONES[1], recorder.now())
        self.ctl("next")
        heard(recorder, LONG_TONES[2], recorder.now())
        # Previous goes back a track near a track's start, and later restarts the track.
        self.ctl("position", "0")
        self.ctl("previous")
        heard(recorder, LONG_TONES[1], recorder.now())
        wait_until(lambda: float(self.ctl("position")) > RESTART_SECONDS + 1, 8, 0.2,
                   what="a few seconds of the track")
        self.ctl("previous")
        self.assertLess(float(self.ctl("position")), RESTART_SECONDS)
        heard(recorder, LONG_TONES[1], recorder.now())

        # Repeating the list, Next after the last track is the first one.
        self.ctl("next")
        heard(recorder, LONG_TONES[2], recorder.now())
        self.ctl("loop", "Playlist")
        self.assertEqual(self.ctl("loop"), "Playlist")
        self.ctl("next")
        heard(recorder, LONG_TONES[0], recorder.now())
