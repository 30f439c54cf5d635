#!/usr/bin/env bash
# Fails when a source file of src/, tools/, tests/ or bench/ is not laid out
# as .clang-format says (fix: clang-format -i on the files it names).
set -euo pipefail
format=$1
cd "$2"
find src tools tests bench \( -name '*.cpp' -o -name '*.h' \) -print0 |
  sort -z | xargs -0 "$format" --dry-run --Werror
