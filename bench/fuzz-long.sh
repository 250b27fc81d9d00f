#!/usr/bin/env bash
# Runs every libFuzzer target of the project for a chosen time each.
#
#   bench/fuzz-long.sh [SECONDS_PER_TARGET] [TARGET...]
#
# Builds the clang ASan+UBSan+libFuzzer tree in build-fuzz/ (override with
# FUZZ_BUILD), then runs each target over a private working corpus seeded
# from its checked-in corpus. Crashing inputs are written to
# build-fuzz/findings/; keep each one under
# tests/<lib>/fuzz/regressions/<target>/ with a fix. Targets: all fuzz_*
# executables unless named.
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
seconds=${1:-600}
shift || true
build=${FUZZ_BUILD:-$root/build-fuzz}

cmake -S "$root" -B "$build" -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo \
  -DCMAKE_C_COMPILER=clang -DCMAKE_CXX_COMPILER=clang++ \
  -DORVO_GUI=OFF -DORVO_SANITIZE=ON -DORVO_FUZZ=ON >/dev/null

targets=("$@")
if [ ${#targets[@]} -eq 0 ]; then
  mapfile -t targets < <(ninja -C "$build" -t targets all | sed -n 's/^\(fuzz_[A-Za-z0-9_]*\): .*/\1/p' | sort -u)
fi
cmake --build "$build" -j2 --target "${targets[@]}" >/dev/null

mkdir -p "$build/findings"
status=0
for t in "${targets[@]}"; do
  name=${t#fuzz_}
  work="$build/fuzz-corpus/$name"
  mkdir -p "$work"
  seeds=()
  for d in "$root"/tests/*/fuzz/corpus/"$name"; do [ -d "$d" ] && seeds+=("$d"); done
  echo "== $t for ${seconds}s"
  if ASAN_OPTIONS=detect_leaks=1 UBSAN_OPTIONS=print_stacktrace=1 \
     "$build/bin/$t" -max_total_time="$seconds" -timeout=10 -rss_limit_mb=2048 \
       -artifact_prefix="$build/findings/$name-" -print_final_stats=1 "$work" "${seeds[@]}" \
       > "$build/findings/$name.log" 2>&1; then
    grep -E '^stat::number_of_executed_units|^#[0-9]+ *DONE' "$build/findings/$name.log" | tail -2
  else
    echo "   FOUND A CRASH: see $build/findings/$name.log"
    status=1
  fi
done
exit $status
