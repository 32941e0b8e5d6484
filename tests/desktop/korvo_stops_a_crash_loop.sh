#!/usr/bin/env bash
# korvo.exe running EmuTOS cut to 3 KB: the image is accepted (its reset PC
# lies in its first bytes), but the machine crashes at every boot. After a
# bounded number of crashes it is stopped and the GUI opens with a message
# box that says so; the close box then ends the program with 0, leaving the
# crash log and no default snapshot of that machine.
#   korvo_stops_a_crash_loop.sh KORVO POST_CLOSE WINDOW_PROBE ROM
. "$(dirname "$0")/desktop_lib.sh"
. "$(dirname "$0")/message_box_lib.sh"

head -c 3072 "$rom" >cut.img
rom=$PWD/cut.img
write_settings

id=$(bench spawn "$KORVO_BENCH_DIR" -t 800 "$korvo")
wait_for 180 gui_is_shown || fail "the GUI did not open: $(dialogs)"
box_gone "TOS Error !" || fail "the cut image was refused: $(box_text "TOS Error !")"
point_at 1035 click
wait_for 180 box_shows "Crash !" || fail "the crash loop was not stopped: $(dialogs)"
text=$(box_text "Crash !")
grep -qF "The machine crashed 50 times in a row" <<<"$text" || fail "the message says: $text"
gui_is_shown || fail "the GUI is not open under the message: $(dialogs)"
press_ok "Crash !"
wait_for 60 box_gone "Crash !" || fail "the message stays"

close_main_window "$id"
[ -s crashLog.txt ] || fail "no crash log"
[ ! -e MemoryShot/DefaultSnapshot.Korvo ] || fail "the crashing machine was saved as the default snapshot"
echo "korvo.exe stopped the crash loop in its GUI with a message and did not keep the machine"
