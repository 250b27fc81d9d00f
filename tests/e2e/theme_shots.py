#!/usr/bin/env python3
"""Screenshots of the installed Orvo with a few dozen entries open, for
looking at by eye (not a test).

    theme_shots.py PREFIX OUT.png [VAR=VALUE ...] [-- ORVO_OPTION ...]

PREFIX is an installation (cmake --install BUILD --prefix PREFIX). VAR=VALUE
pairs go into Orvo's environment (QT_QPA_PLATFORMTHEME=gtk3
GTK_THEME=Adwaita:dark, for instance); options after -- go on its command
line (-style fusion). Also saves OUT-large.png, the window enlarged to
900 x 720. Runs on a private Xvfb like user_day.py.
"""

import os
import shutil
import subprocess
import sys
import tempfile

sys.dont_write_bytecode = True  # no __pycache__ in the source tree
sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
from xsession import XServer, spawn, stop  # noqa: E402


def make_archive(lha64, folder):
    """An archive of 36 entries: text of several sizes, folders, a long name,
    names in Japanese and with blanks."""
    data = os.path.join(folder, "data")
    names = []
    for i in range(20):
        names.append("report-%02d.txt" % i)
    names += ["docs/manual chapter %d.txt" % i for i in range(1, 6)]
    names += ["images/%s.bmp" % n for n in ("sunrise", "harbour", "station")]
    names += ["日本語のファイル名.txt", "a rather long file name that needs the whole Name column.txt",
              "src/main.c", "src/util.c", "src/util.h", "README"]
    for n in names:
        path = os.path.join(data, n)
        os.makedirs(os.path.dirname(path), exist_ok=True)
        with open(path, "w") as f:
            f.write(("line of %s\n" % n) * (50 + 37 * len(n)))
    archive = os.path.join(folder, "Samples.lzh")
    tops = sorted({n.split("/")[0] for n in names})
    subprocess.run([lha64, "-a", "-o7", "-2", archive, *tops], cwd=data, check=True,
                   stdout=subprocess.DEVNULL)
    return archive


def main():
    if len(sys.argv) < 3:
        print(__doc__, file=sys.stderr)
        return 2
    prefix, out = os.path.abspath(sys.argv[1]), os.path.abspath(sys.argv[2])
    rest = sys.argv[3:]
    options = rest[rest.index("--") + 1:] if "--" in rest else []
    pairs = rest[:rest.index("--")] if "--" in rest else rest
    work = tempfile.mkdtemp(prefix="orvo-shots-")
    orvo = None
    try:
        home = os.path.join(work, "home")
        runtime = os.path.join(work, "runtime")
        os.makedirs(os.path.join(home, ".config"))
        os.makedirs(runtime, mode=0o700)
        archive = make_archive(os.path.join(prefix, "bin", "lha64"), home)
        with XServer(work) as x:
            env = {k: v for k, v in os.environ.items() if not k.startswith(("QT_", "XDG_"))}
            env.update(x.env())
            env.update({"QT_QPA_PLATFORM": "xcb", "HOME": home,
                        "XDG_CONFIG_HOME": os.path.join(home, ".config"),
                        "XDG_RUNTIME_DIR": runtime, "TMPDIR": work, "LANG": "C.UTF-8"})
            env.update(dict(p.split("=", 1) for p in pairs))
            orvo = spawn([os.path.join(prefix, "bin", "orvo"), *options, archive], env,
                         os.path.join(work, "orvo.log"))
            win = x.wait_window(orvo.pid, r"Orvo - Samples\.lzh", 60)
            x.wait_settled(win)
            x.run("import", "-window", str(win), out)
            # The same window enlarged: every row, and the controls kept by
            # the edges they are anchored to.
            x.xdotool("windowsize", str(win), "900", "720")
            x.wait_settled(win)
            x.run("import", "-window", str(win), out[:-4] + "-large.png")
            x.close_window(win)
            orvo.wait(30)
            with open(os.path.join(work, "orvo.log")) as f:
                sys.stdout.write(f.read())
    finally:
        stop(orvo)
        shutil.rmtree(work, ignore_errors=True)
    print("saved", out)
    return 0


if __name__ == "__main__":
    sys.exit(main())
