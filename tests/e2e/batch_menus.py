#!/usr/bin/env python3
"""The file manager's menu entries, run exactly as the menus run them.

    batch_menus.py BUILD_DIR ARTIFACT_DIR

Installs BUILD_DIR into a fresh prefix with `cmake --install` and reads the
command of each entry from the installed Dolphin service menus (Exec= of
"Extract Here" and "Compress to LZH…"), so that the menus and this test
cannot drift apart. Each command runs the installed orvo on a private Xvfb
(xcb, a private HOME, config, runtime and temporary folder), with %F
replaced by the selected paths as the desktop entry rules say:

  1. Extract Here on two archives at once, one with several top-level
     entries (a folder named after it) and one with a single file, whose
     name is taken beside it (the file comes out as "NAME (2).txt");
  2. Extract Here on a damaged archive: the failure is reported in a dialog
     (closed with Return), the exit status is 1, and the entry before the
     damage is kept;
  3. Compress to LZH… on a folder: the name dialog suggests FOLDER.lzh beside
     it and Return accepts it.

Each is checked on disk: the files themselves, the installed lha64 and
bsdtar as an independent reader. Screenshots go to ARTIFACT_DIR.
"""

import glob
import os
import re
import shlex
import shutil
import subprocess
import sys
import tempfile
import time

sys.dont_write_bytecode = True  # no __pycache__ in the source tree
sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
from xsession import StepFailed, XServer, spawn, stop, wait_until  # noqa: E402

WINDOW_TIMEOUT = 60
JOB_TIMEOUT = 90
DEADLINE = time.monotonic() + 270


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


def read_text(path):
    with open(path, encoding="utf-8") as f:
        return f.read()


def service_menu_commands(prefix):
    """{entry name: Exec} of the installed Dolphin service menus."""
    commands = {}
    for path in glob.glob(os.path.join(prefix, "share/kio/servicemenus/*.desktop")):
        group = None
        for line in read_text(path).splitlines():
            if line.startswith("["):
                group = {}
                continue
            if group is not None and "=" in line:
                key, value = line.split("=", 1)
                group[key] = value
                if "Name" in group and "Exec" in group:
                    commands[group["Name"]] = group["Exec"]
    return commands


def expand_exec(command, paths):
    """The argument vector of an Exec value for the selected paths: quoted
    words as the desktop entry rules quote them, %F for all the paths, %f
    for the first, %% for a percent sign."""
    argv = []
    for word in shlex.split(command):
        if word == "%F":
            argv.extend(paths)
        elif word == "%f":
            argv.extend(paths[:1])
        else:
            check(not re.search(r"%[^%]", word.replace("%%", "")),
                  "Exec holds a field code this test does not know: %r" % command)
            argv.append(word.replace("%%", "%"))
    return argv


class Menus:
    def __init__(self, build, artifacts):
        self.build = os.path.abspath(build)
        self.artifacts = os.path.abspath(artifacts)
        self.work = tempfile.mkdtemp(prefix="orvo-menus-")
        self.stage = os.path.join(self.work, "stage")
        self.home = os.path.join(self.work, "home")
        self.runtime = os.path.join(self.work, "runtime")
        self.tmp = os.path.join(self.work, "tmp")
        self.files = os.path.join(self.home, "Files")
        self.x = None
        self.runs = 0

    def install(self):
        log("installing %s into %s" % (self.build, self.stage))
        env = dict(os.environ)
        env.pop("DESTDIR", None)
        result = run(["cmake", "--install", self.build, "--prefix", self.stage], env=env)
        check(result.returncode == 0, "cmake --install failed:\n" +
              (result.stdout + result.stderr)[-2000:])
        self.lha64 = os.path.join(self.stage, "bin", "lha64")
        self.commands = service_menu_commands(self.stage)
        log("menu commands: %s" % self.commands)
        for name in ("Extract Here", "Compress to LZH…"):
            check(name in self.commands, "no installed service menu offers %s" % name)

    def make_files(self):
        for d in (self.files, self.tmp, os.path.join(self.home, ".config")):
            os.makedirs(d, exist_ok=True)
        os.makedirs(self.runtime, mode=0o700)
        src = os.path.join(self.work, "src")
        self.texts = {
            "a.txt": "".join("alpha %d\n" % i for i in range(300)),
            "docs/b.txt": "".join("beta %d of the docs\n" % i for i in range(100)),
            "only.txt": "the only entry\n",
            "first.txt": "before the damage\n",
            "long.txt": "".join("line %d, cut short in the archive\n" % (i * 7919)
                                for i in range(20000)),
        }
        for name, text in self.texts.items():
            os.makedirs(os.path.dirname(os.path.join(src, name)), exist_ok=True)
            with open(os.path.join(src, name), "w") as f:
                f.write(text)
        self.multi = os.path.join(self.files, "Multi.lzh")
        self.single = os.path.join(self.files, "One entry.lzh")  # a space in the name
        self.damaged = os.path.join(self.files, "Damaged.lzh")
        for archive, names in ((self.multi, ["a.txt", "docs"]), (self.single, ["only.txt"]),
                               (self.damaged, ["first.txt", "long.txt"])):
            result = run([self.lha64, "-a", archive, *names], cwd=src)
            check(result.returncode == 0, "lha64 could not make %s: %s" % (archive,
                                                                            result.stderr))
        # The damage: the archive ends in the middle of long.txt's data.
        size = os.path.getsize(self.damaged)
        with open(self.damaged, "r+b") as f:
            f.truncate(size - size // 3)
        # A file of the single entry's name is there already.
        with open(os.path.join(self.files, "only.txt"), "w") as f:
            f.write("mine, not the archive's\n")
        # The folder to compress.
        self.project = os.path.join(self.files, "Project")
        for name in ("a.txt", "docs/b.txt"):
            os.makedirs(os.path.dirname(os.path.join(self.project, name)), exist_ok=True)
            shutil.copy(os.path.join(src, name), os.path.join(self.project, name))

    def env(self):
        env = {k: v for k, v in os.environ.items()
               if not k.startswith(("QT_", "XDG_", "DESKTOP_SESSION", "GTK_", "KDE_",
                                    "GNOME_", "WAYLAND_"))}
        env.update(self.x.env())
        env.update({
            "PATH": os.path.join(self.stage, "bin") + os.pathsep + env.get("PATH", ""),
            "QT_QPA_PLATFORM": "xcb",
            "HOME": self.home,
            "XDG_CONFIG_HOME": os.path.join(self.home, ".config"),
            "XDG_RUNTIME_DIR": self.runtime,
            "TMPDIR": self.tmp,
            "LANG": "C.UTF-8",
            "LC_ALL": "C.UTF-8",
            "NO_AT_BRIDGE": "1",
        })
        return env

    def start(self, entry, paths):
        """Starts the installed menu entry's command on the paths, as the file
        manager would (from PATH, in the folder of the files)."""
        argv = expand_exec(self.commands[entry], paths)
        check(shutil.which(argv[0], path=self.env()["PATH"]) ==
              os.path.join(self.stage, "bin", "orvo"), "%s does not run the installed orvo" %
              argv[0])
        self.runs += 1
        self.log_path = os.path.join(self.artifacts, "orvo-menus-run%d.log" % self.runs)
        log("%s: %s" % (entry, " ".join(shlex.quote(a) for a in argv)))
        return spawn(argv, self.env(), self.log_path, cwd=self.files)

    def finish(self, proc):
        try:
            return proc.wait(JOB_TIMEOUT)
        except subprocess.TimeoutExpired:
            raise StepFailed("orvo still runs after %d s; it shows %s" %
                             (JOB_TIMEOUT, self.x.titles(proc.pid)))

    def shot(self, name, pid):
        path = os.path.join(self.artifacts, "menus-%s.png" % name)
        self.x.screenshot(path, pid)
        log("screenshot %s" % os.path.basename(path))

    def leftovers(self):
        return [n for n in os.listdir(self.files) if n.startswith(".orvo-")]

    # --- the steps -------------------------------------------------------------------

    def extract_two(self):
        proc = self.start("Extract Here", [self.multi, self.single])
        code = self.finish(proc)
        check(code == 0, "Extract Here on two archives ended with %d:\n%s" %
              (code, read_text(self.log_path)[-2000:]))
        multi = os.path.join(self.files, "Multi")
        for name in ("a.txt", "docs/b.txt"):
            path = os.path.join(multi, name)
            check(os.path.isfile(path), "Multi/%s was not extracted" % name)
            check(read_text(path) == self.texts[name], "Multi/%s differs" % name)
        check(sorted(os.listdir(multi)) == ["a.txt", "docs"],
              "Multi holds %s" % sorted(os.listdir(multi)))
        check(read_text(os.path.join(self.files, "only.txt")) == "mine, not the archive's\n",
              "the existing only.txt was overwritten")
        check(read_text(os.path.join(self.files, "only (2).txt")) == self.texts["only.txt"],
              "the single entry did not come out as 'only (2).txt'")
        check(not self.leftovers(), "left behind: %s" % self.leftovers())
        log("Extract Here made Multi/ and 'only (2).txt'")

    def extract_damaged(self):
        proc = self.start("Extract Here", [self.damaged])

        def report():
            for w in self.x.visible_windows(proc.pid):
                # The progress window's title says what it does ("Extracting
                # Damaged.lzh (1 of 1) - Orvo"); the report's does not.
                if not self.x.name(w).startswith("Extracting"):
                    return w
            check(proc.poll() is None, "orvo ended (%s) without reporting the damage:\n%s" %
                  (proc.poll(), read_text(self.log_path)[-2000:]))
            return None
        box = wait_until("the failure report", report, WINDOW_TIMEOUT)
        time.sleep(0.5)
        self.shot("damaged-report", proc.pid)
        self.x.focus(box)
        self.x.keys("Return")
        code = self.finish(proc)
        output = read_text(self.log_path)
        check(code == 1, "a damaged archive ended with %d, not 1:\n%s" % (code, output))
        check("Not everything could be extracted." in output and "Damaged.lzh:" in output
              and "damaged at byte" in output, "standard error does not say what failed:\n" + output)
        kept = os.path.join(self.files, "Damaged", "first.txt")
        check(os.path.isfile(kept) and read_text(kept) == self.texts["first.txt"],
              "the entry before the damage was not kept")
        check(not self.leftovers(), "left behind: %s" % self.leftovers())
        log("the damage was reported; first.txt kept")

    def compress_folder(self):
        proc = self.start("Compress to LZH…", [self.project])
        dialog = self.x.wait_window(proc.pid, "New archive", WINDOW_TIMEOUT)
        time.sleep(0.5)
        self.shot("compress-dialog", proc.pid)
        self.x.focus(dialog)
        self.x.keys("Return")
        code = self.finish(proc)
        check(code == 0, "Compress to LZH… ended with %d:\n%s" %
              (code, read_text(self.log_path)[-2000:]))
        archive = os.path.join(self.files, "Project.lzh")
        check(os.path.isfile(archive), "Project.lzh was not made beside the folder")
        names = run(["bsdtar", "-tf", archive]).stdout.splitlines()
        for name in ("Project/a.txt", "Project/docs/b.txt"):
            check(name in names, "bsdtar does not find %s in %s" % (name, names))
            text = run(["bsdtar", "-xOf", archive, name]).stdout
            check(text == self.texts[name.split("/", 1)[1]], "%s differs" % name)
        listing = run([self.lha64, "-vv", archive]).stdout
        check("-lh7-" in listing, "not written with the default method -lh7-:\n" + listing)
        log("Compress to LZH… made Project.lzh")

    def run(self):
        os.makedirs(self.artifacts, exist_ok=True)
        self.install()
        self.make_files()
        with XServer(self.work) as x:
            self.x = x
            self.extract_two()
            self.extract_damaged()
            self.compress_folder()
        shutil.rmtree(self.work, ignore_errors=True)
        log("all steps passed")


def main():
    if len(sys.argv) != 3:
        sys.exit(__doc__)
    try:
        Menus(sys.argv[1], sys.argv[2]).run()
    except StepFailed as e:
        print("FAIL: %s" % e, flush=True)
        sys.exit(1)


if __name__ == "__main__":
    main()
