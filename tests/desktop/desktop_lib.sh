# Shared by the tests of korvo.exe on the Wine bench (sourced): korvo.exe
# started in a folder of its own (tests/bench/bench_test.sh), and what the
# tests ask of its window. Every test takes the same first arguments:
# KORVO POST_CLOSE WINDOW_PROBE ROM; without the ROM it reports itself
# skipped.
. "$(dirname "${BASH_SOURCE[0]}")/../bench/bench_test.sh"
korvo=$1
post_close=$2
probe=$3
rom=$4
[ -f "$rom" ] || { echo "no EmuTOS image at $rom"; exit 77; }
title="Korvo v1.40b"

# Each exit of korvo.exe writes its settings to the registry, which it reads
# at a start in a folder without Korvo.ini; the registry lives as long as
# the bench: every test starts without that copy.
settings_key='HKLM\SOFTWARE\Korvo'
bench run "$KORVO_BENCH_DIR" -t 120 reg delete "$settings_key" /f >/dev/null 2>&1 || true
if bench run "$KORVO_BENCH_DIR" -t 120 reg query "$settings_key" >/dev/null 2>&1; then
  fail "the registry still holds korvo.exe's settings from an earlier test"
fi

# A fresh folder under the test's own, made current: Korvo makes its files
# (Korvo.ini, MemoryShot, crashLog.txt) in the current folder.
enter_fresh_folder() {
  rm -rf "$1"
  mkdir -p "$1"
  cd "$1"
}

# The image's path as korvo.exe sees it, on Wine's drive Z:.
windows_path() { echo "Z:${1//\//\\}"; }

# A Korvo.ini that names the EmuTOS image as the active TOS ROM and does
# not ask about full screen, plus any lines given ("[Section]", "key=value").
write_settings() {
  {
    printf '[ROMS]\r\nCount=1\r\nROM0=%s\r\nActive0=1\r\n' "$(windows_path "$rom")"
    printf '[Graphics]\r\nbAskFullscreen=0\r\nbFullscreen=0\r\n'
    local line
    for line in "$@"; do printf '%s\r\n' "$line"; done
  } >Korvo.ini
}

probe() { bench run "$KORVO_BENCH_DIR" -t 60 "$probe" "$title" "$@"; }

# The dialogs over the main window, one "X Y WIDTH HEIGHT" line each.
dialogs() { probe dialogs 2>/dev/null | tr -d '\r' | sort; }

dialog_count_is() { [ "$(dialogs | grep -c .)" -eq "$1" ]; }

# The GUI as the top bar (800 x 63 over the client's top) and a page under it.
gui_is_shown() {
  local d
  d=$(dialogs)
  grep -q '^0 0 800 63$' <<<"$d" && grep -qE '^0 63 [0-9]+ [0-9]+$' <<<"$d"
}

# The X windows of the display that korvo.exe shows, from the top of the
# stack down (xwininfo's order): the main window's line "main ID", its
# others' (the GUI's) "gui ID".
korvo_stack() {
  local main shown
  eval "$(bench env "$KORVO_BENCH_DIR")"
  main=$(xdotool search --onlyvisible --name "^$title\$" | head -n 1)
  shown=" $(xdotool search --onlyvisible --class '^korvo\.exe$' | tr '\n' ' ') "
  xwininfo -root -children | awk '$1 ~ /^0x/ { print $1 }' | while read -r w; do
    w=$((w))
    if [ "$w" = "$main" ]; then echo "main $w"; elif [[ $shown == *" $w "* ]]; then echo "gui $w"; fi
  done
}

# The GUI over the main window: the main window at the bottom of
# korvo.exe's windows, with a GUI window above it.
gui_over_main_window() {
  local stack
  stack=$(korvo_stack)
  [ "$(tail -n 1 <<<"$stack" | cut -d' ' -f1)" = main ] && grep -q '^gui ' <<<"$stack"
}

# close_main_window ID: the main window's close box, as a person ends
# Korvo; the program spawned as ID ends with 0.
close_main_window() {
  local rc=0
  bench run "$KORVO_BENCH_DIR" -t 100 "$post_close" "$title" 60 >/dev/null || fail "no main window to close"
  bench wait "$KORVO_BENCH_DIR" "$1" -t 180 >/dev/null || rc=$?
  [ $rc -eq 0 ] || fail "korvo.exe ended with $rc when closed"
}

# A control of the top bar: "X Y WIDTH HEIGHT VISIBLE" on the screen.
control() { probe control "$1" 2>/dev/null | tr -d '\r'; }
control_visible() { [ "$(control "$1" | cut -d' ' -f5)" = "$2" ]; }

# Moves the pointer over a control's middle; with "click", clicks it there
# on arrival. The pointer comes from the control's corner, as a person's
# comes from somewhere: one that an earlier step or test left on the middle
# would not move, and the top bar lights a button, and acts on its click,
# only once the pointer has moved over it.
point_at() {
  local x y w h v click=()
  read -r x y w h v <<<"$(control "$1")"
  [ -n "${h:-}" ] || fail "no control $1 in the top bar"
  [ "${2:-}" != click ] || click=(click 1)
  eval "$(bench env "$KORVO_BENCH_DIR")"
  xdotool mousemove $((x + 1)) $((y + 1)) mousemove --sync $((x + w / 2)) $((y + h / 2)) "${click[@]}"
}

# The client area (800 x 600) out of a screenshot of the display.
client_shot() {
  local x y w h
  read -r x y w h <<<"$(probe client | tr -d '\r')"
  bench shot "$KORVO_BENCH_DIR" "$1.full.png"
  convert "$1.full.png" -crop "${w}x${h}+${x}+${y}" +repage "$1"
  rm -f "$1.full.png"
}

# With KORVO_FRAME_LOG=frames.txt, korvo.exe adds a line "MILLISECONDS
# FRAMES SAMPLES" to frames.txt once a second (app/win32/winmain.cpp). The
# first line after Run: the frame count starts to move.
first_running_line() { awk 'NR == 1 { f = $2 } $2 != f { print NR; exit }' frames.txt 2>/dev/null; }

# runs_for LINES: the frame log has LINES lines after the first running one.
runs_for() {
  local first
  first=$(first_running_line)
  [ -n "$first" ] && [ $(($(grep -c . frames.txt) - first)) -ge "$1" ]
}

# Pixels of two pictures that differ by more than a little.
pixels_apart() { compare -metric AE -fuzz 8% "$1" "$2" null: 2>&1 | tr -dc '0-9'; }
