# Sourced by the scripts that install or name Debian's packages: which of
# the two releases the project is built on this is, read from os-release
# once (a script started by another inherits the answer), and what differs
# between them:
#   release         bookworm (Debian 12) or trixie (Debian 13)
#   release_title   "Debian 12 (bookworm)" or "Debian 13 (trixie)"
#   clang_version   the release's clang, clang-tidy and libFuzzer: 14 or 19
#   node_major      the release's own Node.js: 18 or 20
#   node_libraries  what Debian's libnode links and loads from
#                   /usr/share/nodejs, for a Node.js of Debian's unpacked
#                   beside the build (scripts/debian-node.sh)
# Any other system is named in one line on stderr, and Debian 13's names
# are used, so that what then fails names its cause.
#   release_sources RELEASE  prints the three apt sources of RELEASE (the
#                   release, its updates and its security updates), on this
#                   machine's Debian mirror, one per line, as mmdebstrap
#                   takes them
known_releases="Debian 12 (bookworm) and Debian 13 (trixie)"
if [[ -z ${ZAPWIT_RELEASE:-} ]]; then
  # ZAPWIT_OS_RELEASE: another os-release file, for the scripts' own tests.
  ZAPWIT_RELEASE=$(
    ID="" VERSION_CODENAME="" PRETTY_NAME=""
    # shellcheck disable=SC1090
    source "${ZAPWIT_OS_RELEASE:-/etc/os-release}" 2>/dev/null || true
    if [[ $ID == debian && ($VERSION_CODENAME == bookworm || $VERSION_CODENAME == trixie) ]]; then
      echo "$VERSION_CODENAME"
    else
      echo "$(basename "$0"): this is ${PRETTY_NAME:-an unknown system}; the scripts know" \
        "$known_releases, and go on with Debian 13's package names" >&2
      echo trixie
    fi
  )
  export ZAPWIT_RELEASE
fi
release=$ZAPWIT_RELEASE
case $release in
  bookworm)
    release_title="Debian 12 (bookworm)" clang_version=14 node_major=18
    node_libraries=(libbrotli1 libc-ares2 libicu72 libnghttp2-14 libssl3 libuv1 zlib1g
      node-acorn node-cjs-module-lexer node-undici)
    ;;
  *)
    release_title="Debian 13 (trixie)" clang_version=19 node_major=20
    node_libraries=(libbrotli1 libcares2 libicu76 libnghttp2-14 libssl3t64 libuv1t64 zlib1g
      node-acorn node-cjs-module-lexer node-minimatch node-undici)
    ;;
esac

release_sources() {
  # The mirror this machine's apt uses for Debian (deb822 or one-line
  # sources), and Debian's own where it names none.
  local mirror="" security="" uri
  for uri in $(sed -nE 's/^URIs: *//p; s/^deb +(\[[^]]*\] +)?([^ ]+) .*/\2/p' \
    /etc/apt/sources.list.d/*.sources /etc/apt/sources.list 2>/dev/null); do
    case $uri in
      */debian-security | */debian-security/) [[ -n $security ]] || security=${uri%/} ;;
      */debian | */debian/) [[ -n $mirror ]] || mirror=${uri%/} ;;
    esac
  done
  echo "deb ${mirror:-http://deb.debian.org/debian} $1 main"
  echo "deb ${mirror:-http://deb.debian.org/debian} $1-updates main"
  echo "deb ${security:-http://deb.debian.org/debian-security} $1-security main"
}
