#!/usr/bin/env bash
# The batch modes under a real SIGTERM, and what a killed Orvo left behind.
#
# Each batch mode (--extract-here, --extract-to, --add-to) is caught in the
# middle by a stand-in for the tool beside orvo that runs the real lha64 and
# pauses (an extraction after it has written, an add before it starts), and
# is sent SIGTERM: orvo must end with status 1, and leave neither its
# ".orvo-XXXXXX" folder in the target nor its private folder (with the names
# file) in $TMPDIR; the archive added to is unchanged.
#
# Before the first run, $TMPDIR holds what Orvo processes of this user left
# when killed: an unlocked private folder with unpacked scratch whose notes
# name an empty ".Data.lha.part-…" beside a ZIP and a ".orvo-XXXXXX" folder
# in a target, and an old private folder from before locks. A private folder
# whose lock a live process holds, with its own outside scratch, and a
# user's look-alike files must all survive the sweep at start-up.
set -euo pipefail
orvo=$1
lha64=$2
work=$(mktemp -d)
pid=""
holder=""
cleanup() {
  [ -n "$pid" ] && kill -9 "$pid" 2>/dev/null
  [ -n "$holder" ] && kill "$holder" 2>/dev/null
  rm -rf "$work"
}
trap cleanup EXIT
fail() {
  echo "FAIL: $*"
  exit 1
}

mkdir -p "$work/bin" "$work/tmp" "$work/cfg" "$work/run" "$work/data" "$work/src"
chmod 700 "$work/run"
cp "$orvo" "$work/bin/orvo"
# The command is the first option that names one (--json and the like may
# come before it).
cat >"$work/bin/lha64" <<'EOF'
#!/bin/sh
for arg; do
  case "$arg" in
    -x*) "$REAL_LHA64" "$@"; status=$?; : >"$PAUSE_MARK"; sleep 60; exit $status ;;
    -a*) : >"$PAUSE_MARK"; sleep 60; exec "$REAL_LHA64" "$@" ;;
  esac
done
exec "$REAL_LHA64" "$@"
EOF
chmod 755 "$work/bin/lha64"
export REAL_LHA64="$lha64" PAUSE_MARK="$work/paused" TMPDIR="$work/tmp"
export XDG_CONFIG_HOME="$work/cfg" XDG_RUNTIME_DIR="$work/run" QT_QPA_PLATFORM=offscreen

for i in 1 2 3; do seq 1 2000 >"$work/src/file$i.txt"; done
(cd "$work/src" && "$lha64" -a "$work/data/A.lzh" file1.txt file2.txt >/dev/null)
cp "$work/data/A.lzh" "$work/data/Add.lzh"

# --- Leftovers of killed Orvos, and what must survive ------------------
old=$(date -d '2 days ago' +%Y%m%d%H%M)
mkdir -p "$work/zips" "$work/target" "$work/live-target"
: >"$work/zips/Data.zip"
: >"$work/zips/.Data.lha.part-0123456789ab"
mkdir "$work/target/.orvo-Ab12Cd"
echo unpacked >"$work/target/.orvo-Ab12Cd/x.txt"
# The user's own files of similar names: no note names them.
: >"$work/zips/.Notes.lha.part-aaaaaaaaaaaa"
mkdir "$work/target/.orvo-keepme"

stale="$work/tmp/orvo-Stale1"
mkdir -m 700 "$stale"
: >"$stale/.lock"
mkdir -p "$stale/Data-xYz123/deep/er"
echo scratch >"$stale/Data-xYz123/deep/er/big.bin"
printf '%s' "$work/zips/.Data.lha.part-0123456789ab" >"$stale/outside-aaaaaa"
printf '%s' "$work/target/.orvo-Ab12Cd" >"$stale/outside-bbbbbb"
touch -t "$old" "$stale/.lock"

unlocked="$work/tmp/orvo-Older2"
mkdir -m 700 "$unlocked"
: >"$unlocked/names-000000000000"
touch -t "$old" "$unlocked"

live="$work/tmp/orvo-Alive3"
mkdir -m 700 "$live"
: >"$live/.lock"
mkdir "$live/Data-abcdef"
mkdir "$work/live-target/.orvo-Zz99Yy"
printf '%s' "$work/live-target/.orvo-Zz99Yy" >"$live/outside-cccccc"
touch -t "$old" "$live/.lock"
# The holder is the sleeping process itself, so killing it frees the lock.
(
  exec 9<>"$live/.lock"
  flock 9
  exec sleep 300
) >/dev/null 2>&1 &
holder=$!
for _ in $(seq 100); do flock -n "$live/.lock" true || break; sleep 0.1; done
flock -n "$live/.lock" true && fail "the live lock is not held"

open="$work/tmp/orvo-Open44"  # not private: somebody else's to judge
mkdir -m 777 "$open"
: >"$open/.lock"
touch -t "$old" "$open/.lock"
chmod 777 "$open"

# --- The batch modes, each stopped by SIGTERM in the middle ------------
run_and_terminate() {
  local label=$1 target=$2
  shift 2
  rm -f "$PAUSE_MARK"
  "$work/bin/orvo" "$@" >"$work/$label.log" 2>&1 &
  pid=$!
  for _ in $(seq 300); do [ -e "$PAUSE_MARK" ] && break; sleep 0.1; done
  [ -e "$PAUSE_MARK" ] || { cat "$work/$label.log"; fail "$label: the tool never ran"; }
  # The scratch this test is about exists before the signal.
  ls -d "$work"/tmp/orvo-*/ >/dev/null 2>&1 || fail "$label: no private folder while running"
  if [ "$label" = add-to ]; then
    ls "$work"/tmp/orvo-*/names-* >/dev/null 2>&1 || fail "$label: no names file while running"
  else
    ls -d "$target"/.orvo-*/ >/dev/null 2>&1 || fail "$label: no unpacking folder while running"
  fi
  kill -TERM "$pid"
  local status=0
  for _ in $(seq 200); do kill -0 "$pid" 2>/dev/null || break; sleep 0.1; done
  kill -0 "$pid" 2>/dev/null && fail "$label: orvo did not end on SIGTERM"
  wait "$pid" || status=$?
  pid=""
  [ "$status" -eq 1 ] || { cat "$work/$label.log"; fail "$label: exit status $status, not 1"; }
  grep -q "Stopped" "$work/$label.log" || { cat "$work/$label.log"; fail "$label: no word of the stop"; }
  local left
  left=$(find "$target" -maxdepth 1 -name '.orvo-*' ! -name '.orvo-keepme' ! -name '.orvo-Zz99Yy')
  [ -z "$left" ] || fail "$label: left $left"
  left=$(find "$work/tmp" -mindepth 1 -maxdepth 1 ! -name orvo-Alive3 ! -name orvo-Open44)
  [ -z "$left" ] || fail "$label: left in \$TMPDIR: $left"
  echo "ok: $label"
}

run_and_terminate extract-here "$work/data" --extract-here "$work/data/A.lzh"

# What the first start swept, and what it left.
[ -e "$stale" ] && fail "the stale private folder was not swept"
[ -e "$unlocked" ] && fail "the old private folder without a lock was not swept"
[ -e "$work/zips/.Data.lha.part-0123456789ab" ] && fail "the noted .part file was not swept"
[ -e "$work/target/.orvo-Ab12Cd" ] && fail "the noted unpacking folder was not swept"
[ -e "$work/zips/Data.zip" ] || fail "the ZIP itself was removed"
[ -e "$work/zips/.Notes.lha.part-aaaaaaaaaaaa" ] || fail "a file no note names was removed"
[ -d "$work/target/.orvo-keepme" ] || fail "a folder no note names was removed"
[ -d "$live/Data-abcdef" ] || fail "a live Orvo's private folder was swept"
[ -d "$work/live-target/.orvo-Zz99Yy" ] || fail "a live Orvo's outside scratch was swept"
[ -d "$open" ] || fail "a folder that is not private was touched"
echo "ok: the sweep at start-up"

mkdir -p "$work/out"
run_and_terminate extract-to "$work/out" --extract-to "$work/out" "$work/data/A.lzh"
[ -z "$(ls -A "$work/out")" ] || fail "extract-to: the target holds $(ls -A "$work/out")"

before=$(sha256sum <"$work/data/Add.lzh")
run_and_terminate add-to "$work/data" --add-to "$work/data/Add.lzh" "$work/src/file3.txt"
[ "$(sha256sum <"$work/data/Add.lzh")" = "$before" ] || fail "add-to: the archive changed"
[ -z "$(find "$work/data" -name '*.lha64-*' -o -name '.Add.lzh*')" ] || fail "add-to: the tool's temporary is left"

echo "5 passed, 0 failed"
