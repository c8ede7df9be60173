#!/usr/bin/env bash
# Files per second of `kovdgm layout FILE... --out-dir DIR` on 1,000
# generated BPMN processes of 30 to 100 tasks (0 to 4 lanes, no diagram
# information), with -j 1 and with -j the machine's cores.
# Usage: bench/batch_throughput.sh BUILD_DIR [FILES]
# BUILD_DIR is a build with -DKOVDGM_BUILD_BENCHMARKS=ON (kovdgm and
# kovdgm_generate_processes built). The files go to /dev/shm when it exists,
# so that disk writes do not blur the figures.
set -euo pipefail
build="$(cd "$1" && pwd)"
files="${2:-1000}"
base=/tmp
[ -d /dev/shm ] && base=/dev/shm
work="$(mktemp -d "$base/kovdgm-batch-XXXXXX")"
trap 'rm -rf "$work"' EXIT
"$build/bench/kovdgm_generate_processes" "$work/in" --files "$files" >/dev/null
cores="$(nproc)"
echo "$files generated BPMN files of 30 to 100 tasks; $cores cores"
for jobs in 1 "$cores"; do
  rm -rf "$work/out"
  start=$(date +%s.%N)
  "$build/kovdgm" layout "$work"/in/*.bpmn -j "$jobs" --seed 1 -q \
    --out-dir "$work/out" --report "$work/report-$jobs.jsonl" || true
  end=$(date +%s.%N)
  laid_out=$(grep -c '"status":"laid-out"' "$work/report-$jobs.jsonl" || true)
  failed=$(grep -c '"status":"failed"' "$work/report-$jobs.jsonl" || true)
  awk -v j="$jobs" -v n="$files" -v s="$start" -v e="$end" -v ok="$laid_out" -v bad="$failed" \
    'BEGIN { t = e - s; printf "-j %-3s %7.2f s  %8.1f files/s  (%d laid out, %d failed)\n", j, t, n / t, ok, bad }'
done
