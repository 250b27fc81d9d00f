#!/usr/bin/env bash
# The orvo program itself: an archive named on the command line opens at
# start; a second launch (with a relative name) hands its archive to the
# running window and ends; SIGTERM closes the window the ordinary way, which
# writes the settings. A third launch hands over a text file named .lzh and an
# lh7 archive without an extension: only the archive is opened, by content.
# The recent list in the settings file shows the three archives, newest
# first, with absolute paths, and not the text file.
set -euo pipefail
orvo=$1
lha64="$(dirname "$orvo")/lha64"
work=$(mktemp -d)
pid=""
trap '[ -n "$pid" ] && kill -9 "$pid" 2>/dev/null; rm -rf "$work"' EXIT
mkdir -m 700 "$work/run" "$work/cfg"
mkdir "$work/data" "$work/first folder"
echo first >"$work/data/one.txt"
echo second >"$work/data/two.txt"
(cd "$work/data" && "$lha64" -a -o5 -2 "$work/first folder/A.lzh" one.txt >/dev/null \
  && "$lha64" -a -o5 -2 "$work/B's.lzh" two.txt >/dev/null \
  && "$lha64" -a -o7 -2 "$work/C" two.txt >/dev/null)
echo "just notes" >"$work/notes.lzh"

export XDG_CONFIG_HOME="$work/cfg" XDG_RUNTIME_DIR="$work/run" QT_QPA_PLATFORM=offscreen
"$orvo" "$work/first folder/A.lzh" 2>"$work/first.log" &
pid=$!
socket="$work/run/org.orvo.Orvo-$(id -u)"
for _ in $(seq 100); do [ -S "$socket" ] && break; sleep 0.1; done
[ -S "$socket" ] || { echo "the first orvo does not listen on $socket"; cat "$work/first.log"; exit 1; }

(cd "$work" && timeout 20 "$orvo" "B's.lzh") || { echo "the second orvo did not hand over and end"; exit 1; }
kill -0 "$pid" || { echo "the first orvo has ended"; exit 1; }
(cd "$work" && timeout 20 "$orvo" notes.lzh C) || { echo "the third orvo did not hand over and end"; exit 1; }
sleep 0.5

kill -TERM "$pid"
for _ in $(seq 100); do kill -0 "$pid" 2>/dev/null || break; sleep 0.1; done
if kill -0 "$pid" 2>/dev/null; then echo "SIGTERM did not close orvo"; exit 1; fi
wait "$pid" || { echo "orvo exited with status $?"; exit 1; }
pid=""

settings="$work/cfg/org.orvo.Orvo.plist"
[ -f "$settings" ] || { echo "no settings file written"; exit 1; }
# The line of a key and its value's line, read whole (no early-exit reader
# inside a pipe: pipefail would turn the writer's SIGPIPE into a failure).
entry() { grep -A1 "<key>$1</key>" "$settings"; }
grep -qF "<string>C^$work/C</string>" <<<"$(entry recent0)" \
  || { echo "recent0 is not the archive without an extension:"; cat "$settings"; exit 1; }
if grep -q notes "$settings"; then echo "the text file was opened:"; cat "$settings"; exit 1; fi
grep -qF "<string>B&apos;s.lzh^$work/B&apos;s.lzh</string>" <<<"$(entry recent1)" \
  || grep -qF "<string>B's.lzh^$work/B's.lzh</string>" <<<"$(entry recent1)" \
  || { echo "recent1 is not the handed-over archive:"; cat "$settings"; exit 1; }
grep -qF "<string>A.lzh^$work/first folder/A.lzh</string>" <<<"$(entry recent2)" \
  || { echo "recent2 is not the archive named at start:"; cat "$settings"; exit 1; }
echo "1 passed, 0 failed"
