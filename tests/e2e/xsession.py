"""A private X server and the few ways a user's hands reach a window.

Xvfb is started with -displayfd (the server picks a free display number, so
parallel runs never collide) and with a fresh MIT cookie, so no other program
on the machine can draw on it or read it. Every process started here gets
PR_SET_PDEATHSIG, so a test that is killed outright (a CTest time-out sends
SIGKILL) takes its X server and its Orvo with it; the ordinary exits stop
them by process id.

Keyboard and mouse go through xdotool (XTEST), screenshots through
ImageMagick's import. There is no window manager: windows are focused with
XSetInputFocus (xdotool windowfocus), and the window's close request, which a
window manager would send when the close button of the title bar is pressed,
is sent here as the WM_DELETE_WINDOW client message.
"""

import ctypes
import ctypes.util
import os
import re
import secrets
import signal
import subprocess
import time


class StepFailed(Exception):
    """A step of the scenario did not have the effect a user expects."""


_libc = ctypes.CDLL(None, use_errno=True)
_PR_SET_PDEATHSIG = 1


def _die_with_parent():
    # Runs in the child between fork and exec.
    _libc.prctl(_PR_SET_PDEATHSIG, signal.SIGKILL, 0, 0, 0)


def spawn(argv, env, log_path, **kwargs):
    """Starts argv with stdout and stderr in log_path; it dies with us."""
    log = open(log_path, "ab")
    try:
        return subprocess.Popen(argv, env=env, stdout=log, stderr=subprocess.STDOUT,
                                stdin=subprocess.DEVNULL, preexec_fn=_die_with_parent,
                                **kwargs)
    finally:
        log.close()


def stop(proc, grace=10.0):
    """Ends a process we started, by its id: SIGTERM, then SIGKILL."""
    if proc is None or proc.poll() is not None:
        return
    proc.terminate()
    try:
        proc.wait(grace)
    except subprocess.TimeoutExpired:
        proc.kill()
        proc.wait(grace)


def wait_until(what, predicate, timeout, interval=0.2):
    """Polls predicate until it returns something true; fails after timeout."""
    deadline = time.monotonic() + timeout
    while True:
        value = predicate()
        if value:
            return value
        if time.monotonic() > deadline:
            raise StepFailed("timed out after %.0f s waiting for %s" % (timeout, what))
        time.sleep(interval)


class XServer:
    """A private Xvfb; use as a context manager."""

    def __init__(self, workdir, width=1280, height=1024):
        self.workdir = workdir
        self.size = (width, height)
        self.proc = None
        self.display = None
        self.authfile = os.path.join(workdir, "Xauthority")

    def __enter__(self):
        cookie = secrets.token_hex(16)
        open(self.authfile, "wb").close()
        # The server loads every cookie of its -auth file whatever display it
        # is written for; clients look theirs up by the display number, added
        # once the server has chosen it.
        subprocess.run(["xauth", "-q", "-f", self.authfile, "add", ":0", "MIT-MAGIC-COOKIE-1",
                        cookie], check=True)
        read_fd, write_fd = os.pipe()
        self.proc = spawn(["Xvfb", "-displayfd", str(write_fd), "-auth", self.authfile,
                           "-nolisten", "tcp", "-screen", "0",
                           "%dx%dx24" % self.size],
                          os.environ.copy(), os.path.join(self.workdir, "xvfb.log"),
                          pass_fds=(write_fd,))
        os.close(write_fd)
        number = b""
        deadline = time.monotonic() + 60
        with os.fdopen(read_fd, "rb") as pipe:
            os.set_blocking(pipe.fileno(), False)
            while not number.endswith(b"\n"):
                if self.proc.poll() is not None:
                    raise StepFailed("Xvfb ended at start (see xvfb.log)")
                if time.monotonic() > deadline:
                    raise StepFailed("Xvfb did not report its display within 60 s")
                chunk = pipe.read() or b""
                number += chunk
                if not chunk:
                    time.sleep(0.1)
        self.display = ":" + number.decode().strip()
        subprocess.run(["xauth", "-q", "-f", self.authfile, "add", self.display,
                        "MIT-MAGIC-COOKIE-1", cookie], check=True)
        return self

    def __exit__(self, *exc):
        stop(self.proc)

    def env(self):
        """What a client of this server needs in its environment."""
        return {"DISPLAY": self.display, "XAUTHORITY": self.authfile}

    # --- running the X tools -------------------------------------------------

    def run(self, *argv, check=True, timeout=60):
        env = os.environ.copy()
        env.update(self.env())
        result = subprocess.run(list(argv), env=env, capture_output=True, text=True,
                                timeout=timeout)
        if check and result.returncode != 0:
            raise StepFailed("%s failed (%d): %s" % (" ".join(argv), result.returncode,
                                                     result.stderr.strip()))
        return result.stdout

    def xdotool(self, *args, check=True):
        return self.run("xdotool", *args, check=check)

    # --- windows ---------------------------------------------------------------

    def visible_windows(self, pid):
        """Ids of the mapped top-level windows of process pid."""
        out = self.xdotool("search", "--onlyvisible", "--pid", str(pid), check=False)
        return [int(w) for w in out.split()]

    def name(self, window):
        return self.xdotool("getwindowname", str(window), check=False).rstrip("\n")

    def geometry(self, window):
        """(x, y, width, height) of a window."""
        out = self.xdotool("getwindowgeometry", "--shell", str(window))
        values = dict(line.split("=", 1) for line in out.split())
        return (int(values["X"]), int(values["Y"]), int(values["WIDTH"]),
                int(values["HEIGHT"]))

    def wait_window(self, pid, title_pattern, timeout):
        """The visible window of pid whose whole title matches the pattern."""
        rx = re.compile(title_pattern)

        def find():
            for w in self.visible_windows(pid):
                if rx.fullmatch(self.name(w)):
                    return w
            return None
        return wait_until("a window titled /%s/" % title_pattern, find, timeout)

    def wait_window_gone(self, pid, window, timeout):
        wait_until("window %d to close" % window,
                   lambda: window not in self.visible_windows(pid), timeout)

    def titles(self, pid):
        return [self.name(w) for w in self.visible_windows(pid)]

    def focus(self, window, timeout=20):
        """Gives the window the keyboard focus, as clicking its title would."""
        def focused():
            self.xdotool("windowfocus", str(window), check=False)
            out = self.xdotool("getwindowfocus", check=False).strip()
            return out == str(window)
        wait_until("window %d to take the focus" % window, focused, timeout, interval=0.3)

    # --- hands -------------------------------------------------------------------

    def keys(self, *keys, delay_ms=120):
        """Presses keys one after another (xdotool key names)."""
        self.xdotool("key", "--delay", str(delay_ms), *keys)

    def type(self, text):
        self.xdotool("type", "--delay", "25", text)

    def click(self, window, x, y):
        """A left click at (x, y) inside the window."""
        self.xdotool("mousemove", "--window", str(window), str(x), str(y))
        self.xdotool("click", "1")

    def close_window(self, window):
        """Sends WM_DELETE_WINDOW, what a window manager's close button does."""
        send_delete_window(self.display, self.authfile, window)

    # --- eyes ----------------------------------------------------------------------

    def pixels(self, window):
        """The raw RGB pixels of a window (for telling when it has settled)."""
        env = os.environ.copy()
        env.update(self.env())
        return subprocess.run(["import", "-window", str(window), "-depth", "8", "rgb:-"],
                              env=env, capture_output=True, timeout=60).stdout

    def wait_settled(self, window, timeout=30, quiet=1.2):
        """Waits until the window shows the same picture for `quiet` seconds
        (the job's busy wheel stopped, the list refilled)."""
        last, since = None, time.monotonic()
        deadline = time.monotonic() + timeout
        while time.monotonic() < deadline:
            now = self.pixels(window)
            if now and now == last:
                if time.monotonic() - since >= quiet:
                    return
            else:
                last, since = now, time.monotonic()
            time.sleep(0.3)
        raise StepFailed("window %d kept changing for %.0f s" % (window, timeout))

    def screenshot(self, path, pid):
        """Saves the part of the screen that holds pid's visible windows
        (the main window, its dialogs and its open menus)."""
        boxes = []
        for w in self.visible_windows(pid):
            try:
                boxes.append(self.geometry(w))
            except StepFailed:
                pass  # closed meanwhile
        if boxes:
            x0 = max(0, min(b[0] for b in boxes))
            y0 = max(0, min(b[1] for b in boxes))
            x1 = min(self.size[0], max(b[0] + b[2] for b in boxes))
            y1 = min(self.size[1], max(b[1] + b[3] for b in boxes))
            crop = ["-crop", "%dx%d+%d+%d" % (x1 - x0, y1 - y0, x0, y0), "+repage"]
        else:
            crop = []
        self.run("import", "-window", "root", *crop, path)


# --- WM_DELETE_WINDOW through libX11 (no window manager runs here) ---------------

class _XClientMessageEvent(ctypes.Structure):
    _fields_ = [("type", ctypes.c_int), ("serial", ctypes.c_ulong),
                ("send_event", ctypes.c_int), ("display", ctypes.c_void_p),
                ("window", ctypes.c_ulong), ("message_type", ctypes.c_ulong),
                ("format", ctypes.c_int), ("data", ctypes.c_long * 5)]


class _XEvent(ctypes.Union):
    _fields_ = [("xclient", _XClientMessageEvent), ("pad", ctypes.c_long * 24)]


def send_delete_window(display, authfile, window):
    name = ctypes.util.find_library("X11")
    if not name:
        raise StepFailed("libX11 not found: cannot send WM_DELETE_WINDOW")
    x11 = ctypes.CDLL(name)
    x11.XOpenDisplay.restype = ctypes.c_void_p
    x11.XOpenDisplay.argtypes = [ctypes.c_char_p]
    x11.XInternAtom.restype = ctypes.c_ulong
    x11.XInternAtom.argtypes = [ctypes.c_void_p, ctypes.c_char_p, ctypes.c_int]
    x11.XSendEvent.argtypes = [ctypes.c_void_p, ctypes.c_ulong, ctypes.c_int, ctypes.c_long,
                               ctypes.POINTER(_XEvent)]
    x11.XFlush.argtypes = [ctypes.c_void_p]
    x11.XCloseDisplay.argtypes = [ctypes.c_void_p]
    saved = os.environ.get("XAUTHORITY")
    os.environ["XAUTHORITY"] = authfile
    try:
        dpy = x11.XOpenDisplay(display.encode())
    finally:
        if saved is None:
            del os.environ["XAUTHORITY"]
        else:
            os.environ["XAUTHORITY"] = saved
    if not dpy:
        raise StepFailed("cannot open display %s to close the window" % display)
    try:
        ev = _XEvent()
        ev.xclient.type = 33  # ClientMessage
        ev.xclient.window = window
        ev.xclient.message_type = x11.XInternAtom(dpy, b"WM_PROTOCOLS", 0)
        ev.xclient.format = 32
        ev.xclient.data[0] = x11.XInternAtom(dpy, b"WM_DELETE_WINDOW", 0)
        ev.xclient.data[1] = 0  # CurrentTime
        if not x11.XSendEvent(dpy, window, 0, 0, ctypes.byref(ev)):
            raise StepFailed("XSendEvent refused WM_DELETE_WINDOW")
        x11.XFlush(dpy)
    finally:
        x11.XCloseDisplay(dpy)
