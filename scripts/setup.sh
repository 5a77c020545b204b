#!/usr/bin/env bash
# Installs every Debian package Taman needs to build, test and run.
# As root it runs apt-get; otherwise it prints the one command to run.
set -euo pipefail

PACKAGES=(
  cmake g++ ninja-build pkg-config
  libgtest-dev libgmock-dev libbenchmark-dev
  nlohmann-json3-dev libcli11-dev libsqlite3-dev libutf8proc-dev libfreetype-dev
  libsdl2-dev libsdl2-image-dev libsdl2-mixer-dev fonts-dejavu-core
  libavformat-dev libavcodec-dev libswscale-dev libswresample-dev libavutil-dev ffmpeg
  xvfb xdotool xauth python3 python3-jsonschema vorbis-tools
  clang libclang-rt-dev time
  emscripten dpkg-dev make tcl chromium chromium-driver python3-selenium python3-pil brotli
)

# Debian source packages the web player is built from with emcc
# (scripts/build-web.sh); fetched once into build-web/sources.
WEB_SOURCES=(libsdl2 libsdl2-image libsdl2-mixer sqlite3 utf8proc freetype ffmpeg)


missing=()
for p in "${PACKAGES[@]}"; do
  if ! dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q "install ok installed"; then
    missing+=("$p")
  fi
done

if [ ${#missing[@]} -gt 0 ]; then
  if [ "$(id -u)" -eq 0 ]; then
    echo "setup: installing ${missing[*]}"
    export DEBIAN_FRONTEND=noninteractive
    apt-get update -qq || apt-get update
    apt-get install -y -qq --no-install-recommends "${missing[@]}"
  else
    echo "setup: these Debian packages are missing; install them with:"
    echo "  sudo apt-get install -y ${missing[*]}"
    exit 1
  fi
fi

# `setup.sh --web-sources` (scripts/build-web.sh) also fetches the sources of
# the web player's libraries, unpacked with Debian's patches.
[ "${1:-}" = "--web-sources" ] || exit 0
# apt-get source needs a deb-src entry for the same suites as the binaries.
SRC_LIST=/etc/apt/sources.list.d/taman-src.sources
need_update=0
if ! grep -rqs "^Types:.*deb-src" /etc/apt/sources.list.d/ && ! grep -qs "^deb-src" /etc/apt/sources.list; then
  if [ "$(id -u)" -eq 0 ]; then
    cat > "$SRC_LIST" <<'LIST'
Types: deb-src
URIs: http://deb.debian.org/debian
Suites: bookworm bookworm-updates
Components: main
Signed-By: /usr/share/keyrings/debian-archive-keyring.gpg
LIST
    need_update=1
  else
    echo "setup: no deb-src entry; add one (as root) like this to $SRC_LIST:"
    echo "  Types: deb-src / URIs: http://deb.debian.org/debian / Suites: bookworm bookworm-updates / Components: main"
    exit 1
  fi
fi

if [ "$need_update" -eq 1 ]; then
  apt-get update -qq || apt-get update
fi
src_dir="$(cd "$(dirname "$0")/.." && pwd)/build-web/sources"
mkdir -p "$src_dir"
for p in "${WEB_SOURCES[@]}"; do
  if [ ! -f "$src_dir/$p.done" ]; then
    echo "setup: fetching the Debian source package $p"
    # apt's warnings (downloading as root) go to the log; a failure shows it.
    (cd "$src_dir" && apt-get source -qq "$p" >/dev/null 2>"$p.log") || { cat "$src_dir/$p.log"; exit 1; }
    touch "$src_dir/$p.done"
  fi
done
