#!/usr/bin/env bash
# Refreshes the Qt Linguist sources under resources/translations from the
# texts in the code (new texts come in unfinished, vanished ones are marked
# obsolete). Translate the new entries with Qt Linguist or by hand; the build
# compiles the files with lrelease.
set -euo pipefail
root="$(cd "$(dirname "$0")/.." && pwd)"
lupdate="$(command -v lupdate || echo /usr/lib/qt6/bin/lupdate)"
cd "$root"
for ts in resources/translations/orvo_*.ts; do
  "$lupdate" -locations none -no-ui-lines src/app src/platform src/operations src/conversion src/listing \
    -ts "$ts"
done
