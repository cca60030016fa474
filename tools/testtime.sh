#!/usr/bin/env bash
# Prints the wall time of each phase of `make test` (set-up, configure, build,
# tests), so the cost of a change shows. Any arguments are put in front of
# every phase, e.g. `tools/testtime.sh taskset -c 0,1` for a 2-core run;
# JOBS=N sets the parallel jobs as in the Makefile. Each phase's output goes to
# build/testtime-<phase>.log.
set -uo pipefail
cd "$(dirname "$0")/.."
mkdir -p build
total=0
status=0
printf '%-16s %10s\n' phase seconds
for phase in setup test-configure test-compile test-run; do
  start=$(date +%s.%N)
  "$@" make --no-print-directory "$phase" > "build/testtime-$phase.log" 2>&1
  rc=$?
  end=$(date +%s.%N)
  secs=$(awk -v a="$start" -v b="$end" 'BEGIN { printf "%.1f", b - a }')
  total=$(awk -v a="$total" -v b="$secs" 'BEGIN { printf "%.1f", a + b }')
  printf '%-16s %10s%s\n' "$phase" "$secs" "$([ $rc -ne 0 ] && echo "  FAILED (build/testtime-$phase.log)")"
  if [ $rc -ne 0 ]; then status=$rc; tail -n 30 "build/testtime-$phase.log"; break; fi
done
printf '%-16s %10s\n' total "$total"
exit $status
