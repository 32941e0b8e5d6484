#!/usr/bin/env bash
# korvo.exe's pages as a user meets them. Run leaves the GUI for EmuTOS;
# F12 brings back the top bar with a page under it; each page button of the
# top bar opens its page, whose controls the screen shows over the picture
# (a screenshot of each is kept in the test's folder); Run returns to the
# machine, and closing the window ends the program.
#   korvo_shows_its_pages.sh KORVO POST_CLOSE WINDOW_PROBE ROM
. "$(dirname "$0")/../desktop/desktop_lib.sh"

# The part of the display's screenshot that a control covers: its mean
# brightness, from 0 (black) to 100.
brightness() {
  local x y w h v
  read -r x y w h v <<<"$(control "$2")"
  [ -n "${h:-}" ] || { echo 0; return; }
  convert "$1" -crop "${w}x${h}+${x}+${y}" +repage -colorspace Gray -format '%[fx:int(100*mean)]' info:
}

# Every control of a page shows over the picture on a screenshot FILE.
page_shows() {
  local c b
  bench shot "$KORVO_BENCH_DIR" "$1"
  for c in "${@:2}"; do
    b=$(brightness "$1" "$c")
    [ "$b" -gt 50 ] || { dim="control $c (brightness $b)"; return 1; }
  done
}

write_settings
id=$(bench spawn "$KORVO_BENCH_DIR" -t 600 KORVO_FRAME_LOG=frames.txt "$korvo")
wait_for 180 gui_is_shown || fail "the GUI did not open: $(dialogs)"
point_at 1035 click
wait_for 60 dialog_count_is 0 || fail "Run did not leave the GUI"
wait_for 60 runs_for 2 || fail "the machine does not run: $(cat frames.txt)"
press F12
wait_for 60 gui_is_shown || fail "F12 did not open the top bar and a page: $(dialogs)"

# Each page: its button in the top bar, a push button that only it has, and
# the push buttons it shows.
pages=(
  "disk 1031 1007 1006 1170 1169"
  "options 1033 1053 1054 1052"
  "snapshots 1041 1165 1171 1168"
)
for page in "${pages[@]}"; do
  read -r name button marker others <<<"$page"
  point_at "$button" click
  wait_for 60 control_visible "$marker" 1 || fail "the $name page did not open"
  wait_for 60 page_shows "$name.png" $marker $others ||
    fail "$dim of the $name page does not show over the picture"
done

point_at 1035 click
wait_for 60 dialog_count_is 0 || fail "Run did not return to the machine"

close_main_window "$id"
echo "F12 opened the top bar, each page showed its controls, Run returned to the machine"
