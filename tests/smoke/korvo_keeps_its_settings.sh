#!/usr/bin/env bash
# korvo.exe keeps its settings: started twice with a Korvo.ini that names
# EmuTOS as the active TOS ROM, it writes the file and the registry key
# HKLM\SOFTWARE\Korvo back at each exit with the same ROM list and values;
# started once more without the file, it loads the registry's copy and
# writes the file again from it.
#   korvo_keeps_its_settings.sh KORVO POST_CLOSE WINDOW_PROBE ROM
. "$(dirname "$0")/../desktop/desktop_lib.sh"

winrom=$(windows_path "$rom")
write_settings "nCurrentSlot=4" "[Machine]" "bDacSound=0" "RAMSize=3"

run_korvo() {
  local id rc=0
  id=$(bench spawn "$KORVO_BENCH_DIR" -t 400 "$korvo")
  bench run "$KORVO_BENCH_DIR" -t 200 "$post_close" "$title" 180 >/dev/null || fail "run $1: no main window"
  bench wait "$KORVO_BENCH_DIR" "$id" -t 180 >/dev/null || rc=$?
  [ $rc -eq 0 ] || fail "run $1: korvo.exe ended with $rc"
}

failed=0
expect_file() { # the line (without its CR) in section $1
  local section=$1 line=$2
  # Through the environment: awk would read escapes into a -v value.
  S="[$section]" L=$line awk '{ sub(/\r$/, "") } /^\[/ { in_s = ($0 == ENVIRON["S"]) }
    in_s && $0 == ENVIRON["L"] { found = 1 } END { exit !found }' Korvo.ini ||
    { echo "run $run: no \"$line\" in [$section] of Korvo.ini"; failed=1; }
}
expect_registry() { # value name, type, data under the section's subkey
  local section=$1 name=$2 type=$3 data=$4
  bench run "$KORVO_BENCH_DIR" -t 120 reg query "$settings_key\\$section" /v "$name" 2>/dev/null | tr -d '\r' |
    grep -qiE "^ +$name +$type +$(printf '%s' "$data" | sed 's/[\\.]/\\&/g')\$" ||
    { echo "run $run: no $name $type $data in $settings_key\\$section"; failed=1; }
}
check() {
  expect_file ROMS "Count=1"
  expect_file ROMS "ROM0=$winrom"
  expect_file ROMS "Active0=1"
  grep -c '^ROM' Korvo.ini | grep -qx 1 || { echo "run $run: the ROM is listed more than once"; failed=1; }
  expect_file Graphics "bAskFullscreen=0"
  expect_file Graphics "nCurrentSlot=-1"
  expect_file Machine "bDACSound=0"
  expect_file Machine "RAMSize=3"
  expect_file Disks "DriveA=KorvoDefault.ST"
  if grep -q '^bDacSound=' Korvo.ini; then echo "run $run: the old bDacSound line is still there"; failed=1; fi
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
[ -f Korvo.ini ] || fail "run 3: no Korvo.ini written"
check
[ $failed -eq 0 ] || exit 1
echo "korvo.exe kept its ROM list and settings in Korvo.ini and the registry over three runs"
