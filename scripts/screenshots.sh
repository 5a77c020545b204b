#!/usr/bin/env bash
# Keeps one screenshot of each demo scene in docs/screenshots/SCENE.png and
# their table in docs/player.md. The demo's playthrough is played in the
# window player without a display (SDL's dummy driver, software drawing), and
# each scene's picture is its last frame before the next scene loaded; a scene
# the playthrough does not visit is loaded by itself and shown after a second.
# It also makes the 4:3 shots (SCENE-4x3.png), the simulated ads' shots
# (ad_*.png) and the tutorial app's (first-app-*.png). Every picture is made in a fresh folder first and then copied
# over its old file; no other file of docs/screenshots is touched.
#   scripts/screenshots.sh [BUILD_DIR]      (default: build)
set -euo pipefail
cd "$(dirname "$0")/.."
build="${1:-build}"
tmp="$(mktemp -d)"
trap 'rm -rf "$tmp"' EXIT
export SDL_VIDEODRIVER=dummy SDL_RENDER_DRIVER=software SDL_AUDIODRIVER=dummy
out="$tmp/out"
mkdir -p "$out"

# The playthrough's own screenshot lines are left out: only the per-scene ones are kept.
grep -v '^screenshot' content/demo/tests/playthrough.play > "$tmp/walk.play"
"$build/taman" run content/demo --store "$tmp/store.db" --script "$tmp/walk.play" \
  --screenshots "$tmp/shots" >/dev/null
for f in "$tmp"/shots/[0-9][0-9]-*.png; do
  scene="$(basename "$f" .png)"
  cp "$f" "$out/${scene#[0-9][0-9]-}.png"
done

# The scenes of app.json, in order, with their file names.
python3 - content/demo/app.json > "$tmp/scenes.txt" <<'PY'
import json, re, sys
for name in json.load(open(sys.argv[1]))["scenes"]:
    print(re.sub(r"[^A-Za-z0-9_-]", "_", name) + "\t" + name)
PY
: > "$tmp/rest.play"
while IFS=$'\t' read -r file name; do
  [ -e "$out/$file.png" ] && continue
  printf 'load "%s"\nwait 1s\nscreenshot "%s.png"\n' "$name" "$file" >> "$tmp/rest.play"
done < "$tmp/scenes.txt"
if [ -s "$tmp/rest.play" ]; then
  "$build/taman" run content/demo --store "$tmp/store2.db" --script "$tmp/rest.play" \
    --screenshots "$tmp/rest" >/dev/null || true
  while IFS=$'\t' read -r file name; do
    [ -e "$tmp/rest/$file.png" ] && [ ! -e "$out/$file.png" ] && cp "$tmp/rest/$file.png" "$out/"
  done < "$tmp/scenes.txt"
fi

# Pages shown on a 4:3 screen too (docs/shell.md).
printf 'load "bintang"\nwait 1s\nscreenshot "bintang-4x3.png"\nload "daftar"\nwait 1s\nscreenshot "daftar-4x3.png"\n' \
  > "$tmp/4x3.play"
"$build/taman" run content/demo --size 1024x768 --store "$tmp/store4.db" --script "$tmp/4x3.play" \
  --screenshots "$tmp/4x3" >/dev/null
cp "$tmp"/4x3/*-4x3.png "$out/"

# The simulated ads (docs/ads.md): the screenshot lines of the demo's ad playtest.
"$build/taman" run content/demo --store "$tmp/store3.db" --script content/demo/tests/ads_demo.play \
  --screenshots "$tmp/ads" >/dev/null
cp "$tmp"/ads/ad_*.png "$out/"

# The tutorial's app (docs/tutorial.md).
printf '%s\n' 'wait 1f' 'screenshot "first-app-loading.png"' 'wait 3s' 'screenshot "first-app-menu.png"' \
  'tap Play' 'wait 1f' 'drag Apple "Red Basket"' 'wait 1s' 'screenshot "first-app-fruit.png"' > "$tmp/first.play"
"$build/taman" run examples/first-app --store "$tmp/store5.db" --script "$tmp/first.play" \
  --screenshots "$tmp/first" >/dev/null
cp "$tmp"/first/first-app-*.png "$out/"

mkdir -p docs/screenshots
cp "$out"/*.png docs/screenshots/

# The table in docs/player.md, between its markers.
{
  echo "| Scene | Screenshot |"
  echo "|---|---|"
  while IFS=$'\t' read -r file name; do
    [ -e "$out/$file.png" ] && echo "| $name | ![$name](screenshots/$file.png) |"
  done < "$tmp/scenes.txt"
} > "$tmp/table.md"
python3 - docs/player.md "$tmp/table.md" <<'PY'
import sys
doc, table = open(sys.argv[1]).read(), open(sys.argv[2]).read()
a, b = "<!-- screenshots -->\n", "<!-- /screenshots -->"
i, j = doc.index(a) + len(a), doc.index(b)
open(sys.argv[1], "w").write(doc[:i] + table + doc[j:])
PY
ls "$out"
