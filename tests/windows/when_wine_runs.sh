#!/usr/bin/env bash
# Runs COMMAND if the Wine launcher WINE can run here; otherwise passes on
# the launcher's exit status and reason (77, skipped, for 32-bit Wine on a
# kernel that runs no 32-bit programs).
# A Wine server left by the test before (it stops three seconds after its
# last program) is stopped first: a program that came as it stopped was
# refused ("a wine server seems to be running, but I cannot connect to
# it"), and one that came before would have been shown on that test's X
# server, which is gone. On a first run an X server's start can take those
# three seconds.
# Usage: when_wine_runs.sh WINE COMMAND [ARGS...]
wine=$1
shift
"$wine" --check || exit
wineserver -k 2>/dev/null
wineserver -w 2>/dev/null
exec "$@"
