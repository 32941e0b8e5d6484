#!/usr/bin/env bash
# korvo.exe keeps its settings: started twice with a Korvo.ini that names
# EmuTOS as the active TOS ROM, it writes the file and the registry key
# HKLM\SOFTWARE\Korvo back at each exit with the same ROM list and values;
# started once more without the file, it loads the registry's copy and
# writes the file again from it.
set -euo pipefail
korvo=$1
post_close=$2
rom=$3
bench() { "$KORVO_BENCH" "$@"; }

[ -f "$rom" ] || { echo "no EmuTOS image at $rom"; exit 77; }
eval "$(bench env "$KORVO_BENCH_DIR")"
key='HKLM\SOFTWARE\Korvo'
forget_registry() { wine reg delete "$key" /f </dev/null >/dev/null 2>&1 || true; }
# The registry outlives this test in the bench: leave no settings for the
# next korvo.exe to find.
trap forget_registry EXIT
forget_registry

winrom="Z:${rom//\//\\}"
printf '%s\r\n' "[ROMS]" "Count=1" "ROM0=$winrom" "Active0=1" "[Graphics]" "bAskFullscreen=0" \
  "nCurrentSlot=4" "[Machine]" "bDacSound=0" "RAMSize=3" >Korvo.ini

run_korvo() {
  local id rc=0
  id=$(bench spawn "$KORVO_BENCH_DIR" -t 120 "$korvo")
  bench run "$KORVO_BENCH_DIR" -t 60 "$post_close" "Korvo v1.40b" 40 >/dev/null ||
    { echo "run $1: no main window"; exit 1; }
  bench wait "$KORVO_BENCH_DIR" "$id" -t 60 >/dev/null || rc=$?
  [ $rc -eq 0 ] || { echo "run $1: korvo.exe ended with $rc"; exit 1; }
}

fail=0
expect_file() { # the line (without its CR) in section $1
  local section=$1 line=$2
  # Through the environment: awk would read escapes into a -v value.
  S="[$section]" L=$line awk '{ sub(/\r$/, "") } /^\[/ { in_s = ($0 == ENVIRON["S"]) }
    in_s && $0 == ENVIRON["L"] { found = 1 } END { exit !found }' Korvo.ini ||
    { echo "run $run: no \"$line\" in [$section] of Korvo.ini"; fail=1; }
}
expect_registry() { # value name, type, data under the section's subkey
  local section=$1 name=$2 type=$3 data=$4
  wine reg query "$key\\$section" /v "$name" </dev/null 2>/dev/null | tr -d '\r' |
    grep -qiE "^ +$name +$type +$(printf '%s' "$data" | sed 's/[\\.]/\\&/g')\$" ||
    { echo "run $run: no $name $type $data in $key\\$section"; fail=1; }
}
check() {
  expect_file ROMS "Count=1"
  expect_file ROMS "ROM0=$winrom"
  expect_file ROMS "Active0=1"
  grep -c '^ROM' Korvo.ini | grep -qx 1 || { echo "run $run: the ROM is listed more than once"; fail=1; }
  expect_file Graphics "bAskFullscreen=0"
  expect_file Graphics "nCurrentSlot=-1"
  expect_file Machine "bDACSound=0"
  expect_file Machine "RAMSize=3"
  expect_file Disks "DriveA=KorvoDefault.ST"
  if grep -q '^bDacSound=' Korvo.ini; then echo "run $run: the old bDacSound line is still there"; fail=1; fi
  expect_registry ROMS Count REG_DWORD 0x1
  expect_registry ROMS ROM0 REG_SZ "$winrom"
  expect_registry ROMS Active0 REG_DWORD 0x1
  expect_registry Machine bDACSound REG_DWORD 0x0
  expect_registry Machine RAMSize REG_DWORD 0x3
  expect_registry Graphics bAskFullscreen REG_DWORD 0x0
}

for run in 1 2; do
  run_korvo $run
  check
done
rm Korvo.ini
run=3
run_korvo $run
[ -f Korvo.ini ] || { echo "run 3: no Korvo.ini written"; exit 1; }
check
[ $fail -eq 0 ] || exit 1
echo "korvo.exe kept its ROM list and settings in Korvo.ini and the registry over three runs"
