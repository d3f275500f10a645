#!/usr/bin/env bash
# Installs the Debian packages that one or more tasks need, and does
# nothing (no apt-get, no network) when they are all there already.
# Usage: scripts/deps.sh LIST [LIST...]
#   LIST: play native-test test bench windows web web-test debian
#     reproducible fuzz static-analysis screenshot icons clean-room soak,
#     or part:PART for what one part of scripts/test.sh needs (test: all)
set -euo pipefail
source "$(dirname "$0")/usage.sh"
source "$(dirname "$0")/release.sh"

# dpkg-dev: dpkg-buildflags, for the hardening flags every Linux build has.
# qt6-wayland: the game on a Wayland desktop as a Wayland client of its own,
# not through Xwayland.
play=(g++ cmake ninja-build dpkg-dev qt6-base-dev qt6-wayland libgl-dev fonts-dejavu-core)
# The native suites, the package's checks and the benchmarks' build.
native_test=("${play[@]}"
  libgtest-dev libgmock-dev       # unit and window tests
  libbenchmark-dev libxdamage-dev # the benchmarks are built with the tests,
  libwayland-dev wayland-protocols pkgconf  # the Wayland floor client among them
  xvfb xauth libx11-dev libxtst-dev  # the smoke test on a real X server
  at-spi2-core python3-pyatspi dbus-daemon  # the window as a screen reader reads it
  weston qt6-wayland                 # the game as a native Wayland client
  dpkg-dev desktop-file-utils appstream lintian man-db  # building and checking the package
  binutils-mingw-w64-x86-64 cpp      # compiling the Windows version record
)
fuzz=(cmake ninja-build "clang-$clang_version" "libclang-rt-$clang_version-dev")
# run-clang-tidy-N is in clang-tidy-N.
static_analysis=("clang-tidy-$clang_version" cppcheck)

# The Windows builds, their tests under Wine and their packages (`wine`
# holds wineserver). Wine's own
# fonts and the X libraries its X11 driver loads at run time are
# recommends of Wine's, named here since recommends are not installed.
windows=(g++ cmake ninja-build dpkg-dev libgtest-dev xvfb xauth libx11-dev libxtst-dev
  g++-mingw-w64-x86-64-posix g++-mingw-w64-i686-posix googletest
  wine wine64 fonts-wine libxrender1 libxrandr2 libxi6 libxcursor1
  nsis icoutils)

# The browser build, as a player builds and serves it: Debian's emscripten
# (with its Node.js) and Python for the page's server and the site's zip.
web=(cmake ninja-build emscripten python3)
# Its tests: the three browser engines the page is tested in (WebKitGTK
# through its WebDriver server), Xvfb for the headful ones, GoogleTest for
# the suites as WebAssembly, and npm for the tests' driver, which runs on
# the release's own Node.js (scripts/debian-node.sh). A Node.js that is
# not Debian's may bring its own npm; where it does not, Debian's is
# installed. Where the Node.js installed is not the release's own, the
# release's is unpacked beside the build, and needs what its libnode links
# and the modules it loads from /usr/share/nodejs instead of carrying them.
# xdotool holds a key down in WebKitGTK through the X server, whose own
# auto-repeat then repeats it, which WebKitGTK's WebDriver cannot.
web_test=("${web[@]}" chromium firefox-esr webkit2gtk-driver xvfb xauth googletest xdotool)
command -v npm >/dev/null 2>&1 || web_test+=(npm)
# Asked only where the browser tests are wanted.
want_node_for_tests() {
  "$(dirname "$0")/debian-node.sh" --is-installed || wanted+=("${node_libraries[@]}")
}

bench=("${play[@]}" libbenchmark-dev xvfb xauth libx11-dev libxtst-dev libxdamage-dev
  openbox  # the browser robot's window manager
  libgtest-dev weston qt6-wayland  # the host tree bench/wine/wine.sh configures
  libwayland-dev wayland-protocols pkgconf)  # the Wayland floor client

# The Debian source package, its checks and the clean-room build (the
# package's own Build-Depends come from debian/control, through
# mk-build-deps).
debian=(git dpkg-dev devscripts equivs lintian autopkgtest mmdebstrap
  desktop-file-utils appstream man-db binutils
  g++ cmake ninja-build libgtest-dev libx11-dev libxtst-dev xvfb)
# Two builds of everything, compared: reprotest with what its variations
# need (faketime for the time, disorderfs for the file order, every locale
# for the locales), and the small diffoscope to show a difference.
reproducible=("${windows[@]}" git reprotest diffoscope-minimal faketime disorderfs locales-all)
screenshot=(xvfb xauth imagemagick)
icons=(librsvg2-bin imagemagick)
# Minimal roots of either release, and systemd-nspawn to run the test
# command in one as a container.
clean_room=(git mmdebstrap systemd-container)
# The soak's first-run rounds: vmtouch evicts files from the page cache.
soak=(vmtouch)

# What each part of scripts/test.sh needs: `part:NAME` names one, and
# `test` all of them.
parts=(native windows web debian reproducible fuzz static-analysis sanitizers clean-room)
part_lists() {
  case $1 in
    native | sanitizers) echo native-test ;;
    windows | debian | reproducible | fuzz | clean-room) echo "$1" ;;
    web) echo web-test ;;
    static-analysis) echo native-test static-analysis ;;
    *) return 1 ;;
  esac
}

[[ $# -gt 0 ]] || refuse "no list named"
# Each part, and test, as the lists they stand for.
lists=()
for list in "$@"; do
  case $list in
    test) for part in "${parts[@]}"; do read -ra more <<<"$(part_lists "$part")"; lists+=("${more[@]}"); done ;;
    part:*)
      part_lists "${list#part:}" >/dev/null || refuse "unknown part '${list#part:}'"
      read -ra more <<<"$(part_lists "${list#part:}")"
      lists+=("${more[@]}")
      ;;
    *) lists+=("$list") ;;
  esac
done
set -- "${lists[@]}"
wanted=()
for list in "$@"; do
  case $list in
    play) wanted+=("${play[@]}") ;;
    native-test) wanted+=("${native_test[@]}") ;;
    bench) wanted+=("${bench[@]}") ;;
    windows) wanted+=("${windows[@]}") ;;
    web) wanted+=("${web[@]}") ;;
    web-test) wanted+=("${web_test[@]}"); want_node_for_tests ;;
    debian) wanted+=("${debian[@]}") ;;
    reproducible) wanted+=("${reproducible[@]}") ;;
    fuzz) wanted+=("${fuzz[@]}") ;;
    static-analysis) wanted+=("${static_analysis[@]}") ;;
    screenshot) wanted+=("${screenshot[@]}") ;;
    icons) wanted+=("${icons[@]}") ;;
    clean-room) wanted+=("${clean_room[@]}") ;;
    soak) wanted+=("${soak[@]}") ;;
    -h | --help) usage; exit 0 ;;
    *) refuse "unknown list '$list'" ;;
  esac
done

# 32-bit Windows runs under Debian's 32-bit Wine, where this kernel runs
# 32-bit programs at all; where it does not, the 32-bit tests say skipped.
i386=false
if [[ " ${wanted[*]} " == *" wine64 "* ]] && "$(dirname "$0")/i386-probe.sh"; then
  i386=true
  wanted+=(wine32:i386)
fi

# Installed for this machine's own architecture (or for all), or for the
# one named after a colon. dpkg-query lists every architecture's instance
# of a name: libxrender1 once for amd64 and once for i386 where 32-bit
# Wine is installed.
host=$(dpkg --print-architecture)
installed() {
  local name=${1%%:*} arch=$host
  [[ $1 == *:* ]] && arch=${1#*:}
  # Read whole before it is searched: grep -q stopping at the first line
  # would fail the pipe (pipefail) while dpkg-query still writes the next.
  local listed
  listed=$(dpkg-query -W -f='${Architecture} ${Status}\n' "$name" 2>/dev/null) || true
  grep -Eqx "($arch|all) install ok installed" <<<"$listed"
}
missing=()
declare -A seen=()
for package in "${wanted[@]}"; do
  [[ -n ${seen[$package]:-} ]] && continue
  seen[$package]=1
  installed "$package" || missing+=("$package")
done
[[ ${#missing[@]} -eq 0 ]] && exit 0

sudo=()
[[ $(id -u) -eq 0 ]] || sudo=(sudo)
echo "Installing: ${missing[*]}"
export DEBIAN_FRONTEND=noninteractive
# Another apt at work (unattended upgrades) is waited for, not failed on.
apt=("${sudo[@]}" apt-get -o Acquire::Retries=3 -o DPkg::Lock::Timeout=600)
install=("${apt[@]}" install -y -qq --no-install-recommends)
if $i386 && ! dpkg --print-foreign-architectures | grep -qx i386; then
  "${sudo[@]}" dpkg --add-architecture i386
fi
# A mirror caught mid-sync can fail one index (it has: the i386 security
# list, "File has unexpected size") while the rest are fine. What is needed
# is then still installed from the lists that came; the install below
# fails if something is really missing. Recommends are not installed: every
# tool here works without them (the full diffoscope that reprotest
# recommends brings R and matplotlib), and what is needed is named above.
"${apt[@]}" update -qq || echo "deps: apt-get update failed for some lists; going on with the lists it has" >&2
# 32-bit Wine is the one package that needs the i386 lists too. Where it
# cannot be installed, the 32-bit Wine tests say skipped, with the reason
# (scripts/wine32.sh), and everything else is installed as usual.
rest=() want_wine32=false
for package in "${missing[@]}"; do
  if [[ $package == wine32:i386 ]]; then want_wine32=true; else rest+=("$package"); fi
done
if [[ ${#rest[@]} -gt 0 ]]; then
  "${install[@]}" "${rest[@]}" </dev/null
fi
# With it, the 32-bit builds of the X libraries Wine loads at run time.
if $want_wine32 && ! "${install[@]}" wine32:i386 libxrender1:i386 libxrandr2:i386 \
  libxi6:i386 libxcursor1:i386 </dev/null; then
  echo "deps: wine32:i386 could not be installed from these lists; the 32-bit Wine tests will be skipped" >&2
  # Nothing of i386 is installed then, and an i386 list that cannot be
  # fetched would fail every later 'apt-get update' (autopkgtest runs one):
  # the architecture goes again, until a later run can install it.
  if ! dpkg-query -W -f='${Architecture}\n' | grep -qx i386; then
    "${sudo[@]}" dpkg --remove-architecture i386
    "${apt[@]}" update -qq || echo "deps: apt-get update failed for some lists" >&2
  fi
fi
