#!/usr/bin/env bash
# The README's commands as a new player meets them on a stock Debian: a
# minimal root of one release (mmdebstrap --variant=minbase, from that
# release's own suites and nothing else, so Debian's own Node.js where one
# is needed), a fresh clone of the committed tree copied in, and one
# command run there as written, with nothing else installed and no display:
#   play  scripts/play.sh: passes once it has built the game and the game
#         has said in one line that there is no display (exit status 1)
#   web   scripts/web.sh: passes once the page it serves answers with the
#         game's files
#   test  scripts/test.sh (ARGS after -- go to it), in a container
#         (systemd-nspawn, with /dev/fuse for reprotest's disorderfs), as
#         CI runs it: CI=true, no standard input (what it took:
#         docs/records.md)
# Prints the time taken, the packages the root ended with, and (test) the
# command's last lines. Needs root (or sudo) and Debian's package mirror.
# Its files are in build-clean-room/COMMAND-RELEASE/.
# Usage: scripts/clean-room.sh play|web|test [--release 12|13] [-- ARGS...]
#   --release 12|13  the root's release: Debian 12 (bookworm) or Debian 13
#     (trixie); this machine's own by default
set -euo pipefail
source "$(dirname "$0")/usage.sh"
source "$(dirname "$0")/release.sh"
case ${1-} in
  play | web | test) command=$1; shift ;;
  -h | --help) usage; exit 0 ;;
  "") refuse "no command named" ;;
  *) refuse "unknown command '$1'" ;;
esac
room_release=$release
if [[ ${1-} == --release ]]; then
  case ${2-} in
    12 | bookworm) room_release=bookworm ;;
    13 | trixie) room_release=trixie ;;
    *) refuse "--release takes 12 or 13, not '${2-}'" ;;
  esac
  shift 2
fi
args=()
if [[ $# -gt 0 ]]; then
  [[ $1 == -- && $command == test ]] || refuse "unknown argument '$1'"
  shift
  args=("$@")
fi
cd "$(dirname "$0")/.."
repo=$(pwd)

scripts/deps.sh clean-room
sudo=()
[[ $(id -u) -eq 0 ]] || sudo=(sudo)
out=$repo/build-clean-room/$command-$room_release
"${sudo[@]}" rm -rf "$out"
mkdir -p "$out"
git clone --quiet --no-hardlinks "$repo" "$out/zapwit"
git -C "$out/zapwit" remote remove origin
# The root's own release's suites, on this machine's mirror: never this
# machine's sources file, which names this machine's release.
mapfile -t sources < <(release_sources "$room_release")

# Run in the root, with the root at $1: the clone copied in, and what the
# root held before the command.
cat >"$out/enter.sh" <<'EOF_ENTER'
#!/bin/sh
set -eu
room=$1 out=$2
cp -a "$out/zapwit" "$room/root/zapwit"
chroot "$room" dpkg-query -W -f='${Package}\n' >"$out/before.txt"
EOF_ENTER
# After the command: what the root ended with.
cat >"$out/leave.sh" <<'EOF_LEAVE'
#!/bin/sh
room=$1 out=$2
chroot "$room" dpkg-query -W -f='${Package} ${Version}\n' >"$out/installed.txt"
chroot "$room" sh -c 'command -v node >/dev/null && node --version || echo none' >"$out/node.txt"
chroot "$room" du -sxm / 2>/dev/null | cut -f1 >"$out/megabytes.txt"
EOF_LEAVE
chmod +x "$out/enter.sh" "$out/leave.sh"

case $command in
  play)
    # The game built, then started with no display: one line from it.
    cat >"$out/run.sh" <<'EOF_RUN'
#!/bin/sh
room=$1 out=$2
start=$(date +%s)
chroot "$room" env -i PATH=/usr/sbin:/usr/bin:/sbin:/bin HOME=/root \
  sh -c 'cd /root/zapwit && exec scripts/play.sh' </dev/null >"$out/command.out" 2>"$out/command.err"
echo $? >"$out/status"
echo "$(($(date +%s) - start))" >"$out/seconds"
# The game as a Wayland desktop starts it (WAYLAND_DISPLAY set, no
# QT_QPA_PLATFORM): with the Wayland plugin that play.sh installed, it asks
# for the compositor, not for an X server.
chroot "$room" env -i PATH=/usr/sbin:/usr/bin:/sbin:/bin HOME=/root \
  WAYLAND_DISPLAY=wayland-97 XDG_SESSION_TYPE=wayland XDG_RUNTIME_DIR=/tmp \
  /root/zapwit/build/window/qt/zapwit </dev/null >/dev/null 2>"$out/wayland.err"
# (The game's exit status 1 is what is expected there; the outcome is
# judged from the files, after the root has gone.)
exit 0
EOF_RUN
    ;;
  web)
    # The page served, fetched from inside the root once it prints its
    # address (the install and build come first), then stopped.
    cat >"$out/run.sh" <<'EOF_RUN'
#!/bin/sh
room=$1 out=$2
start=$(date +%s)
# In a process group of its own, so that all of it (the build, or the
# server) is stopped at the end, whatever happened, and the root's mounts
# can go.
setsid chroot "$room" env -i PATH=/usr/sbin:/usr/bin:/sbin:/bin HOME=/root \
  sh -c 'cd /root/zapwit && exec scripts/web.sh --port 0' </dev/null >"$out/command.out" 2>"$out/command.err" &
player=$!
stop() { kill -TERM -"$player" 2>/dev/null; wait "$player" 2>/dev/null; }
trap stop EXIT
address=""
for _ in $(seq 3600); do
  address=$(grep -m1 '^http://' "$out/command.out" 2>/dev/null || true)
  [ -n "$address" ] && break
  kill -0 "$player" 2>/dev/null || break
  sleep 1
done
echo "$(($(date +%s) - start))" >"$out/seconds"
if [ -z "$address" ]; then echo 1 >"$out/status"; exit 0; fi
chroot "$room" python3 -c '
import sys, urllib.request
base = sys.argv[1]
for name in ("", "page.js", "zapwit.js", "zapwit.wasm", "sw.js"):
    with urllib.request.urlopen(base + name) as answer:
        print(answer.status, answer.headers["Content-Type"], len(answer.read()), "/" + name)
' "$address" >"$out/fetched.txt"
echo $? >"$out/status"
EOF_RUN
    ;;
esac

chmod +x "$out/run.sh" 2>/dev/null || true
tail_of() { tail -n "$1" "$out/command.out" "$out/command.err" 2>/dev/null; }
if [[ $command == test ]]; then
  # A root of its own, kept on disk for the container.
  echo "== clean room: mmdebstrap --variant=minbase $room_release into build-clean-room/test-$room_release/root"
  "${sudo[@]}" mmdebstrap --variant=minbase --quiet \
    --customize-hook="$out/enter.sh \"\$1\" $out" \
    "$room_release" "$out/root" "${sources[@]}"
  echo "== clean room: scripts/test.sh ${args[*]} in a container (systemd-nspawn)"
  # A network that inspects TLS has this machine trust its own authority
  # through NODE_EXTRA_CA_CERTS; npm in the root needs it the same way.
  # (Debian's packages come over plain HTTP, signed.)
  trust=()
  if [[ -s ${NODE_EXTRA_CA_CERTS:-} ]]; then
    "${sudo[@]}" cp "$NODE_EXTRA_CA_CERTS" "$out/root/etc/host-extra-ca.pem"
    trust=(--setenv=NODE_EXTRA_CA_CERTS=/etc/host-extra-ca.pem)
  fi
  start=$SECONDS
  status=0
  # /tmp a tmpfs of half the memory, as Debian 13 mounts it (systemd-nspawn's
  # own is a tenth, which one run here filled: "No space left on device"
  # in the sanitizer build).
  "${sudo[@]}" systemd-nspawn --quiet --register=no --keep-unit --directory="$out/root" \
    --capability=all --bind=/dev/fuse --resolv-conf=copy-host \
    --tmpfs=/tmp:mode=1777,size=50% \
    --setenv=CI=true "${trust[@]}" --chdir=/root/zapwit \
    scripts/test.sh "${args[@]}" </dev/null >"$out/command.out" 2>"$out/command.err" || status=$?
  echo $status >"$out/status"
  echo $((SECONDS - start)) >"$out/seconds"
  "${sudo[@]}" "$out/leave.sh" "$out/root" "$out"
  echo "clean room: scripts/test.sh ended with status $status after $(cat "$out/seconds") s; its last lines:"
  tail_of 40
else
  echo "== clean room: mmdebstrap --variant=minbase $room_release, then scripts/$command.sh"
  # The throwaway root is made beside this script's files, not in /tmp,
  # which Debian 13 (and systemd-nspawn) make a small tmpfs.
  "${sudo[@]}" env TMPDIR="$out" mmdebstrap --variant=minbase --quiet \
    --customize-hook="$out/enter.sh \"\$1\" $out" \
    --customize-hook="$out/run.sh \"\$1\" $out" \
    --customize-hook="$out/leave.sh \"\$1\" $out" \
    "$room_release" /dev/null "${sources[@]}"
  status=$(cat "$out/status")
  echo "clean room: scripts/$command.sh ran $(cat "$out/seconds") s"
fi
echo "clean room: it installed $(($(wc -l <"$out/installed.txt") - $(wc -l <"$out/before.txt"))) packages into the $(wc -l <"$out/before.txt") of minbase (the root: $(cat "$out/megabytes.txt") MB); Node.js $(cat "$out/node.txt")"

case $command in
  play)
    # What a player sees last: the game's own line, naming the display.
    line=$(tail -n 1 "$out/command.err")
    echo "clean room: exit status $status; the last line: $line"
    if [[ $status -ne 1 || $line != "zapwit: "*display* || $(grep -c '^zapwit: ' "$out/command.err") -ne 1 ]]; then
      echo "clean room: scripts/play.sh did not build the game and say there is no display, in one line:" >&2
      tail_of 30 >&2
      exit 1
    fi
    line=$(grep '^zapwit: ' "$out/wayland.err" || true)
    echo "clean room: on a Wayland desktop with no compositor answering: $line"
    if [[ $line != *"compositor answers at WAYLAND_DISPLAY=wayland-97"* ]]; then
      echo "clean room: the game did not start as a Wayland client where WAYLAND_DISPLAY is set:" >&2
      cat "$out/wayland.err" >&2
      exit 1
    fi
    ;;
  web)
    [[ $status -eq 0 ]] || { tail_of 30 >&2; exit 1; }
    cat "$out/fetched.txt"
    ;;
  test) exit "$status" ;;
esac
