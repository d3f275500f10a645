#!/usr/bin/env bash
# Remakes docs/screenshot.png: the window under Xvfb, 1.7 s into a LIGHT
# test, when BOX has turned yellow. Needs a built tree (scripts/test.sh).
# Usage: scripts/screenshot.sh
set -euo pipefail
source "$(dirname "$0")/usage.sh"
no_arguments "$@"
cd "$(dirname "$0")/.."

scripts/deps.sh screenshot
[[ -x build/tests/xvfb_smoke ]] ||
  { echo "screenshot.sh: build/ has no tests built; run scripts/test.sh --only native first" >&2; exit 1; }
ppm=$(mktemp --suffix=.ppm)
trap 'rm -f "$ppm"' EXIT
tests/on_xvfb.sh 1024x768x24 \
  build/tests/xvfb_smoke build/window/qt/zapwit --screenshot "$ppm"
mkdir -p docs
convert "$ppm" -strip docs/screenshot.png
echo "wrote docs/screenshot.png"
