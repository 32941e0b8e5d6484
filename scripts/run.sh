#!/usr/bin/env bash
# Builds korvo.exe when needed and starts it under Wine on your display.
# Korvo works in the current folder (Korvo.ini, MemoryShot, shot, sound,
# crashLog.txt); arguments go to Korvo (e.g. -debug). Its Wine prefix is
# kept in ~/.cache/korvo and made on the first run. Wine plays the sound
# through PulseAudio: when no sound server answers, your own PulseAudio
# daemon is started for it.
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

# A window manager places, decorates and activates Wine's windows. Without
# one Wine does it itself, as on the test bench: left to a window manager
# that is not there, its windows would have no frames and every page
# switch would wait for it in vain, taking the clicks of those moments.
if xprop -root _NET_SUPPORTING_WM_CHECK 2>/dev/null | grep -q 'window id'; then
  managed=Y
else
  managed=N
fi
if [ "$(cat "$cache/managed" 2>/dev/null || true)" != $managed ]; then
  if wine reg add 'HKCU\Software\Wine\X11 Driver' /v Managed /t REG_SZ /d $managed /f </dev/null \
    >>"$cache/wine.log" 2>&1; then
    echo $managed >"$cache/managed"
  fi
fi

# Without a sound server Wine has no sound device, and Korvo runs silent.
if ! pactl info >/dev/null 2>&1; then
  echo "run.sh: no sound server answers: starting your PulseAudio daemon"
  # As root PulseAudio warns that it is meant for a user session, and runs.
  pulseaudio --start --exit-idle-time=60 </dev/null >>"$cache/pulseaudio.log" 2>&1 ||
    echo "run.sh: PulseAudio did not start (see $cache/pulseaudio.log): Korvo runs without sound" >&2
fi

exec wine "$korvo_build/windows/app/korvo.exe" "$@"
