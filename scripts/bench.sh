#!/usr/bin/env bash
# Builds the speed benchmarks in their own tree, build/bench (optimised,
# without the sanitizers of the native test tree), and runs them: the CPU
# benchmark, then the frame benchmark.
#
#     scripts/bench.sh [seconds per CPU run] [runs]
#
# The CPU benchmark takes both arguments; the frame benchmark takes the
# runs (its runs are of a fixed number of frames).
set -euo pipefail
. "$(dirname "$0")/lib/trees.sh"

tree=$korvo_build/bench
if [ ! -f "$tree/build.ninja" ]; then
  cmake -S "$korvo_root" -B "$tree" -G Ninja -DKORVO_SANITIZE=OFF -DCMAKE_BUILD_TYPE=Release
fi
cmake --build "$tree" -j "$korvo_jobs" --target korvo_cpu_bench korvo_frame_bench

echo "host: $(grep -m1 'model name' /proc/cpuinfo | sed 's/.*: //'), $(nproc) cores, load average $(cut -d' ' -f1-3 /proc/loadavg)"
"$tree/bench/korvo_cpu_bench" "$@"
echo
"$tree/bench/korvo_frame_bench" ${2:+"$2"}
echo "load average afterwards $(cut -d' ' -f1-3 /proc/loadavg)"
