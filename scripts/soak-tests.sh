#!/usr/bin/env bash
# Runs every test that drives a real display server, Wine, a browser or a
# packaging tool (CTest label window-system) ROUNDS times, and ends with
# one line per test: its failures out of its runs. Exits non-zero if any
# run failed. A test that fails here is mended, never retried until it
# passes. The rounds take turns among three kinds:
#   quiet      the machine otherwise idle
#   loaded     a busy process on each core
#   first-run  as on a new machine: a new HOME (new browser profiles,
#              caches and settings), a fresh clone of HEAD whose trees no
#              test has run in yet, and the page cache dropped first (or,
#              where that is not allowed, every system file evicted from it)
# A first-run round's clone is built once, at the first such round, and
# copied back whole before each one. (The Windows trees' Wine prefixes
# were made when they were built: scripts/windows.sh starts each once.)
# PATTERN soaks only the tests whose names match it (CTest's -R).
# Usage: scripts/soak-tests.sh [--kinds KIND[,KIND...]] [ROUNDS [PATTERN]]
#   ROUNDS: 21 by default; --kinds first-run 10 Browser: ten first-run
#   rounds of the browser tests
set -euo pipefail
source "$(dirname "$0")/usage.sh"
kinds=(quiet loaded first-run)
positional=()
while [[ $# -gt 0 ]]; do
  case $1 in
    --kinds)
      [[ $# -ge 2 ]] || refuse "--kinds needs a kind"
      IFS=, read -ra kinds <<<"$2"
      for kind in "${kinds[@]}"; do
        [[ $kind == quiet || $kind == loaded || $kind == first-run ]] || refuse "unknown kind '$kind'"
      done
      [[ ${#kinds[@]} -gt 0 ]] || refuse "--kinds needs a kind"
      shift 2
      ;;
    -h | --help) usage; exit 0 ;;
    -*) refuse "unknown argument '$1'" ;;
    *) positional+=("$1"); shift ;;
  esac
done
[[ ${#positional[@]} -le 2 ]] || refuse "unknown argument '${positional[2]}'"
rounds=${positional[0]:-21}
[[ $rounds =~ ^[1-9][0-9]*$ ]] || refuse "ROUNDS is a whole number from 1"
only=()
[[ -n ${positional[1]:-} ]] && only=(-R "${positional[1]}")
cd "$(dirname "$0")/.."
repo=$(pwd)

scripts/deps.sh test soak
# The trees of a checkout, built where they are not there yet. Each step's
# failure is returned, not left to errexit: the first-run clone is built on
# the left of a ||, where bash turns errexit off, and a build that failed
# there must not be kept as the clone every first-run round starts from.
build_trees() {
  cmake -S . -B build -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo -DZAPWIT_TESTS=ON \
    -DZAPWIT_BENCH=ON >/dev/null || return
  cmake --build build || return
  # The Windows trees are built (and tested once) by scripts/windows.sh.
  if [[ ! -f build-windows/x64/CTestTestfile.cmake ]]; then scripts/windows.sh || return; fi
  if [[ ! -f build-web/CTestTestfile.cmake ]]; then scripts/web.sh --build-only --tests || return; fi
}
trees_of() {  # trees_of CHECKOUT: its CTest trees
  local arch
  printf '%s\n' "$1/build" "$1/build-web"
  for arch in x64 x86; do
    [[ -f $1/build-windows/$arch/CTestTestfile.cmake ]] && echo "$1/build-windows/$arch"
  done
  return 0
}
build_trees

busy=()
stop_load() {
  if [[ ${#busy[@]} -gt 0 ]]; then
    kill "${busy[@]}" 2>/dev/null || true
    wait "${busy[@]}" 2>/dev/null || true
  fi
  busy=()
}
work=$(mktemp -d "${TMPDIR:-/tmp}/zapwit-soak.XXXXXX")
# The Wine tests leave a wineserver for each prefix; it ends with the soak.
cleanup() {
  stop_load
  local prefix
  for prefix in "$repo"/build-windows/wineprefix* "$work"/clone/build-windows/wineprefix*; do
    [[ -d $prefix ]] && WINEPREFIX=$prefix wineserver -k 2>/dev/null || true
  done
  rm -rf "$work"
}
results=$work/results
trap cleanup EXIT
trap 'exit 143' TERM
trap 'exit 130' INT

# A first-run round's checkout: a clone of HEAD at one path, built once and
# kept aside, then copied back before each round (the build trees name
# their own path, so the copy goes back where it was built).
first_run_checkout() {
  if [[ ! -d $work/pristine ]]; then
    echo "=== a fresh clone of HEAD for the first-run rounds, built once"
    git clone --quiet --no-hardlinks "$repo" "$work/clone"
    (cd "$work/clone" && HOME=$work/build-home build_trees) >"$work/clone-build.log" 2>&1 ||
      { tail -40 "$work/clone-build.log"; exit 1; }
    cp -a "$work/clone" "$work/pristine"
  else
    rm -rf "$work/clone"
    cp -a "$work/pristine" "$work/clone"
  fi
}
# Where the kernel does not let the whole cache go (a container's
# /proc/sys is read-only), the pages of every program, library, font and
# data file the tests read, and of the clone, are evicted one file at a
# time (vmtouch -e), which any process may ask for.
drop_page_cache() {
  sync
  { echo 3 >/proc/sys/vm/drop_caches; } 2>/dev/null ||
    vmtouch -q -e /usr/bin /usr/lib /usr/libexec /usr/share "$work/clone" 2>/dev/null || true
}

for round in $(seq "$rounds"); do
  kind=${kinds[$(((round - 1) % ${#kinds[@]}))]}
  mapfile -t trees < <(trees_of "$repo")
  environment=()
  case $kind in
    loaded)
      for _ in $(seq "$(nproc)"); do
        bash -c 'while :; do :; done' &
        busy+=($!)
      done
      ;;
    first-run)
      first_run_checkout
      mapfile -t trees < <(trees_of "$work/clone")
      home=$(mktemp -d "$work/home.XXXXXX")
      environment=(-u XDG_CACHE_HOME -u XDG_CONFIG_HOME -u XDG_DATA_HOME HOME="$home")
      drop_page_cache
      ;;
  esac
  echo "=== round $round of $rounds, $kind"
  for tree in "${trees[@]}"; do
    # One line per test: "NAME Passed" or "NAME Failed" (or Timeout, ...).
    env "${environment[@]}" ctest --test-dir "$tree" -L window-system "${only[@]}" --output-on-failure 2>&1 |
      tee "$results.round" |
      sed -nE 's/^ *[0-9]+\/[0-9]+ Test +#[0-9]+: ([^ ]+) \.+ *(\*\*\*)?([A-Za-z]+).*/\1 \3/p' |
      sed "s/\$/ $kind/" >>"$results" || true
    grep -E '^ *[0-9]+/[0-9]+ Test ' "$results.round" | grep -v ' Passed ' || true
    # A failure's own output, so that its cause can be found afterwards.
    if grep -Eq '^ *[0-9]+/[0-9]+ Test .*(Failed|Timeout|Exception)' "$results.round"; then
      echo "--- output of the round's failures in $tree:"
      cat "$results.round"
    fi
  done
  stop_load
done
# A skipped run (32-bit Wine on a kernel that runs no 32-bit programs) is
# neither a pass nor a failure, and is counted apart.
echo "=== failures out of runs, per test and kind of round, over $rounds rounds"
awk '$2 == "Skipped" {skipped[$1 " " $3]++; next}
     {runs[$1 " " $3]++; if ($2 != "Passed") failed[$1 " " $3]++}
     END {
       for (t in runs) { split(t, p, " "); printf "%-50s %-10s %d/%d\n", p[1], p[2], failed[t], runs[t] }
       for (t in skipped) { split(t, p, " "); printf "%-50s %-10s skipped %d times\n", p[1], p[2], skipped[t] }
     }' "$results" | sort
total=$(grep -vc ' Skipped ' "$results" || true)
failed=$(grep -Evc ' (Passed|Skipped) ' "$results" || true)
skipped=$(grep -c ' Skipped ' "$results" || true)
echo "soak: $failed failed of $total runs, $skipped skipped"
[[ $total -gt 0 && $failed -eq 0 ]]
