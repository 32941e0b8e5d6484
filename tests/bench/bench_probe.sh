#!/usr/bin/env bash
# The bench shows a window, photographs it and delivers keys and clicks to it.
set -euo pipefail
probe=$1
out=$2
bench() { "$KORVO_BENCH" "$1" "$KORVO_BENCH_DIR" "${@:2}"; }
mkdir -p "$out"

id=$(bench spawn -t 60 "$probe")
bench window "Korvo bench probe" -t 30 >/dev/null

# The screenshot covers the whole 1024x768 display and shows the red window.
for try in $(seq 50); do
  bench shot "$out/probe.png"
  pixel=$(convert "$out/probe.png" -format '%[fx:int(255*p{160,120}.r)],%[fx:int(255*p{160,120}.g)],%[fx:int(255*p{160,120}.b)]' info:)
  [ "$pixel" = 255,0,0 ] && break
  sleep 0.1
done
size=$(identify -format '%wx%h' "$out/probe.png")
[ "$size" = 1024x768 ] || { echo "screenshot is $size, not 1024x768"; exit 1; }
[ "$pixel" = 255,0,0 ] || { echo "the probe window is not on the screenshot (pixel $pixel)"; exit 1; }

bench key F12
bench click 100 100
bench wait "$id" -t 30
