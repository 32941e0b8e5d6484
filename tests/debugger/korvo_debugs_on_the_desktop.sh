#!/usr/bin/env bash
# korvo.exe's debugger as a user meets it on the desktop. Started with
# "-debug", the top bar shows the debugger's button; a click on it opens the
# debugger page under the top bar with its panes drawn: the registers in the
# panes' colour, the disassembly with the PC's line highlighted. F6 steps,
# and the disassembly pane changes with the highlight; the close box ends
# the program with 0. Started without "-debug", the button is not there.
#   korvo_debugs_on_the_desktop.sh KORVO POST_CLOSE WINDOW_PROBE ROM
# (ROM: the small machine of debug_machine.s)
. "$(dirname "$0")/../desktop/desktop_lib.sh"
top=$PWD

# The screen pixels of a control, cut out of a screenshot of the display.
control_shot() {
  local x y w h v
  read -r x y w h v <<<"$(control "$1")"
  [ -n "${h:-}" ] || fail "no control $1"
  bench shot "$KORVO_BENCH_DIR" "$2.full.png"
  convert "$2.full.png" -crop "${w}x${h}+${x}+${y}" +repage "$2"
  rm -f "$2.full.png"
}

# Pixels of a picture in one colour.
pixels_of() { convert "$1" -fill black +opaque "$2" -fill white -opaque "$2" -format '%[fx:int(mean*w*h+0.5)]' info:; }

close_korvo() {
  read -r cx cy <<<"$(probe close | tr -d '\r')"
  [ -n "${cy:-}" ] || fail "the window has no close box"
  bench click "$KORVO_BENCH_DIR" "$cx" "$cy"
  local rc=0
  bench wait "$KORVO_BENCH_DIR" "$1" -t 180 >/dev/null || rc=$?
  [ $rc -eq 0 ] || fail "korvo.exe ended with $rc after its close box"
}

# The register pane shows its text, the disassembly pane the PC's line.
registers_drawn() {
  control_shot 1128 registers.png
  [ "$(pixels_of registers.png '#C8C8FF')" -gt 500 ]
}
pc_line_drawn() {
  control_shot 1127 before.png
  [ "$(pixels_of before.png '#32327F')" -gt 2000 ]
}
# The disassembly pane is no longer the picture before.png.
disassembly_moved() {
  control_shot 1127 after.png
  [ "$(pixels_apart before.png after.png)" -gt 100 ]
}

enter_fresh_folder "$top/debugger"
write_settings
id=$(bench spawn "$KORVO_BENCH_DIR" -t 600 "$korvo" -debug)
wait_for 180 gui_is_shown || fail "the GUI did not open: $(dialogs)"
control_visible 1038 1 && control_visible 1039 0 || fail "the debugger's button does not show with -debug"

point_at 1038 click
wait_for 60 control_visible 1127 1 || fail "the debugger page did not open"
control_visible 1039 1 || fail "the debugger's button is not lit under its page"
gui_is_shown || fail "the page is not under the top bar: $(dialogs)"

wait_for 60 registers_drawn || fail "the register pane shows no text"
wait_for 60 pc_line_drawn || fail "the disassembly pane shows no PC line"

press F6 F6
wait_for 60 disassembly_moved || fail "F6 did not move the highlight"
close_korvo "$id"

enter_fresh_folder "$top/plain"
write_settings
id=$(bench spawn "$KORVO_BENCH_DIR" -t 600 "$korvo")
wait_for 180 gui_is_shown || fail "the GUI did not open without -debug"
control_visible 1038 0 && control_visible 1039 0 || fail "the debugger's button shows without -debug"
close_korvo "$id"
echo "korvo.exe -debug showed the debugger's button and page, and stepped; without -debug no button"
