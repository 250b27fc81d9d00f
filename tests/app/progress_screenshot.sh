#!/usr/bin/env bash
# Runs progress_demo on a virtual display: packs a 200 MB file and saves a
# screenshot of the window while the status line shows the tool's progress.
#   tests/app/progress_screenshot.sh BUILD_DIR [OUT.png]
set -euo pipefail
build=${1:?build folder}
out=${2:-$build/progress.png}
work=$(mktemp -d)
trap 'rm -rf "$work"; [ -n "${xvfb:-}" ] && kill "$xvfb" 2>/dev/null || true' EXIT

# Half random (stored), half text (compressed): both code paths show progress.
head -c 100000000 /dev/urandom > "$work/large.bin"
# (yes ends on SIGPIPE when head has enough)
{ yes "Orvo progress line of compressible text 0123456789" || true; } | head -c 100000000 >> "$work/large.bin"

Xvfb -displayfd 4 -screen 0 1024x768x24 -nolisten tcp 4> "$work/display" &
xvfb=$!
for _ in $(seq 50); do [ -s "$work/display" ] && break; sleep 0.1; done
export DISPLAY=":$(cat "$work/display")"
QT_QPA_PLATFORM=xcb "$build/bin/progress_demo" "$work/large.bin" "$out"
echo "screenshot: $out"
