#!/usr/bin/env bash
# man_page_test.sh PAGE PROGRAM BUILD_DIR: the manual page renders without a
# warning from man (or groff), has its sections, lists --help and --version,
# and names the installed data folder rather than the build tree.
set -u
page=$1 program=$2 build=$3
fail() { echo "FAIL: $page: $*"; exit 1; }
[[ -s $page ]] || fail "missing or empty"
if command -v man >/dev/null; then
    warnings=$(LC_ALL=C.UTF-8 MANROFFSEQ='' MANWIDTH=80 man --warnings -E UTF-8 -l "$page" 2>&1 >/dev/null)
else
    warnings=$(groff -man -ww -z "$page" 2>&1)
fi
[[ -z $warnings ]] || fail "warnings: $warnings"
text=$(LC_ALL=C.UTF-8 MANWIDTH=200 man -E UTF-8 -l "$page" 2>/dev/null || groff -man -Tutf8 "$page")
text=$(printf '%s' "$text" | sed -e 's/.\x08//g')  # drop overstrikes
for heading in NAME SYNOPSIS DESCRIPTION EXAMPLES "SEE ALSO"; do
    grep -q "^$heading\$" <<<"$text" || fail "no $heading section"
done
grep -q "^ *$program - " <<<"$text" || fail "NAME does not start with '$program - '"
for option in --help --version; do
    grep -q -- "^ *\(-h, \)\?$option\$" <<<"$text" || fail "$option is not listed"
done
! grep -q -F "$build" "$page" || fail "names the build folder $build"
echo "ok: $page"
