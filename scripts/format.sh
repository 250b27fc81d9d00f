#!/usr/bin/env bash
# Lays out the C++ sources by .clang-format, in place.
#
#   scripts/format.sh            every tracked .cpp and .h file
#   scripts/format.sh FILE...    only these files
#   scripts/format.sh --check    changes nothing; lists the files that
#                                would change and fails if there are any
set -euo pipefail
cd "$(dirname "$0")/.."
check=0
if [ "${1:-}" = --check ]; then
  check=1
  shift
fi
if [ $# -gt 0 ]; then
  files=("$@")
else
  mapfile -d '' files < <(git ls-files -z -- '*.cpp' '*.h')
fi
if [ ${#files[@]} -eq 0 ]; then
  exit 0
fi
if [ $check = 1 ]; then
  clang-format --dry-run --Werror -- "${files[@]}"
else
  clang-format -i -- "${files[@]}"
fi
