"""Prints each benchmark's time as a ratio of its baseline, over the result files of one or more programs.

A benchmark named 'X/Subject' is compared with 'X/Baseline', 'X/Subject/A' with 'X/Baseline/A' (or
'X/Baseline' when there is none), and a group 'X.Y' without a baseline of its own with X's; the limit is
taken from the benchmark's label 'limit=R' when present. With repetitions the medians are compared, otherwise
the single runs. Exits 1 when a ratio is over its limit.

A group may hold further baselines, 'X/Baseline.Name' (or 'X/Baseline.Name/A'): each subject of the group is
then compared with each of them too, on a line of its own, and the label's 'limit.Name=R' is the limit of that
comparison, as 'limit=R' is the plain baseline's.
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


def baseline_of(group, role, name=""):
    """The baseline (the plain one, or 'Baseline.name') a subject of the group is compared with, or None."""
    argument = role.partition("/")[2]
    base = f"Baseline.{name}" if name else "Baseline"
    for candidate in (group, group.split(".")[0]):
        members = groups.get(candidate, {})
        key = f"{base}/{argument}" if argument else base
        if key in members:
            return members[key]
        if base in members:
            return members[base]
    return None


def named_baselines(group):
    """The names of the group's further baselines ('Baseline.Name'), sorted."""
    names = set()
    for candidate in (group, group.split(".")[0]):
        for role in groups.get(candidate, {}):
            first = role.split("/")[0]
            if first.startswith("Baseline."):
                names.add(first[len("Baseline."):])
    return sorted(names)


over = 0
for group, members in sorted(groups.items()):
    for role, b in sorted(members.items()):
        if role.split("/")[0].partition(".")[0] == "Baseline":
            continue
        for name in [""] + named_baselines(group):
            base = baseline_of(group, role, name)
            if base is None:
                continue
            ratio = b["real_time"] / base["real_time"] if base["real_time"] else float("inf")
            limit = None
            notes = []
            limit_key = f"limit.{name}=" if name else "limit="
            for part in b.get("label", "").split():
                if part.startswith(limit_key):
                    limit = float(part[len(limit_key):])
                elif not part.startswith("limit"):
                    notes.append(part)
            verdict = "" if limit is None else ("ok" if ratio <= limit else "OVER")
            if verdict == "OVER":
                over += 1
            limit_text = "" if limit is None else f" (limit {limit:.2f})"
            # Other label words (sizes and the like) of both sides stand beside the ratio.
            base_notes = [p for p in base.get("label", "").split() if not p.startswith("limit")]
            note_text = ""
            if notes or base_notes:
                note_text = " [" + " ".join(notes) + (" | baseline " + " ".join(base_notes) if base_notes else "") + "]"
            which = f"baseline {name}" if name else "baseline"
            print(f"{group}/{role}: {ratio:.2f}x {which}{limit_text} {verdict}{note_text}")
if over:
    print(f"{over} benchmark(s) over their limit")
sys.exit(1 if over else 0)
