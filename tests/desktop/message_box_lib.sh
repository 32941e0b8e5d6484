# Shared by the desktop tests of korvo.exe's message boxes (sourced after
# desktop_lib.sh): a box found by its caption, its message read, its OK
# pressed.
box_text() { bench run "$KORVO_BENCH_DIR" -t 100 "$probe" "$1" text 2>/dev/null | tr -d '\r'; }
box_shows() { box_text "$1" >/dev/null; }
box_gone() { ! box_shows "$1"; }
press_ok() {
  bench run "$KORVO_BENCH_DIR" -t 100 "$post_close" "$1" 60 1 >/dev/null || fail "no box \"$1\" to close"
}
