#!/usr/bin/env bash
# ./scripts/run.sh as a user starts it on an X display of the test's own
# that has no window manager and no sound server, with a home, XDG folders
# and a temporary folder of the test's own (so the Wine prefix that run.sh
# makes in ~/.cache/korvo, the PulseAudio daemon it starts and their files
# are the test's): run.sh says it starts the sound server, Korvo shows no
# "Audio Error", its top-bar buttons act on one click each, and what the
# machine plays (ym_tone.s: 440 Hz on the sound chip) reaches the sound
# device. The bench is not used: the window probe runs in run.sh's prefix.
# Every process the test started runs in its home: pass or fail, they all
# end with it, and those of a run killed from outside end at the next start.
#   run_sh_starts_korvo_with_sound.sh KORVO POST_CLOSE WINDOW_PROBE YM_TONE_ROM RUN_SH WINDOWS_TREE
. "$(dirname "$0")/desktop_lib.sh"
run_sh=$5
tree=$6

t=$PWD
home=$t/home

# The processes whose environment names the test's home (bash's own
# builtins read them, so that the search finds no process of its own).
started_here() {
  local pid entry entries
  for pid in /proc/[0-9]*; do
    pid=${pid#/proc/}
    [ "$pid" != $$ ] && [ "$pid" != "$BASHPID" ] || continue
    { mapfile -d '' entries <"/proc/$pid/environ"; } 2>/dev/null || continue
    for entry in "${entries[@]}"; do
      [ "$entry" != "HOME=$home" ] || { echo "$pid"; break; }
    done
  done
}
none_started_here() { [ -z "$(started_here)" ]; }

# Every process started here ends: asked to, then killed after 10 s.
end_all_started_here() {
  local pid
  [ ! -d "$prefix" ] || WINEPREFIX=$prefix wineserver -k </dev/null >/dev/null 2>&1 || true
  for pid in $(started_here); do kill -TERM "$pid" 2>/dev/null || true; done
  wait_for 10 none_started_here && return 0
  for pid in $(started_here); do kill -KILL "$pid" 2>/dev/null || true; done
  wait_for 10 none_started_here || echo "still running after the test: $(started_here)"
}

prefix=$home/.cache/korvo/prefix
end_all_started_here # those of a run that was killed from outside
mkdir -p "$home" trees work tmp
# The sound server's socket lies in the runtime folder, and a socket's path
# holds at most 107 bytes: a folder in the build tree can be too deep for
# it (the daemon then runs without a socket, and Wine finds no sound
# device), so the runtime folder is a short one of the test's own.
runtime=$(mktemp -d "${TMPDIR:-/tmp}/korvo-run.XXXXXX")
[ ${#runtime} -le 60 ] || { rmdir "$runtime"; runtime=$(mktemp -d /tmp/korvo-run.XXXXXX); }
chmod 700 "$runtime"
# run.sh builds the tree it is given (here: finds it built) as
# $KORVO_BUILD_DIR/windows.
ln -s "$tree" trees/windows

unset PULSE_SERVER PULSE_COOKIE WINEPREFIX XDG_CACHE_HOME
export HOME=$home XDG_RUNTIME_DIR=$runtime XDG_CONFIG_HOME=$home/.config XDG_DATA_HOME=$home/.local/share
export TMPDIR=$t/tmp
# No D-Bus session: nothing may start a bus daemon for the test.
export DBUS_SESSION_BUS_ADDRESS=unix:path=$t/no-bus
export KORVO_BUILD_DIR=$t/trees
at_exit end_all_started_here
at_exit rm -rf "$runtime"

# An X display of the test's own: the server picks a free number.
: >Xauthority
xauth -q -f Xauthority add :0 MIT-MAGIC-COOKIE-1 "$(od -An -N16 -tx1 /dev/urandom | tr -d ' \n')"
Xvfb -displayfd 3 -screen 0 1024x768x24 -nolisten tcp -auth "$t/Xauthority" 3>display </dev/null >xvfb.log 2>&1 &
wait_for 60 test -s display || fail "Xvfb did not start: $(cat xvfb.log)"
export DISPLAY=:$(head -n 1 display)
xauth -q -f Xauthority add "$DISPLAY" MIT-MAGIC-COOKIE-1 "$(xauth -f Xauthority list :0 | awk '{ print $3 }')"
export XAUTHORITY=$t/Xauthority

! pactl info >/dev/null 2>&1 || fail "a sound server answers before run.sh ran"

# The window probe, in run.sh's prefix in place of the bench's.
probe() { WINEPREFIX=$prefix WINEARCH=win32 WINEDEBUG=-all timeout 100 wine "$probe" "$title" "$@"; }
# One click on a control of the top bar, the pointer coming from its corner
# (as point_at of desktop_lib.sh does on the bench).
click() {
  local x y w h v
  read -r x y w h v <<<"$(control "$1")"
  [ -n "${h:-}" ] || fail "no control $1 in the top bar"
  xdotool mousemove $((x + 1)) $((y + 1)) mousemove --sync $((x + w / 2)) $((y + h / 2)) click 1
}
key() { xdotool keydown "$1" sleep 0.1 keyup "$1"; }

cd work
write_settings
KORVO_FRAME_LOG=frames.txt setsid "$run_sh" </dev/null >"$t/run.log" 2>&1 &
runner=$!
wait_for 400 gui_is_shown || fail "Korvo's GUI did not open:"$'\n'"$(cat "$t/run.log")"
grep -q "starting your PulseAudio daemon" "$t/run.log" || fail "run.sh did not say it starts the sound server"
! xdotool search --name '^Audio Error$' >/dev/null 2>&1 || fail "Korvo showed an Audio Error"
pactl info >/dev/null 2>&1 || fail "no sound server answers after run.sh"

# Each page button once, the pointer not rested on it first.
for button in "1033 1032 options" "1041 1042 snapshots" "1031 1030 disk browser"; do
  read -r unlit lit name <<<"$button"
  click "$unlit"
  wait_for 60 control_visible "$lit" 1 || fail "one click did not open the $name page"
done
click 1035
wait_for 60 dialog_count_is 0 || fail "one click on Run did not run the machine"
wait_for 60 runs_for 2 || fail "the machine does not run: $(cat frames.txt)"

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
wait_for 60 gui_is_shown || fail "F12 did not open the GUI"
click 1036
WINEPREFIX=$prefix WINEDEBUG=-all timeout 100 wine "$post_close" "Quit..." 60 6 >/dev/null 2>&1 ||
  fail "one click on Quit did not ask"
runner_ended() { ! kill -0 "$runner" 2>/dev/null; }
wait_for 180 runner_ended || fail "Korvo did not end after Quit"
rc=0
wait "$runner" || rc=$?
[ $rc -eq 0 ] || fail "run.sh ended with $rc"
echo "run.sh started the sound server, and Korvo played through it and acted on one click"
