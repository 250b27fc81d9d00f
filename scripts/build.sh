#!/usr/bin/env bash
# Configures and builds the full tree (application, tool, tests) in build/
# (the "default" preset of CMakePresets.json).
set -euo pipefail
cd "$(dirname "$0")/.."
cmake --preset default >/dev/null
cmake --build --preset default -j"$(nproc)"
