#!/usr/bin/env bash
# Types each of xvfb_smoke's key cases into the running game during
# COUNTER, one game each, and checks that each counts or is ignored as
# Windows has it. Runs on the X server in DISPLAY.
# Usage: keys_test.sh XVFB_SMOKE ZAPWIT [--launcher WINE]
set -uo pipefail
smoke=$1 zapwit=$2
shift 2
# Under Wine, one server for all the games: it keeps the display it began
# with, and this whole test has one.
if [[ ${1:-} == --launcher ]]; then
  wineserver -p 2>/dev/null
  trap 'wineserver -k 2>/dev/null' EXIT
fi
failures=0
for key in $("$smoke" --key list); do
  "$smoke" "$zapwit" --key "$key" "$@" || failures=$((failures + 1))
done
echo "$failures key cases differ from Windows"
[[ $failures -eq 0 ]]
