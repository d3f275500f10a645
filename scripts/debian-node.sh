#!/usr/bin/env bash
# Prints the path of a `node` that is Debian 12's own Node.js 18, for the
# browser tests' driver, so that the tests run on the Node.js a stock
# Debian 12 has, whatever Node.js this machine has besides. Where the
# nodejs package installed is Debian's, that is /usr/bin/node. Otherwise
# (a Node.js from elsewhere took the package's name) Debian's nodejs and
# libnode108 are downloaded from the Debian mirror this machine's apt
# uses, unpacked into build-web/debian-node/, and run from there, on the
# libraries and modules scripts/deps.sh web-test installs.
# Usage: scripts/debian-node.sh
set -euo pipefail
source "$(dirname "$0")/usage.sh"
no_arguments "$@"
cd "$(dirname "$0")/.."

if [[ $(dpkg-query -W -f='${Version}' nodejs 2>/dev/null) == *deb12* ]]; then
  command -v node
  exit 0
fi
out=$PWD/build-web/debian-node
# apt's newest Debian 12 build of the package (madison lists the newest
# first; Debian's own versions carry "deb12").
version=$(apt-cache madison nodejs | awk -F' *[|] *' '$2 ~ /deb12/ { print $2; exit }')
if [[ -z $version ]]; then
  echo "debian-node: apt knows no Debian 12 build of nodejs; run 'apt-get update'" >&2
  exit 1
fi
if [[ $(cat "$out/version" 2>/dev/null) != "$version" ]]; then
  rm -rf "$out"
  mkdir -p "$out/debs"
  # (As root, apt's download user cannot write here; root downloads it.)
  sandbox=()
  [[ $(id -u) -eq 0 ]] && sandbox=(-o APT::Sandbox::User=root)
  (cd "$out/debs" && apt-get download -qq "${sandbox[@]}" "nodejs=$version" "libnode108=$version") >&2
  for deb in "$out"/debs/*.deb; do dpkg-deb -x "$deb" "$out/root"; done
  # Node's own child processes (node --test runs each file in one) start
  # process.execPath and inherit the library path.
  cat >"$out/node" <<WRAPPER
#!/bin/sh
LD_LIBRARY_PATH=$out/root/usr/lib/$(dpkg-architecture -qDEB_HOST_MULTIARCH 2>/dev/null || gcc -print-multiarch)\${LD_LIBRARY_PATH:+:\$LD_LIBRARY_PATH}
export LD_LIBRARY_PATH
exec $out/root/usr/bin/node "\$@"
WRAPPER
  chmod +x "$out/node"
  echo "$version" >"$out/version"
fi
echo "$out/node"
