#!/usr/bin/env bash
# Installs what building and running need, builds Orvo and starts it.
# Without a display it starts Orvo on a virtual display, saves a screenshot
# and says where.
set -euo pipefail
cd "$(dirname "$0")/.."
bash scripts/install-deps.sh run
# The programs alone, without the tests (their libraries and tools are
# scripts/test.sh's), in the CI build's folder and with its flags, so that
# a later scripts/test.sh builds on what is here instead of starting over.
cmake --preset ci -DORVO_TESTS=OFF >/dev/null
cmake --build --preset ci -j"$(nproc)" --target orvo lha64
app=build/bin/orvo

if [ -n "${DISPLAY:-}${WAYLAND_DISPLAY:-}" ]; then
  exec "$app" "$@"
fi

shot="$PWD/build/orvo-screenshot.png"
fd_file=$(mktemp)
Xvfb -displayfd 1 -screen 0 1280x800x24 -nolisten tcp >"$fd_file" 2>/dev/null &
xvfb=$!
# Orvo first, and gone, before its display: a display that vanishes under a
# running Qt program makes it complain of a broken X11 connection.
trap 'kill "${app_pid:-}" 2>/dev/null && wait "${app_pid:-}" 2>/dev/null; kill "$xvfb" 2>/dev/null || true; rm -f "$fd_file"' EXIT
for _ in $(seq 50); do [ -s "$fd_file" ] && break; sleep 0.1; done
export DISPLAY=":$(head -n1 "$fd_file")"
QT_QPA_PLATFORM=xcb "$app" "$@" &
app_pid=$!
for _ in $(seq 100); do
  grep -q '("orvo" "Orvo")' <<<"$(xwininfo -root -tree 2>/dev/null)" && break
  sleep 0.1
done
sleep 1
import -window root "$shot"
echo "No display: Orvo ran on a virtual display ($DISPLAY); screenshot saved to $shot"
