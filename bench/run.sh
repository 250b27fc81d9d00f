#!/usr/bin/env bash
# Benchmarks the LHA codec against its peers in one run and prints ratios.
#
#   bench/run.sh [RUNS]        RUNS = timed repetitions per command (default 3)
#   BENCH_LEVELS=0,7,9         encoder levels to measure (default 0,4,7,9)
#   HUGE_MIB=4200 bench/run.sh also streams that many MiB (over 4 GiB) through
#                              encode and decode, checking every byte and the
#                              peak memory
#   LOOKALIKE_MIB=100          size of the header look-alike files (below)
#
# Builds lzh_bench (and lha64 when its sources exist) in build-bench/ with the
# build type users get (RelWithDebInfo), makes
# two 32 MiB inputs in a private temporary folder - a tar of C/C++ headers
# from /usr/include and a tar of the largest programs in /usr/bin - then
#   decode: extraction of one-entry -lh5-, -lh6- and -lh7- archives into an empty folder by
#           lha64 (or the codec-level extractor), lhasa, 7zz and bsdtar, with the CPU time of
#           each; then the yardstick: CPU time against libdeflate-gunzip decompressing a
#           gzip -6 stream of the same data (to a file for -x, to /dev/null for lha64 -t);
#   encode: speed and size per method and level against gzip -6, gzip -9,
#           xz -6 and jlha; then the default level on 1 and 2 threads (one
#           member cut into chunks) against pigz -6 on as many, quiet and
#           again beside one process that never sleeps, with each two-thread gain;
#   header search: the time lha64 takes to refuse files packed with header
#           look-alikes (bench/lookalike.sh, which also runs on its own).
# Then the window at scale: builds window_bench with the GUI in
# build-bench-gui/ (BENCH_GUI_BUILD) and prints its four ratios (extract all,
# delete 1,000, drop 1,000, LHA to ZIP of 20,000 entries against lha64 alone;
# WINDOW_ENTRIES changes the count; BENCH_WINDOW=0 skips it), and
# filter_bench: the list's filter on 100,000 entries, a key at a time,
# beside the time to open that archive (FILTER_ENTRIES changes the count).
# Never run by the test command.
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
runs=${1:-3}
build=${BENCH_BUILD:-$root/build-bench}

cmake -S "$root" -B "$build" -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo -DORVO_GUI=OFF -DORVO_TESTS=OFF >/dev/null
cmake --build "$build" -j2 --target lzh_bench >/dev/null
lha64=""
if cmake --build "$build" -j2 --target lha64 >/dev/null 2>&1 && [ -x "$build/bin/lha64" ]; then
  lha64="$build/bin/lha64"
fi

work=$(mktemp -d "${TMPDIR:-/tmp}/lzh-bench.XXXXXX")
trap 'rm -rf "$work"' EXIT
size=$((32 * 1024 * 1024))
# Text: headers, in a fixed order so every run sees the same bytes.
(cd /usr/include && find . -type f \( -name '*.h' -o -name '*.hpp' -o -name '*.hxx' -o -name '*.tcc' -o ! -name '*.*' \) \
   | LC_ALL=C sort | tar cf - --no-recursion -T - 2>/dev/null) | head -c $size > "$work/text.tar" || true
# Binaries: the largest regular programs in /usr/bin, largest first.
(cd /usr/bin && find . -maxdepth 1 -type f -size +1M -printf '%s %P\n' | sort -rn | awk '{print $2}' \
   | tar cf - -T - 2>/dev/null) | head -c $size > "$work/bin.tar" || true
for f in text.tar bin.tar; do
  if [ "$(stat -c %s "$work/$f")" -ne $size ]; then
    echo "could not build 32 MiB of $f" >&2
    exit 1
  fi
done

if [ -n "${HUGE_MIB:-}" ]; then
  "$build/bin/lzh_bench" huge -lh7- "$HUGE_MIB" "$work/huge.raw"
fi

python3 "$root/bench/compare.py" --bench "$build/bin/lzh_bench" ${lha64:+--lha64 "$lha64"} \
  --work "$work" --runs "$runs" ${BENCH_LEVELS:+--levels "$BENCH_LEVELS"} "$work/text.tar" "$work/bin.tar"

if [ -n "$lha64" ]; then
  echo
  bash "$root/bench/lookalike.sh" "$lha64"
fi

if [ "${BENCH_WINDOW:-1}" != 0 ]; then
  gui=${BENCH_GUI_BUILD:-$root/build-bench-gui}
  cmake -S "$root" -B "$gui" -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo -DORVO_GUI=ON -DORVO_TESTS=OFF >/dev/null
  cmake --build "$gui" -j2 --target window_bench filter_bench lha64 >/dev/null
  echo
  LC_ALL=C.UTF-8 QT_QPA_PLATFORM=offscreen "$gui/bin/window_bench" "${WINDOW_ENTRIES:-20000}"
  echo
  LC_ALL=C.UTF-8 QT_QPA_PLATFORM=offscreen "$gui/bin/filter_bench" "${FILTER_ENTRIES:-100000}"
fi
