"""Prints each benchmark's time as a ratio of its baseline.

A benchmark named 'X/Subject' is compared with 'X/Baseline'; the limit is taken from the
benchmark's label 'limit=R' when present.
"""
import json
import sys

with open(sys.argv[1]) as f:
    runs = [b for b in json.load(f)["benchmarks"] if b.get("run_type", "iteration") == "iteration"]

groups = {}
for b in runs:
    group, _, role = b["name"].partition("/")
    groups.setdefault(group, {})[role.split("/")[0]] = b

failed = 0
for group, members in sorted(groups.items()):
    base = members.get("Baseline")
    if base is None:
        continue
    for role, b in sorted(members.items()):
        if role == "Baseline":
            continue
        ratio = b["real_time"] / base["real_time"] if base["real_time"] else float("inf")
        limit = None
        for part in b.get("label", "").split():
            if part.startswith("limit="):
                limit = float(part[6:])
        verdict = "" if limit is None else ("ok" if ratio <= limit else "OVER")
        if verdict == "OVER":
            failed += 1
        limit_text = "" if limit is None else f" (limit {limit:.2f})"
        print(f"{group}/{role}: {ratio:.2f}x baseline{limit_text} {verdict}")
sys.exit(0)
