#!/usr/bin/env bash
# Installs what is missing, checks the layout of the sources, builds
# everything and runs every test:
#  1. scripts/format.sh --check: every C++ source is laid out by .clang-format;
#  2. the full tree with g++ and warnings as errors (unit, interoperability,
#     window and install tests): preset "ci", in build/;
#  3. the Qt-free parts with clang under ASan+UBSan, plus a short libFuzzer run
#     of every fuzz target and a replay of every past crash: preset
#     "sanitize", in build-san/.
set -euo pipefail
cd "$(dirname "$0")/.."
bash scripts/install-deps.sh test

export LANG=C.UTF-8 LC_ALL=C.UTF-8
export QT_QPA_PLATFORM=offscreen
jobs=$(nproc)

status=0
bash scripts/format.sh --check || { echo "Run scripts/format.sh to lay the sources out." >&2; status=1; }

# The two builds are the presets of CMakePresets.json; every warning is an
# error in both.
cmake --preset ci >/dev/null
cmake --build --preset ci -j"$jobs"
cmake --preset sanitize >/dev/null
cmake --build --preset sanitize -j"$jobs"

ctest --preset ci -j"$jobs" || status=1
ctest --preset sanitize -j"$jobs" || status=1
exit $status
