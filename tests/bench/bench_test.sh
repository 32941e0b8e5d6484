# Shared by every test that drives programs on the Wine bench (sourced, and
# first): the test starts in an empty folder of its own, made afresh
# ($KORVO_TEST_FOLDER, set by korvo_add_bench_test), and whatever ends it, a
# pass, a failure or a signal, ends every program it spawned on the bench,
# so that what it leaves running never meets the tests after it.
set -euo pipefail

bench() { "$KORVO_BENCH" "$@"; }
fail() {
  echo "$*"
  exit 1
}

[ -n "${KORVO_TEST_FOLDER:-}" ] || fail "no folder for the test (KORVO_TEST_FOLDER is not set)"
[ -n "${KORVO_BENCH_DIR:-}" ] || fail "no bench (KORVO_BENCH_DIR is not set)"

# The bench marks each program spawned from here as this test's.
export KORVO_BENCH_OWNER=$$
# at_exit COMMAND...: a step of the test's own end (ending what it started
# off the bench), run before its programs on the bench are ended. A test
# sets no EXIT trap of its own: it would replace this one.
exit_steps=()
at_exit() { exit_steps+=("$(printf '%q ' "$@")"); }
end_own_programs() {
  local step
  for step in "${exit_steps[@]}"; do eval "$step" || true; done
  bench end "$KORVO_BENCH_DIR" || true
}
trap end_own_programs EXIT
trap 'exit 143' TERM
trap 'exit 130' INT
# A test that was killed from outside (CTest's time limit) could not end
# its programs: they end before this one starts its own.
bench end "$KORVO_BENCH_DIR" --orphans

rm -rf "$KORVO_TEST_FOLDER"
mkdir -p "$KORVO_TEST_FOLDER"
cd "$KORVO_TEST_FOLDER"

# wait_for SECONDS COMMAND...: retries COMMAND every half second until it
# succeeds; fails after SECONDS. The limits that tests give are meant for a
# machine whose every core is busy with other work.
wait_for() {
  local tenths=$(($1 * 10))
  shift
  until "$@"; do
    tenths=$((tenths - 5))
    [ $tenths -gt 0 ] || return 1
    sleep 0.5
  done
}

# Keys pressed and released as a person presses them: each held 0.1 s; in
# a combination (alt+a) the first key goes down first and up last.
press() { bench key "$KORVO_BENCH_DIR" "$@"; }
