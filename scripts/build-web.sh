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
  --js-output="$out/taman-data.js" >/dev/null 2>"$web/packager.log" ||
  { cat "$web/packager.log"; exit 1; }
# The packager's reminder about -sFORCE_FILESYSTEM is for a player built
# without it; this one is (src/app/web/CMakeLists.txt).
grep -v 'sFORCE_FILESYSTEM' "$web/packager.log" >&2 || true
# --- installable and offline: icons, manifest, service worker -------------
# The icons are drawn by the asset script; the manifest takes the app's
# title and its orientation (where app.json gives one); the service worker's
# cache is named by a hash of every file it keeps, so a new build replaces it.
python3 scripts/make_assets.py --web-icons "$out"
python3 - "$app/app.json" "$out" src/app/web <<'PY'
import hashlib, html, json, os, re, sys
app, out, web = sys.argv[1:4]
a = json.load(open(app, encoding="utf-8"))
name = a.get("title") or a.get("id") or "Taman"
theme = "#101018"  # the bars around the frame
page = open(os.path.join(web, "index.html"), encoding="utf-8").read()
page = page.replace("@TITLE@", html.escape(name)).replace("@THEME@", theme)
open(os.path.join(out, "index.html"), "w", encoding="utf-8").write(page)
manifest = {"name": name, "short_name": name if len(name) <= 12 else name.split(":")[0][:12].strip(),
            "id": "./", "start_url": "./", "scope": "./", "display": "fullscreen",
            "background_color": "#000000", "theme_color": theme,
            "icons": [{"src": "icon-192.png", "sizes": "192x192", "type": "image/png"},
                      {"src": "icon-512.png", "sizes": "512x512", "type": "image/png", "purpose": "any"}]}
if a.get("orientation"):
    manifest["orientation"] = a["orientation"]
with open(os.path.join(out, "manifest.webmanifest"), "w", encoding="utf-8") as f:
    json.dump(manifest, f, indent=1, ensure_ascii=False)
files = sorted(f for f in os.listdir(out) if not f.endswith((".gz", ".br")) and f != "sw.js")
h = hashlib.sha256()
for f in files:
    h.update(f.encode() + b"\0" + open(os.path.join(out, f), "rb").read())
app_id = re.sub(r"[^A-Za-z0-9_.-]", "_", a.get("id", "app"))
sw = open(os.path.join(web, "sw.js"), encoding="utf-8").read()
sw = sw.replace("@APP@", app_id).replace("@VERSION@", h.hexdigest()[:16]).replace("@FILES@", json.dumps(["./"] + files))
open(os.path.join(out, "sw.js"), "w", encoding="utf-8").write(sw)
PY
# --- precompressed copies beside the large files, for servers that send them
for f in taman.wasm taman.data taman.js; do
  gzip -9 -n -k -f "$out/$f"
  if command -v brotli >/dev/null; then brotli -q 11 -f -k "$out/$f"; fi
done
du -b "$out"/* | sort -k2
echo "== web: done; serve $out with any static server (python3 -m http.server -d $out)"
