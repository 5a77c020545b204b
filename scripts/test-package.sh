#!/usr/bin/env bash
# Installs the kit from a build tree, then builds the out-of-tree example
# against the installed package and runs its checks and playtests:
# scripts/test-package.sh BUILD_DIR
set -euo pipefail
cd "$(dirname "$0")/.."
build="$1"
prefix="$PWD/$build/install"
rm -rf "$prefix" "$build/example"
cmake --install "$build" --prefix "$prefix" >/dev/null
cmake -S examples/own-component -B "$build/example" -G Ninja -DCMAKE_PREFIX_PATH="$prefix" >/dev/null
ninja -C "$build/example" ${TAMAN_JOBS:+-j "$TAMAN_JOBS"} >/dev/null
"$build/example/own_player" check examples/own-component/app
"$build/example/own_player" test examples/own-component/app
