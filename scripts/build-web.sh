#!/usr/bin/env bash
# Builds the web player: scripts/build-web.sh [APP_DIR] [OUT_DIR]
#   APP_DIR  the app folder packed into the page (default: content/demo)
#   OUT_DIR  where index.html, taman.js, taman.wasm and taman.data go (default: taman-web)
# Everything is compiled with Debian's emcc: the libraries the player links
# from Debian's source packages (fetched by scripts/setup.sh), cached under
# build-web/, then the engine, the kit and the SDL backend. Works offline once
# setup has run. TAMAN_JOBS limits the parallel jobs.
set -euo pipefail
cd "$(dirname "$0")/.."
root="$(pwd)"
app="$(realpath "${1:-content/demo}")"
out="$(realpath -m "${2:-taman-web}")"
if [ ! -f "$app/app.json" ]; then
  echo "build-web: $app holds no app.json" >&2
  exit 2
fi

./scripts/setup.sh --web-sources

# Debian's emscripten: its optimizer needs acorn from Debian's node modules.
export NODE_PATH=/usr/share/nodejs
jobs="${TAMAN_JOBS:-$(nproc)}"
web="$root/build-web"
src="$web/sources"
deps="$web/deps"
prefix="$deps/prefix"
mkdir -p "$deps"

echo "== web: the libraries, from Debian's sources"
python3 scripts/web_deps.py "$src" "$deps"
ninja -C "$deps" -j "$jobs" >"$deps/ninja.log" 2>&1 || { tail -40 "$deps/ninja.log"; exit 1; }
test -f "$prefix/lib/libsqlite3.a" || { echo "build-web: the libraries did not build" >&2; exit 1; }

echo "== web: the engine, the kit and the SDL backend"
if [ ! -f "$web/engine/build.ninja" ]; then
  emcmake cmake -S . -B "$web/engine" -G Ninja -DCMAKE_BUILD_TYPE=MinSizeRel -DTAMAN_WEB_PREFIX="$prefix" -DTAMAN_UNITY=ON \
    -DTAMAN_BENCH=OFF >"$web/engine-configure.log" 2>&1 || { cat "$web/engine-configure.log"; exit 1; }
fi
ninja -C "$web/engine" -j "$jobs" taman_web

echo "== web: the page in $out"
rm -rf "$out"
mkdir -p "$out"
cp "$web/engine/taman.js" "$web/engine/taman.wasm" "$out/"
# The app folder, videos and all; the system font goes along when the app
# brings none of its own.
pack=("$app@/app")
if ! ls "$app"/fonts/*.[tToO][tT][fF] >/dev/null 2>&1; then
  pack+=("/usr/share/fonts/truetype/dejavu/DejaVuSans.ttf@/usr/share/fonts/truetype/dejavu/DejaVuSans.ttf")
fi
python3 /usr/share/emscripten/tools/file_packager.py "$out/taman.data" --preload "${pack[@]}" \
  --js-output="$out/taman-data.js" >/dev/null
title=$(python3 -c 'import json,sys,html; a=json.load(open(sys.argv[1])); print(html.escape(a.get("title") or a.get("id") or "Taman"))' "$app/app.json")
sed "s|@TITLE@|$title|" src/app/web/index.html >"$out/index.html"
du -b "$out"/* | sort -k2
echo "== web: done; serve $out with any static server (python3 -m http.server -d $out)"
