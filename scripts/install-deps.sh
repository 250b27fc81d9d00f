#!/usr/bin/env bash
# Installs every Debian package that building, running and testing Orvo needs.
# Works as root or, through sudo, as a user. Skips apt when all are present.
set -euo pipefail

packages=(
  # toolchain
  g++ clang libclang-rt-14-dev cmake ninja-build pkg-config
  # libraries
  qt6-base-dev qt6-base-dev-tools qt6-svg-dev libqt6svg6 libarchive-dev libplist-dev libplist++-dev libplist-utils
  libgtest-dev
  # the Japanese interface: lrelease at build time, Qt's own translations at run time
  qt6-tools-dev qt6-l10n-tools qt6-translations-l10n
  # screenshots, window checks, fonts that show every name
  xvfb xauth x11-utils xdotool imagemagick fonts-dejavu-core fonts-vlgothic
  # independent LHA readers and writer: test oracles and benchmark peers
  lhasa 7zip libarchive-tools jlha-utils
  # tests, benchmarks and packaging
  python3 python3-tk strace hyperfine file dpkg-dev unzip zip xz-utils gzip
  # speed yardsticks: libdeflate (decode), pigz (parallel encode)
  libdeflate-tools pigz
  # desktop integration checks (desktop file, MIME type after installation)
  desktop-file-utils shared-mime-info libglib2.0-bin
  # the Debian package's own checker (the installation test runs it on the .deb)
  lintian
)

missing=()
for p in "${packages[@]}"; do
  [ "$(dpkg-query -W -f='${Status}' "$p" 2>/dev/null)" = "install ok installed" ] || missing+=("$p")
done
[ ${#missing[@]} -eq 0 ] && exit 0

sudo=""
[ "$(id -u)" -eq 0 ] || sudo="sudo"
echo "Installing: ${missing[*]}"
$sudo apt-get update -qq
DEBIAN_FRONTEND=noninteractive $sudo apt-get install -y -qq --no-install-recommends "${missing[@]}"
