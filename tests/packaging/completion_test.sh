#!/usr/bin/env bash
# Checks the bash completion of Quillon's programs: for each command line
# typed so far, the words Tab offers. Needs bash-completion's library.
# Usage: completion_test.sh BASH_COMPLETION_LIBRARY COMPLETION_SCRIPT
set -uo pipefail
# shellcheck disable=SC1090
source "$1" || exit 1
# shellcheck disable=SC1090
source "$2" || exit 1

work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
cd "$work" || exit 1
touch world.dat other.dat map.png notes.txt

failures=0
# complete LINE EXPECTED: completes the last word of LINE (empty when LINE
# ends in a space) and compares the offers, sorted, with EXPECTED.
complete_line() {
    local line=$1 expected=$2
    local -a words
    read -r -a words <<<"$line"
    [[ $line == *" " ]] && words+=("")
    COMP_LINE=$line
    COMP_POINT=${#line}
    COMP_WORDS=("${words[@]}")
    COMP_CWORD=$((${#words[@]} - 1))
    COMPREPLY=()
    local function
    function=$(complete -p "${words[0]}" | sed -e 's/.*-F \([^ ]*\) .*/\1/')
    "$function" "${words[0]}" "${words[COMP_CWORD]}" "${words[COMP_CWORD - 1]}"
    local got
    got=$(printf '%s\n' "${COMPREPLY[@]}" | sed '/^$/d' | sort | tr '\n' ' ')
    got=${got% }
    if [[ $got != "$expected" ]]; then
        echo "FAIL: '$line' offers '$got', expected '$expected'"
        failures=$((failures + 1))
    fi
}

complete_line "quillon --" "--help --version"
complete_line "quillon-render --h" "--heading --help"
complete_line "quillon-render --t" "--table --target --thumbnail --title"
complete_line "quillon-render --a" "--at --atlas"
complete_line "quillon-render --c" "--cty"
complete_line "quillon-render --target " ""
complete_line "quillon-render --s" "--shape --size --sort --style"
complete_line "quillon-render --shape " "rect round"
complete_line "quillon-render --n" "--night"
complete_line "quillon-render --grid " "map.png other.dat world.dat"
complete_line "quillon-render --m" "--map --margin"
complete_line "quillon-render --map " "city-lights relief satellite"
complete_line "quillon-render --map s" "satellite"
complete_line "quillon-render -o " "map.png"
complete_line "quillon-render --lat " ""
complete_line "quillon-render --size 16" "1600x800"
complete_line "quillon-render --o" "--overlay"
complete_line "quillon-render --overlay " \
    "all bearings borders cities coast graticule grid names prefixes rings terminator"
complete_line "quillon-render --overlay rings,na" "rings,names"
complete_line "quillon-render --la" "--labels --landscape --lat"
complete_line "quillon-render --overlay rings,co" "rings,coast"
complete_line "quillon-render --units " "km mi nmi"
complete_line "quillon-render --atlas " "other.dat world.dat"
complete_line "quillon-render --describe " ""
complete_line "quillon-render --paper A" "A0 A1 A2 A3 A4 A5"
complete_line "quillon-render --paper L" "Legal Letter"
complete_line "quillon-render --style " "print screen"
complete_line "quillon-render --table " "capitals countries prefixes"
complete_line "quillon-render --sort d" "distance"
complete_line "quillon-render --margin " ""
complete_line "quillon-render --l" "--labels --landscape --lat --lon"
complete_line "quillon-render --d" "--describe --dpi"
complete_line "quillon-grid " "--help --version export import info list"
complete_line "quillon-grid in" "info"
complete_line "quillon-grid l" "list"
complete_line "quillon-grid list -" "--help"
complete_line "quillon-grid list " ""
complete_line "quillon-grid import " "map.png notes.txt other.dat world.dat"
complete_line "quillon-grid import map.png --" "--help --size"
complete_line "quillon-grid import map.png -o " "other.dat world.dat"
complete_line "quillon-grid export " "other.dat world.dat"
complete_line "quillon-grid export world.dat -" "--help -o"
complete_line "quillon-grid export world.dat -o " "map.png"
complete_line "quillon-grid info -" "--help"
complete_line "quillon-path --" "--at --csv --cty --help --json --min-population --sort --table --units --version"
complete_line "quillon-path IO91wm --table " "capitals cities countries prefixes"
complete_line "quillon-path IO91wm --sort d" "distance"
complete_line "quillon-path --units " "km mi nmi"
complete_line "quillon-path IO91wm " ""

if ((failures > 0)); then
    echo "$failures completion case(s) failed"
    exit 1
fi
echo "all completion cases passed"
