#!/usr/bin/env bash
# Every script answers --help with its usage line and exit status 0, and
# refuses an unknown argument with one line on stderr and exit status 2,
# before it installs, builds or runs anything: apt-get, sudo, cmake and the
# other tools a script would start are stand-ins here that note each call.
# Usage: scripts_test.sh SOURCE_DIR
set -uo pipefail
source_dir=$1
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
mkdir "$work/bin"
for tool in apt-get apt sudo dpkg cmake ctest ninja npm mmdebstrap systemd-nspawn \
  wine wineserver Xvfb xvfb-run emcmake em++ clang++-14 run-clang-tidy-14 clang++-19 \
  run-clang-tidy-19 cppcheck \
  dpkg-buildpackage mk-build-deps reprotest git convert rsvg-convert; do
  printf '#!/bin/sh\necho "%s $*" >>"%s"\nexit 1\n' "$tool" "$work/calls" >"$work/bin/$tool"
  chmod +x "$work/bin/$tool"
done
# script | an argument it refuses ("" where every argument is the program's)
cases=(
  "scripts/play.sh|--bogus" "scripts/test.sh|--bogus" "scripts/test.sh|--only nothing"
  "scripts/deps.sh|bogus" "scripts/deps.sh|part:bogus" "scripts/windows.sh|--bogus" "scripts/web.sh|--bogus"
  "scripts/web.sh|--port" "scripts/debian.sh|--bogus" "scripts/reproducible.sh|--bogus"
  "scripts/static-analysis.sh|--bogus" "scripts/screenshot.sh|--bogus"
  "scripts/render-icons.sh|--bogus" "scripts/soak-tests.sh|--bogus"
  "scripts/soak-tests.sh|--kinds warm" "scripts/clean-room.sh|bogus"
  "scripts/clean-room.sh|play --bogus" "scripts/clean-room.sh|play --release sid"
  "scripts/debian-node.sh|--bogus"
  "scripts/i386-probe.sh|--bogus" "scripts/wine32.sh|" "scripts/wine64.sh|"
  "fuzz/run.sh|--minutes" "bench/run.sh|--seconds" "bench/web/run.sh|--bogus"
  "bench/wine/wine.sh|--bogus" "bench/robot/wayland.sh|build --bogus"
)
failures=0
fail() { echo "FAIL: $*"; failures=$((failures + 1)); }
for case in "${cases[@]}"; do
  IFS='|' read -r script refused <<<"$case"
  rm -f "$work/calls"
  out=$(cd "$work" && PATH=$work/bin:$PATH "$source_dir/$script" --help 2>&1 </dev/null)
  status=$?
  [[ $status -eq 0 ]] || fail "$script --help: exit status $status"
  grep -q "^Usage: $script" <<<"$out" || fail "$script --help: no 'Usage: $script' line in: $out"
  if [[ -n $refused ]]; then
    read -ra words <<<"$refused"
    err=$(cd "$work" && PATH=$work/bin:$PATH "$source_dir/$script" "${words[@]}" 2>&1 >/dev/null </dev/null)
    status=$?
    [[ $status -eq 2 ]] || fail "$script $refused: exit status $status, not 2"
    [[ $(wc -l <<<"$err") -eq 1 && $err == *usage:* ]] || fail "$script $refused: not one line with the usage: $err"
  fi
  [[ -s $work/calls ]] && fail "$script: ran $(tr '\n' ';' <"$work/calls")"
  echo "ok: $script --help${refused:+, $refused refused}"
done
# deps.sh counts a package installed when this machine's architecture (or
# all) has it, whatever other architectures list: with i386 added, dpkg
# lists libxrender1 twice. A stand-in dpkg-query answers for every package.
deps_case() {  # deps_case WHAT ARCHITECTURES_LISTED INSTALLS(yes|no)
  rm -f "$work/calls"
  mkdir -p "$work/dpkg-$1"
  printf '#!/bin/sh\necho amd64\n' >"$work/dpkg-$1/dpkg"
  # As dpkg-query -W -f=FORMAT prints: FORMAT once per architecture listed.
  {
    echo '#!/bin/bash'
    echo 'format=${2#-f=}'
    echo "for a in $2; do"
    echo '  line=${format//\${Architecture\}/$a}'
    echo '  printf "%b" "${line//\${Status\}/install ok installed}"'
    echo 'done'
  } >"$work/dpkg-$1/dpkg-query"
  chmod +x "$work/dpkg-$1/dpkg" "$work/dpkg-$1/dpkg-query"
  (cd "$work" && PATH=$work/dpkg-$1:$work/bin:$PATH "$source_dir/scripts/deps.sh" play >/dev/null 2>&1 </dev/null)
  local ran=no
  # As a user other than root, through sudo.
  grep -Eq '^(sudo )?apt-get' "$work/calls" 2>/dev/null && ran=yes
  [[ $ran == "$3" ]] || fail "deps.sh play with every package listed for '$2': apt-get ran: $ran, not $3"
  echo "ok: deps.sh play, packages listed for '$2': installs $ran"
}
deps_case both "amd64 i386" no
deps_case native amd64 no
deps_case all all no
deps_case foreign i386 yes

# The release is read from os-release, and each release gets its own
# names; another system is named in one line, and gets Debian 13's.
# Nothing is installed here: a stand-in dpkg-query knows no package.
mkdir -p "$work/none"
printf '#!/bin/sh\nexit 1\n' >"$work/none/dpkg-query"
printf '#!/bin/sh\necho amd64\n' >"$work/none/dpkg"
chmod +x "$work/none/dpkg-query" "$work/none/dpkg"
# os-release's lines (";" between them; "" for no file) | list | a package
# it must ask for | what it must say of the system ("" for nothing)
release_cases=(
  "ID=debian;VERSION_CODENAME=bookworm|fuzz|clang-14|"
  "ID=debian;VERSION_CODENAME=trixie|fuzz|clang-19|"
  "ID=debian;VERSION_CODENAME=trixie|static-analysis|clang-tidy-19|"
  "ID=debian;VERSION_CODENAME=bookworm|part:static-analysis|clang-tidy-14|"
  "ID=debian;VERSION_CODENAME=trixie|test|libclang-rt-19-dev|"
  "ID=debian;VERSION_CODENAME=bookworm|play|qt6-wayland|"
  "ID=ubuntu;VERSION_CODENAME=noble;PRETTY_NAME=\"Ubuntu 24.04\"|fuzz|clang-19|this is Ubuntu 24.04; the scripts know Debian 12 (bookworm) and Debian 13 (trixie)"
  "ID=debian;VERSION_CODENAME=forky;PRETTY_NAME=\"Debian GNU/Linux forky/sid\"|fuzz|clang-19|this is Debian GNU/Linux forky/sid;"
  "|play|qt6-wayland|this is an unknown system;"
)
for case in "${release_cases[@]}"; do
  IFS='|' read -r lines list package said <<<"$case"
  rm -f "$work/os-release"
  [[ -n $lines ]] && tr ';' '\n' <<<"$lines" >"$work/os-release"
  out=$(cd "$work" && env -u ZAPWIT_RELEASE ZAPWIT_OS_RELEASE="$work/os-release" \
    PATH=$work/none:$work/bin:$PATH "$source_dir/scripts/deps.sh" "$list" 2>"$work/said" </dev/null)
  installing=$(grep '^Installing: ' <<<"$out")
  [[ "$installing " == *" $package "* ]] || fail "deps.sh $list on '$lines': '$installing' has no $package"
  known=$(grep 'the scripts know' "$work/said")
  if [[ -z $said ]]; then
    [[ -z $known ]] || fail "deps.sh $list on '$lines' said: $known"
  elif [[ $(wc -l <<<"$known") -ne 1 || $known != *"$said"* ]]; then
    fail "deps.sh $list on '$lines' did not say '$said' in one line: $known"
  fi
  echo "ok: deps.sh $list on '${lines:-no os-release}': asks for $package"
done

# A check that checked nothing has failed: the key test, with a driver that
# cannot list its keys (an older one prints its usage and exits 2) or lists
# none, has typed no key.
for listing in 'echo usage >\&2; exit 2' 'exit 0'; do
  printf '#!/bin/sh\n%s\n' "$listing" >"$work/smoke"
  chmod +x "$work/smoke"
  if "$source_dir/tests/smoke/keys_test.sh" "$work/smoke" /bin/true >/dev/null 2>&1; then
    fail "keys_test.sh passed with a driver whose list did '$listing'"
  else
    echo "ok: keys_test.sh fails with a driver whose list did '$listing'"
  fi
done

# debian-node.sh where the nodejs installed is not the release's own: with
# no way to tell the machine's multiarch triplet it fails at once and
# writes no wrapper (it once wrote one whose library path ended in
# /usr/lib/, and kept using it). A copy of the scripts, so that what it
# would write lands here; stand-ins answer for apt and dpkg.
mkdir -p "$work/tree/scripts" "$work/node"
cp "$source_dir"/scripts/{debian-node.sh,release.sh,usage.sh} "$work/tree/scripts/"
printf '#!/bin/sh\nprintf "ii  20.20.2-1nodesource1"\n' >"$work/node/dpkg-query"
cat >"$work/node/apt-cache" <<'STANDIN'
#!/bin/sh
case $1 in
  madison) echo "    nodejs | 18.20.4+dfsg-1~deb12u3 | http://deb.debian.org/debian-security bookworm-security/main amd64 Packages" ;;
  show) echo "Depends: libc6 (>= 2.34), libnode108 (= 18.20.4+dfsg-1~deb12u3)" ;;
esac
STANDIN
for tool in dpkg-architecture gcc; do printf '#!/bin/sh\nexit 1\n' >"$work/node/$tool"; done
chmod +x "$work/node"/*
said=$(cd "$work" && env ZAPWIT_RELEASE=bookworm PATH=$work/node:$work/bin:$PATH \
  "$work/tree/scripts/debian-node.sh" 2>&1 </dev/null)
status=$?
if [[ $status -ne 1 || $said != *"multiarch triplet"* || -e $work/tree/build-web/debian-node/node ]]; then
  fail "debian-node.sh with no multiarch triplet: status $status, wrapper $([[ -e $work/tree/build-web/debian-node/node ]] && echo written || echo none): $said"
else
  echo "ok: debian-node.sh with no multiarch triplet fails and writes no wrapper"
fi

# site_zip.py and web_server.py are Python's own: --help and exit status 0.
for script in scripts/site_zip.py scripts/web_server.py; do
  python3 "$source_dir/$script" --help | grep -q 'sage:' || fail "$script --help"
done
echo "$failures failures"
[[ $failures -eq 0 ]]
