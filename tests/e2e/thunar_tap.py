#!/usr/bin/env python3
"""Thunar's archive plugin script, run exactly as the plugin runs it.

    thunar_tap.py BUILD_DIR ARTIFACT_DIR

Installs BUILD_DIR into a fresh prefix (the set-up of batch_menus.py) and
runs the installed libexec/thunar-archive-plugin/org.orvo.Orvo.tap as
thunar-archive-plugin does: `org.orvo.Orvo.tap ACTION FOLDER FILE...` with
absolute paths, in FOLDER, with a PATH that does not hold the installed
orvo (the script finds the one beside it). The names are the awkward ones
of the interoperability tests: a blank, a double quote and a dollar, a
leading blank, a leading dash, and a single quote.

  1. extract-here on four such archives at once: each gives a folder named
     after it beside it, with its two files;
  2. create on such files: the name dialog suggests FOLDER.lzh beside them,
     Return accepts it, and bsdtar finds every name in the archive;
  3. extract-to: the folder dialog takes a typed folder (with a leading
     dash, a blank and quotes in its name) and the archive comes out there;
  4. an action the script does not know: exit status 1 and a message, and
     orvo does not run.
"""

import os
import shutil
import subprocess
import sys
import time

sys.dont_write_bytecode = True  # no __pycache__ in the source tree
sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
from batch_menus import JOB_TIMEOUT, WINDOW_TIMEOUT, Menus, check, log, read_text, run  # noqa: E402
from xsession import StepFailed, XServer, spawn  # noqa: E402

# The interoperability tests' awkward names, as archive and file names.
NAMES = ["with blank name", 'quote"and$dollar', " lead space", "-dash", "it's"]
TEXTS = {"a.txt": "".join("alpha %d\n" % i for i in range(200)), "b.txt": "beta\n"}


class Tap(Menus):
    def install(self):
        super().install()
        self.tap = os.path.join(self.stage, "libexec", "thunar-archive-plugin", "org.orvo.Orvo.tap")
        check(os.access(self.tap, os.X_OK), "the installed .tap script is not executable")

    def env(self):
        env = super().env()
        # The file manager's PATH need not know where orvo was installed.
        env["PATH"] = "/usr/bin:/bin"
        return env

    def make_files(self):
        super().make_files()
        self.src = os.path.join(self.work, "tap-src")
        os.makedirs(self.src)
        for name, text in TEXTS.items():
            with open(os.path.join(self.src, name), "w") as f:
                f.write(text)
        self.shelf = os.path.join(self.home, "Thunar shelf")
        os.makedirs(self.shelf)
        self.archives = []
        for name in NAMES[:4]:
            archive = os.path.join(self.shelf, name + ".lzh")
            result = run([self.lha64, "-a", archive, *TEXTS], cwd=self.src)
            check(result.returncode == 0, "lha64 could not make %r: %s" % (archive, result.stderr))
            self.archives.append(archive)

    def tap_run(self, action, folder, paths):
        self.runs += 1
        self.log_path = os.path.join(self.artifacts, "thunar-tap-run%d.log" % self.runs)
        log("%s in %r on %r" % (action, folder, paths))
        return spawn([self.tap, action, folder, *paths], self.env(), self.log_path, cwd=folder)

    def finished(self, proc, what):
        try:
            code = proc.wait(JOB_TIMEOUT)
        except subprocess.TimeoutExpired:
            raise StepFailed("%s still runs after %d s; it shows %s" %
                             (what, JOB_TIMEOUT, self.x.titles(proc.pid)))
        check(code == 0, "%s ended with %d:\n%s" % (what, code, read_text(self.log_path)[-2000:]))

    def extracted(self, folder):
        check(os.path.isdir(folder), "%r was not made" % folder)
        check(sorted(os.listdir(folder)) == sorted(TEXTS), "%r holds %s" % (folder, os.listdir(folder)))
        for name, text in TEXTS.items():
            check(read_text(os.path.join(folder, name)) == text, "%r/%s differs" % (folder, name))

    def leftovers(self, folder):
        return [n for n in os.listdir(folder) if n.startswith(".orvo-")]

    # --- the steps -------------------------------------------------------------------

    def extract_here(self):
        self.finished(self.tap_run("extract-here", self.shelf, self.archives), "extract-here")
        for archive in self.archives:
            self.extracted(archive[: -len(".lzh")])
        check(not self.leftovers(self.shelf), "left behind: %s" % self.leftovers(self.shelf))
        log("extract-here made a folder beside each archive")

    def create(self):
        folder = os.path.join(self.home, "Selected 'files'")
        os.makedirs(folder)
        files = []
        for name in NAMES:
            files.append(os.path.join(folder, name + ".txt"))
            with open(files[-1], "w") as f:
                f.write("the file %r\n" % name)
        proc = self.tap_run("create", folder, files)
        dialog = self.x.wait_window(proc.pid, "New archive", WINDOW_TIMEOUT)
        time.sleep(0.5)
        self.shot("tap-create-dialog", proc.pid)
        self.x.focus(dialog)
        self.x.keys("Return")
        self.finished(proc, "create")
        archive = os.path.join(folder, "Selected 'files'.lzh")
        check(os.path.isfile(archive), "%r was not made beside the files: %s" %
              (archive, os.listdir(folder)))
        stored = run(["bsdtar", "-tf", archive]).stdout.splitlines()
        check(sorted(stored) == sorted(n + ".txt" for n in NAMES),
              "bsdtar lists %s" % stored)
        for name in NAMES:
            text = run(["bsdtar", "-xOf", archive, "--", name + ".txt"]).stdout
            check(text == "the file %r\n" % name, "%r.txt differs in the archive" % name)
        log("create made %r with every name" % os.path.basename(archive))

    def extract_to(self):
        # (Qt's file dialog reads a typed double quote as the start of a
        # quoted name among several, so this name has single quotes.)
        target = os.path.join(self.home, "-Out 'here'")
        os.makedirs(target)
        proc = self.tap_run("extract-to", self.shelf, [self.archives[3]])
        dialog = self.x.wait_window(proc.pid, "Select folder to extract to", WINDOW_TIMEOUT)
        time.sleep(0.5)
        self.x.focus(dialog)
        self.x.keys("ctrl+a")
        # With the closing slash the name box offers no completion (the
        # folder is empty), so Return reaches the dialog itself.
        self.x.type(target + "/")
        time.sleep(1.0)
        self.shot("tap-extract-to-dialog", proc.pid)
        self.x.keys("Return")
        self.finished(proc, "extract-to")
        self.extracted(os.path.join(target, "-dash"))
        log("extract-to put -dash/ into the chosen folder")

    def unknown_action(self):
        before = sorted(os.listdir(self.shelf))
        result = subprocess.run([self.tap, "add", self.shelf, self.archives[0]], env=self.env(),
                                cwd=self.shelf, capture_output=True, text=True, timeout=60)
        check(result.returncode == 1, "an unknown action ended with %d" % result.returncode)
        check('"add"' in result.stderr, "no message names the action: %r" % result.stderr)
        check(sorted(os.listdir(self.shelf)) == before, "an unknown action changed the folder")
        log("an unknown action ends with 1 and says so")

    def run(self):
        os.makedirs(self.artifacts, exist_ok=True)
        self.install()
        self.make_files()
        with XServer(self.work) as x:
            self.x = x
            self.unknown_action()
            self.extract_here()
            self.create()
            self.extract_to()
        shutil.rmtree(self.work, ignore_errors=True)
        log("all steps passed")


def main():
    if len(sys.argv) != 3:
        sys.exit(__doc__)
    try:
        Tap(sys.argv[1], sys.argv[2]).run()
    except StepFailed as e:
        print("FAIL: %s" % e, flush=True)
        sys.exit(1)


if __name__ == "__main__":
    main()
