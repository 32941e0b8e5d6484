#!/usr/bin/env bash
# Builds every tree and runs every test.
set -euo pipefail
here=$(cd "$(dirname "$0")/.." && pwd)
"$here/scripts/setup.sh"
build=${KORVO_BUILD_DIR:-$here/build}
cmake -S "$here" -B "$build/native" -G Ninja
cmake --build "$build/native"
ctest --test-dir "$build/native" --output-on-failure -j"$(nproc)"
