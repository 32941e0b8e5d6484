#!/usr/bin/env bash
# No key press is lost or doubled between the host and the keyboard
# processor: key_count.s counts the make and break codes it reads from the
# keyboard ACIA and shows the counts as the picture's colour. Taps held 5,
# 20, 60 and 150 ms, and two keys pressed within a frame, each count once,
# tap by tap, in korvo.exe on the bench; the headless runner given the same
# taps as a script (frames of 20 ms) ends with the same counts.
#   korvo_counts_every_key.sh KORVO POST_CLOSE WINDOW_PROBE KEY_COUNT_ROM HEADLESS
. "$(dirname "$0")/desktop_lib.sh"
headless=$5

# The taps: the keys pressed together (xdotool names, whose DirectInput
# names are the same in capitals) and how long they are held, in ms.
taps=("a 5" "s 20" "d 60" "f 150" "g,h 60")

# The counts a picture shows: "MAKES BREAKS" from its red and green, or
# "none" while its blue is not full (not the ROM's picture).
counts_in() {
  local r g b
  read -r r g b <<<"$(convert "$1" -crop "1x1+$2+$3" -format '%[fx:int(255*r+.5)] %[fx:int(255*g+.5)] %[fx:int(255*b+.5)]' info:)"
  if [ "$b" -lt 200 ]; then echo none; else echo "$(((r + 16) / 33)) $(((g + 16) / 33))"; fi
}

# The same taps for the headless runner, 30 frames apart from frame 100.
frame=100
script=
for tap in "${taps[@]}"; do
  read -r keys ms <<<"$tap"
  for k in ${keys//,/ }; do script+="$frame key down ${k^^}"$'\n'; done
  for k in ${keys//,/ }; do script+="$((frame + ms / 20)) key up ${k^^}"$'\n'; done
  frame=$((frame + 30))
done
printf '%s' "$script" >taps.txt
bench run "$KORVO_BENCH_DIR" -t 300 "$headless" --rom "$(windows_path "$rom")" --frames $((frame + 20)) \
  --input taps.txt --screen-out headless.ppm >/dev/null || fail "the headless runner did not run the ROM"
expected=$(counts_in headless.ppm 400 300)

write_settings
id=$(bench spawn "$KORVO_BENCH_DIR" -t 800 KORVO_FRAME_LOG=frames.txt "$korvo")
wait_for 180 gui_is_shown || fail "the GUI did not open: $(dialogs)"
point_at 1035 click
wait_for 60 dialog_count_is 0 || fail "Run did not leave the GUI"

shows() {
  client_shot now.png
  [ "$(counts_in now.png 400 300)" = "$1" ]
}
wait_for 60 shows "0 0" || fail "the ROM's picture did not show ($(counts_in now.png 400 300))"

eval "$(bench env "$KORVO_BENCH_DIR")"
n=0
for tap in "${taps[@]}"; do
  read -r keys ms <<<"$tap"
  keys=${keys//,/ }
  xdotool keydown --delay 0 $keys sleep "$(awk -v ms="$ms" 'BEGIN { printf "%.3f", ms / 1000 }')" keyup --delay 0 $keys
  n=$((n + $(wc -w <<<"$keys")))
  wait_for 60 shows "$n $n" || fail "after keys $keys held $ms ms: makes and breaks $(counts_in now.png 400 300), not $n $n"
done
# A second of the machine's time later (50 frames, from the frame log's
# last line; under load a second of it can take longer), the counts are
# the same.
frames_now() {
  local f
  f=$(tail -n 1 frames.txt 2>/dev/null | cut -d' ' -f2) || true
  echo "${f:-0}"
}
later=$(($(frames_now) + 50))
frames_past() { [ "$(frames_now)" -ge "$later" ]; }
wait_for 60 frames_past || fail "the machine stopped running: $(tail -n 3 frames.txt)"
shows "$n $n" || fail "the counts changed later: $(counts_in now.png 400 300)"
[ "$expected" = "$n $n" ] || fail "the headless runner counted $expected for the same taps, not $n $n"

press F12
wait_for 60 gui_is_shown || fail "F12 did not open the GUI"
close_main_window "$id"
echo "every tap counted once: $n makes and $n breaks, in korvo.exe and in the headless runner"
