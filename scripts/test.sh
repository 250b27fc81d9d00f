#!/usr/bin/env bash
# Installs what is missing, builds everything and runs every test:
#  1. the full tree with g++ (unit, interoperability, window and install tests);
#  2. the Qt-free parts with clang under ASan+UBSan, plus a short libFuzzer run
#     of every fuzz target and a replay of every past crash.
set -euo pipefail
cd "$(dirname "$0")/.."
bash scripts/install-deps.sh

export LANG=C.UTF-8 LC_ALL=C.UTF-8
export QT_QPA_PLATFORM=offscreen
jobs=$(nproc)

cmake -S . -B build -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo >/dev/null
cmake --build build -j"$jobs"

cmake -S . -B build-san -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo \
  -DCMAKE_C_COMPILER=clang -DCMAKE_CXX_COMPILER=clang++ \
  -DORVO_GUI=OFF -DORVO_SANITIZE=ON -DORVO_FUZZ=ON >/dev/null
cmake --build build-san -j"$jobs"

status=0
ctest --test-dir build --output-on-failure -j"$jobs" || status=1
ASAN_OPTIONS=detect_leaks=1:abort_on_error=1 UBSAN_OPTIONS=print_stacktrace=1 \
  ctest --test-dir build-san --output-on-failure -j"$jobs" || status=1
exit $status
