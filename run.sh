#!/usr/bin/env bash
# Sets everything up, builds, and runs the demo app in a window. Without a
# display it plays the demo's playthrough under SDL's offscreen driver and
# saves a screenshot of every scene.
set -euo pipefail
cd "$(dirname "$0")"
./scripts/setup.sh
# Only the program it runs; the options are the test command's, so that the
# two share one build tree.
TAMAN_TARGETS=taman ./scripts/build.sh build -DCMAKE_BUILD_TYPE=RelWithDebInfo "-DCMAKE_CXX_FLAGS_RELWITHDEBINFO=-O1 -g1" \
  -DTAMAN_UNITY=ON -DTAMAN_WERROR=ON

if [ -n "${DISPLAY:-}${WAYLAND_DISPLAY:-}" ]; then
  exec ./build/taman run content/demo "$@"
fi
out="${TAMAN_SCREENSHOTS:-build/screenshots}"
mkdir -p "$out"
echo "run: no display found; playing the demo offscreen and saving a screenshot of every scene in $out/"
# The playthrough starts from a fresh store of its own, whatever earlier runs saved.
store="$(mktemp -d)/demo.sqlite"
trap 'rm -rf "$(dirname "$store")"' EXIT
SDL_VIDEODRIVER=offscreen SDL_AUDIODRIVER=dummy ./build/taman run content/demo --store "$store" \
  --script content/demo/tests/playthrough.play --screenshots "$out" "$@"
