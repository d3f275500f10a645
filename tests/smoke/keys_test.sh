#!/usr/bin/env bash
# Types each of xvfb_smoke's key cases into the running game during
# COUNTER, one game each, and checks that each counts or is ignored as
# Windows has it. Runs on the X server in DISPLAY.
# Usage: keys_test.sh XVFB_SMOKE ZAPWIT [--launcher WINE]
set -uo pipefail
smoke=$1 zapwit=$2
shift 2
# Under Wine, one server for all the games: it keeps the display it began
# with, and this whole test has one. It persists ten seconds after its last
# program, not for ever, so that it ends by itself where this test is
# killed before its trap can stop it.
if [[ ${1:-} == --launcher ]]; then
  wineserver -p10 2>/dev/null
  trap 'wineserver -k 2>/dev/null' EXIT
fi
# The cases come from the driver; a driver that cannot list them (an older
# one prints its usage and exits 2) has typed nothing, and that fails.
listed=$("$smoke" --key list) || { echo "FAIL: '$smoke --key list' exited with status $?"; exit 1; }
read -ra keys <<<"$listed"
[[ ${#keys[@]} -gt 0 ]] || { echo "FAIL: '$smoke --key list' listed no key"; exit 1; }
failures=0 typed=0
for key in "${keys[@]}"; do
  "$smoke" "$zapwit" --key "$key" "$@" || failures=$((failures + 1))
  typed=$((typed + 1))
done
echo "$failures of $typed key cases differ from Windows"
[[ $typed -eq ${#keys[@]} && $failures -eq 0 ]]
