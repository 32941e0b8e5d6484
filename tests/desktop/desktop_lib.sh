# Shared by the desktop tests (sourced): korvo.exe started on the Wine bench
# in a folder of its own, and what the tests ask of its window. Every test
# takes the same first arguments: KORVO POST_CLOSE WINDOW_PROBE ROM; without
# the EmuTOS image it reports itself skipped.
korvo=$1
post_close=$2
probe=$3
rom=$4
[ -f "$rom" ] || { echo "no EmuTOS image at $rom"; exit 77; }

bench() { "$KORVO_BENCH" "$@"; }
fail() { echo "$*"; exit 1; }
title="Korvo v1.40b"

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

probe() { bench run "$KORVO_BENCH_DIR" -t 30 "$probe" "$title" "$@"; }

# The dialogs over the main window, one "X Y WIDTH HEIGHT" line each.
dialogs() { probe dialogs 2>/dev/null | tr -d '\r' | sort; }

# wait_for SECONDS COMMAND...: retries COMMAND every half second.
wait_for() {
  local tenths=$(($1 * 10))
  shift
  until "$@"; do
    tenths=$((tenths - 5))
    [ $tenths -gt 0 ] || return 1
    sleep 0.5
  done
}

dialog_count_is() { [ "$(dialogs | grep -c .)" -eq "$1" ]; }

# The GUI as the top bar (800 x 63 over the client's top) and a page under it.
gui_is_shown() {
  local d
  d=$(dialogs)
  grep -q '^0 0 800 63$' <<<"$d" && grep -qE '^0 63 [0-9]+ [0-9]+$' <<<"$d"
}

# A control of the top bar: "X Y WIDTH HEIGHT VISIBLE" on the screen.
control() { probe control "$1" 2>/dev/null | tr -d '\r'; }
control_visible() { [ "$(control "$1" | cut -d' ' -f5)" = "$2" ]; }

# Moves the pointer over a control's middle; with "click", clicks it too.
point_at() {
  local x y w h v
  read -r x y w h v <<<"$(control "$1")"
  [ -n "${h:-}" ] || fail "no control $1 in the top bar"
  eval "$(bench env "$KORVO_BENCH_DIR")"
  xdotool mousemove --sync $((x + w / 2)) $((y + h / 2))
  [ "${2:-}" != click ] || xdotool click 1
}

# A key held long enough for the machine's keyboard scan to see it.
press() {
  bench keydown "$KORVO_BENCH_DIR" "$@"
  sleep 0.3
  bench keyup "$KORVO_BENCH_DIR" "$@"
}

# The client area (800 x 600) out of a screenshot of the display.
client_shot() {
  local x y w h
  read -r x y w h <<<"$(probe client | tr -d '\r')"
  bench shot "$KORVO_BENCH_DIR" "$1.full.png"
  convert "$1.full.png" -crop "${w}x${h}+${x}+${y}" +repage "$1"
  rm -f "$1.full.png"
}

# Pixels of two pictures that differ by more than a little.
pixels_apart() { compare -metric AE -fuzz 8% "$1" "$2" null: 2>&1 | tr -dc '0-9'; }
