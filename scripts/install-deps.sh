#!/usr/bin/env bash
# Installs the Debian 12 packages that building, running and testing Quillon
# need. Idempotent: packages already present are left alone, and apt is not
# touched at all when nothing is missing.
set -euo pipefail

packages=(
  # build (Ninja is the presets' generator; Make is still supported)
  cmake ninja-build make g++ pkg-config
  qt6-base-dev qt6-base-dev-tools libgl-dev
  # the windows' translations: lrelease at build time (Qt6LinguistTools),
  # and Qt's own texts (dialog buttons) in the user's language at run time
  qt6-tools-dev qt6-l10n-tools qt6-translations-l10n
  # the map import reads PNGs row by row through libpng
  libpng-dev
  # every PNG is written through zlib's deflate, on all cores
  zlib1g-dev
  # the map import tells a TIFF that Qt cannot read for its sample layout
  # from a damaged one (libtiff's own verdict)
  libtiff-dev
  # --georef with a .tif writes a GeoTIFF: its GeoKeys through libgeotiff
  libgeotiff-dev
  # TIFF, WebP and other formats for quillon-grid import
  qt6-image-formats-plugins
  # WGS84 geodesics for quillon-path
  libgeographiclib-dev
  # names compared with accents and case folded (ICU)
  libicu-dev
  # country names and codes (ISO 3166-1), read at run time, and the amateur
  # radio country file cty.dat for call signs and prefixes
  iso-codes hamradio-files
  # reading the ISO 3166-1 JSON of iso-codes
  nlohmann-json3-dev
  # tests and benchmarks
  libgtest-dev libgmock-dev googletest libbenchmark-dev
  # Little CMS: the overlay's colours measured (CIELAB, CIEDE2000) in the tests
  liblcms2-dev
  # PyEphem: the reference times of sunrise and sunset in the tests
  # (tests/geometry/sun_reference.py)
  python3-ephem
  # GDAL's own programs read the georeferenced maps in the tests
  gdal-bin
  # quillon-render's SVG pages (QSvgGenerator), and the tests' readers of its
  # pages: pdfinfo, pdffonts, pdftotext, pdfimages; xmllint; rsvg-convert
  qt6-svg-dev poppler-utils libxml2-utils librsvg2-bin
  # the readers' fuzzers: clang with its libFuzzer and sanitizer runtimes
  clang libclang-rt-14-dev
  # the sources' layout (.clang-format), checked by a test
  clang-format
  # the real-window test and screenshots
  xvfb xauth xdotool x11-utils imagemagick
  # locale sources, for the tests under a decimal-comma locale
  locales
  # the font the artwork and the text boxes use
  fonts-dejavu-core
  # manual pages, the Debian package (make package) and their checks
  help2man dpkg-dev file man-db groff-base desktop-file-utils appstream
  bash-completion
)

missing=()
for p in "${packages[@]}"; do
  status=$(dpkg-query -W -f='${Status}' "$p" 2>/dev/null || true)
  [[ "$status" == "install ok installed" ]] || missing+=("$p")
done

if [[ ${#missing[@]} -eq 0 ]]; then
  exit 0
fi

echo "Installing: ${missing[*]}" >&2
sudo=()
if [[ $(id -u) -ne 0 ]]; then
  sudo=(sudo)
fi
export DEBIAN_FRONTEND=noninteractive
"${sudo[@]}" apt-get update -q
"${sudo[@]}" apt-get install -y -q --no-install-recommends "${missing[@]}"
