#!/usr/bin/env bash
# korvo.exe starts, opens its main window and runs until the window is
# closed, then ends with 0, leaving the default snapshot. A second copy
# started meanwhile shows that one already runs and ends with 0 too.
#   korvo_runs_and_closes.sh KORVO POST_CLOSE WINDOW_PROBE ROM
. "$(dirname "$0")/../desktop/desktop_lib.sh"
no=7

# The main window, not the question before it, which has the same title.
main_window_shows() { [ "$(probe client 2>/dev/null | tr -d '\r' | cut -d' ' -f3-)" = "800 600" ]; }

first=$(bench spawn "$KORVO_BENCH_DIR" -t 600 "$korvo")
# A first start (no Korvo.ini, no settings in the registry) asks about full
# screen: No.
bench run "$KORVO_BENCH_DIR" -t 200 "$post_close" "$title" 180 $no >/dev/null || fail "no full-screen question"
wait_for 180 main_window_shows || fail "no main window"

second=$(bench spawn "$KORVO_BENCH_DIR" -t 300 "$korvo")
bench run "$KORVO_BENCH_DIR" -t 200 "$post_close" "Already Running..." 180 >/dev/null ||
  fail "the second copy showed no \"Already Running...\" box"
rc=0
bench wait "$KORVO_BENCH_DIR" "$second" -t 120 || rc=$?
[ $rc -eq 0 ] || fail "the second copy ended with $rc"

bench run "$KORVO_BENCH_DIR" -t 100 "$post_close" "$title" 60 >/dev/null || fail "the main window went away"
rc=0
bench wait "$KORVO_BENCH_DIR" "$first" -t 180 || rc=$?
[ $rc -eq 0 ] || fail "korvo.exe ended with $rc"
[ -s MemoryShot/DefaultSnapshot.Korvo ] || fail "no default snapshot was saved at the exit"
head -c 4 MemoryShot/DefaultSnapshot.Korvo | grep -q MAIN || fail "the default snapshot does not start with MAIN"
echo "korvo.exe ran until its window closed, and a second copy did not start"
