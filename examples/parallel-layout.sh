#!/usr/bin/env bash
# Lays out many documents as one task per file under GNU parallel, on this
# machine or on several over ssh, then joins the tasks' JSON-lines reports
# into one and counts them.
#
# Usage: examples/parallel-layout.sh OUT_DIR FILE...
#   KOVDGM      the command (default: kovdgm on PATH)
#   JOBS        tasks at a time on each machine (default: one per core)
#   SSH_LOGINS  e.g. "8/alice@node1,8/alice@node2,:" to run on other machines
#               too (":" is this one); they must see the files and OUT_DIR at
#               the same paths (a shared file system) and have kovdgm
#   SEED        passed on as --seed, for repeatable layouts
# Exit status: 0 when every file was laid out, declined or had nothing to lay
# out; 1 when any failed (see OUT_DIR/report.jsonl); 2 for bad arguments.
set -euo pipefail

if [ $# -lt 2 ]; then
  echo "usage: $0 OUT_DIR FILE..." >&2
  exit 2
fi
kovdgm="${KOVDGM:-kovdgm}"
out="$(mkdir -p "$1" && cd "$1" && pwd)"
shift
mkdir -p "$out/documents" "$out/reports"
rm -f "$out"/reports/*.jsonl

where=()
if [ -n "${SSH_LOGINS:-}" ]; then
  where=(--sshlogin "$SSH_LOGINS" --workdir "$PWD")
fi
seed=()
if [ -n "${SEED:-}" ]; then seed=(--seed "$SEED"); fi

# One task per file, each with its own report named by its sequence number,
# so that tasks on different machines never write the same file. A failed
# file makes its task fail; parallel goes on with the others.
status=0
parallel --will-cite --halt never --jobs "${JOBS:-100%}" "${where[@]}" \
  "$kovdgm" layout {} -j 1 -q "${seed[@]}" --out-dir "$out/documents" \
  --report "$out/reports/{#}.jsonl" ::: "$@" || status=1

# Joined in input order: the sequence numbers are the input's.
find "$out/reports" -name '*.jsonl' | sort -t/ -k1 -V | xargs cat > "$out/report.jsonl"
count() { grep -c "\"status\":\"$1\"" "$out/report.jsonl" || true; }
echo "files: $# laid out: $(count laid-out) declined: $(count declined)" \
     "nothing to lay out: $(count nothing-to-lay-out) failed: $(count failed)"
echo "report: $out/report.jsonl"
exit "$status"
