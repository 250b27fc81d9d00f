#!/usr/bin/env bash
# Header search: the time lha64 takes to refuse files packed with header
# look-alikes (bench/lookalike.py), the worst inputs for the search that
# finds the first header of a self-extracting archive; and the time
# --recover takes to cross such a region between the entries of an archive
# and list the entries after it.
#
#   bench/lookalike.sh [LHA64]     LHA64 = the lha64 to time (default: built
#                                  in build-bench/)
#   LOOKALIKE_MIB=100              size of each file (default 100 MiB)
#
# Called by bench/run.sh; runnable on its own. Never run by the test command.
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
lha64=${1:-}
if [ -z "$lha64" ]; then
  build=${BENCH_BUILD:-$root/build-bench}
  cmake -S "$root" -B "$build" -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo -DORVO_GUI=OFF -DORVO_TESTS=OFF >/dev/null
  cmake --build "$build" -j2 --target lha64 >/dev/null
  lha64="$build/bin/lha64"
fi
mib=${LOOKALIKE_MIB:-100}
work=$(mktemp -d "${TMPDIR:-/tmp}/lzh-lookalike.XXXXXX")
trap 'rm -rf "$work"' EXIT

echo "== header search: refusing $mib MiB of header look-alikes (lha64 -l, best of 3)"
printf '%-8s %10s %10s  %s\n' shape seconds recover "lha64 says"
seq 1 20000 >"$work/entry.txt"
(cd "$work" && "$lha64" -a small.lzh entry.txt >/dev/null)
small_size=$(stat -c %s "$work/small.lzh")
for shape in level0 level1 level2 level3; do
  python3 "$root/bench/lookalike.py" "$shape" "${mib}M" "$work/$shape.bin"
  best=""
  for _ in 1 2 3; do
    t0=$EPOCHREALTIME
    status=0
    "$lha64" -l "$work/$shape.bin" >/dev/null 2>"$work/err" || status=$?
    t1=$EPOCHREALTIME
    best=$(awk -v a="$t0" -v b="$t1" -v best="$best" 'BEGIN { t = b - a; if (best == "" || t < best) best = t; printf "%.3f", best }')
  done
  # The same region between two copies of a small archive (the first without
  # its end marker): --recover lists the entry after it.
  { head -c $((small_size - 1)) "$work/small.lzh"; cat "$work/$shape.bin" "$work/small.lzh"; } >"$work/crossed.lzh"
  crossed=""
  for _ in 1 2 3; do
    t0=$EPOCHREALTIME
    found=$("$lha64" --recover -l "$work/crossed.lzh" 2>/dev/null | grep -c entry.txt || true)
    t1=$EPOCHREALTIME
    crossed=$(awk -v a="$t0" -v b="$t1" -v best="$crossed" 'BEGIN { t = b - a; if (best == "" || t < best) best = t; printf "%.3f", best }')
  done
  [ "$found" = 2 ] || crossed="lost($found)"
  printf '%-8s %10.3f %10s  %s (exit %d)\n' "$shape" "$best" "$crossed" "$(sed 's/^lha64: [^:]*: //' "$work/err" | head -1)" "$status"
  rm -f "$work/$shape.bin" "$work/crossed.lzh"
done
