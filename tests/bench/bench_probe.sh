#!/usr/bin/env bash
# The bench shows a window, photographs it and delivers keys and clicks to it.
#   bench_probe.sh BENCH_PROBE
. "$(dirname "$0")/bench_test.sh"
probe=$1

id=$(bench spawn "$KORVO_BENCH_DIR" -t 300 "$probe")
bench window "$KORVO_BENCH_DIR" "Korvo bench probe" -t 120 >/dev/null || fail "the probe window did not show"

# The screenshot covers the whole 1024x768 display and shows the red window.
pixel=none
red_at_160_120() {
  bench shot "$KORVO_BENCH_DIR" probe.png
  pixel=$(convert probe.png -format '%[fx:int(255*p{160,120}.r)],%[fx:int(255*p{160,120}.g)],%[fx:int(255*p{160,120}.b)]' info:)
  [ "$pixel" = 255,0,0 ]
}
wait_for 60 red_at_160_120 || fail "the probe window is not on the screenshot (pixel $pixel)"
size=$(identify -format '%wx%h' probe.png)
[ "$size" = 1024x768 ] || fail "screenshot is $size, not 1024x768"

press F12
bench click "$KORVO_BENCH_DIR" 100 100
rc=0
bench wait "$KORVO_BENCH_DIR" "$id" -t 120 || rc=$?
[ $rc -eq 0 ] || fail "the probe ended with $rc (3: it saw no F12 and click in time, 4: the click was elsewhere)"
