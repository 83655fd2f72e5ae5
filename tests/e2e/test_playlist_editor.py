"""The Playlist Editor as a person uses it: opened with Ctrl+E, filled through the real
folder and list dialogs and by a drop from another program, rows played by a
double-click, the list playing on from one track to the next, and the list kept across a
quit and a new start. What the list holds is read from the file the player keeps it in;
where a row is on the screen is read from a picture of the window."""

import os
import time
import unittest

from harness import STEPS, BusCase, heard, mp3, playerctl, step_at, wait_until
from xdnd import drop_files

EDITOR_TITLE = "^Playlist Editor$"
# The editor's buttons below the table, from left to right.
BUTTONS = ["Add Files", "Add Folder", "Remove", "Clear", "Sort", "Open...", "Save..."]
# The player writes its list this long after a change (PlaylistStore::SaveDelayMs), plus
# room for a busy machine.
KEPT_WAIT = 6.0

# Colours of the editor's table, as PlaylistWindow paints it: a black display, the
# selection's dark blue behind selected rows, and text bright enough to stand out.
INK_LEVEL = 300


def is_table_ground(p):
    return sum(p) < 30 or (p[0] < 48 and p[1] < 64 and 96 < p[2] < 160)


def is_ink(p):
    return sum(p) > INK_LEVEL


def is_playing_red(p):
    return p[0] > 200 and p[1] < 170 and p[2] < 170


def kept_list(player):
    """The list the player keeps: (absolute paths, current row, position in frames), or
    None while it has not been written."""
    path = os.path.join(player.env["XDG_DATA_HOME"], "jorvane", "playlist.m3u8")
    if not os.path.exists(path):
        return None
    paths, current, position = [], None, None
    with open(path, encoding="utf-8") as f:
        for line in f.read().splitlines():
            if line.startswith("#JORVANE-CURRENT:"):
                current = int(line.split(":", 1)[1])
            elif line.startswith("#JORVANE-POSITION:"):
                position = int(line.split(":", 1)[1])
            elif line.strip() and not line.startswith("#"):
                paths.append(line if os.path.isabs(line) else
                             os.path.normpath(os.path.join(os.path.dirname(path), line)))
    return paths, current, position


class PlaylistEditorCase(BusCase):
    """Players of this class are on a private session bus, so that the media controls can
    say where playback stands."""

    @classmethod
    def setUpClass(cls):
        super().setUpClass()

    def start_player(self, *args, env=None, cwd=None):
        return self.start_on_bus(*args, env=env, cwd=cwd)

    def open_editor(self, player):
        """Ctrl+E on the player; returns the editor's window."""
        self.desktop.run("xdotool", "windowactivate", "--sync", str(player.window), check=False)
        self.desktop.key("ctrl+e")
        return wait_until(lambda: player.find_named(EDITOR_TITLE), 5, what="the Playlist Editor")

    def press_button(self, player, editor, caption):
        """Clicks one of the editor's buttons by its caption."""
        self.desktop.click_at(*self.button_point(player, editor, BUTTONS.index(caption)))

    def button_point(self, player, editor, index):
        """The middle of the index-th button of the row below the table, found in a picture
        as the shaded faces between the table and the totals."""
        shot = self.desktop.screenshot(os.path.join(player.home, "buttons.png"))
        x0, y0, w, h = self.desktop.geometry(editor)
        table = self.table_span(shot, x0, y0, w, h)
        # The button row is the first band of rows below the table's frame that is not
        # all the window's face.
        face = shot.pixel(x0 + 2, table[1] + 2)

        def plain(y):
            return all(shot.pixel(x, y) == face for x in range(x0 + 4, x0 + w - 4, 3))

        y = table[1]
        while y < y0 + h and not plain(y):
            y += 1
        while y < y0 + h and plain(y):
            y += 1
        row_y = y
        while y < y0 + h and not plain(y):
            y += 1
        bottom = y
        self.assertLess(row_y, y0 + h, "no buttons below the table")
        middle = (row_y + bottom) // 2
        spans, start = [], None
        for x in range(x0, x0 + w + 1):
            differs = x < x0 + w and shot.pixel(x, middle) != face
            if differs and start is None:
                start = x
            elif not differs and start is not None:
                spans.append((start, x))
                start = None
        # A button's face is shaded, never the window's flat face: the spans are the buttons.
        buttons = [span for span in spans if span[1] - span[0] > 8]
        self.assertEqual(len(buttons), len(BUTTONS), "buttons at %r" % buttons)
        a, b = buttons[index]
        return (a + b) // 2, middle

    def table_span(self, shot, x0, y0, w, h):
        """(top, bottom) of the table's display: the longest run of the display's ground
        down a column inside its left edge, left of the right-aligned numbers."""
        probe = x0 + int(w * 0.03)
        best, run_start = (0, 0), None
        for y in range(y0, y0 + h + 1):
            ground = y < y0 + h and is_table_ground(shot.pixel(probe, y))
            if ground and run_start is None:
                run_start = y
            elif not ground and run_start is not None:
                if y - run_start > best[1] - best[0]:
                    best = (run_start, y)
                run_start = None
        return best

    def rows(self, player, editor, name="rows"):
        """The editor's rows as drawn: a list of (middle y, x of the title, whether drawn
        in the playing colour), top to bottom, in screen coordinates."""
        self.desktop.run("xdotool", "mousemove", "0", "0")
        time.sleep(0.2)
        shot = self.desktop.screenshot(os.path.join(player.home, name + ".png"))
        x0, y0, w, h = self.desktop.geometry(editor)
        top, bottom = self.table_span(shot, x0, y0, w, h)
        columns = range(x0 + int(w * 0.04), x0 + int(w * 0.55))
        bands, start, red = [], None, False
        for y in range(top, bottom + 1):
            line = [shot.pixel(x, y) for x in columns] if y < bottom else []
            inked = any(is_ink(p) for p in line)
            if inked:
                start = y if start is None else start
                red = red or any(is_playing_red(p) for p in line)
            elif start is not None:
                bands.append([start, y, red])
                start, red = None, False
        # Accents stand apart above their letters: a band much lower than the tallest is
        # part of the row below it. The header's captions sit on the header's face, not
        # the display's ground, so every band left is a row.
        tallest = max((b - a for a, b, _ in bands), default=0)
        rows = []
        for band in bands:
            if rows and rows[-1][1] - rows[-1][0] < tallest * 0.4:
                band = [rows[-1][0], band[1], rows[-1][2] or band[2]]
                rows.pop()
            rows.append(band)
        return [((a + b) // 2, x0 + int(w * 0.3), red) for a, b, red in rows]

    def wait_for_rows(self, player, editor, count):
        return wait_until(lambda: (lambda r: r if len(r) == count else None)(
            self.rows(player, editor)), 10, 0.5, what="%d rows in the editor" % count)

    def double_click(self, x, y):
        self.desktop.run("xdotool", "mousemove", str(x), str(y), "click", "--repeat", "2",
                         "--delay", "80", "1")

    def wait_for_kept(self, player, paths, timeout=KEPT_WAIT):
        return wait_until(lambda: (lambda k: k if k and k[0] == paths else None)(
            kept_list(player)), timeout, 0.2, what="the kept list to read %r" % paths)


class PlaylistEditorTest(PlaylistEditorCase):
    @classmethod
    def setUpClass(cls):
        super().setUpClass()
        # Named so that plain string order (1, 10, 2) differs from natural order (1, 2, 10).
        cls.album = os.path.join(cls.files, "album")
        os.makedirs(cls.album)
        cls.tracks = [
            mp3(os.path.join(cls.album, name), [(tone, 1.2)])
            for name, tone in (("track 1.mp3", 400), ("track 2.mp3", 600), ("track 10.mp3", 900))]

    def add_album(self, player, editor):
        self.press_button(player, editor, "Add Folder")
        player.choose_file(self.album, title="^Add Folder$")
        self.wait_for_kept(player, self.tracks)
        return self.wait_for_rows(player, editor, len(self.tracks))

    def test_ctrl_e_opens_the_editor_beside_the_player(self):
        player = self.start_player()
        editor = self.open_editor(player)
        self.assertEqual(self.rows(player, editor), [], "a fresh list shows rows")
        # The player stays on top: an editor under it would be hidden by it.
        ex, ey, ew, eh = self.desktop.frame(editor)
        px, py, pw, ph = self.desktop.geometry(player.window)
        apart = ex >= px + pw or px >= ex + ew or ey >= py + ph or py >= ey + eh
        self.assertTrue(apart, "the editor at %r lies under the player at %r"
                        % ((ex, ey, ew, eh), (px, py, pw, ph)))
        _, _, _, work_height = self.desktop.workarea()
        self.assertLessEqual(ey + eh, work_height, "the editor runs off the screen")

    def test_add_folder_in_natural_order_and_play_a_row(self):
        rec = self.record()
        player = self.start_player()
        editor = self.open_editor(player)
        rows = self.add_album(player, editor)
        y = rows[1][0]
        self.double_click(rows[1][1], y)
        heard(rec, 600, after=0.0)
        self.assertEqual(kept_list(player)[0], self.tracks)
        # The selection's colours cover the mark: another row is selected to see it.
        self.desktop.click_at(rows[0][1], rows[0][0])
        wait_until(lambda: [r[2] for r in self.rows(player, editor, "marked")]
                   == [False, True, False], 5, 0.3, what="the second row marked")

    def test_the_next_track_plays_at_the_end_of_one(self):
        rec = self.record()
        player = self.start_player()
        editor = self.open_editor(player)
        rows = self.add_album(player, editor)
        self.double_click(rows[0][1], rows[0][0])
        first = heard(rec, 400, after=0.0)
        second = heard(rec, 600, after=first)
        third = heard(rec, 900, after=second)
        for a, b in ((first, second), (second, third)):
            self.assertAlmostEqual(b - a, 1.2, delta=0.5, msg="one track does not follow "
                                   "the other at its end: %.2f s apart" % (b - a))
        end = rec.wait_for_silence(after=third, timeout=5)
        self.assertAlmostEqual(end - third, 1.2, delta=0.5, msg="the last track played on")
        wait_until(lambda: kept_list(player)[1] == 2, KEPT_WAIT, what="the last row current")

    def test_a_drop_of_two_files_goes_in_where_it_lands(self):
        dropped = [mp3(os.path.join(self.files, name), [(tone, 1.0)])
                   for name, tone in (("dropped a.mp3", 500), ("dropped b.mp3", 700))]
        rec = self.record()
        player = self.start_player()
        editor = self.open_editor(player)
        rows = self.add_album(player, editor)
        # A drop on a row goes in before it.
        taken = drop_files(self.desktop.display, editor, rows[1][1], rows[1][0], dropped)
        self.assertTrue(taken, "the editor refused the drop")
        self.wait_for_kept(player, [self.tracks[0]] + dropped + self.tracks[1:])
        rows = self.wait_for_rows(player, editor, 5)
        self.double_click(rows[2][1], rows[2][0])
        heard(rec, 700, after=0.0)


class PlaylistFilesTest(PlaylistEditorCase):
    def test_an_m3u8_with_relative_paths_and_unicode_names_is_opened_and_played(self):
        music = os.path.join(self.files, "music")
        lists = os.path.join(self.files, "lists")
        os.makedirs(music)
        os.makedirs(lists)
        unicode_song = mp3(os.path.join(music, "Ünïcode – 東京.mp3"), [(750, 3)])
        plain = mp3(os.path.join(lists, "plain.mp3"), [(350, 3)])
        list_file = os.path.join(lists, "mix.m3u8")
        with open(list_file, "w", encoding="utf-8") as f:
            f.write("#EXTM3U\n\nplain.mp3\n\n\n../music/Ünïcode – 東京.mp3\n\n")
        rec = self.record()
        player = self.start_player()
        editor = self.open_editor(player)
        self.press_button(player, editor, "Open...")
        player.choose_file(list_file, title="^Open Playlist$")
        self.wait_for_kept(player, [plain, unicode_song])
        rows = self.wait_for_rows(player, editor, 2)
        self.double_click(rows[1][1], rows[1][0])
        heard(rec, 750, after=0.0)

    def test_the_list_comes_back_after_exit_and_plays_on_from_where_it_was(self):
        folder = os.path.join(self.files, "resume")
        os.makedirs(folder)
        tracks = [mp3(os.path.join(folder, "a first.mp3"), [(250, 2)]),
                  mp3(os.path.join(folder, "b steps.mp3"), STEPS)]
        rec = self.record()
        player = self.start_player()
        editor = self.open_editor(player)
        self.press_button(player, editor, "Add Folder")
        player.choose_file(folder, title="^Add Folder$")
        rows = self.wait_for_rows(player, editor, 2)
        self.double_click(rows[1][1], rows[1][0])
        # Three seconds in: the fourth step sounds.
        heard(rec, STEPS[3][0], after=0.0, timeout=10)
        self.desktop.run("xdotool", "windowactivate", "--sync", str(player.window), check=False)
        player.click("Image1", button=3)
        time.sleep(0.4)
        self.desktop.key("Up", "Return")
        self.assertEqual(player.proc.wait(10), 0)
        paths, current, position = kept_list(player)
        self.assertEqual((paths, current), (tracks, 1))
        self.assertGreater(position, 0, "no position was kept")

        again = self.start_player(env={"HOME": player.home, **{
            name: player.env[name] for name in ("XDG_CONFIG_HOME", "XDG_DATA_HOME",
                                                "XDG_CACHE_HOME", "XDG_RUNTIME_DIR")}})
        editor = self.open_editor(again)
        rows = self.wait_for_rows(again, editor, 2)
        self.assertEqual([r[2] for r in rows], [False, True], "the current track is not marked")
        resumed_from = rec.now()
        again.click("Play1")
        start = rec.wait_for_sound(after=resumed_from, timeout=8)
        wait_until(lambda: rec.now() > start + 0.5, 5, what="half a second of sound")
        first = rec.sound().frequency(start + 0.1, 0.2)
        self.assertIn(step_at(first), (3, 4), "%.0f Hz came first, not the kept place's"
                      % first)
        clock = float(playerctl(self.desktop, self.address, "position").stdout or -1)
        self.assertGreater(clock, 3.0, "the clock says %.1f s" % clock)
        self.assertLess(clock, 6.5, "the clock says %.1f s" % clock)


if __name__ == "__main__":
    unittest.main()
