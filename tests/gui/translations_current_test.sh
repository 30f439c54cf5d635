#!/usr/bin/env bash
# The translations hold every text of the windows' sources: lupdate, run over
# the sources into a copy of each .ts file, finds no text that is not there
# already, translated.
# Usage: translations_current_test.sh LUPDATE SOURCE_DIR BUILD_INCLUDE_DIR WORK_FOLDER
set -euo pipefail

lupdate=$1
src=$2
include=$3
work=$4
rm -rf "$work"
mkdir -p "$work"
status=0
for ts in "$src"/src/translations/*.ts; do
    copy=$work/${ts##*/}
    cp "$ts" "$copy"
    "$lupdate" -silent -no-obsolete -locations none \
        -I "$include/quillon_mainwindow" -I "$include/quillon_export" \
        "$src"/src/mainwindow/*.cpp "$src"/src/mainwindow/*.h \
        "$src"/src/export/*.cpp "$src"/src/export/*.h "$src"/src/app/main.cpp \
        -ts "$copy" >"$work/lupdate.log" 2>&1 || { cat "$work/lupdate.log" >&2; exit 1; }
    # A text new to the file, or one whose translation is empty, is left
    # "unfinished".
    if grep -q 'type="unfinished"' "$copy"; then
        echo "${ts##*/}: texts of the sources without a translation:" >&2
        grep -B2 'type="unfinished"' "$copy" | grep '<source>' >&2 || true
        status=1
    fi
done
exit $status
