#!/usr/bin/env bash
# Installs the Debian packages Orvo needs, as root or, through sudo, as a
# user. Skips apt when all are present.
#
#   scripts/install-deps.sh run    what building and running need (scripts/run.sh)
#   scripts/install-deps.sh test   that, and every tool the tests, the
#                                  benchmarks and the package checks run
#                                  (scripts/test.sh; the default)
set -euo pipefail
set_name=${1:-test}

run_packages=(
  # toolchain
  g++ cmake ninja-build pkg-config
  # libraries (Qt's development package brings its platform plugins)
  qt6-base-dev qt6-base-dev-tools qt6-svg-dev libqt6svg6 libarchive-dev libplist-dev
  # the Japanese interface: lrelease at build time, Qt's own translations at run time
  qt6-tools-dev qt6-l10n-tools qt6-translations-l10n
  # a font for the window, and the virtual display run.sh starts Orvo on
  # when there is no desktop (xwininfo finds the window, import takes the picture)
  fonts-dejavu-core xvfb x11-utils imagemagick
)

test_packages=(
  # the sanitizer and fuzzing build, the layout check
  clang libclang-rt-14-dev clang-format git
  # test libraries and property-list tools
  libgtest-dev libplist++-dev libplist-utils
  # window checks and fonts that show every name
  xauth xdotool fonts-vlgothic
  # independent LHA readers and writer: test oracles and benchmark peers
  lhasa 7zip libarchive-tools jlha-utils
  # tests, benchmarks and packaging
  python3 python3-tk strace hyperfine file dpkg-dev unzip zip xz-utils gzip
  # speed yardsticks: libdeflate (decode), pigz (parallel encode)
  libdeflate-tools pigz
  # desktop integration checks (desktop file, MIME type after installation,
  # the software centres' metadata)
  desktop-file-utils shared-mime-info libglib2.0-bin appstream
  # the Debian package's own checker (the installation test runs it on the .deb)
  lintian
)

case $set_name in
run) packages=("${run_packages[@]}") ;;
test) packages=("${run_packages[@]}" "${test_packages[@]}") ;;
*)
  echo "usage: $0 [run|test]" >&2
  exit 2
  ;;
esac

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
