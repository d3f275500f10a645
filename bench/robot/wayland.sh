#!/usr/bin/env bash
# The game as a native Wayland client, measured by the robot player beside
# a bare Wayland client (the floor) and beside the game on X, in one
# sitting, one game of each in turn. weston 10 runs as a window of an Xvfb
# server (its x11 backend, --use-pixman), as a new user's first try would
# run it; the robot watches weston's window through XDamage and types
# through XTest, which weston takes as its seat. Prints Markdown.
# BUILD_DIR is a Release tree configured with -DZAPWIT_BENCH=ON and built
# (bench/run.sh makes build-bench); 12 games of each unless --games says.
# Usage: bench/robot/wayland.sh BUILD_DIR [--games N]
set -euo pipefail
source "$(dirname "$0")/../../scripts/usage.sh"
[[ ${1:-} == -h || ${1:-} == --help ]] && { usage; exit 0; }
[[ $# -ge 1 ]] || refuse "which build tree?"
build=$(realpath "$1")
shift
games=12
while [[ $# -gt 0 ]]; do
  case $1 in
    --games)
      [[ $# -ge 2 && $2 =~ ^[0-9]+$ ]] || refuse "--games needs a whole number"
      games=$2
      shift 2
      ;;
    *) refuse "unknown argument '$1'" ;;
  esac
done
robot=$build/bench/robot_bench floor=$build/bench/wayland_floor
for program in "$robot" "$floor"; do
  [[ -x $program ]] || refuse "$program is not built"
done
here=$(realpath "$(dirname "$0")")

# Two X servers: weston's, which keeps the keyboard focus on weston's window
# throughout, and one for the game on X. (Moving the focus to the game on
# X and back, game by game, lost weston its keyboard now and then.)
on_xvfb=$here/../../tests/on_xvfb.sh
if [[ -z ${ZAPWIT_WESTON_X:-} ]]; then
  exec "$on_xvfb" 1280x1024x24 bash -c \
    'ZAPWIT_WESTON_X=$DISPLAY exec "$0" 1024x768x24 "$1" "$2" --games "$3"' \
    "$on_xvfb" "$0" "$build" "$games"
fi
x_display=$DISPLAY
export DISPLAY=$ZAPWIT_WESTON_X
work=$(mktemp -d)
chmod 700 "$work"
weston_pid=
cleanup() {
  [[ -n $weston_pid ]] && kill -TERM "$weston_pid" 2>/dev/null && wait "$weston_pid" 2>/dev/null
  rm -rf "$work"
}
trap cleanup EXIT
export XDG_RUNTIME_DIR=$work WAYLAND_DISPLAY=zapwit-bench
weston --backend=x11-backend.so --use-pixman --no-config --socket="$WAYLAND_DISPLAY" \
  --width=1024 --height=768 --idle-time=0 >"$work/weston.log" 2>&1 &
weston_pid=$!
for _ in $(seq 200); do
  [[ -S $work/$WAYLAND_DISPLAY ]] && break
  kill -0 "$weston_pid" 2>/dev/null || { cat "$work/weston.log" >&2; exit 1; }
  sleep 0.1
done
[[ -S $work/$WAYLAND_DISPLAY ]] || { echo "weston did not start" >&2; exit 1; }

echo "Wayland sitting: $games LIGHT games each, weston $(weston --version | awk '{print $2}')" >&2
"$robot" --sitting --games "$games" --x-display "$x_display" \
  "the game on Wayland=QT_QPA_PLATFORM=wayland '$robot' --serve" \
  "the floor client on Wayland='$floor'" \
  "the game on X=env -u WAYLAND_DISPLAY DISPLAY=$x_display QT_QPA_PLATFORM=xcb '$robot' --serve"
