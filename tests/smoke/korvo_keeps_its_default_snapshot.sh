#!/usr/bin/env bash
# korvo.exe keeps the machine in its default snapshot: a first start without
# one opens the GUI on the disk browser and saves the snapshot at the exit;
# the next start loads it and, with "bDefautMemRun" off, opens the GUI on
# the snapshots page. The top bar shows which: the page's button is lit.
set -euo pipefail
korvo=$1
post_close=$2
probe=$3
rom=$4
bench() { "$KORVO_BENCH" "$@"; }

[ -f "$rom" ] || { echo "no EmuTOS image at $rom"; exit 77; }
eval "$(bench env "$KORVO_BENCH_DIR")"
# Each exit writes the settings to the registry too, which outlives this
# test in the bench: leave nothing there for the next korvo.exe to find.
forget_registry() { wine reg delete 'HKLM\SOFTWARE\Korvo' /f </dev/null >/dev/null 2>&1 || true; }
trap forget_registry EXIT
forget_registry
rm -rf MemoryShot Korvo.ini
winrom="Z:${rom//\//\\}"
printf '%s\r\n' "[ROMS]" "Count=1" "ROM0=$winrom" "Active0=1" "[Graphics]" "bAskFullscreen=0" \
  "[Machine]" "bDefautMemRun=0" >Korvo.ini

# The lit picture of a top bar button: visible (1) or not (0).
lit() { bench run "$KORVO_BENCH_DIR" -t 20 "$probe" "Korvo v1.40b" control "$1" 2>/dev/null | tr -d '\r' | awk '{print $5}'; }

run_korvo() { # run, lit control expected, unlit control that goes with it
  local id rc=0 shown=""
  id=$(bench spawn "$KORVO_BENCH_DIR" -t 120 "$korvo")
  for try in $(seq 80); do
    shown=$(lit "$2" || true)
    [ "$shown" = 1 ] && break
    sleep 0.5
  done
  [ "$shown" = 1 ] || { echo "run $1: the top bar's control $2 is not lit"; bench run "$KORVO_BENCH_DIR" -t 20 "$post_close" "Korvo v1.40b" 5 >/dev/null || true; exit 1; }
  [ "$(lit "$3")" = 0 ] || { echo "run $1: control $3 shows beside $2"; exit 1; }
  bench run "$KORVO_BENCH_DIR" -t 60 "$post_close" "Korvo v1.40b" 40 >/dev/null || { echo "run $1: no main window"; exit 1; }
  bench wait "$KORVO_BENCH_DIR" "$id" -t 60 >/dev/null || rc=$?
  [ $rc -eq 0 ] || { echo "run $1: korvo.exe ended with $rc"; exit 1; }
}

run_korvo 1 1030 1031 # the disk browser's button
[ -s MemoryShot/DefaultSnapshot.Korvo ] || { echo "no default snapshot after the first run"; exit 1; }
run_korvo 2 1042 1041 # the snapshots page's button
echo "korvo.exe saved its default snapshot at the exit and opened the snapshots page after loading it"
