#!/usr/bin/env bash
# Prints the path of a `node` that is this Debian release's own Node.js (18
# on Debian 12, 20 on Debian 13), for the browser tests' driver, so that
# the tests run on the Node.js a stock Debian has, whatever Node.js this
# machine has besides. Where the nodejs package installed is the release's
# own, that is /usr/bin/node. Otherwise (a Node.js from elsewhere took the
# package's name) the release's nodejs and libnode are downloaded from the
# Debian mirror this machine's apt uses, unpacked into build-web/debian-node/,
# and run from there, on the libraries and modules scripts/deps.sh web-test
# installs.
# Usage: scripts/debian-node.sh [--is-installed]
#   --is-installed  prints nothing; exit status 0 where the nodejs package
#     installed is the release's own, 1 where it is not
set -euo pipefail
source "$(dirname "$0")/usage.sh"
source "$(dirname "$0")/release.sh"
only_flag --is-installed "$@"
is_installed=$flag_given
cd "$(dirname "$0")/.."

# The release's own versions of nodejs: those apt lists from the release's
# suites (bookworm, bookworm-security, ...), newest first.
release_versions() {
  apt-cache madison nodejs 2>/dev/null |
    awk -F' *[|] *' -v release="$release" '{ split($3, where, " "); suite = where[2]
      sub("/.*", "", suite); sub("-.*", "", suite); if (suite == release) print $2 }'
}
# (Read whole: a reader that stops at its first line would fail the pipe.)
mapfile -t versions < <(release_versions)
installed=$(dpkg-query -W -f='${db:Status-Abbrev} ${Version}' nodejs 2>/dev/null || true)
own=false
if [[ $installed == "ii "* && " ${versions[*]} " == *" ${installed##* } "* ]]; then
  own=true
fi
if $is_installed; then $own; exit; fi
if $own; then
  command -v node
  exit 0
fi

out=$PWD/build-web/debian-node
version=${versions[0]:-}
if [[ -z $version ]]; then
  echo "debian-node: apt knows no $release_title build of nodejs; run 'apt-get update'" >&2
  exit 1
fi
# The library nodejs runs on, whose name carries Node.js's ABI (libnode108
# in Debian 12, libnode115 in 13).
# (awk reads all of apt-cache's answer: one that stopped early would fail
# the pipe.)
libnode=$(apt-cache show "nodejs=$version" |
  awk '/^Depends:/ && !found && match($0, /libnode[0-9]+/) { print substr($0, RSTART, RLENGTH); found = 1 }')
multiarch=$(dpkg-architecture -qDEB_HOST_MULTIARCH 2>/dev/null || gcc -print-multiarch 2>/dev/null || true)
if [[ -z $libnode || -z $multiarch ]]; then
  echo "debian-node: cannot tell nodejs $version's libnode ('$libnode') or this machine's multiarch triplet ('$multiarch')" >&2
  exit 1
fi
if [[ $(cat "$out/version" 2>/dev/null) != "$version" ]]; then
  rm -rf "$out"
  mkdir -p "$out/debs"
  # (As root, apt's download user cannot write here; root downloads it.)
  sandbox=()
  [[ $(id -u) -eq 0 ]] && sandbox=(-o APT::Sandbox::User=root)
  (cd "$out/debs" && apt-get download -qq "${sandbox[@]}" "nodejs=$version" "$libnode=$version") >&2
  for deb in "$out"/debs/*.deb; do dpkg-deb -x "$deb" "$out/root"; done
  # Node's own child processes (node --test runs each file in one) start
  # process.execPath and inherit the library path. The paths are quoted
  # for the shell that runs the wrapper.
  printf '#!/bin/sh\nLD_LIBRARY_PATH=%q${LD_LIBRARY_PATH:+:$LD_LIBRARY_PATH}\nexport LD_LIBRARY_PATH\nexec %q "$@"\n' \
    "$out/root/usr/lib/$multiarch" "$out/root/usr/bin/node" >"$out/node"
  chmod +x "$out/node"
  # Written last: a wrapper that was not finished is made again next time.
  echo "$version" >"$out/version"
fi
echo "$out/node"
