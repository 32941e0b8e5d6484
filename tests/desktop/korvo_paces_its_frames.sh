#!/usr/bin/env bash
# Waiting for room in the sound ring is what holds korvo.exe to the ST's 50
# frames a second: a machine in 50 Hz mode (pal_idle.s) emulates one frame
# for every 882 samples that the sound device plays, within 3 % over ten
# seconds: 50 frames a second on a device that plays 44,100 samples a
# second. (The bench's device is Wine's, over a null sink; on a busy
# machine Wine's mixing can fall behind real time, and the emulation with
# it.) Without a sound device (the sound server out of reach: the start-up
# says so and goes on silent) nothing holds it back and it runs faster than
# 50 frames a second. Each run ends through the GUI: F12, then Quit,
# answered Yes.
#   korvo_paces_its_frames.sh KORVO POST_CLOSE WINDOW_PROBE PAL_IDLE_ROM
. "$(dirname "$0")/desktop_lib.sh"
top=$PWD

# rates FIRST_LINE SPAN_LINES: the frames and the sound device's samples a
# second between two lines of the frame log.
rates() {
  awk -v a="$1" -v b="$(($1 + $2))" 'NR == a { t0 = $1; f0 = $2; s0 = $3 } NR == b { t1 = $1; f1 = $2; s1 = $3 }
    END { if (t1 > t0) printf "%.2f %.0f\n", (f1 - f0) * 1000 / (t1 - t0), (s1 - s0) * 1000 / (t1 - t0); else print 0, 0 }' frames.txt
}

# run_for LINES [NAME=VALUE...]: korvo.exe started, Run clicked, left to run
# until its frame log (frames.txt, a line a second) has LINES lines after
# the first running one, then closed.
run_for() {
  local lines=$1 id rc=0
  shift
  id=$(bench spawn "$KORVO_BENCH_DIR" -t 800 KORVO_FRAME_LOG=frames.txt "$@" "$korvo")
  if [ -n "${answer_audio_error:-}" ]; then
    bench run "$KORVO_BENCH_DIR" -t 200 "$post_close" "Audio Error" 180 1 >/dev/null ||
      fail "the start-up did not say that it has no sound"
  fi
  wait_for 180 gui_is_shown || fail "the GUI did not open"
  point_at 1035 click
  wait_for 60 dialog_count_is 0 || fail "Run did not leave the GUI"
  wait_for $((lines * 4 + 60)) runs_for "$lines" || fail "the frame log has too few lines after Run: $(cat frames.txt)"
  press F12
  wait_for 60 gui_is_shown || fail "F12 did not open the GUI"
  point_at 1036 click
  bench run "$KORVO_BENCH_DIR" -t 100 "$post_close" "Quit..." 60 6 >/dev/null || fail "Quit did not ask"
  bench wait "$KORVO_BENCH_DIR" "$id" -t 180 >/dev/null || rc=$?
  [ $rc -eq 0 ] || fail "korvo.exe ended with $rc"
}

enter_fresh_folder "$top/paced"
write_settings
run_for 12
# The first line after Run is left out.
first=$(first_running_line)
read -r paced device <<<"$(rates $((first + 1)) 10)"
echo "paced by the sound: $paced frames a second while the sound device played $device samples a second"
awk -v r="$paced" -v s="$device" 'BEGIN { exit !(s > 0 && r * 882 / s >= 0.97 && r * 882 / s <= 1.03) }' ||
  fail "not a frame for every 882 samples within 3 %: $(cat frames.txt)"

enter_fresh_folder "$top/unpaced"
write_settings
answer_audio_error=1 run_for 8 PULSE_SERVER=unix:/nonexistent
first=$(first_running_line)
read -r unpaced device <<<"$(rates $((first + 1)) 6)"
echo "without a sound device: $unpaced frames a second"
# As fast as the display lets it, which on a busy bench can be little more
# than the ST's own rate: clear of the paced run's band all the same.
awk -v r="$unpaced" 'BEGIN { exit !(r > 55) }' || fail "without the sound's pacing it does not run faster: $(cat frames.txt)"
echo "the sound ring holds korvo.exe to its sound device: a frame for every 882 samples it plays"
