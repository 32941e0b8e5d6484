#!/usr/bin/env bash
# Builds both trees and runs every test: the native suite, then the Windows
# programs under Wine (the portable tests again, the tests of the Windows
# code and the smoke tests of korvo.exe). Ends with one line that adds up
# both runs; exits non-zero when anything failed or was skipped: a test skips
# itself only when its data is missing, which must not pass as green.
set -euo pipefail
. "$(dirname "$0")/lib/trees.sh"

"$korvo_root/scripts/setup.sh"

for tree in native windows; do
  korvo_configure $tree
  cmake --build "$korvo_build/$tree" -j "$korvo_jobs"
done

passed=0
failed=0
skipped=0
status=0
for tree in native windows; do
  echo "== $tree tests"
  log=$korvo_build/$tree/ctest.log
  rc=0
  ctest --test-dir "$korvo_build/$tree" --output-on-failure -j "$korvo_jobs" 2>&1 | tee "$log" || rc=$?
  [ $rc -eq 0 ] || status=1
  # "100% tests passed, 0 tests failed out of 9"
  line=$(grep -E '^[0-9]+% tests passed, [0-9]+ tests? failed out of [0-9]+' "$log" | tail -n 1 || true)
  if [ -z "$line" ]; then
    echo "$tree: no test ran"
    status=1
    continue
  fi
  f=$(sed -E 's/.* ([0-9]+) tests? failed out of.*/\1/' <<<"$line")
  t=$(sed -E 's/.*out of ([0-9]+).*/\1/' <<<"$line")
  # CTest counts a skipped test among the passed ones; it lists it apart.
  s=$(grep -cE '^[[:space:]]+[0-9]+ - .* \((Skipped|Disabled)\)$' "$log" || true)
  [ "$t" -gt 0 ] || status=1
  passed=$((passed + t - f - s))
  failed=$((failed + f))
  skipped=$((skipped + s))
done

echo
echo "tests: $passed passed, $failed failed, $skipped skipped"
[ $failed -eq 0 ] || status=1
if [ $skipped -ne 0 ]; then
  echo "skipped tests fail the run: their data is missing (see the list above)"
  status=1
fi
exit $status
