#!/usr/bin/env bash
# korvo.exe starts, opens its main window and runs until the window is
# closed, then ends with 0, leaving the default snapshot. A second copy
# started meanwhile shows that one already runs and ends with 0 too.
set -euo pipefail
rm -f MemoryShot/DefaultSnapshot.Korvo
korvo=$1
post_close=$2
bench() { "$KORVO_BENCH" "$@"; }
no=7

first=$(bench spawn "$KORVO_BENCH_DIR" -t 120 "$korvo")
# A first start asks about full screen: No.
bench run "$KORVO_BENCH_DIR" -t 60 "$post_close" "Korvo v1.40b" 40 $no >/dev/null ||
  { echo "no full-screen question"; exit 1; }
sleep 1
bench run "$KORVO_BENCH_DIR" -t 60 "$post_close" "Korvo v1.40b" 40 0 >/dev/null ||
  { echo "no main window"; exit 1; }

second=$(bench spawn "$KORVO_BENCH_DIR" -t 60 "$korvo")
bench run "$KORVO_BENCH_DIR" -t 60 "$post_close" "Already Running..." 40 >/dev/null ||
  { echo "the second copy showed no \"Already Running...\" box"; exit 1; }
rc=0
bench wait "$KORVO_BENCH_DIR" "$second" -t 60 || rc=$?
[ $rc -eq 0 ] || { echo "the second copy ended with $rc"; exit 1; }

bench run "$KORVO_BENCH_DIR" -t 60 "$post_close" "Korvo v1.40b" 40 >/dev/null ||
  { echo "the main window went away"; exit 1; }
rc=0
bench wait "$KORVO_BENCH_DIR" "$first" -t 60 || rc=$?
[ $rc -eq 0 ] || { echo "korvo.exe ended with $rc"; exit 1; }
[ -s MemoryShot/DefaultSnapshot.Korvo ] || { echo "no default snapshot was saved at the exit"; exit 1; }
head -c 4 MemoryShot/DefaultSnapshot.Korvo | grep -q MAIN || { echo "the default snapshot does not start with MAIN"; exit 1; }
echo "korvo.exe ran until its window closed, and a second copy did not start"
