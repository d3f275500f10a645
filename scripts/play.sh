#!/usr/bin/env bash
# Installs what the game needs, builds it and starts it on this desktop.
# With no display to show it on, the game says so in one line and exits 1.
# Usage: scripts/play.sh
set -euo pipefail
source "$(dirname "$0")/usage.sh"
no_arguments "$@"
cd "$(dirname "$0")/.."

scripts/deps.sh play
# A new tree is configured without the tests, which builds the game alone
# sooner; a tree that scripts/test.sh configured keeps them.
tests=()
[[ -f build/CMakeCache.txt ]] || tests=(-DZAPWIT_TESTS=OFF)
cmake -S . -B build -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo "${tests[@]}"
cmake --build build --target zapwit
exec build/window/qt/zapwit
