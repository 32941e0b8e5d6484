#!/usr/bin/env bash
# Builds the CPU speed benchmark in its own tree, build/bench (optimised,
# without the sanitizers of the native test tree), and runs it. Arguments go
# to the benchmark: [seconds per run] [runs].
set -euo pipefail
. "$(dirname "$0")/lib/trees.sh"

tree=$korvo_build/bench
if [ ! -f "$tree/build.ninja" ]; then
  cmake -S "$korvo_root" -B "$tree" -G Ninja -DKORVO_SANITIZE=OFF -DCMAKE_BUILD_TYPE=Release
fi
cmake --build "$tree" -j "$korvo_jobs" --target korvo_cpu_bench

echo "host: $(grep -m1 'model name' /proc/cpuinfo | sed 's/.*: //'), $(nproc) cores, load average $(cut -d' ' -f1-3 /proc/loadavg)"
"$tree/bench/korvo_cpu_bench" "$@"
