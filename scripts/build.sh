#!/usr/bin/env bash
# Configures and builds one build tree: scripts/build.sh DIR [cmake options...]
# A tree configured before is configured again when options are given, so
# that they always take effect (-DCMAKE_BUILD_TYPE=Release on a Debug tree).
# TAMAN_TARGETS (space-separated) builds only those targets.
set -euo pipefail
cd "$(dirname "$0")/.."
dir="$1"; shift
if [ ! -f "$dir/build.ninja" ]; then
  cmake -S . -B "$dir" -G Ninja "$@" >/dev/null
elif [ "$#" -gt 0 ]; then
  cmake -S . -B "$dir" "$@" >/dev/null
fi
ninja -C "$dir" ${TAMAN_JOBS:+-j "$TAMAN_JOBS"} ${TAMAN_TARGETS:-}
