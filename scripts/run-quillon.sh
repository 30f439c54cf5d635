#!/usr/bin/env bash
# Starts the built program from a build tree (default build/release).
set -euo pipefail
build=${1:-build/release}
if [[ -x "$build/bin/quillon" ]]; then
  exec "$build/bin/quillon"
fi
# Until the windows are built, show what the engine makes of the start-up view.
out="$build/startup-map.bmp"
"$build/bin/quillon-render" --lat 90 --lon 0 -o "$out"
echo "Rendered the start-up map to $out"
