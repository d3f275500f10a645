#!/usr/bin/env bash
# The Debian source and binary packages, checked as a Debian maintainer
# checks them, in one command (as root, or with sudo, on Debian 12 or 13):
#   - the upstream tarball zapwit_VERSION.orig.tar.gz, by git archive of
#     the committed tree;
#   - the build-dependencies of debian/control, installed with
#     mk-build-deps;
#   - dpkg-buildpackage -us -uc: .dsc, .orig.tar.gz, .debian.tar.xz,
#     .changes, .buildinfo and .deb, all in build-debian/;
#   - the package's own checks (tests/package/deb_check.sh);
#   - lintian --pedantic -I -E --fail-on error,warning on the .changes;
#   - autopkgtest on the .changes, with the null virt server.
# Usage: scripts/debian.sh               all of the above
#        scripts/debian.sh --clean-room  then builds the source package
#          again as Debian's build daemons do, in a minimal root of Debian 12
#          and one of Debian 13 (mmdebstrap --variant=buildd, each from its
#          own suites) holding build-essential and the declared
#          Build-Depends only, as an unprivileged user, checks each with its
#          release's lintian, and (on Debian 12) installs this machine's
#          package with apt in the Debian 13 root and plays it there
set -euo pipefail
source "$(dirname "$0")/usage.sh"
source "$(dirname "$0")/release.sh"
only_flag --clean-room "$@"
clean_room=$flag_given
cd "$(dirname "$0")/.."
root=$(pwd)

scripts/deps.sh debian
sudo=()
[[ $(id -u) -eq 0 ]] || sudo=(sudo)

source=$(dpkg-parsechangelog -S Source)
version=$(dpkg-parsechangelog -S Version)
upstream=${version%-*}
# The version is the project's, set in CMakeLists.txt; the changelog follows.
project_version=$(sed -nE 's/^project\(zapwit VERSION ([0-9.]+) .*/\1/p' CMakeLists.txt)
[[ $upstream == "$project_version" ]] || {
  echo "debian/changelog has $upstream, CMakeLists.txt $project_version" >&2
  exit 1
}
out=$root/build-debian
rm -rf "$out"
mkdir -p "$out"

# The upstream tarball: the committed tree less debian/, which goes in the
# .debian.tar.xz, so that it is the same from any clone of the same commit.
# gzip -n: no name or time in its header.
git archive --format=tar --prefix="$source-$upstream/" HEAD -- . ':!debian' |
  gzip -9n >"$out/${source}_$upstream.orig.tar.gz"
tar -xzf "$out/${source}_$upstream.orig.tar.gz" -C "$out"
tree=$out/$source-$upstream
git archive --format=tar HEAD debian | tar -x -C "$tree"

echo "== build-dependencies"
(cd "$out" && "${sudo[@]}" env DEBIAN_FRONTEND=noninteractive mk-build-deps \
  --install --remove \
  --tool 'apt-get -y -qq --no-install-recommends -o Debug::pkgProblemResolver=yes' \
  "$tree/debian/control" </dev/null >"$out/build-deps.log" 2>&1) ||
  { cat "$out/build-deps.log"; exit 1; }

echo "== dpkg-buildpackage"
(cd "$tree" && dpkg-buildpackage -us -uc) >"$out/build.log" 2>&1 ||
  { tail -60 "$out/build.log"; exit 1; }
changes=$out/${source}_${version}_$(dpkg --print-architecture).changes
deb=$out/${source}_${version}_$(dpkg --print-architecture).deb
ls -l "$out"/*.dsc "$out"/*.orig.tar.gz "$out"/*.debian.tar.xz "$changes" \
  "$out"/*.buildinfo "$deb"

echo "== the package's own checks"
# The X driver that plays the packaged game, built from this tree.
cmake -S . -B "$out/driver" -G Ninja -DZAPWIT_QT=OFF -DZAPWIT_PACKAGE_TESTS=OFF \
  -DZAPWIT_HARDENING=OFF >/dev/null
cmake --build "$out/driver" --target xvfb_smoke >/dev/null
tests/package/deb_check.sh "$deb" "$out/driver/tests/xvfb_smoke"

echo "== lintian"
lintian --pedantic -I -E --fail-on error,warning "$changes" | tee "$out/lintian.txt"

echo "== autopkgtest"
"${sudo[@]}" autopkgtest "$changes" -- null \
  >"$out/autopkgtest.log" 2>&1 || { tail -40 "$out/autopkgtest.log"; exit 1; }
sed -n '/@@@@@@@@@@@@@@@@@@@@ summary/,/Binaries: resetting/p' "$out/autopkgtest.log" |
  grep -v 'Binaries: resetting'
grep -q '^plays-on-xvfb *PASS' "$out/autopkgtest.log"

if $clean_room; then
  arch=$(dpkg --print-architecture)
  # Run in each root: the source unpacked and built by a user of its own
  # (no root, no fakeroot: Rules-Requires-Root: no), with the tests; then
  # the release's lintian on what it built, source and binary.
  cat >"$out/build-as-user.sh" <<'EOF_BUILD'
#!/bin/sh
set -eu
dsc=$1
# A user of its own, written in directly: Debian 13's mmdebstrap made a
# buildd root without useradd.
echo "builder:x:2000:2000:package builder:/home/builder:/bin/sh" >>/etc/passwd
echo "builder:x:2000:" >>/etc/group
mkdir -p /home/builder
chown 2000:2000 /home/builder
# As the build daemons run it: that user, in an environment of its own,
# none of the caller's.
as_builder() {
  env -i HOME=/home/builder PATH=/usr/local/sbin:/usr/local/bin:/usr/sbin:/usr/bin:/sbin:/bin \
    runuser -u builder -- sh -c "$1"
}
as_builder "cd && dpkg-source -x /tmp/src/$dsc build >/dev/null &&
  cd build && dpkg-buildpackage -us -uc" >/tmp/build.log 2>&1 ||
  { tail -n 60 /tmp/build.log; exit 1; }
dpkg-query -W -f='${Package} ${Version}\n' >/tmp/installed.txt
DEBIAN_FRONTEND=noninteractive apt-get install -y -qq --no-install-recommends lintian >/dev/null
status=0
as_builder 'lintian --pedantic -I -E --fail-on error,warning ~/*.changes' \
  >/tmp/lintian.txt 2>&1 || status=$?
cat /tmp/lintian.txt
exit $status
EOF_BUILD
  # Run in the Debian 13 root after its build: the package this machine
  # built, installed by apt, and played as autopkgtest plays it.
  cat >"$out/plays-there.sh" <<'EOF_PLAY'
#!/bin/sh
set -eu
deb=$1
DEBIAN_FRONTEND=noninteractive apt-get install -y -qq --no-install-recommends "/tmp/src/$deb" >/dev/null
dpkg-query -W -f='${Package} ${Version} installed\n' zapwit
env -i HOME=/home/builder PATH=/usr/local/sbin:/usr/local/bin:/usr/sbin:/usr/bin:/sbin:/bin \
  runuser -u builder -- sh -c \
  'cd ~/build && mkdir -p ~/played && AUTOPKGTEST_TMP=~/played debian/tests/plays-on-xvfb' \
  >/tmp/played.log 2>&1 ||
  { tail -n 30 /tmp/played.log; exit 1; }
tail -n 3 /tmp/played.log
EOF_PLAY
  chmod +x "$out/build-as-user.sh" "$out/plays-there.sh"
  for room_release in bookworm trixie; do
    echo "== clean room: $room_release, mmdebstrap --variant=buildd, built as an unprivileged user"
    room=$out/clean-room-$room_release
    mkdir -p "$room"
    mapfile -t sources < <(release_sources "$room_release")
    hooks=(
      --customize-hook="mkdir -p \"\$1/tmp/src\""
      --customize-hook="copy-in $out/${source}_$version.dsc $out/${source}_$upstream.orig.tar.gz $out/${source}_$version.debian.tar.xz $out/build-as-user.sh $out/plays-there.sh /tmp/src"
      --customize-hook='chroot "$1" env DEBIAN_FRONTEND=noninteractive apt-get build-dep -y -qq --no-install-recommends /tmp/src/'"${source}_$version.dsc"' >/dev/null'
      --customize-hook='chroot "$1" /tmp/src/build-as-user.sh '"${source}_$version.dsc"
    )
    # The package this machine built, on the newer release: Debian 12's on 13.
    played=false
    if [[ $release == bookworm && $room_release == trixie ]]; then
      played=true
      hooks+=(--customize-hook="copy-in $deb /tmp/src"
        --customize-hook='chroot "$1" /tmp/src/plays-there.sh '"$(basename "$deb")"' >'"$room/played.txt")
    fi
    hooks+=(--customize-hook="copy-out /home/builder/${source}_${version}_$arch.deb /tmp/installed.txt /tmp/lintian.txt $room")
    start=$(date +%s)
    # The root beside its files, not in /tmp, which Debian 13 (and
    # systemd-nspawn) make a small tmpfs.
    "${sudo[@]}" env TMPDIR="$room" mmdebstrap --variant=buildd --quiet "${hooks[@]}" \
      "$room_release" /dev/null "${sources[@]}" | tee "$room/hooks.txt"
    echo "clean room: $room_release: built as user builder in $(($(date +%s) - start)) s: $(ls "$room"/*.deb);" \
      "$(wc -l <"$room/installed.txt") packages installed; lintian: $(wc -l <"$room/lintian.txt") tags"
    if $played; then
      echo "clean room: $room_release: $(basename "$deb") from this machine:"
      sed 's/^/  /' "$room/played.txt"
    fi
  done
  echo "clean room: the build-dependencies:"
  sed -n 's/^Build-Depends: //p' "$out/${source}_$version.dsc"
fi
