#!/usr/bin/env bash
# version_test.sh PROGRAM EXPECTED: PROGRAM --version prints exactly the line
# EXPECTED on stdout, nothing on stderr, and exits with 0.
set -u
out=$("$1" --version 2>/tmp/version_test.$$)
status=$?
err=$(cat /tmp/version_test.$$)
rm -f /tmp/version_test.$$
[[ $status -eq 0 ]] || { echo "FAIL: exit status $status"; exit 1; }
[[ $out == "$2" ]] || { echo "FAIL: printed '$out', expected '$2'"; exit 1; }
[[ -z $err ]] || { echo "FAIL: wrote to stderr: $err"; exit 1; }
echo "ok: $out"
