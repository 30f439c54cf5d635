#!/usr/bin/env bash
# artgen_icons_test.sh ARTGEN ASSETS: quillon-artgen draws exactly the
# committed desktop icons (PNG and SVG), byte for byte.
set -u
out=$(mktemp -d)
trap 'rm -rf "$out"' EXIT
QT_QPA_PLATFORM=offscreen "$1" "$out" || { echo "FAIL: quillon-artgen failed"; exit 1; }
failures=0
for icon in icon16.png icon32.png icon48.png icon64.png icon128.png icon256.png icon.svg; do
    if ! cmp -s "$out/$icon" "$2/$icon"; then
        echo "FAIL: $icon differs from the generator's (regenerate, see src/assets/README.md)"
        failures=$((failures + 1))
    fi
done
exit $((failures > 0))
