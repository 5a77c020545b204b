#!/usr/bin/env bash
# Runs one fuzz target for a number of seconds: scripts/fuzz.sh TARGET SECONDS
# Targets: scene scene_frames app playscript store_file rich_text media draw (or "all", each in
# turn; "build" only builds them all). draw is the window's drawing path (the SDL player on SDL's
# dummy driver and software renderer): a scene that makes it allocate past the RSS or malloc
# ceiling (2 GB each) is a finding.
# Builds build-fuzz with clang (libFuzzer, ASan, UBSan) when needed, only the
# targets and the libraries they link, at -O1: -O0 builds in 0.6 of the time
# but runs 3 to 5 times fewer inputs a second (docs/reliability.md). TAMAN_BIN names a
# `taman` program built already (the test command's normal build) for the
# schema dictionary and the store seed; without it build-fuzz builds its own.
# A crash
# leaves its input in build-fuzz/crashes/TARGET/; keep it as a reproducer in
# tests/fuzz/repro/TARGET/ so that the normal tests replay it.
set -euo pipefail
cd "$(dirname "$0")/.."
target="${1:?usage: scripts/fuzz.sh TARGET SECONDS}"
seconds="${2:?usage: scripts/fuzz.sh TARGET SECONDS}"
targets=(scene scene_frames app playscript store_file rich_text media draw)
if [ "$target" = build ]; then  # only builds every target
  target=scene
  only_build=1
fi
if [ "$target" = all ]; then
  for t in "${targets[@]}"; do "$0" "$t" "$seconds"; done
  exit 0
fi
case " ${targets[*]} " in *" $target "*) ;; *) echo "fuzz: unknown target $target (${targets[*]})" >&2; exit 2 ;; esac

dir=build-fuzz
# A tree configured before the drawing target (without the SDL backend) is configured again.
if [ ! -f "$dir/build.ninja" ] || ! grep -q '^TAMAN_SDL:BOOL=ON' "$dir/CMakeCache.txt"; then
  CC=clang CXX=clang++ cmake -S . -B "$dir" -G Ninja -DCMAKE_BUILD_TYPE=Debug "-DCMAKE_CXX_FLAGS_DEBUG=-O1 -gline-tables-only" \
    -DTAMAN_FUZZ=ON -DTAMAN_SDL=ON -DTAMAN_BENCH=OFF -DTAMAN_UNITY=ON >/dev/null
fi
taman="${TAMAN_BIN:-}"
extra=()
if [ -z "$taman" ]; then
  taman="$dir/taman"
  extra=(taman)
fi
# TAMAN_FUZZ_BUILT=1: the caller built every target already (runs in parallel).
if [ -z "${TAMAN_FUZZ_BUILT:-}" ]; then
  if [ -n "${only_build:-}" ]; then
    ninja -C "$dir" ${TAMAN_JOBS:+-j "$TAMAN_JOBS"} "${targets[@]/#/fuzz_}" "${extra[@]}" >/dev/null
    exit 0
  fi
  ninja -C "$dir" ${TAMAN_JOBS:+-j "$TAMAN_JOBS"} "fuzz_$target" "${extra[@]}" >/dev/null
fi

# Seeds: the demo's own files, and what earlier runs and reproducers found.
corpus="$dir/corpus/$target"
rm -rf "$dir/crashes/$target"
mkdir -p "$corpus" "$dir/crashes/$target"
seeds=()
case "$target" in
  scene|scene_frames|draw) seeds=(content/demo/scenes/*.json) ;;
  app) seeds=(content/demo/app.json tests/fixtures/*/app.json) ;;
  playscript) seeds=(content/demo/tests/*.play) ;;
  media) seeds=(content/demo/images/star.png content/demo/sounds/tick.wav content/demo/sounds/music.ogg) ;;
  store_file)
    seed="$dir/store-seed.db"
    [ -f "$seed" ] || "$taman" play content/demo --store "$seed" --frames 3 --quiet >/dev/null 2>&1 || true
    [ -f "$seed" ] && seeds=("$seed") ;;
  rich_text)
    # Every text of the demo's scenes, wrapped at 20 em and centred, markup read.
    mkdir -p "$dir/rich-seeds"
    python3 - "$dir/rich-seeds" content/demo/scenes/*.json <<'PY'
import json, sys, hashlib
out, files = sys.argv[1], sys.argv[2:]
def walk(v):
    if isinstance(v, dict):
        for k, x in v.items():
            if k == "text" and isinstance(x, str) and x: yield x
            else: yield from walk(x)
    elif isinstance(v, list):
        for x in v: yield from walk(x)
for f in files:
    for t in walk(json.load(open(f))):
        b = bytes([3, 160]) + t.encode()
        open(f"{out}/{hashlib.sha1(b).hexdigest()[:12]}", "wb").write(b)
PY
    seeds=("$dir"/rich-seeds/*) ;;
esac
[ -d "tests/fuzz/repro/$target" ] && seeds+=(tests/fuzz/repro/"$target"/*)
for s in "${seeds[@]}"; do [ -f "$s" ] && cp -f "$s" "$corpus/seed-$(basename "$s")"; done

# A dictionary of the schema's names: component types, fields, enum names.
dict="$dir/scene.dict"
"$taman" schema | python3 -c '
import json, sys
names = set()
def walk(v):
    if isinstance(v, dict):
        for k, x in v.items():
            if k == "properties": names.update(x.keys())
            if k in ("const", "enum"): names.update(x if isinstance(x, list) else [x])
            walk(x)
    elif isinstance(v, list):
        for x in v: walk(x)
walk(json.load(sys.stdin))
for n in sorted(n for n in names if isinstance(n, str)):
    print(json.dumps(json.dumps(n)))
' > "$dict"
dict_opt=()
# TAMAN_FUZZ_SEED fixes libFuzzer's seed: a fresh corpus then meets the same
# inputs in the same order on every machine, a slower one a prefix of them.
[ -n "${TAMAN_FUZZ_SEED:-}" ] && dict_opt+=(-seed="$TAMAN_FUZZ_SEED")
case "$target" in scene|scene_frames|app|draw) dict_opt+=(-dict="$dict") ;; esac
if [ "$target" = rich_text ]; then  # the markup's own words
  printf '%s\n' '"<color="' '"</color>"' '"<link="' '"</link>"' '"<link=\""' '"\">"' '"#"' '"red"' '"#FF00FF80"' \
    '"\x0a"' '"\x09"' '" "' > "$dir/rich.dict"
  dict_opt+=(-dict="$dir/rich.dict")
fi

ASAN_OPTIONS=detect_leaks=1:allocator_may_return_null=1 UBSAN_OPTIONS=print_stacktrace=1 \
  LSAN_OPTIONS=suppressions="$PWD/tests/lsan_sdl.supp" \
  "$dir/fuzz_$target" "$corpus" "${dict_opt[@]}" -max_total_time="$seconds" -timeout=10 -rss_limit_mb=2048 -malloc_limit_mb=2048 \
  -max_len=65536 -artifact_prefix="$dir/crashes/$target/" -print_final_stats=1 2>&1 |
  grep -E '^(#[0-9]+[[:space:]]+DONE|stat::number_of_executed_units|==[0-9]+==ERROR|SUMMARY|artifact_prefix|Test unit written)' || true
if ls "$dir/crashes/$target"/* >/dev/null 2>&1; then
  echo "fuzz: $target found a problem; its input is in $dir/crashes/$target/" >&2
  exit 1
fi
echo "fuzz: $target ran ${seconds}s without a problem"
