#!/usr/bin/env bash
# Starts Quillon from a build tree (default build/release). The program finds
# its world map in <build>/share/quillon/, beside its bin/ folder.
set -euo pipefail
build=${1:-build/release}
exe="$build/bin/quillon"
if [[ ! -x $exe ]]; then
  echo "run-quillon: $exe is not built yet (make build)" >&2
  exit 1
fi
if [[ -z ${DISPLAY:-} && -z ${WAYLAND_DISPLAY:-} ]]; then
  echo "run-quillon: no desktop to show the window on (DISPLAY and WAYLAND_DISPLAY are unset);" >&2
  echo "  on a machine without a screen try: xvfb-run -a $exe" >&2
  exit 1
fi
exec "$exe"
