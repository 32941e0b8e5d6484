# Shared by the desktop tests of korvo.exe's message boxes (sourced after
# desktop_lib.sh): a box found by its caption, its message read, its OK
# pressed; and the end of the test, pass or fail, which closes whatever box
# and window korvo.exe (spawned as $id) still shows and leaves no settings
# in the bench's registry, where each exit of korvo.exe also writes them.
eval "$(bench env "$KORVO_BENCH_DIR")"

box_text() { bench run "$KORVO_BENCH_DIR" -t 30 "$probe" "$1" text 2>/dev/null | tr -d '\r'; }
box_shows() { box_text "$1" >/dev/null; }
box_gone() { ! box_shows "$1"; }
press_ok() { bench run "$KORVO_BENCH_DIR" -t 30 "$post_close" "$1" 10 1 >/dev/null || fail "no box \"$1\" to close"; }

# The pointer onto the top bar's Run until it lights, then the click. It
# comes from the button's corner, so that it moves even when an earlier
# test left it on the button's middle.
click_run() {
  local x y w h v
  read -r x y w h v <<<"$(control 1035)"
  [ -n "${h:-}" ] || fail "no Run button in the top bar"
  xdotool mousemove $((x + 1)) $((y + 1))
  point_at 1035
  wait_for 10 control_visible 1034 1 || fail "Run does not light under the pointer"
  xdotool click 1
}

id=
finish_boxes() {
  if [ -n "$id" ] && ! bench wait "$KORVO_BENCH_DIR" "$id" -t 1 >/dev/null 2>&1; then
    local box
    for box in "$@"; do
      bench run "$KORVO_BENCH_DIR" -t 10 "$post_close" "$box" 1 1 >/dev/null 2>&1 || true
    done
    bench run "$KORVO_BENCH_DIR" -t 10 "$post_close" "$title" 2 >/dev/null 2>&1 || true
    bench wait "$KORVO_BENCH_DIR" "$id" -t 30 >/dev/null 2>&1 || true
  fi
  wine reg delete 'HKLM\SOFTWARE\Korvo' /f </dev/null >/dev/null 2>&1 || true
}
