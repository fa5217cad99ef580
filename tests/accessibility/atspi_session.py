"""A private X display and accessibility bus, the program started on them,
and the polling a screen reader's view of it needs."""

import ctypes
import os
import shutil
import signal
import subprocess
import sys
import tempfile
import time

import pyatspi
from gi.repository import Atspi, Gio, GLib

# How long the program may take to show its tree or to answer an action.
DEADLINE_SECONDS = 60
# What Qt writes when its accessibility bridge stops for good.
BRIDGE_GAVE_UP = "Accessibility encountered a DBus error"


def wait_for(what, probe, deadline=DEADLINE_SECONDS):
    """Polls probe() until it returns something true, or fails naming what."""
    end = time.monotonic() + deadline
    while True:
        # Hands the events that arrived meanwhile to their listeners.
        while GLib.MainContext.default().iteration(False):
            pass
        try:
            found = probe()
        except Exception:  # the tree changes while it is read
            found = None
        if found:
            return found
        if time.monotonic() > end:
            raise AssertionError(f"timed out waiting for {what}")
        time.sleep(0.05)


class Events:
    """The events the program sends on the accessibility bus, as a screen reader hears them."""

    KINDS = ("object:state-changed", "focus:", "object:property-change:accessible-name")

    def __init__(self):
        self.heard = []
        self.listener = Atspi.EventListener.new(self._hear)
        for kind in self.KINDS:
            self.listener.register(kind)

    def _hear(self, event):
        try:
            self.heard.append((event.type, event.source.get_role(), event.source.name or "", event.detail1))
        except Exception:  # the source went away before it was read
            pass

    def has_heard(self, kind, role=None, name=None, detail=None):
        """Whether an event of the kind (its type starts so) came from a node of the role and name."""
        return any(t.startswith(kind) and role in (None, r) and name in (None, n) and detail in (None, d)
                   for t, r, n, d in self.heard)

    def wait(self, what, kind, role=None, name=None, detail=None):
        """Waits for an event of the kind (its type starts so) from a node of the role and name."""
        wait_for(what, lambda: self.has_heard(kind, role, name, detail))


class Keyboard:
    """Key presses on the display the way a keyboard makes them, through the
    X server's test extension (libXtst comes with the accessibility bus)."""

    def __init__(self, display):
        self.x11 = ctypes.CDLL("libX11.so.6")
        self.xtst = ctypes.CDLL("libXtst.so.6")
        self.x11.XOpenDisplay.restype = ctypes.c_void_p
        self.x11.XOpenDisplay.argtypes = [ctypes.c_char_p]
        self.x11.XStringToKeysym.restype = ctypes.c_ulong
        self.x11.XStringToKeysym.argtypes = [ctypes.c_char_p]
        self.x11.XKeysymToKeycode.restype = ctypes.c_ubyte
        self.x11.XKeysymToKeycode.argtypes = [ctypes.c_void_p, ctypes.c_ulong]
        self.x11.XFlush.argtypes = [ctypes.c_void_p]
        self.xtst.XTestFakeKeyEvent.argtypes = [ctypes.c_void_p, ctypes.c_uint, ctypes.c_int, ctypes.c_ulong]
        self.connection = self.x11.XOpenDisplay(display.name.encode())
        if not self.connection:
            raise AssertionError(f"cannot open the display {display.name}")

    def press(self, key):
        """Presses and releases a key named as X names it ("Tab", "Down")."""
        code = self.x11.XKeysymToKeycode(self.connection, self.x11.XStringToKeysym(key.encode()))
        for down in (1, 0):
            self.xtst.XTestFakeKeyEvent(self.connection, code, down, 0)
        self.x11.XFlush(self.connection)


class Display:
    """An Xvfb server on a display number it picks itself."""

    def __enter__(self):
        read_end, write_end = os.pipe()
        self.server = subprocess.Popen(
            ["Xvfb", "-displayfd", str(write_end), "-screen", "0", "1600x1000x24", "-nolisten", "tcp"],
            pass_fds=(write_end,), stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL)
        os.close(write_end)
        with os.fdopen(read_end) as numbers:
            number = numbers.readline().strip()
        if not number:
            self.server.kill()
            raise AssertionError("Xvfb did not start")
        self.name = ":" + number
        return self

    def __exit__(self, *_):
        self.server.terminate()
        self.server.wait(timeout=30)


class RuntimeFolder:
    """A private XDG_RUNTIME_DIR for the accessibility bus and the program. Without one the bus's socket
    lies at one path under the user's cache folder for every walk on the machine, and a walk that starts
    takes it from one still running."""

    def __enter__(self):
        self.path = tempfile.mkdtemp(prefix="quillery-a11y-runtime-")
        os.environ["XDG_RUNTIME_DIR"] = self.path
        # The session bus starts the accessibility bus, with its own environment.
        Gio.bus_get_sync(Gio.BusType.SESSION, None).call_sync(
            "org.freedesktop.DBus", "/org/freedesktop/DBus", "org.freedesktop.DBus", "UpdateActivationEnvironment",
            GLib.Variant("(a{ss})", ({"XDG_RUNTIME_DIR": self.path},)), None, Gio.DBusCallFlags.NONE, -1, None)
        return self

    def __exit__(self, *_):
        shutil.rmtree(self.path, ignore_errors=True)


class Program:
    """The desktop program in demo mode, with its accessibility always on."""

    def __init__(self, binary, display, view, *arguments):
        """`view` names the start (a --demo-view value, or what the arguments open)."""
        self.binary, self.display, self.view, self.arguments = binary, display, view, arguments

    def __enter__(self):
        self.home = tempfile.mkdtemp(prefix="quillery-a11y-")
        try:
            self.app = self._started_application()
        except BaseException:
            self.__exit__()
            raise
        self.app.set_cache_mask(Atspi.Cache.NONE)
        return self

    def __exit__(self, *_):
        self._stop()
        shutil.rmtree(self.home, ignore_errors=True)

    def messages(self):
        """What the program wrote on its standard error so far."""
        with open(self.log_path, "rb") as log:
            return log.read().decode(errors="replace")

    def _start(self):
        env = dict(os.environ, DISPLAY=self.display.name, QT_QPA_PLATFORM="xcb", HOME=self.home,
                   XDG_DATA_HOME=os.path.join(self.home, "data"), XDG_CONFIG_HOME=os.path.join(self.home, "config"),
                   QT_LINUX_ACCESSIBILITY_ALWAYS_ON="1", QT_ACCESSIBILITY="1", QUILLERY_NO_ACTIVATE="1")
        # Into a file: a pipe that nobody reads fills up and stops the program mid-write.
        self.log_path = os.path.join(self.home, "stderr.txt")
        with open(self.log_path, "wb") as log:
            self.process = subprocess.Popen(
                [self.binary, "--demo", *(self.arguments or ("--demo-view", self.view)), "--demo-language", "en"],
                env=env, stdout=subprocess.DEVNULL, stderr=log, start_new_session=True)

    def _stop(self):
        if self.process.poll() is None:
            os.killpg(self.process.pid, signal.SIGTERM)
            try:
                self.process.wait(timeout=30)
            except subprocess.TimeoutExpired:
                os.killpg(self.process.pid, signal.SIGKILL)
                self.process.wait()

    def _started_application(self):
        for _ in range(2):
            self._start()
            found = self._wait_for_application()
            if found is not BRIDGE_GAVE_UP:
                return found
            print(f"{self.view}: Qt's accessibility bridge gave up at start, starting again:\n{self.messages()}",
                  file=sys.stderr)
            self._stop()
        raise AssertionError(f"Qt's accessibility bridge gave up twice for {self.view}")

    def _wait_for_application(self):
        try:
            return wait_for(f"the program's accessible for {self.view}", self._application)
        except AssertionError as failure:
            raise AssertionError(f"{failure}; the program wrote:\n{self.messages()}") from None

    def _application(self):
        if self.process.poll() is not None:
            raise SystemExit(f"the program ended early:\n{self.messages()}")
        # Qt's bridge does not try again once a call of its start on the
        # accessibility bus went unanswered (the bus starved for D-Bus's 25 s).
        if BRIDGE_GAVE_UP in self.messages():
            return BRIDGE_GAVE_UP
        for app in pyatspi.Registry.getDesktop(0):
            try:
                if app is not None and app.get_process_id() == self.process.pid and app.childCount > 0:
                    return app
            except Exception:  # a program that ended is listed until the registry notices
                continue
        return None

    def window(self, title_part=None):
        """A window of the program, the first with `title_part` in its title when given."""
        return self.window_where(lambda w: title_part is None or title_part in (w.name or ""),
                                 f"a window titled like {title_part!r}")

    def window_where(self, test, what="a window"):
        """The first window of the program with a tree that passes `test`."""
        def find():
            for w in self.app:
                if w is not None and w.childCount and test(w):
                    return w
            return None
        return wait_for(what, find)
