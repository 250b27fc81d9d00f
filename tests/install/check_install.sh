#!/usr/bin/env bash
# Installs the build into a staging folder and checks what lands where, then
# builds the .deb with cpack, inspects it with dpkg-deb and has lintian check
# it (no error, no warning).
#   check_install.sh BUILD_DIR install VERSION   staging install and its files
#   check_install.sh BUILD_DIR deb VERSION       the Debian package
# VERSION is the project's, which the software centres' metadata names.
set -euo pipefail
build=$1
what=$2
version=$3
work=$(mktemp -d "${TMPDIR:-/tmp}/orvo-install-test.XXXXXX")
trap 'rm -rf "$work"' EXIT
failures=0
fail() { echo "FAIL: $*"; failures=$((failures + 1)); }

# Every file a complete installation holds, relative to the prefix.
expected_files=(
  bin/orvo
  bin/lha64
  share/man/man1/lha64.1.gz
  share/man/man1/orvo.1.gz
  share/doc/orvo/copyright
  share/doc/orvo/changelog.Debian.gz
  share/lintian/overrides/orvo
  share/applications/org.orvo.Orvo.desktop
  share/kio/servicemenus/org.orvo.Orvo.extract.desktop
  share/kio/servicemenus/org.orvo.Orvo.compress.desktop
  share/nemo/actions/org.orvo.Orvo.extract-here.nemo_action
  share/nemo/actions/org.orvo.Orvo.extract-to.nemo_action
  share/nemo/actions/org.orvo.Orvo.compress.nemo_action
  share/mime/packages/org.orvo.Orvo.xml
  share/metainfo/org.orvo.Orvo.metainfo.xml
  libexec/thunar-archive-plugin/org.orvo.Orvo.tap
  share/icons/hicolor/scalable/apps/org.orvo.Orvo.svg
)
for size in 16 24 32 48 64 128 256; do
  expected_files+=("share/icons/hicolor/${size}x${size}/apps/org.orvo.Orvo.png")
done

here=$(cd "$(dirname "$0")" && pwd)
source_dir=$(cd "$here/../.." && pwd)

man_words() {  # $1: the page's name under $root; then the words it must hold
  local name=$1 file="$root/share/man/man1/$1.1.gz" page word
  shift
  [ -f "$file" ] || return 0
  if command -v man >/dev/null; then
    page=$(zcat "$file" | MANWIDTH=80 man -l - 2>&1) || fail "man cannot render $name.1"
    ! grep -q 'troff.*warning' <<<"$page" || fail "man warns about $name.1: $(grep 'troff.*warning' <<<"$page")"
  else
    # Without man-db, the page's source: sections and the escaped options.
    page=$(zcat "$file" | sed 's/\\-/-/g') || fail "$name.1.gz is not gzip"
  fi
  for word in "$@"; do
    grep -q -- "$word" <<<"$page" || fail "the $name man page lacks $word"
  done
}

check_tree() {  # $1: the folder that stands for the prefix /usr
  local root=$1 f
  for f in "${expected_files[@]}"; do
    [ -f "$root/$f" ] || fail "missing $f"
  done
  for f in bin/orvo bin/lha64 libexec/thunar-archive-plugin/org.orvo.Orvo.tap; do
    [ -x "$root/$f" ] || fail "$f is not executable"
  done
  # Thunar's plugin runs its script with /bin/sh.
  local tap="$root/libexec/thunar-archive-plugin/org.orvo.Orvo.tap"
  if [ -f "$tap" ]; then
    head -n 1 "$tap" | grep -qx '#!/bin/sh' || fail "the .tap script does not start with #!/bin/sh"
    sh -n "$tap" || fail "the .tap script is not valid sh"
  fi
  # The software centres' metadata: valid AppStream, and true of this tree.
  local metainfo="$root/share/metainfo/org.orvo.Orvo.metainfo.xml"
  if [ -f "$metainfo" ]; then
    if command -v appstreamcli >/dev/null; then
      appstreamcli validate --no-net "$metainfo" || fail "appstreamcli rejects the metainfo file"
    else
      fail "appstreamcli is not installed (scripts/install-deps.sh installs appstream)"
    fi
    python3 "$here/check_metainfo.py" "$root" "$source_dir/README.md" "$version" ||
      fail "the metainfo file does not describe what is installed"
  fi
  # lha64 beside orvo is the one Orvo runs.
  [ "$(dirname "$root/bin/orvo")" = "$(dirname "$root/bin/lha64")" ] || fail "lha64 is not beside orvo"
  grep -q '^lha64 ' <<<"$("$root/bin/lha64" --version)" || fail "the installed lha64 does not run"
  # The man pages render and document every command and batch mode.
  man_words lha64 NAME SYNOPSIS -vv -x -a -d -w= "EXIT STATUS"
  man_words orvo NAME SYNOPSIS --extract-here --extract-to --extract --compress --add-to "EXIT STATUS"
  # The menus of Dolphin and Nemo parse and agree with orvo --help.
  python3 "$here/check_menus.py" "$root" "$root/bin/orvo" || fail "the file managers' menu entries"
  # The package's documents: a machine-readable copyright file and a
  # changelog whose top entry is this version.
  local copyright="$root/share/doc/orvo/copyright"
  if [ -f "$copyright" ]; then
    head -n 1 "$copyright" | grep -q '^Format: https://www.debian.org/doc/packaging-manuals/copyright-format/1.0/' ||
      fail "the copyright file is not machine-readable"
    grep -q '^License: Expat' "$copyright" || fail "the copyright file names no MIT (Expat) licence"
  fi
  if [ -f "$root/share/doc/orvo/changelog.Debian.gz" ]; then
    zcat "$root/share/doc/orvo/changelog.Debian.gz" | sed -n 1p | grep -q '^orvo (1\.0\.0-1) ' ||
      fail "the changelog's top entry is not orvo (1.0.0-1)"
  fi
  local desktop="$root/share/applications/org.orvo.Orvo.desktop"
  if [ -f "$desktop" ]; then
    grep -qx 'Exec=orvo %F' "$desktop" || fail "the .desktop file does not run orvo %F"
    grep -q '^MimeType=.*application/x-lha' "$desktop" || fail "the .desktop file lacks application/x-lha"
    grep -q '^MimeType=.*application/x-lzh-compressed' "$desktop" || fail "the .desktop file lacks application/x-lzh-compressed"
    grep -qx 'Icon=org.orvo.Orvo' "$desktop" || fail "the .desktop file's icon is not org.orvo.Orvo"
    if command -v desktop-file-validate >/dev/null; then
      desktop-file-validate "$desktop" || fail "desktop-file-validate rejects the .desktop file"
    fi
  fi
  local mime="$root/share/mime/packages/org.orvo.Orvo.xml"
  if [ -f "$mime" ]; then
    python3 - "$mime" <<'PY' || fail "the MIME package is not well formed"
import sys, xml.etree.ElementTree as ET
ns = {"m": "http://www.freedesktop.org/standards/shared-mime-info"}
root = ET.parse(sys.argv[1]).getroot()
types = {t.get("type") for t in root.iterfind("m:mime-type", ns)}
if not types & {"application/x-lha", "application/x-lzh-compressed"}:
    sys.exit("no LHA type in the package: %s" % sorted(types))
PY
    # With the system's own types beside it, every LHA name maps to a type
    # that the .desktop file claims, so the desktop opens it with Orvo.
    if command -v update-mime-database >/dev/null; then
      mkdir -p "$work/mime/packages"
      cp "$mime" "$work/mime/packages/"
      [ -f /usr/share/mime/packages/freedesktop.org.xml ] &&
        cp /usr/share/mime/packages/freedesktop.org.xml "$work/mime/packages/"
      update-mime-database "$work/mime" >"$work/mime.log" 2>&1 ||
        { cat "$work/mime.log"; fail "update-mime-database rejects the MIME package"; }
      local glob type claimed
      claimed=$(grep '^MimeType=' "$desktop" 2>/dev/null | cut -d= -f2)
      for glob in '*.lha' '*.lzh' '*.lhz'; do
        type=$(awk -F: -v g="$glob" '$3 == g {print $2; exit}' "$work/mime/globs2" 2>/dev/null)
        [ -n "$type" ] || { fail "no MIME type for $glob"; continue; }
        grep -q "\(^\|;\)$type;" <<<"$claimed" || fail "$glob is $type, which the .desktop file does not claim"
      done
    fi
  fi
  local png size
  for size in 16 24 32 48 64 128 256; do
    png="$root/share/icons/hicolor/${size}x${size}/apps/org.orvo.Orvo.png"
    [ -f "$png" ] || continue
    grep -q "PNG image data, $size x $size" <<<"$(file -b "$png")" || fail "$png is not a ${size}x${size} PNG"
  done
}

# The Debian package that owns a library file, as ldconfig names it (dpkg
# knows the /lib paths of a merged /usr by their packaged names).
owner() {
  local p
  for p in "$1" "$(readlink -f "$1")" "${1#/usr}" "/usr$1"; do
    if out=$(dpkg -S "$p" 2>/dev/null); then
      head -n 1 <<<"$out" | cut -d: -f1
      return
    fi
  done
}

case $what in
install)
  DESTDIR="$work/stage" cmake --install "$build" --prefix /usr >"$work/install.log" 2>&1 ||
    { cat "$work/install.log"; fail "cmake --install failed"; }
  check_tree "$work/stage/usr"
  # Nothing lands outside the prefix.
  stray=$(cd "$work/stage" && find . -mindepth 1 -maxdepth 1 ! -name usr)
  [ -z "$stray" ] || fail "files outside /usr: $stray"
  ;;
deb)
  (cd "$work" && cpack -G DEB --config "$build/CPackConfig.cmake" -B "$work/pkg") >"$work/cpack.log" 2>&1 ||
    { cat "$work/cpack.log"; fail "cpack failed"; }
  debs=("$work"/pkg/*.deb)
  deb=${debs[0]}
  [ -f "$deb" ] || deb=""
  [ -n "$deb" ] || { fail "no .deb was built"; exit 1; }
  field() { dpkg-deb -f "$deb" "$1"; }
  [ "$(field Package)" = orvo ] || fail "package name is $(field Package)"
  [ "$(field Architecture)" = "$(dpkg --print-architecture)" ] || fail "architecture is $(field Architecture)"
  depends=$(field Depends)
  echo "Depends: $depends"
  # The package names alone, one a line (alternatives count too).
  depnames=$(tr ',|' '\n\n' <<<"$depends" | awk '{print $1}')
  named() { grep -Fxq -- "$1" <<<"$depnames"; }
  # Every shared library the binaries need comes from a package named in
  # Depends, so the package installs with all it needs on a fresh system.
  dpkg-deb -x "$deb" "$work/root"
  check_tree "$work/root/usr"
  # Read the cache once: a reader that stops at its first match would leave
  # ldconfig writing into a closed pipe, which pipefail turns into a failure.
  libcache=$(ldconfig -p)
  for bin in "$work/root/usr/bin/orvo" "$work/root/usr/bin/lha64"; do
    for lib in $(objdump -p "$bin" | awk '/NEEDED/ {print $2}'); do
      path=$(awk -v l="$lib" '$1 == l && !found {print $NF; found = 1}' <<<"$libcache")
      [ -n "$path" ] || { fail "$lib (needed by $(basename "$bin")) is not on this system"; continue; }
      pkg=$(owner "$path")
      [ -n "$pkg" ] || { fail "no package owns $path"; continue; }
      named "$pkg" || fail "$lib comes from $pkg, which Depends does not name"
    done
  done
  for dep in qt6-qpa-plugins shared-mime-info; do
    named "$dep" || fail "Depends lacks $dep"
  done
  # The strip took the debugging data: a package, not a build folder.
  grep -q 'not stripped' <<<"$(file -b "$work/root/usr/bin/orvo")" && fail "orvo is not stripped"
  # Debian's own checker accepts the package: no error, no warning.
  if command -v lintian >/dev/null; then
    lintian --fail-on error,warning --tag-display-limit 0 "$deb" >"$work/lintian.log" 2>&1 ||
      { cat "$work/lintian.log"; fail "lintian reports errors or warnings"; }
    cat "$work/lintian.log"
  else
    fail "lintian is not installed (scripts/install-deps.sh installs it)"
  fi
  # apt resolves the package's dependencies against this Debian system.
  if command -v apt-get >/dev/null; then
    apt-get install --simulate -qq "$deb" >"$work/apt.log" 2>&1 ||
      { cat "$work/apt.log"; fail "apt cannot resolve the package's dependencies"; }
  fi
  ;;
*)
  echo "usage: $0 BUILD_DIR install|deb VERSION" >&2
  exit 2
  ;;
esac

if [ "$failures" -ne 0 ]; then
  echo "$failures check(s) failed"
  exit 1
fi
echo "all checks passed"
