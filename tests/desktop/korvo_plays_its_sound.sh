#!/usr/bin/env bash
# What korvo.exe plays reaches the host's sound device: on the bench, whose
# sound device is a null sink, the sink's monitor is recorded while a
# machine plays a 440 Hz square wave on the sound chip's channel A
# (ym_tone.s), and sox reads the recording back: its pitch is the chip's,
# and it is loud. The run ends through the GUI: F12, then Quit, answered Yes.
#   korvo_plays_its_sound.sh KORVO POST_CLOSE WINDOW_PROBE YM_TONE_ROM
. "$(dirname "$0")/desktop_lib.sh"

write_settings
id=$(bench spawn "$KORVO_BENCH_DIR" -t 600 KORVO_FRAME_LOG=frames.txt "$korvo")
wait_for 180 gui_is_shown || fail "the GUI did not open"
point_at 1035 click
wait_for 60 dialog_count_is 0 || fail "Run did not leave the GUI"
wait_for 60 runs_for 2 || fail "the machine does not run: $(cat frames.txt)"

# Four seconds of the sink's monitor, as 16-bit stereo at 44,100 Hz.
eval "$(bench env "$KORVO_BENCH_DIR")"
timeout 4 parec -d korvo.monitor --format=s16le --rate=44100 --channels=2 >tone.raw || true
[ -s tone.raw ] || fail "nothing was recorded from the sound device"
# The pitch from the rises through the middle (with some hysteresis) of the
# left channel: the periods between them, leaving out the gaps where Wine's
# mixing fell behind on a busy machine (more than one and a half times the
# middle period); the loudness from sox's statistics.
stats=$(sox -t raw -r 44100 -e signed -b 16 -c 2 tone.raw -n remix 1 stat 2>&1)
seconds=$(awk '/^Length \(seconds\):/ { print $3 }' <<<"$stats")
rms=$(awk '/^RMS +amplitude:/ { print $3 }' <<<"$stats")
frequency=$(sox -t raw -r 44100 -e signed -b 16 -c 2 tone.raw -t dat - remix 1 |
  awk '!/^;/ { if ($2 > 0.05 && s <= 0) { if (n++) print $1 - t; t = $1; s = 1 } else if ($2 < -0.05) s = -1 }' |
  sort -g | awk '{ p[NR] = $1 } END {
    m = p[int((NR + 1) / 2)]
    for (i = 1; i <= NR; i++) if (p[i] <= 1.5 * m) { n++; sum += p[i] }
    if (sum > 0) printf "%.1f\n", n / sum; else print 0 }')
echo "recorded: $seconds s at $frequency Hz, RMS amplitude ${rms:-?}"
awk -v t="${seconds:-0}" 'BEGIN { exit !(t >= 3) }' || fail "too little was recorded:"$'\n'"$stats"
awk -v f="$frequency" 'BEGIN { exit !(f >= 430 && f <= 450) }' || fail "the recording is not the chip's 440 Hz"
awk -v r="${rms:-0}" 'BEGIN { exit !(r >= 0.05) }' || fail "the recording is too quiet:"$'\n'"$stats"

press F12
wait_for 60 gui_is_shown || fail "F12 did not open the GUI"
point_at 1036 click
bench run "$KORVO_BENCH_DIR" -t 100 "$post_close" "Quit..." 60 6 >/dev/null || fail "Quit did not ask"
rc=0
bench wait "$KORVO_BENCH_DIR" "$id" -t 180 >/dev/null || rc=$?
[ $rc -eq 0 ] || fail "korvo.exe ended with $rc"
echo "korvo.exe's sound reaches the sound device at the chip's pitch"
