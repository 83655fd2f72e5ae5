"""Drives the built player the way a person does: a private X display with a window
manager that has a tray, a private PulseAudio null sink whose monitor is recorded, real X
input through xdotool, window facts through xdotool and xprop, pictures through import.

Every process started here dies with the test process (PR_SET_PDEATHSIG) and is also
stopped by the object that started it, so no exit path leaves a display, a sound server
or a player behind.
"""

import array
import atexit
import ctypes
import os
import re
import shutil
import signal
import subprocess
import sys
import tempfile
import time
import unittest

BUILD = os.environ.get("JORVANE_BUILD") or os.path.join(
    os.path.dirname(os.path.abspath(__file__)), "..", "..", "build")
PLAYER = os.path.join(BUILD, "jorvane")
CONVERT = os.path.join(BUILD, "jorvane-convert")

TWIPS_PER_PIXEL = 15
RATE = 44100  # the null sink's rate; recordings are 16-bit stereo at this rate
BYTES_PER_SECOND = RATE * 4

_libc = ctypes.CDLL(None, use_errno=True)
PR_SET_PDEATHSIG = 1


def _die_with_parent():
    _libc.prctl(PR_SET_PDEATHSIG, signal.SIGKILL)


# A test run ended from outside (CTest's timeout, Ctrl+C) still stops its desktops and
# removes their folders through atexit.
signal.signal(signal.SIGTERM, lambda *_: sys.exit(128 + signal.SIGTERM))


def spawn(args, env=None, **kw):
    return subprocess.Popen(args, env=env, preexec_fn=_die_with_parent,
                            stdin=subprocess.DEVNULL, **kw)


def stop_process(proc, wait=3):
    if proc is None or proc.poll() is not None:
        return
    proc.terminate()
    try:
        proc.wait(wait)
    except subprocess.TimeoutExpired:
        proc.kill()
        proc.wait()


def wait_until(condition, timeout=5.0, interval=0.05, what="condition"):
    """Polls condition until it returns something true, which is returned."""
    deadline = time.monotonic() + timeout
    while True:
        value = condition()
        if value:
            return value
        if time.monotonic() > deadline:
            raise AssertionError("timed out after %.1f s waiting for %s" % (timeout, what))
        time.sleep(interval)


class Desktop:
    """An Xvfb display with icewm and a PulseAudio daemon with one null sink."""

    def __init__(self, width=1280, height=800):
        self.dir = tempfile.mkdtemp(prefix="jorvane-e2e-")
        os.chmod(self.dir, 0o700)
        self.procs = []
        atexit.register(self.close)
        try:
            self._start_display(width, height)
            self._start_pulse()
        except BaseException:
            self.close()
            raise

    def _start_display(self, width, height):
        # Xvfb picks a free display number itself and writes it to the pipe.
        read_end, write_end = os.pipe()
        log = os.path.join(self.dir, "xvfb.log")
        with open(log, "w") as out:
            self.procs.append(spawn(["Xvfb", "-displayfd", str(write_end), "-screen", "0",
                                     "%dx%dx24" % (width, height), "-nolisten", "tcp"],
                                    stdout=out, stderr=out, pass_fds=(write_end,)))
        os.close(write_end)
        with os.fdopen(read_end) as pipe:
            number = pipe.readline().strip()
        if not number:
            with open(log) as out:
                raise RuntimeError("Xvfb did not start: " + out.read())
        self.display = ":" + number
        home = os.path.join(self.dir, "wm-home")
        os.makedirs(home)
        env = dict(os.environ, DISPLAY=self.display, HOME=home)
        with open(os.path.join(self.dir, "icewm.log"), "w") as log:
            self.procs.append(spawn(["icewm"], env=env, stdout=log, stderr=log))
        wait_until(lambda: self.root_property("_NET_SUPPORTING_WM_CHECK"), 20,
                   what="the window manager")
        # The notification area is a part of icewm's task bar, made after the bar itself.
        wait_until(lambda: self.run("xdotool", "search", "--name", "^SystemTray$", check=False),
                   20, what="the notification area")

    def _start_pulse(self):
        pulse = os.path.join(self.dir, "pulse")
        os.makedirs(os.path.join(pulse, "home"))
        env = dict(os.environ, PULSE_RUNTIME_PATH=pulse, HOME=os.path.join(pulse, "home"))
        env.pop("PULSE_SERVER", None)
        self.procs.append(spawn(
            ["pulseaudio", "-n", "--daemonize=no", "--exit-idle-time=-1", "--use-pid-file=no",
             "--log-target=file:" + os.path.join(pulse, "log"),
             "--load=module-native-protocol-unix socket=%s/native auth-anonymous=1" % pulse,
             "--load=module-null-sink sink_name=jorvane_null rate=44100 channels=2"],
            env=env))
        self.pulse_server = "unix:%s/native" % pulse
        wait_until(lambda: subprocess.run(["pactl", "info"], env=self.env(),
                                          capture_output=True).returncode == 0,
                   10, what="the sound server")

    def env(self, **extra):
        env = dict(os.environ, DISPLAY=self.display)
        if hasattr(self, "pulse_server"):
            env["PULSE_SERVER"] = self.pulse_server
        env.update(extra)
        return env

    def close(self):
        for proc in reversed(self.procs):
            stop_process(proc)
        self.procs = []
        shutil.rmtree(self.dir, ignore_errors=True)

    # X facts -------------------------------------------------------------------------

    def run(self, *args, check=True):
        return subprocess.run(list(args), env=self.env(), capture_output=True, text=True,
                              check=check).stdout

    def root_property(self, name):
        """xprop's line for a property of the root window, or None when it is not set."""
        out = subprocess.run(["xprop", "-root", name], env=self.env(), capture_output=True,
                             text=True).stdout
        return out if ("=" in out or "#" in out) and "not found" not in out else None

    def stacking(self):
        """Client windows from bottom to top."""
        out = self.root_property("_NET_CLIENT_LIST_STACKING") or ""
        return [int(w, 16) for w in re.findall(r"0x[0-9a-f]+", out)]

    def workarea(self):
        out = self.root_property("_NET_WORKAREA") or ""
        x, y, w, h = [int(v) for v in re.findall(r"\d+", out.split("=", 1)[1])[:4]]
        return x, y, w, h

    def geometry(self, wid):
        out = self.run("xdotool", "getwindowgeometry", "--shell", str(wid))
        values = dict(line.split("=", 1) for line in out.split() if "=" in line)
        return tuple(int(values[k]) for k in ("X", "Y", "WIDTH", "HEIGHT"))

    def frame(self, wid):
        """The window with the window manager's frame around it: (x, y, width, height)."""
        x, y, width, height = self.geometry(wid)
        out = self.run("xprop", "-id", str(wid), "_NET_FRAME_EXTENTS", check=False)
        extents = [int(v) for v in re.findall(r"\d+", out.split("=", 1)[-1])] if "=" in out \
            else [0, 0, 0, 0]
        left, right, top, bottom = (extents + [0, 0, 0, 0])[:4]
        return x - left, y - top, width + left + right, height + top + bottom

    def window_name(self, wid):
        return self.run("xdotool", "getwindowname", str(wid), check=False).strip()

    def window_type(self, wid):
        return self.run("xprop", "-id", str(wid), "_NET_WM_WINDOW_TYPE", check=False)

    def screenshot(self, path):
        self.run("import", "-silent", "-window", "root", path)
        return Image(path)

    # Input ---------------------------------------------------------------------------

    def click_at(self, x, y, button=1):
        self.press_at(x, y, button)
        self.run("xdotool", "mouseup", str(button))

    def press_at(self, x, y, button=1):
        self.run("xdotool", "mousemove", str(x), str(y))
        self.run("xdotool", "mousedown", str(button))

    def key(self, *keys):
        self.run("xdotool", "key", "--clearmodifiers", *keys)

    def type_text(self, text):
        self.run("xdotool", "type", "--delay", "5", text)


class Image:
    """A screenshot as RGB rows, read from the PPM that ImageMagick writes."""

    def __init__(self, path):
        ppm = path + ".ppm"
        subprocess.run(["convert", path, "-depth", "8", ppm], check=True)
        with open(ppm, "rb") as f:
            data = f.read()
        header = re.match(rb"P6\s+(\d+)\s+(\d+)\s+(\d+)\s", data)
        self.width, self.height = int(header.group(1)), int(header.group(2))
        self.pixels = data[header.end():]
        self.path = path

    def pixel(self, x, y):
        i = (y * self.width + x) * 3
        return tuple(self.pixels[i:i + 3])

    def region(self, x, y, w, h):
        return [[self.pixel(x + i, y + j) for i in range(w)] for j in range(h)]


def twips_rect(left, top, width, height):
    return (round(left / TWIPS_PER_PIXEL), round(top / TWIPS_PER_PIXEL),
            round(width / TWIPS_PER_PIXEL), round(height / TWIPS_PER_PIXEL))


class Recorder:
    """Records the null sink's monitor as raw 16-bit stereo at 44.1 kHz."""

    def __init__(self, desktop, directory):
        fd, self.path = tempfile.mkstemp(suffix=".raw", dir=directory)
        self.file = os.fdopen(fd, "wb")
        self.proc = spawn(["parec", "-d", "jorvane_null.monitor", "--raw", "--format=s16le",
                           "--rate=%d" % RATE, "--channels=2", "--latency-msec=20"],
                          env=desktop.env(), stdout=self.file)
        self.started = time.monotonic()
        wait_until(lambda: os.path.getsize(self.path) > 0, 5, what="the recorder")

    def now(self):
        """Seconds of recording so far."""
        return os.path.getsize(self.path) / BYTES_PER_SECOND

    def sound(self):
        return Sound(self.path)

    def stop(self):
        stop_process(self.proc)
        self.file.close()
        return Sound(self.path)

    def wait_for_sound(self, after=0.0, timeout=5.0, level=0.05):
        """Waits until the recording holds a sounding 50 ms block past `after` seconds;
        returns the time of that block."""
        def find():
            sound = Sound(self.path)
            for t, peak in sound.envelope(start=after):
                if peak >= level:
                    return [t]
            return None
        return wait_until(find, timeout, 0.1, what="sound on the sink")[0]

    def wait_for_silence(self, after=0.0, timeout=5.0, hold=0.3):
        """Waits until `hold` seconds of silence past `after`; returns when it began."""
        def find():
            sound = Sound(self.path)
            quiet_since = None
            for t, peak in sound.envelope(start=after):
                if peak < 0.01:
                    quiet_since = t if quiet_since is None else quiet_since
                    if t + 0.05 - quiet_since >= hold:
                        return [quiet_since]
                else:
                    quiet_since = None
            return None
        return wait_until(find, timeout, 0.1, what="silence on the sink")[0]


class Sound:
    """A finished or growing raw recording, analysed with sox and a peak envelope."""

    BLOCK = 0.05

    def __init__(self, path):
        self.path = path
        self.length = os.path.getsize(path) // 4 / RATE

    def envelope(self, start=0.0, end=None, step=BLOCK):
        """(time, peak 0..1) per `step` seconds of the left and right channels together."""
        block = int(RATE * step)
        first = int(start / step)
        with open(self.path, "rb") as f:
            f.seek(first * block * 4)
            data = f.read() if end is None else f.read(int((end - start) * RATE) * 4)
        samples = array.array("h")
        samples.frombytes(data[:len(data) // 4 * 4])
        out = []
        for i in range(len(samples) // (2 * block)):
            chunk = samples[i * 2 * block:(i + 1) * 2 * block]
            out.append(((first + i) * step, max(max(chunk), -min(chunk)) / 32768))
        return out

    def sounding(self, start=0.0, end=None, level=0.05, gap=0.15):
        """Spans of sound as (start, end) seconds; silences shorter than `gap` are bridged."""
        spans = []
        for t, peak in self.envelope(start, end):
            if peak >= level:
                if spans and t - spans[-1][1] <= gap:
                    spans[-1][1] = t + self.BLOCK
                else:
                    spans.append([t, t + self.BLOCK])
        return [tuple(s) for s in spans]

    def stat(self, start, duration):
        """sox stat of one span, downmixed to one channel; returns its fields by name."""
        out = subprocess.run(
            ["sox", "-t", "raw", "-r", str(RATE), "-e", "signed", "-b", "16", "-c", "2",
             self.path, "-n", "trim", "%.3f" % start, "%.3f" % duration, "remix", "-", "stat"],
            capture_output=True, text=True).stderr
        fields = {}
        for line in out.splitlines():
            if ":" in line:
                name, value = line.rsplit(":", 1)
                try:
                    fields[name.strip()] = float(value)
                except ValueError:
                    pass
        return fields

    def frequency(self, start, duration):
        return self.stat(start, duration).get("Rough   frequency", 0.0)

    def tones(self, start, end, step=0.1):
        """The rough frequency of each `step` seconds from start to end (0 for silence)."""
        out = []
        t = start
        while t + step <= end + 1e-9:
            fields = self.stat(t, step)
            loud = fields.get("Maximum amplitude", 0) >= 0.05
            out.append((round(t, 3), fields.get("Rough   frequency", 0.0) if loud else 0.0))
            t += step
        return out


def close_to(value, expected, tolerance):
    return abs(value - expected) <= tolerance * expected


# Fixtures ---------------------------------------------------------------------------


def sine_wav(path, tones, rate=44100, channels=2):
    """A WAV of consecutive sine tones, each (frequency Hz, seconds), 6 dB below full."""
    parts = []
    for i, (freq, seconds) in enumerate(tones):
        part = "%s.%d.wav" % (path, i)
        subprocess.run(["sox", "-n", "-r", str(rate), "-c", str(channels), "-b", "16", part,
                        "synth", str(seconds), "sine", str(freq), "gain", "-6"], check=True)
        parts.append(part)
    if len(parts) == 1:
        os.replace(parts[0], path)
    else:
        subprocess.run(["sox"] + parts + [path], check=True)
        for p in parts:
            os.remove(p)
    return path


def mp3(path, tones, rate=44100, channels=2, vbr=False, kbps=None):
    """An MP3 of sine tones: CBR through the project's own encoder, VBR through lame."""
    wav = sine_wav(path + ".wav", tones, rate, channels)
    if vbr:
        subprocess.run(["lame", "--quiet", "-V", "4", wav, path], check=True)
    else:
        kbps = kbps or (128 if rate >= 32000 else 64 if rate >= 16000 else 32)
        subprocess.run([CONVERT, wav, path, "--bitrate", str(kbps), "--rate", str(rate)],
                       check=True, capture_output=True)
    os.remove(wav)
    return path


# The player ------------------------------------------------------------------------

# Control places on the player window in twips: left, top, width, height.
PLAYER_CONTROLS = {
    "Min": (5040, 120, 195, 180),
    "Shade": (5245, 120, 195, 180),
    "Close1": (5460, 120, 195, 180),
    "Rep": (5440, 450, 240, 285),
    "tags": (5480, 730, 195, 210),
    "Enc": (83, 1200, 240, 180),
    "Dec": (80, 990, 240, 180),
    "back": (2640, 2092, 420, 345),
    "ffw": (3105, 2092, 435, 345),
    "Stop1": (3580, 2085, 420, 345),
    "Pause": (4040, 2092, 420, 345),
    "Play1": (4520, 2092, 420, 345),
    "Load": (5160, 2085, 375, 345),
    "Image1": (2400, 1560, 200, 100),
    "StatusPlay": (105, 600, 200, 90),
    "StatusStop": (120, 480, 195, 90),
    "StereoON": (960, 1200, 765, 330),
    "MonoON": (960, 1200, 705, 300),
    "Picture10": (325, 1740, 3398, 135),
    # The rate labels sit in the level meter box at 890, 720.
    "Label12": (890 + 3240, 720 + 45, 500, 195),
    "Label13": (890 + 3225, 720 + 255, 500, 195),
}
PLAYER_SIZE = (383, 172)

# Places on the strip, in twips.
SHADE_CONTROLS = {
    "ShadeFace": (200, 0, 600, 285),
    "StatusPlay": (1080, 110, 195, 90),
    "StopBut": (2520, 30, 180, 165),
    "PlayBut": (2760, 15, 195, 180),
    "PauseBUT": (3000, 45, 180, 165),
    "LoadBut": (3240, 0, 255, 195),
    "Picture10": (3500, 50, 765, 135),
    "Shade": (4440, 30, 195, 180),
    "Close1": (4650, 30, 195, 180),
}
SHADE_SIZE = (324, 17)

# Places on the encoder and decoder windows, in twips.
ENCODER_CONTROLS = {
    "In": (105, 75, 1920, 870),
    "Out": (120, 915, 1920, 840),
    "Begin": (2040, 1080, 1290, 720),
}
DECODER_CONTROLS = {
    "In": (75, 105, 1920, 870),
    "Out": (75, 930, 1920, 870),
    "Begin": (5040, 600, 1290, 720),
}


class Player:
    """One run of the built player with a fresh HOME and XDG folders."""

    def __init__(self, desktop, *args, env=None, cwd=None):
        self.desktop = desktop
        self.home = tempfile.mkdtemp(prefix="home-", dir=desktop.dir)
        runtime = os.path.join(self.home, "runtime")
        os.makedirs(runtime, mode=0o700)
        settings = dict(HOME=self.home, XDG_CONFIG_HOME=os.path.join(self.home, "config"),
                        XDG_DATA_HOME=os.path.join(self.home, "data"),
                        XDG_CACHE_HOME=os.path.join(self.home, "cache"),
                        XDG_RUNTIME_DIR=runtime)
        settings.update(env or {})
        self.env = desktop.env(**settings)
        # A variable given as None is left out of the player's environment.
        for name in [name for name, value in self.env.items() if value is None]:
            del self.env[name]
        self.env.pop("QT_QPA_PLATFORM", None)
        self.log = open(os.path.join(self.home, "player.log"), "w")
        self.proc = spawn([PLAYER] + list(args), env=self.env, stdout=self.log,
                          stderr=subprocess.STDOUT, cwd=cwd)
        self.window = wait_until(lambda: self.find(*self.size_of("player")), 15,
                                 what="the player window")

    def size_of(self, kind):
        scale = float(self.env.get("QT_SCALE_FACTOR", "1"))
        base = {"player": PLAYER_SIZE, "shade": SHADE_SIZE}[kind]
        return (round(base[0] * scale), round(base[1] * scale))

    def close(self):
        stop_process(self.proc)
        self.log.close()

    def windows(self):
        """Visible windows of this process: id to (x, y, width, height)."""
        out = subprocess.run(["xdotool", "search", "--all", "--onlyvisible", "--pid",
                              str(self.proc.pid), "--name", ""], env=self.env, capture_output=True,
                             text=True).stdout
        found = {}
        for wid in out.split():
            try:
                found[int(wid)] = self.desktop.geometry(wid)
            except subprocess.CalledProcessError:
                pass  # gone between the search and the question
        return found

    def find(self, width, height):
        for wid, geo in self.windows().items():
            if abs(geo[2] - width) <= 2 and abs(geo[3] - height) <= 2:
                return wid
        return None

    def tray_icon(self):
        """The player's icon in the notification area below the work area, or None."""
        _, _, _, work_height = self.desktop.workarea()
        for wid, geo in self.windows().items():
            if geo[1] >= work_height and geo[2] <= 32:
                return wid
        return None

    def show_from_tray(self, icon):
        """Double-clicks the tray icon and waits for the player window to come back."""
        x, y, w, h = self.desktop.geometry(icon)
        self.desktop.run("xdotool", "mousemove", str(x + w // 2), str(y + h // 2),
                         "click", "--repeat", "2", "--delay", "80", "1")
        wait_until(lambda: self.window in self.windows(), 3, what="the player to return")

    def find_named(self, pattern):
        for wid in self.windows():
            if re.search(pattern, self.desktop.window_name(wid)):
                return wid
        return None

    def dialogs(self):
        """Visible dialog windows (message boxes, file dialogs) of this process."""
        return [w for w in self.windows() if "DIALOG" in self.desktop.window_type(w)]

    def point(self, wid, twips, scale=None):
        scale = scale or float(self.env.get("QT_SCALE_FACTOR", "1"))
        x, y, _, _ = self.desktop.geometry(wid)
        left, top, width, height = twips
        return (x + round((left + width / 2) / TWIPS_PER_PIXEL * scale),
                y + round((top + height / 2) / TWIPS_PER_PIXEL * scale))

    def click(self, name, window=None, controls=PLAYER_CONTROLS, button=1):
        self.desktop.click_at(*self.point(window or self.window, controls[name]), button=button)

    def shade(self):
        return self.find(*self.size_of("shade"))

    def choose_file(self, path, timeout=5, title=r"^(Open|Save)"):
        """Types a full path into the file or folder dialog that is open (or about to
        open), found by its title."""
        dialog = self.file_dialog(timeout, title)
        self.desktop.run("xdotool", "windowactivate", "--sync", str(dialog), check=False)
        # The name field holds the previous choice, selected or not.
        self.desktop.key("ctrl+a")
        self.desktop.type_text(path)
        self.desktop.key("Return")
        wait_until(lambda: dialog not in self.windows(), 5, what="the file dialog to close")

    def file_dialog(self, timeout=5, title=r"^(Open|Save)"):
        return wait_until(lambda: self.find_named(title), timeout, what="the file dialog")

    def message_box(self, timeout=5):
        def box():
            boxes = [w for w in self.dialogs() if self.desktop.window_name(w) == "Jorvane"]
            return boxes[0] if boxes else None
        return wait_until(box, timeout, what="a message box")

    def dismiss(self, box):
        self.desktop.run("xdotool", "windowactivate", "--sync", str(box), check=False)
        self.desktop.key("Return")
        wait_until(lambda: box not in self.windows(), 5, what="the message box to close")

    def lamp(self):
        """'play', 'stop', or both or neither, read from the lights' colours."""
        self.desktop.run("xdotool", "mousemove", "0", "0")
        play = lit(self.grab(self.window, PLAYER_CONTROLS["StatusPlay"], "lamp"),
                   lambda p: p[1] > 150 and p[1] > p[0] + 60)
        stop = lit(self.grab(self.window, PLAYER_CONTROLS["StatusStop"], "lamp"),
                   lambda p: p[0] > 150 and p[0] > p[1] + 60)
        return {"play": play > 3, "stop": stop > 3}

    def grab(self, wid, twips, name="grab"):
        """The pixels of one control's place as rows of RGB."""
        image = self.desktop.screenshot(os.path.join(self.home, name + ".png"))
        x, y, _, _ = self.desktop.geometry(wid)
        left, top, width, height = twips_rect(*twips)
        return image.region(x + left, y + top, width, height)


# A file of one tone per second, rising by 100 Hz: where playback is in it is heard as a
# pitch.
STEPS = [(300 + 100 * i, 1) for i in range(8)]


def step_at(frequency):
    """The second of the STEPS file that sounds at this frequency, or None."""
    for second, (tone, _) in enumerate(STEPS):
        if close_to(frequency, tone, 0.04):
            return second
    return None


def heard(recorder, frequency, after, timeout=6.0):
    """Waits until `frequency` is heard past `after` seconds of the recording; returns when."""
    def found():
        start = recorder.wait_for_sound(after, timeout)
        sound = recorder.sound()
        for step in range(int((sound.length - start) / 0.2)):
            at = start + step * 0.2
            if close_to(sound.frequency(at, 0.2), frequency, 0.05):
                return [at]
        return None
    return wait_until(found, timeout, 0.2, what="%d Hz" % frequency)[0]


def playerctl(desktop, address, *args, timeout=10):
    """playerctl on the player over the private session bus at `address`."""
    env = dict(desktop.env(), DBUS_SESSION_BUS_ADDRESS=address)
    return subprocess.run(["playerctl", "-p", "jorvane"] + list(args), env=env,
                          capture_output=True, text=True, timeout=timeout)


def second_start(player, *args):
    """Starts the program again as the running player's user would; returns the result."""
    return subprocess.run([PLAYER] + list(args), env=dict(player.env), capture_output=True,
                          timeout=15)


def start_bus(directory):
    """A private session bus; returns the process and its address."""
    address = "unix:path=" + os.path.join(directory, "bus")
    proc = spawn(["dbus-daemon", "--session", "--nofork", "--nopidfile", "--address=" + address],
                 stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL)
    wait_until(lambda: os.path.exists(address.split("=", 1)[1]), 5, what="the session bus")
    return proc, address


def player_processes(home):
    """Pids of every running build/jorvane whose HOME is `home`: the players one test
    started, however they were started, and none of another test running beside it."""
    program = os.path.realpath(PLAYER)
    found = []
    for pid in subprocess.run(["pgrep", "-x", os.path.basename(PLAYER)], capture_output=True,
                              text=True).stdout.split():
        try:
            if os.path.realpath("/proc/%s/exe" % pid) != program:
                continue
            with open("/proc/%s/environ" % pid, "rb") as environ:
                if ("HOME=" + home).encode() in environ.read().split(b"\0"):
                    found.append(int(pid))
        except OSError:
            pass  # ended between the search and the look
    return found


def player_windows(desktop, home, width, height):
    """Visible windows of width x height (within 2 pixels) of every player with `home`."""
    found = []
    for pid in player_processes(home):
        out = desktop.run("xdotool", "search", "--all", "--onlyvisible", "--pid", str(pid),
                          "--name", "", check=False)
        for wid in out.split():
            try:
                geo = desktop.geometry(wid)
            except subprocess.CalledProcessError:
                continue
            if abs(geo[2] - width) <= 2 and abs(geo[3] - height) <= 2:
                found.append(int(wid))
    return found


def thumb_x(player, wid, track, is_thumb):
    """Screen x of the thumb's middle: the mean column of the thumb's own colour."""
    x, y, _, _ = player.desktop.geometry(wid)
    left, top, _, _ = twips_rect(*track)
    player.desktop.run("xdotool", "mousemove", "0", "0")
    region = player.grab(wid, track, "track")
    columns = [i for i in range(len(region[0]))
               if sum(1 for row in region if is_thumb(row[i])) >= 4]
    return x + left + sum(columns) / len(columns) if columns else None


def cyan(p):
    return p[2] > 200 and p[1] > 170 and p[0] < 140


def lit(region, test):
    return sum(1 for row in region for p in row if test(p))


class PlayerCase(unittest.TestCase):
    """A test class with its own desktop; each case starts and ends its own player."""

    SCREEN = (1280, 800)

    @classmethod
    def setUpClass(cls):
        cls.desktop = Desktop(*cls.SCREEN)
        cls.files = tempfile.mkdtemp(prefix="files-", dir=cls.desktop.dir)

    @classmethod
    def tearDownClass(cls):
        cls.desktop.close()

    def start_player(self, *args, env=None, cwd=None):
        player = Player(self.desktop, *args, env=env, cwd=cwd)
        self.addCleanup(player.close)
        return player

    def assertAboveAndCentred(self, box, owner, tolerance=24):
        """The box is higher in the stacking order than its owner and centred on it."""
        order = self.desktop.stacking()
        self.assertIn(box, order)
        self.assertGreater(order.index(box), order.index(owner),
                           "the message box lies under the window it belongs to")
        bx, by, bw, bh = self.desktop.geometry(box)
        ox, oy, ow, oh = self.desktop.geometry(owner)
        self.assertLessEqual(abs((bx + bw / 2) - (ox + ow / 2)), tolerance, "not centred across")
        self.assertLessEqual(abs((by + bh / 2) - (oy + oh / 2)), tolerance, "not centred down")

    def record(self):
        recorder = Recorder(self.desktop, self.files)
        self.addCleanup(recorder.stop)
        return recorder


class BusCase(PlayerCase):
    """Player cases with a private session bus beside the display and the sound server;
    self.address names it, for the players started on it and for playerctl."""

    @classmethod
    def setUpClass(cls):
        super().setUpClass()
        cls.bus, cls.address = start_bus(cls.desktop.dir)

    @classmethod
    def tearDownClass(cls):
        stop_process(cls.bus)
        super().tearDownClass()

    def start_on_bus(self, *args, env=None, cwd=None):
        return PlayerCase.start_player(self, *args, cwd=cwd, env=dict(
            env or {}, DBUS_SESSION_BUS_ADDRESS=self.address))
