#!/usr/bin/env bash
# korvo.exe given a TOS image whose reset PC lies outside it (EmuTOS with
# its PC moved into the ROM area above it): the image is not loaded, and
# the GUI opens with a message box that names the image and says why. Run
# then refuses to run without a TOS ROM, and the close box ends the program
# with 0.
#   korvo_refuses_a_rom_that_cannot_start.sh KORVO POST_CLOSE WINDOW_PROBE ROM
. "$(dirname "$0")/desktop_lib.sh"
. "$(dirname "$0")/message_box_lib.sh"

# The reset PC's high byte from $E0 to $FC: outside the image at $E00000.
cp "$rom" moved.img
printf '\374' | dd of=moved.img bs=1 seek=5 conv=notrunc status=none
rom=$PWD/moved.img
write_settings

id=$(bench spawn "$KORVO_BENCH_DIR" -t 800 "$korvo")
wait_for 180 box_shows "TOS Error !" || fail "no message about the TOS image: $(dialogs)"
text=$(box_text "TOS Error !")
grep -qF "$(windows_path "$rom") is not a TOS image (its reset PC lies outside the image)." <<<"$text" ||
  fail "the message says: $text"
gui_is_shown || fail "the GUI is not open under the message: $(dialogs)"
press_ok "TOS Error !"
wait_for 60 box_gone "TOS Error !" || fail "the message stays"
# What the box covered is drawn again, the GUI back over the picture, before
# a person's next click.
wait_for 60 gui_over_main_window || fail "the GUI is not over the window after the message: $(korvo_stack)"

point_at 1035 click
wait_for 60 box_shows "Can't run..." || fail "Run did not refuse to run without a TOS ROM"
press_ok "Can't run..."
wait_for 60 gui_is_shown || fail "the GUI went away: $(dialogs)"

close_main_window "$id"
echo "korvo.exe refused the TOS image, said why over its GUI and refused to run"
