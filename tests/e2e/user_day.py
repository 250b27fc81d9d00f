#!/usr/bin/env python3
"""A user's day with the installed Orvo, on a private X server.

    user_day.py BUILD_DIR ARTIFACT_DIR

Installs BUILD_DIR into a fresh prefix with `cmake --install`, starts a
private Xvfb and the installed orvo (xcb platform, a private HOME, config,
desktop, runtime and temporary folder), and drives it with keyboard and mouse
the way a user would:

  1. open an archive named on the command line;
  2. extract one entry through the Extract button and the folder chooser,
     then again over a changed copy, answering the overwrite question, then
     into a read-only folder, where the failure is reported in the tool's
     words;
  3. pick lh5 and header level 1 and switch to the detailed list (menus);
  4. add a file through the Add button and its file dialog;
  5. delete that file, confirming with the keyboard;
  6. convert the archive to ZIP (Tools menu);
  7. make a new archive through the New button and its two dialogs;
  8. close the window;
  9. start again and reopen the first archive from File > Open Recent, with
     the settings restored;
 10. hand over an archive of a few thousand entries, select them all and
     extract them with Ctrl+E; the progress bar showed (read from the log the
     window keeps of it when ORVO_PROGRESS_LOG names one).

Every step is checked on disk (lha64 -vv of the installed tool, bsdtar as an
independent reader, the files themselves, the settings file), not only by
looking. A screenshot of each step goes to ARTIFACT_DIR.

Dropping files on the list is not scripted here: a real XDND drop needs a drag
source, which xdotool cannot be. The window tests cover drops with
constructed drop events; this check adds through the Add button instead.
"""

import os
import plistlib
import shutil
import signal
import subprocess
import sys
import tempfile
import time

sys.dont_write_bytecode = True  # no __pycache__ in the source tree
sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
from xsession import StepFailed, XServer, spawn, stop, wait_until  # noqa: E402

# On a loaded two-core machine a window may take a while to come up.
WINDOW_TIMEOUT = 60
JOB_TIMEOUT = 60
# The whole scenario gives up before CTest's own time-out would kill it.
DEADLINE = time.monotonic() + 420

SETTINGS_NAME = "org.orvo.Orvo.plist"
WINDOW_W, WINDOW_H = 750, 440  # the client area at its minimum size


def log(message):
    left = DEADLINE - time.monotonic()
    print("[%5.1f s left] %s" % (left, message), flush=True)
    if left < 0:
        raise StepFailed("the scenario ran out of time")


def check(condition, message):
    if not condition:
        raise StepFailed(message)


def run(argv, **kwargs):
    return subprocess.run(argv, capture_output=True, text=True, timeout=120, **kwargs)


class Day:
    def __init__(self, build, artifacts):
        self.build = os.path.abspath(build)
        self.artifacts = os.path.abspath(artifacts)
        self.work = tempfile.mkdtemp(prefix="orvo-e2e-")
        self.stage = os.path.join(self.work, "stage")
        self.home = os.path.join(self.work, "home")
        self.config = os.path.join(self.home, ".config")
        self.desktop = os.path.join(self.home, "Desktop")
        self.runtime = os.path.join(self.work, "runtime")
        self.tmp = os.path.join(self.work, "tmp")
        self.progress_log = os.path.join(self.work, "progress.log")
        self.docs = os.path.join(self.home, "Documents")
        self.archives = os.path.join(self.home, "Archives")
        self.out = os.path.join(self.home, "Extracted")
        self.archive = os.path.join(self.archives, "Day.lzh")
        self.zip = os.path.join(self.archives, "Day.zip")
        self.note = os.path.join(self.docs, "new-note.txt")
        self.notes = os.path.join(self.archives, "Notes.lzh")
        self.big = os.path.join(self.archives, "Many.lzh")
        self.big_count = 3000
        self.locked = os.path.join(self.home, "Locked")
        self.last_extract = self.out  # the folder the last extraction chose
        self.x = None
        self.orvo = None
        self.runs = 0
        self.shots = 0

    # --- set-up ----------------------------------------------------------------

    def install(self):
        log("installing %s into %s" % (self.build, self.stage))
        env = dict(os.environ)
        env.pop("DESTDIR", None)
        result = run(["cmake", "--install", self.build, "--prefix", self.stage], env=env)
        with open(os.path.join(self.artifacts, "install.log"), "w") as f:
            f.write(result.stdout + result.stderr)
        check(result.returncode == 0,
              "cmake --install failed, so there is no installed Orvo to drive:\n" +
              (result.stdout + result.stderr)[-2000:])
        self.orvo_bin = os.path.join(self.stage, "bin", "orvo")
        self.lha64 = os.path.join(self.stage, "bin", "lha64")
        for b in (self.orvo_bin, self.lha64):
            check(os.access(b, os.X_OK), "the installation lacks %s" % b)

    def make_home(self):
        for d in (self.config, self.desktop, self.tmp, self.docs, self.archives, self.out,
                  os.path.join(self.docs, "docs")):
            os.makedirs(d, exist_ok=True)
        os.makedirs(self.runtime, mode=0o700)
        os.chmod(self.runtime, 0o700)
        # Where the desktop folder is, as a desktop session writes it.
        with open(os.path.join(self.config, "user-dirs.dirs"), "w") as f:
            f.write('XDG_DESKTOP_DIR="$HOME/Desktop"\n')
        self.contents = {
            "alpha.txt": "".join("alpha %d\n" % i for i in range(400)),
            "beta.txt": "beta: a short line\n",
            "docs/delta.txt": "".join("delta %d of the docs folder\n" % i for i in range(50)),
            "docs/gamma.txt": "".join("gamma %d, the last entry of the list\n" % i
                                      for i in range(200)),
        }
        for name, text in self.contents.items():
            with open(os.path.join(self.docs, name), "w") as f:
                f.write(text)
        with open(self.note, "w") as f:
            f.write("".join("note %d: the quick brown fox jumps over the lazy dog\n" % i
                            for i in range(300)))
        result = run([self.lha64, "-a", "-o7", "-2", self.archive, "alpha.txt", "beta.txt",
                      "docs"], cwd=self.docs)
        check(result.returncode == 0, "lha64 could not make the fixture: " + result.stderr)
        self.expected = ["alpha.txt", "beta.txt", "docs/", "docs/delta.txt", "docs/gamma.txt"]
        # Many small files, each with text of its own, in one archive.
        many = os.path.join(self.work, "many")
        os.makedirs(many)
        names = []
        for i in range(self.big_count):
            name = "m%04d.txt" % i
            with open(os.path.join(many, name), "w") as f:
                f.write(self.many_text(i))
            names.append(name)
        names_file = os.path.join(self.work, "many.names")
        with open(names_file, "wb") as f:
            f.write(b"\0".join(n.encode() for n in names))
        result = run([self.lha64, "-a", "--names-from=" + names_file, self.big], cwd=many)
        check(result.returncode == 0, "lha64 could not make Many.lzh: " + result.stderr)
        shutil.rmtree(many)
        os.makedirs(self.locked)
        os.chmod(self.locked, 0o555)
        check(self.bsdtar_names(self.archive) == self.expected,
              "bsdtar reads the fixture as %s" % self.bsdtar_names(self.archive))

    @staticmethod
    def many_text(i):
        return "".join("file %d line %d: some words to pack\n" % (i, k) for k in range(40 + i % 60))

    def progress_states(self):
        """The states of the window's progress bar so far, oldest first."""
        try:
            with open(self.progress_log) as f:
                return [line.strip() for line in f if line.strip()]
        except FileNotFoundError:
            return []

    def orvo_env(self):
        env = {k: v for k, v in os.environ.items()
               if not k.startswith(("QT_", "XDG_", "DESKTOP_SESSION", "GTK_", "KDE_",
                                    "GNOME_", "WAYLAND_"))}
        env.update(self.x.env())
        env.update({
            "QT_QPA_PLATFORM": "xcb",
            "HOME": self.home,
            "XDG_CONFIG_HOME": self.config,
            "XDG_DESKTOP_DIR": self.desktop,
            "XDG_RUNTIME_DIR": self.runtime,  # also keeps the single-instance socket private
            "TMPDIR": self.tmp,
            "LANG": "C.UTF-8",
            "LC_ALL": "C.UTF-8",
            "NO_AT_BRIDGE": "1",
            # The window writes each state of its progress bar here.
            "ORVO_PROGRESS_LOG": self.progress_log,
        })
        return env

    # --- helpers -----------------------------------------------------------------

    def shot(self, name):
        self.shots += 1
        path = os.path.join(self.artifacts, "%02d-%s.png" % (self.shots, name))
        self.x.screenshot(path, self.orvo.pid)
        log("screenshot %s" % os.path.basename(path))

    def listing(self, path):
        """(name, method, level) of each entry, from the installed lha64 -vv."""
        result = run([self.lha64, "-vv", path])
        check(result.returncode == 0, "lha64 -vv %s failed: %s" % (path, result.stderr))
        lines = result.stdout.splitlines()
        rules = [i for i, line in enumerate(lines) if line.startswith("-----")]
        check(len(rules) == 2, "unexpected lha64 -vv output:\n" + result.stdout)
        body = lines[rules[0] + 1:rules[1]]
        entries = []
        for name, attrs in zip(body[0::2], body[1::2]):
            tokens = attrs.split()
            entries.append((name, tokens[5], tokens[-1]))
        return entries

    def names(self, path):
        return [e[0] for e in self.listing(path)]

    def bsdtar_names(self, path):
        result = run(["bsdtar", "-tf", path])
        return result.stdout.splitlines() if result.returncode == 0 else None

    def bsdtar_text(self, path, member):
        return run(["bsdtar", "-xOf", path, member]).stdout

    def main_window(self, title):
        """Waits for orvo's main window; fails at once if orvo has ended."""
        deadline = time.monotonic() + WINDOW_TIMEOUT
        while True:
            code = self.orvo.poll()
            if code is not None:
                with open(os.path.join(self.artifacts, "orvo-run%d.log" % self.runs)) as f:
                    output = f.read()[-2000:]
                raise StepFailed("orvo ended with status %d before showing a window titled "
                                 "/%s/:\n%s" % (code, title, output))
            try:
                return self.x.wait_window(self.orvo.pid, title, 2)
            except StepFailed:
                if time.monotonic() > deadline:
                    raise StepFailed("no window titled /%s/ within %d s; orvo shows %s"
                                     % (title, WINDOW_TIMEOUT, self.x.titles(self.orvo.pid)))

    def pane_top(self, window):
        """Top of the client area below the menu bar, in window coordinates."""
        # The window opens at its minimum size: the menu bar takes the rest.
        _, _, _, h = self.x.geometry(window)
        menu_bar = h - WINDOW_H
        check(10 <= menu_bar <= 60, "the window is %d high: no room for a menu bar above "
              "the %d-high client area" % (h, WINDOW_H))
        return menu_bar

    def press_button(self, window, left):
        """Clicks the toolbar button whose left edge is at `left` (54 x 64)."""
        self.x.click(window, left + 27, self.pane_top(window) + 32)

    def select_last_row(self, window):
        """Clicks the empty part of the list (which clears the selection and
        gives the list the focus), then presses Home and End, selecting the
        last row: End alone selects nothing when the last row is already
        the current one, as after an extraction, which keeps the list."""
        top = self.pane_top(window)
        self.x.click(window, WINDOW_W // 2, top + WINDOW_H - 40)
        time.sleep(0.2)
        self.x.keys("Home")
        time.sleep(0.2)
        self.x.keys("End")
        time.sleep(0.3)

    def menu(self, bar_key, *keys):
        """Opens a menu of the menu bar with its access key (alt+s for
        Settings) and picks items by theirs: every menu and item has one, so
        a new item elsewhere in a menu changes nothing here."""
        self.x.keys(bar_key)
        time.sleep(0.4)
        for key in keys:
            self.x.keys(key)
            time.sleep(0.4)
        time.sleep(0.3)

    def type_into_dialog(self, title, text):
        """Types a full path into the focused name field of a Qt file dialog
        and presses Return; returns once the dialog has closed."""
        dialog = self.x.wait_window(self.orvo.pid, title, WINDOW_TIMEOUT)
        self.x.focus(dialog)
        self.x.keys("ctrl+a")
        self.x.type(text)
        time.sleep(0.3)
        self.shot(title.lower().replace(" ", "-"))
        self.x.keys("Return")
        try:
            self.x.wait_window_gone(self.orvo.pid, dialog, 10)
        except StepFailed:
            # A completion list still open takes the first Return.
            if dialog in self.x.visible_windows(self.orvo.pid):
                self.x.keys("Return")
            self.x.wait_window_gone(self.orvo.pid, dialog, WINDOW_TIMEOUT)

    def clipboard(self):
        """The text on the X clipboard, read as another program would."""
        env = dict(os.environ)
        env.update(self.x.env())
        result = run([sys.executable, "-c",
                      "import tkinter; r = tkinter.Tk(); r.withdraw(); "
                      "print(r.clipboard_get(), end='')"], env=env)
        return result.stdout if result.returncode == 0 else ""  # empty so far

    def start_orvo(self, *args):
        self.runs += 1
        log("starting orvo %s" % " ".join(args))
        argv = [self.orvo_bin, *args]
        if os.geteuid() == 0:
            # Root writes into read-only folders; a user does not. Without
            # that power (for orvo and the tools it starts) a read-only
            # folder is one, as on a user's desktop.
            check(shutil.which("setpriv"), "setpriv (util-linux) is needed to run orvo as root "
                  "without the power to write into read-only folders")
            argv = ["setpriv", "--bounding-set", "-dac_override", *argv]
        self.orvo = spawn(argv, self.orvo_env(),
                          os.path.join(self.artifacts, "orvo-run%d.log" % self.runs),
                          cwd=self.home)

    def close_orvo(self, window):
        log("closing the window")
        self.x.close_window(window)
        try:
            code = self.orvo.wait(JOB_TIMEOUT)
        except subprocess.TimeoutExpired:
            raise StepFailed("orvo did not end within %d s of its window's close request"
                             % JOB_TIMEOUT)
        check(code == 0, "orvo ended with status %d after closing its window" % code)
        self.orvo = None

    def settings(self):
        path = os.path.join(self.config, SETTINGS_NAME)
        check(os.path.isfile(path), "no settings file %s after quitting" % path)
        with open(path, "rb") as f:
            return plistlib.load(f)

    def check_settings(self, recents):
        """The settings file holds what was chosen in the menus and dialogs,
        and the recent archives (paths), newest first."""
        s = self.settings()
        expect = {
            "version": "1.0.0x64", "comp": "5", "headerlevel": "1", "details": True,
            "fullpath": False, "archivepath": self.archives, "extractpath": self.last_extract,
        }
        for i, path in enumerate(recents):
            expect["recent%d" % i] = os.path.basename(path) + "^" + path
        for key, value in expect.items():
            check(s.get(key) == value, "settings file: %s is %r, expected %r (file: %r)"
                  % (key, s.get(key), value, s))
        extra = "recent%d" % len(recents)
        check(extra not in s, "settings file: an unexpected %s %r" % (extra, s.get(extra)))

    # --- the day -----------------------------------------------------------------

    def step_open(self):
        log("1. open the archive named on the command line")
        self.start_orvo(self.archive)
        win = self.main_window(r"Orvo - Day\.lzh")
        _, _, w, h = self.x.geometry(win)
        check(w >= WINDOW_W and h >= WINDOW_H, "the window is %dx%d" % (w, h))
        self.x.wait_settled(win)
        self.shot("opened")
        return win

    def step_extract(self, win):
        log("2. extract docs/gamma.txt into a chosen folder")
        self.x.focus(win)
        self.select_last_row(win)  # docs/gamma.txt
        self.shot("gamma-selected")
        self.press_button(win, 162)  # Extract
        self.type_into_dialog("Select folder to extract to", self.out)
        target = os.path.join(self.out, "docs", "gamma.txt")

        def extracted():
            if not os.path.isfile(target):
                return False
            with open(target) as f:
                return f.read() == self.contents["docs/gamma.txt"]
        wait_until("%s with the entry's contents" % target, extracted, JOB_TIMEOUT)
        found = sorted(os.path.relpath(os.path.join(d, f), self.out)
                       for d, _, files in os.walk(self.out) for f in files)
        check(found == ["docs/gamma.txt"],
              "extracting the one selected entry wrote %s" % found)
        self.x.wait_settled(win)
        self.shot("extracted")

        log("2b. extract it again over a changed copy: answer the overwrite question")
        with open(target, "w") as f:
            f.write("changed by the user\n")
        self.select_last_row(win)
        self.press_button(win, 162)
        self.type_into_dialog("Select folder to extract to", self.out)
        question = self.x.wait_window(self.orvo.pid, r"Orvo", JOB_TIMEOUT)
        self.x.focus(question)
        self.shot("overwrite-question")
        self.x.keys("Return")  # "Replace", the default button
        self.x.wait_window_gone(self.orvo.pid, question, WINDOW_TIMEOUT)
        wait_until("%s overwritten with the entry's contents" % target, extracted, JOB_TIMEOUT)
        self.x.wait_settled(win)

    def step_failed_extract(self, win):
        log("2c. extract into a read-only folder: the failure names the file and the reason")
        self.x.focus(win)
        self.select_last_row(win)
        self.press_button(win, 162)  # Extract
        self.type_into_dialog("Select folder to extract to", self.locked)
        self.last_extract = self.locked  # remembered even though it failed
        report = self.x.wait_window(self.orvo.pid, r"Orvo", JOB_TIMEOUT)
        self.x.focus(report)
        self.x.wait_settled(report)
        self.shot("failure-report")
        # A message box copies its whole text with Ctrl+C.
        self.x.keys("ctrl+c")
        text = wait_until("the report's text on the clipboard (Ctrl+C)",
                          lambda: self.clipboard(), WINDOW_TIMEOUT)
        # The window says the tool's reason in its own words, naming the entry.
        check("Not everything could be extracted." in text and "docs/gamma.txt" in text and
              "ermission denied" in text,
              "the failure report does not say which file failed and why:\n" + text)
        self.x.keys("Return")  # "Close"
        self.x.wait_window_gone(self.orvo.pid, report, WINDOW_TIMEOUT)
        check(os.listdir(self.locked) == [],
              "the failed extraction left %s in the read-only folder" % os.listdir(self.locked))
        check(self.x.name(win) == "Orvo - Day.lzh",
              "after the failure the title reads %r" % self.x.name(win))
        self.x.wait_settled(win)

    def step_settings(self, win):
        log("3. choose lh5, header level 1 and the detailed list in the Settings menu")
        self.x.focus(win)
        # Settings > Compression > lh5, Header Level > 1, Show Details.
        self.menu("alt+s", "c")
        self.shot("menu-compression")
        self.x.keys("5")
        time.sleep(0.5)
        self.menu("alt+s", "h")
        self.shot("menu-header-level")
        self.x.keys("1")
        time.sleep(0.5)
        self.menu("alt+s")
        self.shot("menu-settings")
        self.x.keys("d")
        self.x.wait_settled(win)
        self.shot("details")

    def step_add(self, win):
        log("4. add new-note.txt through the Add button")
        self.press_button(win, 108)  # Add
        self.type_into_dialog("Select Files", self.note)

        def added():
            return [e for e in self.listing(self.archive) if e[0] == "new-note.txt"]
        entry = wait_until("new-note.txt in the archive", added, JOB_TIMEOUT)[0]
        check(entry[1:] == ("-lh5-", "lv1"),
              "new-note.txt was added as %s %s, not with the chosen lh5 and level 1"
              % entry[1:])
        check(self.names(self.archive) == self.expected + ["new-note.txt"],
              "after the add the archive holds %s" % self.names(self.archive))
        with open(self.note) as f:
            check(self.bsdtar_text(self.archive, "new-note.txt") == f.read(),
                  "bsdtar reads new-note.txt back differently")
        self.x.wait_settled(win)
        self.shot("added")

    def step_delete(self, win):
        log("5. delete new-note.txt, confirmed with the keyboard")
        self.x.focus(win)
        self.select_last_row(win)  # new-note.txt
        self.press_button(win, 270)  # Delete
        box = self.x.wait_window(self.orvo.pid, r"Orvo", WINDOW_TIMEOUT)
        self.x.focus(box)
        self.shot("delete-confirmation")
        # "Cancel" is the default button; Tab moves to "Delete", Space presses it.
        self.x.keys("Tab")
        time.sleep(0.3)
        self.shot("delete-focused")
        self.x.keys("space")
        self.x.wait_window_gone(self.orvo.pid, box, WINDOW_TIMEOUT)
        wait_until("new-note.txt to leave the archive",
                   lambda: "new-note.txt" not in self.names(self.archive), JOB_TIMEOUT)
        check(self.names(self.archive) == self.expected,
              "after the delete the archive holds %s" % self.names(self.archive))
        check(self.bsdtar_names(self.archive) == self.expected,
              "bsdtar reads the archive after the delete as %s"
              % self.bsdtar_names(self.archive))
        self.x.wait_settled(win)
        self.shot("deleted")

    def step_add_over_existing(self, win):
        log("5a. add another beta.txt: asked once, Skip Existing keeps the archived one")
        again = os.path.join(self.work, "again")
        os.makedirs(again, exist_ok=True)
        other = os.path.join(again, "beta.txt")
        with open(other, "w") as f:
            f.write("another beta, which must not replace the archived one\n")
        self.x.focus(win)
        self.press_button(win, 108)  # Add
        self.type_into_dialog("Select Files", other)
        question = self.x.wait_window(self.orvo.pid, r"Orvo", JOB_TIMEOUT)
        self.x.focus(question)
        self.shot("add-existing-question")
        self.x.keys("ctrl+c")
        time.sleep(0.3)
        asked = self.clipboard()
        check("1 entry already exists in the archive." in asked and "beta.txt" in asked,
              "the add question reads %r" % asked)
        self.x.keys("Return")  # "Skip Existing", the default button
        self.x.wait_window_gone(self.orvo.pid, question, WINDOW_TIMEOUT)
        self.x.wait_settled(win)
        check(self.names(self.archive) == self.expected,
              "after Skip Existing the archive holds %s" % self.names(self.archive))
        check(self.bsdtar_text(self.archive, "beta.txt") == self.contents["beta.txt"],
              "Skip Existing replaced beta.txt")

    def step_delete_folder_row(self, win):
        log("5b. delete the docs/ row: the question names the entries below it")
        self.x.focus(win)
        top = self.pane_top(win)
        self.x.click(win, WINDOW_W // 2, top + WINDOW_H - 40)  # the list, nothing selected
        time.sleep(0.2)
        self.x.keys("Home", "Down", "Down")  # alpha.txt, beta.txt, docs/
        time.sleep(0.3)
        self.press_button(win, 270)  # Delete
        box = self.x.wait_window(self.orvo.pid, r"Orvo", WINDOW_TIMEOUT)
        self.x.focus(box)
        self.shot("delete-folder-row-question")
        self.x.keys("ctrl+c")
        time.sleep(0.3)
        asked = self.clipboard()
        check("Delete 3 entries from the archive? 2 of them were not selected: they are inside "
              "a selected folder." in asked, "the delete question reads %r" % asked)
        self.x.keys("Escape")  # Cancel: nothing goes
        self.x.wait_window_gone(self.orvo.pid, box, WINDOW_TIMEOUT)
        self.x.wait_settled(win)
        check(self.names(self.archive) == self.expected,
              "after Cancel the archive holds %s" % self.names(self.archive))

    def step_convert(self, win):
        log("6. convert to ZIP from the Tools menu")
        self.x.focus(win)
        self.menu("alt+t")
        self.shot("menu-convert-to-zip")
        self.x.keys("z")  # Convert to Zip
        wait_until("Day.zip listing every entry",
                   lambda: self.bsdtar_names(self.zip) == self.expected, JOB_TIMEOUT)
        for name, text in self.contents.items():
            check(self.bsdtar_text(self.zip, name) == text,
                  "%s in Day.zip differs from the original" % name)

        def leftovers():
            return [os.path.join(d, n) for d, dirs, _ in os.walk(self.tmp) for n in dirs
                    if n == "Day"]
        wait_until("the conversion's temporary folder to go",
                   lambda: not leftovers(), JOB_TIMEOUT)
        check(self.names(self.archive) == self.expected, "the conversion changed Day.lzh")
        self.x.wait_settled(win)
        check(self.x.name(win) == "Orvo - Day.lzh",
              "after the conversion the title reads %r" % self.x.name(win))
        self.shot("converted")

    def step_convert_beside_zip(self, win):
        log("6b. convert to ZIP again: Day.zip is there, so Orvo asks first")
        with open(self.zip, "rb") as f:
            before = f.read()
        self.x.focus(win)
        self.menu("alt+t")
        self.x.keys("z")
        question = self.x.wait_window(self.orvo.pid, r"Orvo", WINDOW_TIMEOUT)
        self.x.focus(question)
        self.x.wait_settled(question)
        self.shot("zip-exists-question")
        check(os.path.getsize(self.zip) == len(before), "Day.zip changed before the answer")
        self.x.keys("Return")  # "Keep Both", the default
        self.x.wait_window_gone(self.orvo.pid, question, WINDOW_TIMEOUT)
        second = os.path.join(self.archives, "Day (2).zip")
        wait_until("Day (2).zip listing every entry",
                   lambda: self.bsdtar_names(second) == self.expected, JOB_TIMEOUT)
        with open(self.zip, "rb") as f:
            check(f.read() == before, "Keep Both changed the Day.zip that was there")
        self.x.wait_settled(win)
        self.shot("converted-beside")

    def step_new_archive(self, win):
        log("7. make a new archive Notes.lzh holding new-note.txt")
        self.press_button(win, 0)  # New
        self.type_into_dialog("New archive", self.notes)
        check(self.x.name(win) == "Orvo - Notes.lzh",
              "after naming the new archive the title reads %r" % self.x.name(win))
        self.type_into_dialog("Select Files", self.note)
        wait_until("Notes.lzh holding new-note.txt",
                   lambda: os.path.isfile(self.notes) and
                   [e[0] for e in self.listing(self.notes)] == ["new-note.txt"], JOB_TIMEOUT)
        entry = self.listing(self.notes)[0]
        check(entry[1:] == ("-lh5-", "lv1"),
              "new-note.txt went into the new archive as %s %s, not lh5 level 1" % entry[1:])
        check(self.bsdtar_names(self.notes) == ["new-note.txt"],
              "bsdtar reads Notes.lzh as %s" % self.bsdtar_names(self.notes))
        self.x.wait_settled(win)
        self.shot("notes-created")

    def step_restart(self):
        log("9. start again: the recent list and the settings are back")
        self.start_orvo()
        win = self.main_window(r"Orvo")
        self.x.wait_settled(win)
        self.shot("restarted")
        self.x.focus(win)
        self.x.keys("alt+f")
        time.sleep(0.3)
        # New... is active; two Downs reach Open Recent, Right opens it.
        self.x.keys("Down", "Down", "Right")
        time.sleep(0.5)
        # Newest first: Notes.lzh, then Day.lzh.
        self.x.keys("Down")
        time.sleep(0.3)
        self.shot("open-recent-menu")
        self.x.keys("Return")
        wait_until("the archive chosen from Open Recent to be listed",
                   lambda: self.x.name(win) == "Orvo - Day.lzh", WINDOW_TIMEOUT)
        self.x.wait_settled(win)
        self.shot("reopened-from-recent")
        # The check marks read back from the settings file.
        self.x.focus(win)
        self.menu("alt+s", "c")
        self.shot("restored-compression")
        self.x.keys("Escape", "Escape", "Escape")
        self.x.wait_settled(win)
        return win

    def step_extract_many(self, win):
        log("10. hand over Many.lzh, select every entry, extract them with Ctrl+E")
        second = spawn([self.orvo_bin, self.big], self.orvo_env(),
                       os.path.join(self.artifacts, "orvo-handover.log"), cwd=self.home)
        try:
            code = second.wait(WINDOW_TIMEOUT)
        except subprocess.TimeoutExpired:
            raise StepFailed("the second orvo did not hand Many.lzh over")
        check(code == 0, "the second orvo ended with status %d" % code)
        wait_until("Many.lzh to be listed",
                   lambda: self.x.name(win) == "Orvo - Many.lzh", WINDOW_TIMEOUT)
        self.x.wait_settled(win)
        self.x.focus(win)
        top = self.pane_top(win)
        self.x.click(win, WINDOW_W // 2, top + 100)  # a row: the list takes the focus
        time.sleep(0.3)
        self.x.keys("ctrl+a")
        time.sleep(0.5)
        self.shot("many-selected")
        many_out = os.path.join(self.home, "Many")
        os.makedirs(many_out)
        # The bottom-right corner of the client area, where the progress bar
        # shows while a job runs, as it looks idle.
        _, _, w, h = self.x.geometry(win)
        corner = ["-crop", "130x16+%d+%d" % (w - 136, h - 18), "+repage"]

        def corner_pixels():
            env = dict(os.environ)
            env.update(self.x.env())
            return subprocess.run(["import", "-window", str(win), *corner, "-depth", "8",
                                   "rgb:-"], env=env, capture_output=True, timeout=60).stdout
        idle = corner_pixels()
        # The window writes each state of its progress bar ("shown VALUE" or
        # "hidden") to its progress log as it sets it, from the job's own
        # reports: what it showed is read there, however fast the machine.
        before = self.progress_states()
        self.x.keys("ctrl+e")
        self.type_into_dialog("Select folder to extract to", many_out)
        self.last_extract = many_out
        wait_until("every entry of Many.lzh on disk",
                   lambda: len(os.listdir(many_out)) == self.big_count, JOB_TIMEOUT)
        wait_until("the progress display to go after the job",
                   lambda: self.progress_states()[-1:] == ["hidden"], JOB_TIMEOUT)
        self.x.wait_settled(win)
        states = self.progress_states()[len(before):]
        shown = [int(s.split()[1]) for s in states if s.startswith("shown ")]
        check(shown, "no progress display appeared while %d entries were extracted"
              % self.big_count)
        check(all(0 <= v <= 1000 for v in shown),
              "the progress display showed a value out of range: %s" % shown[:20])
        for i in range(self.big_count):
            with open(os.path.join(many_out, "m%04d.txt" % i)) as f:
                check(f.read() == self.many_text(i), "m%04d.txt was extracted wrongly" % i)
        check(corner_pixels() == idle, "the progress display stayed after the job")
        self.shot("many-extracted")

    def run(self):
        self.install()
        self.make_home()
        with XServer(self.work) as x:
            self.x = x
            log("private X server on %s" % x.display)
            try:
                win = self.step_open()
                self.step_extract(win)
                self.step_failed_extract(win)
                self.step_settings(win)
                self.step_add(win)
                self.step_delete(win)
                self.step_add_over_existing(win)
                self.step_delete_folder_row(win)
                self.step_convert(win)
                self.step_convert_beside_zip(win)
                self.step_new_archive(win)
                log("8. close the window")
                self.close_orvo(win)
                self.check_settings([self.notes, self.archive])
                left = os.listdir(self.tmp)
                check(not left, "orvo left %s in its temporary folder" % left)

                win = self.step_restart()
                self.step_extract_many(win)
                self.close_orvo(win)
                # Written back from what the second run read, with Day.lzh
                # moved to the top by opening it again, and Many.lzh above it.
                self.check_settings([self.big, self.archive, self.notes])
            except BaseException:
                if self.orvo is not None:
                    try:
                        self.shot("failure")
                    except Exception:
                        pass
                raise
            finally:
                stop(self.orvo)
                self.orvo = None

    def cleanup(self):
        if os.path.isdir(self.locked):
            os.chmod(self.locked, 0o755)
        shutil.rmtree(self.work, ignore_errors=True)


def main():
    if len(sys.argv) != 3:
        print(__doc__, file=sys.stderr)
        return 2
    artifacts = sys.argv[2]
    os.makedirs(artifacts, exist_ok=True)
    for old in os.listdir(artifacts):
        if old.endswith((".png", ".log")):
            os.remove(os.path.join(artifacts, old))

    def terminate(signum, _frame):
        raise StepFailed("stopped by signal %d" % signum)
    signal.signal(signal.SIGTERM, terminate)
    signal.signal(signal.SIGHUP, terminate)

    day = Day(sys.argv[1], artifacts)
    try:
        day.run()
    except StepFailed as e:
        print("FAIL: %s" % e, flush=True)
        print("screenshots and logs: %s" % artifacts)
        return 1
    finally:
        day.cleanup()
    print("the day went through; screenshots in %s" % artifacts)
    return 0


if __name__ == "__main__":
    sys.exit(main())
