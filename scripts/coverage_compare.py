#!/usr/bin/env python3
"""Compares two gcovr JSON reports of the same sources: lists every line and every branch that
the first run covered and the second did not. Exits non-zero when there is any.

Usage: coverage_compare.py BEFORE.json AFTER.json
"""

import json
import sys


def covered(path):
    with open(path, encoding="utf-8") as handle:
        report = json.load(handle)
    lines, branches = set(), set()
    for entry in report["files"]:
        name = entry["file"]
        for line in entry["lines"]:
            if line.get("gcovr/noncode"):
                continue
            if line["count"] > 0:
                lines.add((name, line["line_number"]))
            for index, branch in enumerate(line.get("branches", [])):
                if branch["count"] > 0:
                    branches.add((name, line["line_number"], index))
    return lines, branches


def main():
    if len(sys.argv) != 3:
        sys.exit(__doc__)
    before_lines, before_branches = covered(sys.argv[1])
    after_lines, after_branches = covered(sys.argv[2])
    lost_lines = sorted(before_lines - after_lines)
    lost_branches = sorted(before_branches - after_branches)
    print(f"lines covered: {len(before_lines)} before, {len(after_lines)} after; "
          f"branches taken: {len(before_branches)} before, {len(after_branches)} after")
    for name, number in lost_lines:
        print(f"LOST line {name}:{number}")
    for name, number, index in lost_branches:
        print(f"LOST branch {name}:{number} #{index}")
    gained = len(after_lines - before_lines), len(after_branches - before_branches)
    print(f"newly covered: {gained[0]} lines, {gained[1]} branches; "
          f"lost: {len(lost_lines)} lines, {len(lost_branches)} branches")
    return 1 if lost_lines or lost_branches else 0


if __name__ == "__main__":
    sys.exit(main())
