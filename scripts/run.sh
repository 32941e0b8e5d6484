#!/usr/bin/env bash
# Builds korvo.exe when needed and starts it under Wine on your display.
# Korvo works in the current folder (Korvo.ini, MemoryShot, shot, sound,
# crashLog.txt); arguments go to Korvo (e.g. -debug). Its Wine prefix is
# kept in ~/.cache/korvo and made on the first run.
set -euo pipefail
. "$(dirname "$0")/lib/trees.sh"
. "$korvo_root/scripts/lib/wine-common.sh"

"$korvo_root/scripts/setup.sh"
korvo_configure windows
cmake --build "$korvo_build/windows" -j "$korvo_jobs" --target korvo

if [ -z "${DISPLAY:-}" ]; then
  echo "run.sh: Korvo needs an X display, and DISPLAY is not set" >&2
  exit 1
fi

cache=${XDG_CACHE_HOME:-$HOME/.cache}/korvo
mkdir -p "$cache"
if [ ! -f "$cache/prefix/.korvo-ready" ]; then
  echo "run.sh: making Korvo's Wine prefix in $cache/prefix (first run only)"
fi
korvo_wine_make_prefix "$cache/prefix" "$cache/wine.log"
korvo_wine_environment "$cache/prefix"
exec wine "$korvo_build/windows/app/korvo.exe" "$@"
