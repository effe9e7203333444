"""Prints each benchmark's time as a ratio of its baseline, over the result files of one or more programs.

A benchmark named 'X/Subject' is compared with 'X/Baseline', 'X/Subject/A' with 'X/Baseline/A' (or
'X/Baseline' when there is none), and a group 'X.Y' without a baseline of its own with X's; the limit is
taken from the benchmark's label 'limit=R' when present. With repetitions the medians are compared, otherwise
the single runs. Exits 1 when a ratio is over its limit.
"""
import json
import sys

benchmarks = []
for path in sys.argv[1:]:
    # A program none of whose benchmarks the filter matched may leave no (or an empty) file.
    try:
        with open(path) as f:
            benchmarks += json.load(f).get("benchmarks", [])
    except (OSError, ValueError):
        continue

medians = [b for b in benchmarks if b.get("run_type") == "aggregate" and b.get("aggregate_name") == "median"]
runs = medians or [b for b in benchmarks if b.get("run_type", "iteration") == "iteration"]

# The words the benchmark library adds to a name (iterations, timing, repetitions) are not part of the role.
ADDED = ("iterations:", "manual_time", "real_time", "repeats:", "min_time:", "min_warmup_time:", "threads:")

groups = {}
for b in runs:
    name = b.get("run_name", b["name"])
    group, _, role = name.partition("/")
    role = "/".join(part for part in role.split("/") if not part.startswith(ADDED))
    groups.setdefault(group, {})[role] = b


def baseline_of(group, role):
    """The baseline a subject of the group is compared with, or None."""
    argument = role.partition("/")[2]
    for candidate in (group, group.split(".")[0]):
        members = groups.get(candidate, {})
        key = f"Baseline/{argument}" if argument else "Baseline"
        if key in members:
            return members[key]
        if "Baseline" in members:
            return members["Baseline"]
    return None


over = 0
for group, members in sorted(groups.items()):
    for role, b in sorted(members.items()):
        if role.split("/")[0] == "Baseline":
            continue
        base = baseline_of(group, role)
        if base is None:
            continue
        ratio = b["real_time"] / base["real_time"] if base["real_time"] else float("inf")
        limit = None
        notes = []
        for part in b.get("label", "").split():
            if part.startswith("limit="):
                limit = float(part[6:])
            else:
                notes.append(part)
        verdict = "" if limit is None else ("ok" if ratio <= limit else "OVER")
        if verdict == "OVER":
            over += 1
        limit_text = "" if limit is None else f" (limit {limit:.2f})"
        # Other label words (sizes and the like) of both sides stand beside the ratio.
        base_notes = [p for p in base.get("label", "").split() if not p.startswith("limit=")]
        note_text = ""
        if notes or base_notes:
            note_text = " [" + " ".join(notes) + (" | baseline " + " ".join(base_notes) if base_notes else "") + "]"
        print(f"{group}/{role}: {ratio:.2f}x baseline{limit_text} {verdict}{note_text}")
if over:
    print(f"{over} benchmark(s) over their limit")
sys.exit(1 if over else 0)
