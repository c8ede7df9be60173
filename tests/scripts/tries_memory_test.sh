#!/usr/bin/env bash
# The built command laying out a document of thousands of small diagrams
# with four tries each: its peak memory stays bounded (near that of one
# diagram's tries plus the document), however many diagrams it has laid out.
# Usage: tries_memory_test.sh KOVDGM WORK_DIR
set -euo pipefail
kovdgm="$1" work="$2"
rm -rf "$work" && mkdir -p "$work"
python3 - "$kovdgm" "$work" <<'PYTHON'
import json, resource, subprocess, sys

kovdgm, work = sys.argv[1], sys.argv[2]
diagrams = []
for d in range(2000):
    i = 5 * d + 1
    diagrams.append({"number": d + 1, "name": "D%d" % (d + 1), "symbols": [
        {"id": i, "type": 12, "position": [100, 100], "size": [36, 36]},
        {"id": i + 1, "type": 6, "position": [300, 120], "size": [100, 80]},
        {"id": i + 2, "type": 777, "position": [500, 100], "size": [36, 36]},
        {"id": i + 3, "type": 781, "origin": i, "destination": i + 1},
        {"id": i + 4, "type": 781, "origin": i + 1, "destination": i + 2}]})
with open(work + "/many.json", "w") as out:
    json.dump({"kovdgm": 1, "diagrams": diagrams}, out)
subprocess.run([kovdgm, "layout", work + "/many.json", "-o", work + "/out.json",
                "--seed", "1", "--tries", "4", "--quiet"], check=True, timeout=300)
# ru_maxrss is in KiB. The document is a few MiB and the command peaks at
# some 30 MiB; with memory that grew with every diagram laid out it passed
# 450 MiB here.
peak = resource.getrusage(resource.RUSAGE_CHILDREN).ru_maxrss // 1024
if peak > 250:
    sys.exit("FAIL: the command's peak was %d MiB (at most 250)" % peak)
print("ok: 2,000 diagrams with four tries each, peak %d MiB" % peak)
PYTHON
