#!/usr/bin/env bash
# Fails when a test name that `ctest -N` lists cannot be read or picked with
# `ctest -R`: a parameter printed as bytes ("80-byte object <59-15 ...>",
# which holds pointers and so changes with every build), a parameterised
# case named only by its index ("Suite/Test.Case/3"), or a name longer than
# 120 characters.
#
#   check_test_names.sh BUILD_DIR      checks the tests of that build
#   check_test_names.sh - < LIST       checks a list in `ctest -N` form
set -euo pipefail
if [ "${1:-}" = - ]; then
  listing=$(cat)
else
  listing=$(ctest --test-dir "$1" -N)
fi
limit=120
awk -v limit="$limit" '
  /^ *Test +#[0-9]+: / {
    name = $0
    sub(/^ *Test +#[0-9]+: /, "", name)
    count++
    why = ""
    if (name ~ /GetParam|TypeParam|-byte object <|[0-9A-F][0-9A-F]-[0-9A-F][0-9A-F]-[0-9A-F][0-9A-F]/)
      why = "prints the bytes of its parameter"
    else if (name ~ /\/[0-9]+$/)
      why = "names its case by index only (give the suite a name generator)"
    else if (length(name) > limit)
      why = "is " length(name) " characters long (at most " limit ")"
    if (why != "") { print "test name " why ": " name; bad++ }
  }
  END {
    if (count == 0) { print "no tests listed"; exit 1 }
    if (bad > 0) { print bad " of " count " test names are not readable"; exit 1 }
    print count " test names, all readable"
  }' <<<"$listing"
