#!/usr/bin/env bash
# Exits 0 if this kernel runs 32-bit x86 programs, 1 if not. Machines of
# this kind have differed on it, so the kernel is asked, not the machine's
# name: a 96-byte static i386 program that only calls exit(42) through
# int 0x80 is written out and run, beside a copy of the host's own `true`
# that shows the folder lets programs run at all.
# Usage: scripts/i386-probe.sh
set -u
source "$(dirname "$0")/usage.sh"
no_arguments "$@"
folder=
for parent in "${TMPDIR:-/tmp}" "$PWD"; do
  folder=$(mktemp -d -p "$parent") || continue
  cp /bin/true "$folder/true" && "$folder/true" && break
  rm -rf "$folder"
  folder=
done
[[ -n $folder ]] || { echo "i386-probe: no folder here runs programs" >&2; exit 1; }
trap 'rm -rf "$folder"' EXIT
base64 -d >"$folder/probe" <<'ELF'
f0VMRgEBAQAAAAAAAAAAAAIAAwABAAAAVIAECDQAAAAAAAAAAAAAADQAIAABAAAAAAAAAAEAAAAA
AAAAAIAECACABAhgAAAAYAAAAAUAAAAAEAAAuAEAAAC7KgAAAM2A
ELF
chmod +x "$folder/probe"
"$folder/probe" 2>/dev/null
[[ $? -eq 42 ]]
