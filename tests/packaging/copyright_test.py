#!/usr/bin/env python3
"""copyright_test.py COPYRIGHT DATA_DIR: every file under DATA_DIR (but the
build file and notes) is matched by a Files: stanza of the Debian copyright
file other than the catch-all "*", so each bundled map names its source and
licence; and every stanza's licence has its text."""
import fnmatch
import os
import sys

copyright_path, data_dir = sys.argv[1], sys.argv[2]
paragraphs = open(copyright_path, encoding="utf-8").read().split("\n\n")
patterns, licences_used, licence_texts = [], set(), set()
for paragraph in paragraphs:
    fields, key = {}, None
    for line in paragraph.splitlines():
        if line.startswith((" ", "\t")) and key:
            fields[key] += "\n" + line.strip()
        elif ":" in line:
            key, value = line.split(":", 1)
            fields[key] = value.strip()
    if "Files" in fields:
        patterns += [p for p in fields["Files"].split() if p != "*"]
        for name in fields.get("License", "").replace(" or ", " and ").split(" and "):
            licences_used.add(name.strip())
    elif "License" in fields:
        licence_texts.add(fields["License"].split("\n")[0].strip())

failures = 0
for name in sorted(licences_used - licence_texts):
    print(f"FAIL: licence {name!r} is used but its text is missing")
    failures += 1
for root, _, files in os.walk(data_dir):
    for file in files:
        path = "data/" + os.path.relpath(os.path.join(root, file), data_dir)
        if file in ("CMakeLists.txt", "README.md") or file.startswith("LICENSE"):
            continue
        if not any(fnmatch.fnmatchcase(path, p) for p in patterns):
            print(f"FAIL: {path} has no Files: stanza in {copyright_path}")
            failures += 1
sys.exit(1 if failures else 0)
