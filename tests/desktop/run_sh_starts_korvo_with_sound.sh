#!/usr/bin/env bash
# ./scripts/run.sh as a user starts it on an X display of the test's own
# that has no window manager and no sound server, with a home and XDG
# folders of the test's own (so the Wine prefix that run.sh makes in
# ~/.cache/korvo, and the PulseAudio daemon it starts, are the test's):
# run.sh says it starts the sound server, Korvo shows no "Audio Error", its
# top-bar buttons act on one click each, and what the machine plays
# (ym_tone.s: 440 Hz on the sound chip) reaches the sound device. Every
# process the test started ends, pass or fail. The bench is not used: the
# window probe runs in run.sh's prefix.
#   run_sh_starts_korvo_with_sound.sh KORVO POST_CLOSE WINDOW_PROBE YM_TONE_ROM RUN_SH WINDOWS_TREE
set -euo pipefail
. "$(dirname "$0")/desktop_lib.sh"
run_sh=$5
tree=$6

t=$PWD/run_sh
rm -rf "$t"
mkdir -p "$t/home" "$t/xdg-run" "$t/trees" "$t/work"
chmod 700 "$t/xdg-run"
# run.sh builds the tree it is given (here: finds it built) as
# $KORVO_BUILD_DIR/windows.
ln -s "$tree" "$t/trees/windows"

unset PULSE_SERVER PULSE_COOKIE WINEPREFIX XDG_CACHE_HOME
export HOME=$t/home XDG_RUNTIME_DIR=$t/xdg-run XDG_CONFIG_HOME=$t/home/.config XDG_DATA_HOME=$t/home/.local/share
# No D-Bus session: nothing may start a bus daemon for the test.
export DBUS_SESSION_BUS_ADDRESS=unix:path=$t/no-bus
export KORVO_BUILD_DIR=$t/trees
prefix=$HOME/.cache/korvo/prefix

xvfb=
runner=
cleanup() {
  set +e
  [ -z "$runner" ] || kill -- -"$runner" 2>/dev/null
  [ -d "$prefix" ] && WINEPREFIX=$prefix wineserver -k >/dev/null 2>&1
  [ -f "$XDG_RUNTIME_DIR/pulse/pid" ] && kill "$(cat "$XDG_RUNTIME_DIR/pulse/pid")" 2>/dev/null
  [ -z "$xvfb" ] || kill "$xvfb" 2>/dev/null
  wait 2>/dev/null
}
trap cleanup EXIT

# An X display of the test's own: the server picks a free number.
: >"$t/Xauthority"
xauth -q -f "$t/Xauthority" add :0 MIT-MAGIC-COOKIE-1 "$(od -An -N16 -tx1 /dev/urandom | tr -d ' \n')"
Xvfb -displayfd 3 -screen 0 1024x768x24 -nolisten tcp -auth "$t/Xauthority" 3>"$t/display" </dev/null \
  >"$t/xvfb.log" 2>&1 &
xvfb=$!
for _ in $(seq 100); do [ -s "$t/display" ] && break; sleep 0.1; done
[ -s "$t/display" ] || fail "Xvfb did not start: $(cat "$t/xvfb.log")"
export DISPLAY=:$(head -n 1 "$t/display")
xauth -q -f "$t/Xauthority" add "$DISPLAY" MIT-MAGIC-COOKIE-1 "$(xauth -f "$t/Xauthority" list :0 | awk '{ print $3 }')"
export XAUTHORITY=$t/Xauthority

! pactl info >/dev/null 2>&1 || fail "a sound server answers before run.sh ran"

# The window probe, in run.sh's prefix in place of the bench's.
probe() { WINEPREFIX=$prefix WINEARCH=win32 WINEDEBUG=-all timeout 30 wine "$probe" "$title" "$@"; }
click() {
  local x y w h v
  read -r x y w h v <<<"$(control "$1")"
  [ -n "${h:-}" ] || fail "no control $1 in the top bar"
  xdotool mousemove --sync $((x + w / 2)) $((y + h / 2)) click 1
}
key() { xdotool keydown "$1" sleep 0.08 keyup "$1"; }

cd "$t/work"
write_settings
setsid "$run_sh" </dev/null >"$t/run.log" 2>&1 &
runner=$!
wait_for 300 gui_is_shown || fail "Korvo's GUI did not open:"$'\n'"$(cat "$t/run.log")"
grep -q "starting your PulseAudio daemon" "$t/run.log" || fail "run.sh did not say it starts the sound server"
! xdotool search --name '^Audio Error$' >/dev/null 2>&1 || fail "Korvo showed an Audio Error"
pactl info >/dev/null 2>&1 || fail "no sound server answers after run.sh"

# Each page button once, the pointer not rested on it first.
for button in "1033 1032 options" "1041 1042 snapshots" "1031 1030 disk browser"; do
  read -r unlit lit name <<<"$button"
  click "$unlit"
  wait_for 10 control_visible "$lit" 1 || fail "one click did not open the $name page"
done
click 1035
wait_for 20 dialog_count_is 0 || fail "one click on Run did not run the machine"
sleep 1

# Four seconds of the sound device's monitor, read by sox. A square wave
# of amplitude A and frequency F steps by 2A twice a period, so its mean
# step between samples is 4 A F / 44,100.
timeout 4 parec -d @DEFAULT_MONITOR@ --format=s16le --rate=44100 --channels=2 >"$t/tone.raw" || true
stats=$(sox -t raw -r 44100 -e signed -b 16 -c 2 "$t/tone.raw" -n remix 1 stat 2>&1)
stat() { awk -v name="$1" 'index($0, name) == 1 { print $NF }' <<<"$stats"; }
seconds=$(stat "Length (seconds):")
frequency=$(awk -v d="$(stat "Mean    delta:")" -v a="$(stat "Maximum amplitude:")" \
  'BEGIN { if (a > 0) printf "%.0f\n", d * 44100 / (4 * a); else print 0 }')
echo "recorded from the sound device: ${seconds:-0} s at ${frequency} Hz, RMS amplitude $(stat "RMS     amplitude:")"
awk -v t="${seconds:-0}" -v f="$frequency" -v r="$(stat "RMS     amplitude:")" \
  'BEGIN { exit !(t >= 3 && f >= 430 && f <= 450 && r >= 0.05) }' ||
  fail "the sound device did not play the chip's 440 Hz:"$'\n'"$stats"

key F12
wait_for 20 gui_is_shown || fail "F12 did not open the GUI"
click 1036
WINEPREFIX=$prefix WINEDEBUG=-all wine "$post_close" "Quit..." 20 6 >/dev/null 2>&1 || fail "one click on Quit did not ask"
rc=0
wait_for 60 eval '! kill -0 "$runner" 2>/dev/null' || fail "Korvo did not end after Quit"
wait "$runner" || rc=$?
runner=
[ $rc -eq 0 ] || fail "run.sh ended with $rc"
echo "run.sh started the sound server, and Korvo played through it and acted on one click"
