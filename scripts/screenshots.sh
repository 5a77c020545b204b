#!/usr/bin/env bash
# Plays the demo's playthrough in the window player under SDL's offscreen
# driver and keeps one screenshot of each scene in docs/screenshots/SCENE.png
# (the last frame of its last visit, before the next scene was loaded).
#   scripts/screenshots.sh [BUILD_DIR]      (default: build)
set -euo pipefail
cd "$(dirname "$0")/.."
build="${1:-build}"
tmp="$(mktemp -d)"
trap 'rm -rf "$tmp"' EXIT
# The playthrough's own screenshot lines are left out: only the per-scene ones are kept.
grep -v '^screenshot' content/demo/tests/playthrough.play > "$tmp/walk.play"
SDL_VIDEODRIVER=offscreen SDL_AUDIODRIVER=dummy "$build/taman" run content/demo \
  --store "$tmp/store.db" --script "$tmp/walk.play" --screenshots "$tmp/shots" >/dev/null
mkdir -p docs/screenshots
rm -f docs/screenshots/*.png
for f in "$tmp"/shots/[0-9][0-9]-*.png; do
  scene="$(basename "$f" .png)"
  scene="${scene#[0-9][0-9]-}"
  cp "$f" "docs/screenshots/$scene.png"
done
ls docs/screenshots
