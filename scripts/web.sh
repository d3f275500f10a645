#!/usr/bin/env bash
# The game in a browser: installs what it needs (Debian's emscripten,
# CMake, Ninja and Python), builds the WebAssembly page into build-web/site/
# (and the site's zip into build-web/packages/), and serves it on
# http://127.0.0.1:8064/ until stopped, with the headers the page wants
# (cross-origin isolation, its Content Security Policy, no caching).
# Usage: scripts/web.sh [--port N] [--bind ADDR] [--build-only] [--tests]
#   --port N, --bind ADDR  where to serve (8064 and 127.0.0.1 by default);
#     --bind 0.0.0.0 serves every address of this machine
#   --build-only  builds, and serves nothing
#   --tests  also builds the suites as WebAssembly and the second site the
#     browser tests replace the first with, and installs the browsers and
#     the tests' driver (npm ci), which runs on the Debian release's own
#     Node.js (18 on Debian 12, 20 on Debian 13)
set -euo pipefail
source "$(dirname "$0")/usage.sh"
source "$(dirname "$0")/release.sh"
cd "$(dirname "$0")/.."

port=8064 bind=127.0.0.1 build_only=false tests=OFF
while [[ $# -gt 0 ]]; do
  case $1 in
    --port | --bind)
      [[ $# -ge 2 ]] || refuse "$1 needs a value"
      if [[ $1 == --port ]]; then port=$2; else bind=$2; fi
      shift 2
      ;;
    --build-only) build_only=true; shift ;;
    --tests) tests=ON; shift ;;
    -h | --help) usage; exit 0 ;;
    *) refuse "unknown argument '$1'" ;;
  esac
done
# Checked before anything is installed or built.
if ! [[ $port =~ ^[0-9]{1,5}$ ]] || ((10#$port > 65535)); then
  echo "web.sh: --port $port is not a port number (0 to 65535)" >&2
  exit 2
fi
port=$((10#$port))
server=(scripts/web_server.py build-web/site --port "$port" --bind "$bind")
# Whether the address can be bound and the port is free: at once where
# Python is already here, otherwise as soon as it is installed, before the
# build.
check_address() { $build_only || python3 "${server[@]}" --check; }
checked=false
if command -v python3 >/dev/null; then check_address; checked=true; fi

if [[ $tests == ON ]]; then
  scripts/deps.sh web-test
  # The driver (puppeteer-core, selenium-webdriver) runs on the release's
  # own Node.js, whatever else this machine has; CI holds to that.
  test_node=$(scripts/debian-node.sh)
  driver_node=$("$test_node" --version)
  if [[ ${CI:-} == true && $driver_node != "v$node_major".* ]]; then
    echo "web.sh: the browser tests' driver must run on $release_title's Node.js $node_major in CI, not $driver_node ($test_node)" >&2
    exit 1
  fi
  echo "web.sh: the browser tests' driver runs on Debian's Node.js $driver_node ($test_node)" >&2
else
  scripts/deps.sh web
fi
$checked || check_address

# em++'s own scripts need Debian's Node modules (acorn), which a Node.js
# that is not Debian's own does not look for.
export NODE_PATH=/usr/share/nodejs${NODE_PATH:+:$NODE_PATH}
# Node 18 and later fetch a .wasm by URL unless told not to, which fails
# for a file: the suites under Node load theirs from disk.
# Without --tests, a tree that has the suites keeps them.
suites=()
if [[ $tests == ON ]]; then suites=(-DZAPWIT_TESTS=ON "-DZAPWIT_TEST_NODE=$test_node")
elif [[ ! -f build-web/CMakeCache.txt ]]; then suites=(-DZAPWIT_TESTS=OFF); fi
emcmake cmake -S . -B build-web -G Ninja -DCMAKE_BUILD_TYPE=Release "${suites[@]}" \
  "-DCMAKE_CROSSCOMPILING_EMULATOR=node;--no-experimental-fetch" >/dev/null
cmake --build build-web
# The browser tests' driver, exactly as the lock file pins it; it never
# downloads a browser of its own.
if [[ $tests == ON ]] && ! cmp -s tests/web/package-lock.json tests/web/node_modules/.installed-lock.json; then
  (cd tests/web && PUPPETEER_SKIP_DOWNLOAD=1 npm ci --no-audit --no-fund --loglevel=error &&
    cp package-lock.json node_modules/.installed-lock.json)
fi
$build_only && { ls -l build-web/site/; exit 0; }
exec python3 "${server[@]}"
