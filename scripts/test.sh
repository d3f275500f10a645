#!/usr/bin/env bash
# Installs what the build needs, builds everything and runs every test, in
# these parts, in this order:
#   native           the native build and its suites (GoogleTest, the
#                    window on Xvfb, Wayland, AT-SPI, the package's checks)
#   windows          the Windows builds, their tests under Wine, their packages
#   web              the browser build, its suites under Node, and the page
#                    in Chromium, Firefox ESR and WebKitGTK
#   debian           the Debian packages, lintian, autopkgtest, and the
#                    source package built as an unprivileged user in clean
#                    roots of Debian 12 and 13, each with its own lintian
#   reproducible     every artefact built twice and compared
#   fuzz             the engine under libFuzzer, from the checked-in seeds
#   static-analysis  clang-tidy and cppcheck (after native, web and fuzz)
#   sanitizers       the native suites under AddressSanitizer and UBSan
#   clean-room       scripts/play.sh in minimal roots of Debian 12 and 13
# The first run installs three browsers, Wine, mingw-w64, emscripten, clang
# and the packaging tools, and adds the i386 architecture for 32-bit Wine
# where the kernel runs 32-bit programs; the README says what it costs.
# Usage: scripts/test.sh [--only PART[,PART...]] [--skip PART[,PART...]]
#   --only native    just the native suites, for instance
set -euo pipefail
source "$(dirname "$0")/usage.sh"
cd "$(dirname "$0")/.."

parts=(native windows web debian reproducible fuzz static-analysis sanitizers clean-room)
declare -A run=()
for part in "${parts[@]}"; do run[$part]=true; done
# PART[,PART...] from an option, each checked against the list above.
named() {
  local part
  IFS=, read -ra chosen <<<"$1"
  [[ ${#chosen[@]} -gt 0 ]] || refuse "no part named"
  for part in "${chosen[@]}"; do
    [[ -n ${run[$part]:-} ]] || refuse "unknown part '$part' (parts: ${parts[*]})"
  done
}
while [[ $# -gt 0 ]]; do
  case $1 in
    --only | --skip)
      [[ $# -ge 2 ]] || refuse "$1 needs a part"
      named "$2"
      if [[ $1 == --only ]]; then
        for part in "${parts[@]}"; do run[$part]=false; done
        for part in "${chosen[@]}"; do run[$part]=true; done
      else
        for part in "${chosen[@]}"; do run[$part]=false; done
      fi
      shift 2
      ;;
    -h | --help) usage; exit 0 ;;
    *) refuse "unknown argument '$1'" ;;
  esac
done
wanted() { [[ ${run[$1]} == true ]]; }

# Each step's time, on stderr as it ends and all together at the end, so a
# slow CI run shows where its minutes went.
began=$SECONDS mark=$SECONDS times=()
step() {
  times+=("$(printf '%5d s  %s' $((SECONDS - mark)) "$1")")
  echo "test.sh: ${times[-1]}" >&2
  mark=$SECONDS
}
# A clean room still running when the run ends early (a step failed, or
# Ctrl+C) is stopped and waited for, so that its root's mounts go with it.
clean_rooms=()
finish() {
  local room
  for room in "${clean_rooms[@]}"; do
    kill -TERM -- "-${room#*:}" 2>/dev/null && wait "${room#*:}" 2>/dev/null
  done
  printf "test.sh: step times\n"
  printf "  %s\n" "${times[@]}"
  echo "  $((SECONDS - began)) s in all"
}
trap finish EXIT

# Every process started from here carries this mark in its environment, so
# that at the end anything still running that this run started is found,
# however far it strayed from the process tree (a daemon such as a Wine
# server, a browser's helpers).
export ZAPWIT_TEST_RUN="$$.$(date +%s%N)"

# Everything the chosen parts need, in one install.
lists=()
for part in "${parts[@]}"; do
  if wanted "$part"; then lists+=("part:$part"); fi
done
scripts/deps.sh "${lists[@]}"
step "installing the packages"

# A test step that ran no test has failed: --no-tests=error on every ctest.
# Every test runs twice: one that fails one run in ten then turns CI red
# about one time in five, rather than landing by luck. A failing test is
# mended, never retried until it passes (scripts/soak-tests.sh soaks them).
twice=(--output-on-failure --no-tests=error --repeat until-fail:2)

if wanted native || wanted static-analysis; then
  # The tests and benchmarks are built (the benchmarks are not run), so
  # they keep compiling and the static analysis sees them. Named here, as
  # scripts/play.sh may have configured this tree without them.
  cmake -S . -B build -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo \
    -DZAPWIT_TESTS=ON -DZAPWIT_BENCH=ON
  cmake --build build
  step "the native build"
fi
if wanted native; then
  ctest --test-dir build "${twice[@]}"
  step "the native tests"
fi

if wanted windows; then
  scripts/windows.sh
  step "the Windows builds, tests and packages"
fi

if wanted web; then
  scripts/web.sh --build-only --tests
  step "the browser build"
  ctest --test-dir build-web "${twice[@]}"
  step "the browser tests"
fi

if wanted debian; then
  scripts/debian.sh --clean-room
  step "the Debian packages and the clean room"
fi

if wanted reproducible; then
  scripts/reproducible.sh
  step "the reproducibility check"
fi

# The clean rooms spend most of their time fetching and unpacking packages,
# so they run beside the fuzzer and the static analysis, which use the
# cores and time nothing; each root's log is printed whole when it ends.
if wanted clean-room; then
  mkdir -p build-clean-room
  for room in 12 13; do
    # (A process group each, so that all of one can be stopped.)
    setsid scripts/clean-room.sh play --release "$room" >"build-clean-room/play-$room.log" 2>&1 &
    clean_rooms+=("$room:$!")
  done
fi

if wanted fuzz; then
  fuzz/run.sh
  step "libFuzzer"
fi

if wanted static-analysis; then
  scripts/static-analysis.sh
  step "static analysis"
fi

if wanted sanitizers; then
  cmake -S . -B build-asan -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo \
    -DZAPWIT_TESTS=ON -DZAPWIT_SANITIZE=ON -DZAPWIT_PACKAGE_TESTS=OFF
  cmake --build build-asan
  ctest --test-dir build-asan --output-on-failure --no-tests=error
  step "the sanitizers"
fi

if [[ ${#clean_rooms[@]} -gt 0 ]]; then
  failed=0
  for room in "${clean_rooms[@]}"; do
    status=0
    wait "${room#*:}" || status=$?
    clean_rooms=("${clean_rooms[@]:1}")
    echo "== the play command in a clean Debian ${room%:*} root: exit status $status"
    cat "build-clean-room/play-${room%:*}.log"
    [[ $status -eq 0 ]] || failed=1
  done
  [[ $failed -eq 0 ]]
  step "the play command in clean Debian 12 and 13 roots (beside the steps above)"
fi

# The docs against the names of every build tree this run made (the
# native tree's own test knows that tree's alone).
trees=()
for tree in build build-windows/x64 build-windows/x86 build-web; do
  if [[ -f $tree/CTestTestfile.cmake ]]; then trees+=("$tree"); fi
done
python3 tests/docs_check.py . "${trees[@]}"
step "the docs against every build tree"

# Nothing this run started may be left: no process carrying its mark (one
# that is ending, as a Wine server does seconds after its last program, is
# given half a minute to go), and no mount under this clone.
marked() {
  local environ pid vars
  for environ in /proc/[0-9]*/environ; do
    pid=${environ#/proc/} pid=${pid%/environ}
    [[ $pid == "$$" || $pid == "$BASHPID" ]] && continue
    mapfile -d "" -t vars 2>/dev/null <"$environ" || continue
    [[ " ${vars[*]} " == *" ZAPWIT_TEST_RUN=$ZAPWIT_TEST_RUN "* ]] && echo "$pid"
  done
  return 0
}
left=()
for _ in $(seq 60); do
  mapfile -t left < <(marked)
  [[ ${#left[@]} -eq 0 ]] && break
  sleep 0.5
done
mounts=$(findmnt -rn -o TARGET | grep -F "$PWD/" || true)
if [[ ${#left[@]} -gt 0 || -n $mounts ]]; then
  echo "test.sh: the run left these behind:" >&2
  [[ ${#left[@]} -gt 0 ]] && ps -o pid,ppid,etime,args -p "$(IFS=,; echo "${left[*]}")" >&2
  [[ -n $mounts ]] && echo "mounts: $mounts" >&2
  [[ ${#left[@]} -gt 0 ]] && kill -KILL "${left[@]}" 2>/dev/null
  exit 1
fi
step "nothing left behind"
