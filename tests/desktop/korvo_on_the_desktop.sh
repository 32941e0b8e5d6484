#!/usr/bin/env bash
# korvo.exe as a user meets it. Started with a Korvo.ini that names the
# EmuTOS image, it opens the GUI: the top bar over the client's top and the
# disk browser under it, with the disk browser's button lit and, without
# "-debug", no debugger button; the pointer over Run lights it. Run leaves the GUI
# and EmuTOS's desktop shows in the window, the very picture the headless
# runner draws of the same ROM. Keys reach the machine: Alt+A opens EmuTOS's
# alert about drive A, as it does in the headless runner, and Return closes
# it. F12 opens the GUI again and Run returns to the machine. The close box
# ends the program with 0, and the settings are written.
#   korvo_on_the_desktop.sh KORVO POST_CLOSE WINDOW_PROBE ROM HEADLESS
. "$(dirname "$0")/desktop_lib.sh"
headless=$5

# The pictures to hold the window against, from the headless runner: the
# desktop, and the desktop after Alt+A.
mkdir headless
printf '400 key down LMENU\n405 key down A\n410 key up A\n415 key up LMENU\n' >headless/alt_a.txt
(cd headless &&
  bench run "$KORVO_BENCH_DIR" -t 300 "$headless" --rom "$(windows_path "$rom")" --frames 500 --screen-out desktop.ppm &&
  bench run "$KORVO_BENCH_DIR" -t 300 "$headless" --rom "$(windows_path "$rom")" --frames 600 --input alt_a.txt \
    --screen-out alert.ppm) >/dev/null || fail "the headless runner did not draw EmuTOS"

# The window shows a picture: all but a few pixels as the headless one (the
# pointer may have moved).
shows() {
  client_shot now.png
  [ "$(pixels_apart now.png "$1")" -lt 2000 ]
}

write_settings
id=$(bench spawn "$KORVO_BENCH_DIR" -t 800 "$korvo")
wait_for 180 gui_is_shown || fail "the GUI did not open: $(dialogs)"
control_visible 1031 0 && control_visible 1030 1 || fail "the disk browser's button is not lit under its page"
control_visible 1038 0 && control_visible 1039 0 || fail "the debugger's button shows without -debug"

point_at 1035
wait_for 60 control_visible 1034 1 || fail "Run does not light under the pointer"
control_visible 1035 0 || fail "Run shows both its pictures"
point_at 1035 click
wait_for 60 dialog_count_is 0 || fail "Run did not leave the GUI"
wait_for 180 shows headless/desktop.ppm || fail "EmuTOS's desktop did not show ($(pixels_apart now.png headless/desktop.ppm) pixels apart)"

press alt+a
wait_for 60 shows headless/alert.ppm || fail "Alt+A did not open EmuTOS's alert"
press Return
wait_for 60 shows headless/desktop.ppm || fail "Return did not close the alert"

press F12
wait_for 60 gui_is_shown || fail "F12 did not open the GUI"
point_at 1035 click
wait_for 60 dialog_count_is 0 || fail "Run did not return to the machine"
wait_for 60 shows headless/desktop.ppm || fail "the desktop did not come back"

# The close box: from the GUI, where the mouse is the window's again.
press F12
wait_for 60 gui_is_shown || fail "F12 did not open the GUI the second time"
read -r cx cy <<<"$(probe close | tr -d '\r')"
[ -n "${cy:-}" ] || fail "the window has no close box"
bench click "$KORVO_BENCH_DIR" "$cx" "$cy"
rc=0
bench wait "$KORVO_BENCH_DIR" "$id" -t 180 >/dev/null || rc=$?
[ $rc -eq 0 ] || fail "korvo.exe ended with $rc after its close box"
grep -q '^RAMSize=' Korvo.ini || fail "the settings were not written at the exit"
echo "korvo.exe showed EmuTOS, took keys, switched to the GUI and back, and closed"
