#!/usr/bin/env bash
# korvo.exe's GUI stays usable whatever the user clicks: every button of
# the top bar acts on one click, the pointer taken straight to it and not
# rested there; after a click on the main window's caption, after another
# window was active and the main window is clicked again, and after each of
# the debugger's three dialogs (G, M, T) closed with Return or with Escape,
# the top bar and the page are still over the picture: a page button opens
# its page and Run runs the machine.
#   korvo_keeps_its_gui_on_top.sh KORVO POST_CLOSE WINDOW_PROBE ROM
. "$(dirname "$0")/../desktop/desktop_lib.sh"

# The top bar's buttons: unlit picture, lit picture.
disk="1031 1030"
options="1033 1032"
snapshots="1041 1042"
debugger="1038 1039"
run=1035
quit=1036

# One click on a page button: its page opens, the button lit under it.
opens() {
  local unlit lit
  read -r unlit lit <<<"$1"
  point_at "$unlit" click
  wait_for 60 control_visible "$lit" 1 || fail "one click on button $unlit did not open its page ($2)"
}

# One click on Run leaves the GUI for the machine; F12 brings it back.
runs() {
  point_at $run click
  wait_for 60 dialog_count_is 0 || fail "one click on Run did not run the machine ($1)"
  press F12
  wait_for 60 gui_is_shown || fail "F12 did not open the GUI again ($1)"
}

# The window's own title bar, clicked once near its right end, left of the
# close box (another window may cover the rest); the GUI back over the
# window activated by it.
click_caption() {
  local x y w h
  read -r x y w h <<<"$(probe client | tr -d '\r')"
  eval "$(bench env "$KORVO_BENCH_DIR")"
  xdotool mousemove --sync $((x + w - 35)) $((y - 8)) click 1
  wait_for 60 main_window_focused || fail "a click on the caption did not activate the window ($1)"
  wait_for 60 gui_over_main_window || fail "the GUI is not over the window after a click on its caption ($1): $(korvo_stack)"
}

focused() { [ "$(xdotool getwindowfocus 2>/dev/null)" = "$1" ]; }
main_window_focused() { focused "$(xdotool search --onlyvisible --name "^$title\$" | head -n 1)"; }

window_gone() { ! xdotool search --onlyvisible --name "^$1\$" >/dev/null 2>&1; }

write_settings
id=$(bench spawn "$KORVO_BENCH_DIR" -t 1000 "$korvo" -debug)
wait_for 180 gui_is_shown || fail "the GUI did not open: $(dialogs)"

# Every button of the top bar, once each.
opens "$options" "from the start"
opens "$snapshots" "from the start"
opens "$debugger" "from the start"
opens "$disk" "from the start"
runs "from the start"
point_at $quit click
bench run "$KORVO_BENCH_DIR" -t 100 "$post_close" "Quit..." 60 7 >/dev/null || fail "one click on Quit did not ask"
wait_for 60 window_gone "Quit..." || fail "the question did not close"

click_caption "the first time"
opens "$options" "after a click on the caption"
runs "after a click on the caption"

# Another window of the bench takes the desktop, then the main window is
# clicked again.
bench spawn "$KORVO_BENCH_DIR" -t 600 notepad >/dev/null
notepad=$(bench window "$KORVO_BENCH_DIR" "Untitled - Notepad" -t 180) || fail "no other window to activate"
wait_for 60 focused "$notepad" || fail "the other window did not become active"
click_caption "after another window was active"
opens "$snapshots" "after another window was active"
runs "after another window was active"
bench run "$KORVO_BENCH_DIR" -t 100 "$post_close" "Untitled - Notepad" 60 >/dev/null || fail "no other window to close"

# The debugger's dialogs: G and M ask for an address, T for a count of
# NOPs, whose Return starts a debug run that F12 stops. (Their titles are
# searched as patterns.)
for dialog in "g Set Memory Address" "m Set Memory Address" "t NOP to reach \\(decimal\\)"; do
  read -r key name <<<"$dialog"
  for answer in Return Escape; do
    what="after the $key dialog closed with $answer"
    opens "$debugger" "$what"
    press "$key"
    bench window "$KORVO_BENCH_DIR" "$name" -t 60 >/dev/null || fail "$key did not open its dialog"
    press "$answer"
    wait_for 60 window_gone "$name" || fail "$answer did not close the $key dialog"
    if [ "$key$answer" = tReturn ]; then
      wait_for 60 dialog_count_is 0 || fail "T's Return did not start a debug run"
      press F12
      wait_for 60 gui_is_shown || fail "F12 did not stop the debug run"
    fi
    opens "$options" "$what"
    runs "$what"
  done
done

close_main_window "$id"
echo "the GUI acted on one click after the caption, another window and each debugger dialog"
