#!/usr/bin/env bash
# Builds in Release and runs every benchmark, then writes docs/performance.md.
#   bench/run.sh                 20 s per figure, 5 runs, 200 browser games
#     (hours: the browser robot alone took 32 minutes at --games 60)
#   bench/run.sh --seconds 5 --runs 2   a quick look
# Usage: bench/run.sh [--seconds S] [--runs N] [--games G]
set -euo pipefail
source "$(dirname "$0")/../scripts/usage.sh"

seconds=20
runs=5
games=200
while [[ $# -gt 0 ]]; do
  case $1 in
    --seconds | --runs | --games)
      [[ $# -ge 2 && $2 =~ ^[0-9]+$ ]] || refuse "$1 needs a whole number"
      case $1 in --seconds) seconds=$2 ;; --runs) runs=$2 ;; --games) games=$2 ;; esac
      shift 2
      ;;
    -h | --help) usage; exit 0 ;;
    *) refuse "unknown argument '$1'" ;;
  esac
done
cd "$(dirname "$0")/.."

scripts/deps.sh bench
cmake -S . -B build-bench -G Ninja -DCMAKE_BUILD_TYPE=Release \
  -DZAPWIT_BENCH=ON -DZAPWIT_TESTS=OFF >/dev/null
cmake --build build-bench

out=$(mktemp -d)
trap 'rm -rf "$out"' EXIT
# Each on an X server of its own that picks a free display itself.
xvfb=(tests/on_xvfb.sh 1024x768x24)

echo "engine benchmark"
build-bench/bench/engine_bench --benchmark_min_time=0.5 \
  --benchmark_repetitions="$runs" --benchmark_report_aggregates_only=true \
  >"$out/engine.txt"
echo "window on Xvfb"
"${xvfb[@]}" build-bench/bench/window_bench --seconds "$seconds" --runs "$runs" \
  >"$out/xvfb.md" 2>"$out/xvfb.log"
"${xvfb[@]}" build-bench/bench/window_bench --startup 20 "$runs" "$seconds" \
  >"$out/xvfb-startup.md" 2>>"$out/xvfb.log"
echo "window on offscreen"
QT_QPA_PLATFORM=offscreen build-bench/bench/window_bench --seconds "$seconds" \
  --runs "$runs" >"$out/offscreen.md" 2>"$out/offscreen.log"
QT_QPA_PLATFORM=offscreen build-bench/bench/window_bench --startup 20 "$runs" "$seconds" \
  >"$out/offscreen-startup.md" 2>>"$out/offscreen.log"

echo "start-up seen from the X server, against a bare Qt program"
"${xvfb[@]}" build-bench/bench/startup_bench 40 build-bench/window/qt/zapwit \
  build-bench/bench/bare_window >"$out/startup-outside.md" 2>>"$out/xvfb.log"

# Start-up and footprint rows belong in each platform's figure table,
# before the baselines.
merge() {  # merge TABLE STARTUP
  awk -v rows="$(grep '^|' "$2")" '
    /^$/ && !done { print rows; done = 1 }
    { print }' "$1"
  grep -v '^|' "$2" | grep .
}

echo "robot player on Xvfb ($games games, and $((games / 2)) with Qt's shared memory)"
"${xvfb[@]}" build-bench/bench/robot_bench --games "$games" \
  >"$out/robot.md" 2>"$out/robot.log"
"${xvfb[@]}" build-bench/bench/robot_bench --games $((games / 2)) --qt-shm \
  >"$out/robot-shm.md" 2>>"$out/robot.log"
# The RT lag and the paint, idle and under the hog, from one robot table.
lag_rows() {  # lag_rows FILE LABEL
  awk -F'|' -v label="$2" '
    /^### Idle/ { load = "idle" } /^### CPU hog/ { load = "CPU hog" }
    /\*\*RT lag\*\*/ { printf "| %s, %s | RT lag |%s|%s|%s|%s|\n", label, load, $3, $4, $5, $6 }
    /^\| Paint and flush/ { printf "| %s, %s | paint and flush |%s|%s|%s|%s|\n", label, load, $3, $4, $5, $6 }' "$1"
}

wayland_games=$((games / 4 > 12 ? games / 4 : 12))
echo "the game on Wayland beside the floor client ($wayland_games games of each)"
bench/robot/wayland.sh build-bench --games "$wayland_games" >"$out/wayland.md" 2>>"$out/robot.log"

echo "Windows build under Wine on Xvfb"
bench/wine/wine.sh "$seconds" "$runs" $((games / 4)) build-bench/bench/robot_bench \
  >"$out/wine.md"

echo "the browser build, by the same kind of robot"
bench/web/run.sh --games "$games" >"$out/web.md"

# The commit measured, and whether the tree had changes of its own.
commit=$(git rev-parse --short HEAD)
[[ -z $(git status --porcelain --untracked-files=no) ]] || commit="$commit, with uncommitted changes"

mkdir -p docs
{
  echo "# Performance"
  echo
  echo "Every figure below, as \`bench/run.sh --seconds $seconds --runs $runs --games $games\`"
  echo "wrote it on $(date -u '+%Y-%m-%d %H:%M UTC') at commit $commit; nothing here is edited"
  echo "by hand, and that command writes it again. $seconds s per figure, $runs runs;"
  echo "latencies and lateness pooled over the runs, other figures one value a run."
  echo "Nearest-rank percentiles. Never asserted in tests. How each figure is measured:"
  echo "[benchmarks.md](benchmarks.md); earlier sittings: [records.md](records.md)."
  echo
  echo "- Machine: $(nproc) cores, $(grep -m1 'model name' /proc/cpuinfo | cut -d: -f2 | sed 's/^ //'),"
  echo "  $(free -g | awk '/^Mem:/ {print $2}') GiB, Linux $(uname -r)"
  # (Qt Core's package is libqt6core6t64 from Debian 13 on.)
  echo "- Qt $({ dpkg-query -W -f='${db:Status-Abbrev} ${Version}\n' libqt6core6 libqt6core6t64 2>/dev/null || true; } |
    awk '/^ii/ { print $2; found = 1 } END { if (!found) print "?" }')," \
    "$(c++ --version | head -1), Release build"
  echo
  echo "Targets come from the physical limits: a 60 Hz frame is 16.7 ms, a USB"
  echo "keyboard poll 8 ms, and one score point 10 ms. A cell marked missed fell"
  echo "outside its target in this run; the known causes of each kind of miss (the"
  echo "virtual machine's stalls in the tails, the event loop's wake-ups in CPU,"
  echo "Qt's own start-up, Wine and WebKitGTK under load) are explained in"
  echo "[timing.md](timing.md#why-a-cell-misses-its-target)."
  echo
  echo "## Real X server (Xvfb)"
  echo
  merge "$out/xvfb.md" "$out/xvfb-startup.md"
  echo
  echo "## Qt offscreen platform"
  echo
  merge "$out/offscreen.md" "$out/offscreen-startup.md"
  echo
  echo "## The whole timing path, measured by a robot player (Xvfb)"
  echo
  echo "\`bench/robot/robot_bench.cpp\`: the real \`Form1\` and a robot thread in one process,"
  echo "all timestamps from \`steady_clock\`. The robot watches the X server through"
  echo "XDamage (it reads only the damaged rectangles), answers green 150 ms plus a"
  echo "uniform 0-250 ms later through XTest, and the engine's clock readings are"
  echo "compared with its own. Half the games idle, half with one busy process per"
  echo "core; LIGHT and JUMP alternate. The keyboard, its USB poll and the screen are"
  echo "outside what the robot can see. Published RT lag for comparison (hardware"
  echo "included): PsychoPy on Ubuntu 8.43 ms mean, 0.31 ms SD; browsers 15 to 54 ms"
  echo "mean, 0.7 to 8.4 ms SD (Bridges et al. 2020, PeerJ 8:e9414)."
  echo
  echo "### Before and after: Qt's shared-memory backing store"
  echo
  echo "Qt 6.4 waits for a round trip to the X server before every paint into"
  echo "a shared-memory backing store. The game now has Qt send the changed"
  echo "pixels in the request instead (\`QT_XCB_NO_MITSHM\`, unless the player"
  echo "set it). Both in this run; \"before\" is \`robot_bench --qt-shm\`."
  echo
  echo "| Game, load | Stretch (ms) | Mean | SD | Median | p99 |"
  echo "|---|---|---|---|---|---|"
  lag_rows "$out/robot-shm.md" "before (shared memory)"
  lag_rows "$out/robot.md" "after (direct upload)"
  echo
  echo "### After: every stretch"
  cat "$out/robot.md"
  echo
  echo "## The game on Wayland, beside a bare Wayland client and the game on X"
  echo
  echo "\`bench/robot/wayland.sh build-bench --games $wayland_games\`: weston $(weston --version | awk '{print $2}') as a window of"
  echo "Xvfb (its x11 backend, \`--use-pixman\`); the robot watches weston's window"
  echo "through XDamage and types through XTest, which weston takes as its seat."
  echo "One LIGHT game of each in turn: the game as a native Wayland client"
  echo "(\`QT_QPA_PLATFORM=wayland\`), the floor client (\`bench/robot/wayland_floor.cpp\`:"
  echo "\`wl_shm\` and \`xdg_shell\`, no toolkit, BOX's size and place, green"
  echo "committed at once on a timer, the key timed as it is handled), and the game"
  echo "on the X server itself. Each is its own process and a new window per game;"
  echo "all times are \`CLOCK_MONOTONIC\`. RT lag is the client's reaction time less"
  echo "the robot's. \"Presented\" is weston's \`wp_presentation\` feedback, which the"
  echo "floor asks for; Qt asks for none."
  echo
  cat "$out/wayland.md"
  echo
  echo "## Start-up seen from the X server (Xvfb)"
  echo
  echo "\`startup_bench\` (\`bench/startup/\`) starts the game and a bare Qt program (one"
  echo "QLabel of the game's size and caption) in turn, and times from exec to the"
  echo "window's MapNotify and to the first damage to it, its first frame."
  echo
  cat "$out/startup-outside.md"
  echo
  echo "## Engine cost per call (Google Benchmark)"
  echo
  echo '```'
  grep -E '^(BM_|---|Benchmark)' "$out/engine.txt" | grep -E 'median|Benchmark|---'
  echo '```'
  echo
  echo "## Windows build under Wine (Xvfb)"
  echo
  cat "$out/wine.md"
  echo
  echo "## Windows' timer rules, modelled"
  echo
  echo "A model, not a measurement: \`bench/timer_model/windows_timer_model.cpp\`"
  echo "drives the game's real \`TickSchedule\` and the Windows front-end's two"
  echo "ways of arming TIME through a simulated clock and message queue, under"
  echo "these rules:"
  echo
  build-bench/bench/windows_timer_model
  echo
  cat "$out/web.md"
} >docs/performance.md
echo "wrote docs/performance.md"
