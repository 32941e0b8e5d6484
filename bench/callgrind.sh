#!/usr/bin/env bash
# Host instructions per 68000 instruction of the CPU benchmark's workloads,
# a figure that does not depend on the machine's load: callgrind counts the
# host instructions of cpu_execute (inclusive) over the benchmark's 64
# counted frames of a workload, less those of the counting routine in front
# of every opcode routine, and they are divided by the 68000 instructions
# the frames ran. Builds build/bench as scripts/bench.sh does.
#
#     bench/callgrind.sh [workload]...      (default: mixed copy latch)
set -euo pipefail
. "$(dirname "$0")/../scripts/lib/trees.sh"

tree=$korvo_build/bench
if [ ! -f "$tree/build.ninja" ]; then
  cmake -S "$korvo_root" -B "$tree" -G Ninja -DKORVO_SANITIZE=OFF -DCMAKE_BUILD_TYPE=Release
fi
cmake --build "$tree" -j "$korvo_jobs" --target korvo_cpu_bench >/dev/null

work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
workloads=("$@")
[ ${#workloads[@]} -gt 0 ] || workloads=(mixed copy latch)
for w in "${workloads[@]}"; do
  valgrind --tool=callgrind --callgrind-out-file="$work/$w.cg" --toggle-collect='*instructions_per_cycle*' \
    "$tree/bench/korvo_cpu_bench" 0.001 1 "$w" >"$work/$w.txt" 2>/dev/null
  instructions=$(sed -n 's/^counted \([0-9]*\) instructions.*/\1/p' "$work/$w.txt")
  execute=$(callgrind_annotate --inclusive=yes "$work/$w.cg" | awk '/cpu_execute\(int\)/ { gsub(",", "", $1); print $1; exit }')
  counting=$(callgrind_annotate "$work/$w.cg" | awk '/count_and_run/ { gsub(",", "", $1); print $1; exit }')
  awk -v w="$w" -v e="$execute" -v c="$counting" -v n="$instructions" \
    'BEGIN { printf "%-8s %.2f host instructions per 68000 instruction (%d 68000 instructions)\n", w, (e - c) / n, n }'
done
