#!/usr/bin/env bash
# Draws which folder's library links which, from the CMake targets themselves
# (cmake --graphviz), into doc/folder-dependencies.svg. Needs graphviz's dot
# (apt-get install graphviz); the picture is committed, so building never
# needs it. Run it again after changing a target_link_libraries line.
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
build=$(mktemp -d "${TMPDIR:-/tmp}/orvo-graph.XXXXXX")
trap 'rm -rf "$build"' EXIT
# Libraries and programs only: no tests, benchmarks, fuzzers or system libraries.
cat > "$build/CMakeGraphVizOptions.cmake" <<'OPTIONS'
set(GRAPHVIZ_GRAPH_NAME "Orvo: which library links which")
set(GRAPHVIZ_EXTERNAL_LIBS FALSE)
set(GRAPHVIZ_INTERFACE_LIBS FALSE)
set(GRAPHVIZ_GENERATE_PER_TARGET FALSE)
set(GRAPHVIZ_GENERATE_DEPENDERS FALSE)
set(GRAPHVIZ_IGNORE_TARGETS "_autogen$" "_resources_" "icon_render" "bench" "fuzz" "progress_demo")
OPTIONS
cmake -S "$root" -B "$build" -G Ninja -DORVO_GUI=ON -DORVO_TESTS=OFF --graphviz="$build/targets.dot" >/dev/null
# Each target is labelled with its folder, so the picture reads as folders.
python3 - "$build/targets.dot" "$build/folders.dot" <<'PY'
import re, sys
folders = {
    "orvo_lzh": "src/lzh", "lha64": "src/lha64", "lha64_core": "src/lha64", "orvo_plist": "src/plist",
    "orvo_plist_qt": "src/plist", "orvo_platform": "src/platform",
    "orvo_platform_widgets": "src/platform",
    "orvo_listing": "src/listing", "orvo_operations": "src/operations",
    "orvo_conversion": "src/conversion", "orvo_conversion_support": "src/conversion",
    "orvo_window": "src/app", "orvo": "src/app",
}
text = open(sys.argv[1]).read()
def relabel(m):
    name = m.group(2)
    folder = folders.get(name)
    label = f'{name}\\n{folder}' if folder else name
    return f'{m.group(1)}[ label = "{label}"'
text = re.sub(r'(\s*"node\d+"\s*)\[\s*label\s*=\s*"([^"]+)"', relabel, text)
# CMake's legend of target kinds says nothing about folders.
text = re.sub(r"subgraph clusterLegend \{.*?\n\}\n", "", text, flags=re.S)
open(sys.argv[2], "w").write(text)
PY
# A cycle would make tred (transitive reduction) complain; check it here.
if ! tred "$build/folders.dot" > /dev/null 2> "$build/tred.err" || grep -q cycle "$build/tred.err"; then
  echo "the target graph has a cycle:" >&2; cat "$build/tred.err" >&2; exit 1
fi
dot -Grankdir=BT -Tsvg "$build/folders.dot" > "$root/doc/folder-dependencies.svg"
echo "wrote doc/folder-dependencies.svg"
