#!/usr/bin/env bash
# korvo.exe keeps the machine in its default snapshot: a first start without
# one opens the GUI on the disk browser and saves the snapshot at the exit;
# the next start loads it and, with "bDefautMemRun" off, opens the GUI on
# the snapshots page. The top bar shows which: the page's button is lit.
#   korvo_keeps_its_default_snapshot.sh KORVO POST_CLOSE WINDOW_PROBE ROM
. "$(dirname "$0")/../desktop/desktop_lib.sh"

write_settings "[Machine]" "bDefautMemRun=0"

run_korvo() { # run, lit control expected, unlit control that goes with it
  local id rc=0
  id=$(bench spawn "$KORVO_BENCH_DIR" -t 400 "$korvo")
  wait_for 180 control_visible "$2" 1 || fail "run $1: the top bar's control $2 is not lit"
  control_visible "$3" 0 || fail "run $1: control $3 shows beside $2"
  bench run "$KORVO_BENCH_DIR" -t 100 "$post_close" "$title" 60 >/dev/null || fail "run $1: no main window"
  bench wait "$KORVO_BENCH_DIR" "$id" -t 180 >/dev/null || rc=$?
  [ $rc -eq 0 ] || fail "run $1: korvo.exe ended with $rc"
}

run_korvo 1 1030 1031 # the disk browser's button
[ -s MemoryShot/DefaultSnapshot.Korvo ] || fail "no default snapshot after the first run"
run_korvo 2 1042 1041 # the snapshots page's button
echo "korvo.exe saved its default snapshot at the exit and opened the snapshots page after loading it"
