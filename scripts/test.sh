#!/usr/bin/env bash
# Installs what is missing, builds everything and runs every test:
#  1. the full tree with g++ (unit, interoperability, window and install
#     tests): preset "default", in build/;
#  2. the Qt-free parts with clang under ASan+UBSan, plus a short libFuzzer run
#     of every fuzz target and a replay of every past crash: preset
#     "sanitize", in build-san/.
set -euo pipefail
cd "$(dirname "$0")/.."
bash scripts/install-deps.sh

export LANG=C.UTF-8 LC_ALL=C.UTF-8
export QT_QPA_PLATFORM=offscreen
jobs=$(nproc)

# The two builds are the presets of CMakePresets.json; every warning is an
# error here.
cmake --preset default -DORVO_WERROR=ON >/dev/null
cmake --build --preset default -j"$jobs"
cmake --preset sanitize -DORVO_WERROR=ON >/dev/null
cmake --build --preset sanitize -j"$jobs"

status=0
ctest --preset default -j"$jobs" || status=1
ctest --preset sanitize -j"$jobs" || status=1
exit $status
