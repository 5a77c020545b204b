#!/usr/bin/env bash
# Sets everything up, builds, and runs every test: the normal build, then the
# same tests under AddressSanitizer and UndefinedBehaviorSanitizer, the tests
# that use threads under ThreadSanitizer, a short run of each fuzz target, and
# the web player built with emcc and driven in headless Chromium.
set -euo pipefail
cd "$(dirname "$0")"
# Each stage's line shows the minutes and seconds since the start.
stage() { printf '== %s (at %dm%02ds)\n' "$1" $((SECONDS / 60)) $((SECONDS % 60)); }
./scripts/setup.sh

stage "build"
# Light optimisation and line tables only: the tests build in half the time.
./scripts/build.sh build -DCMAKE_BUILD_TYPE=RelWithDebInfo "-DCMAKE_CXX_FLAGS_RELWITHDEBINFO=-O1 -g1" -DTAMAN_UNITY=ON \
  -DTAMAN_WERROR=ON
stage "tests"
(cd build && ctest --output-on-failure -j "$(nproc)" --timeout 600)
stage "the demo app's scenes"
./build/taman check content/demo
stage "the kit as an installed package, used by an out-of-tree example"
./scripts/test-package.sh build

stage "sanitizer build (ASan+UBSan)"
./scripts/build.sh build-asan -DCMAKE_BUILD_TYPE=Debug "-DCMAKE_CXX_FLAGS_DEBUG=-O0 -g1" -DTAMAN_SANITIZE=ON -DTAMAN_BENCH=OFF -DTAMAN_UNITY=ON
stage "tests under the sanitizers"
(cd build-asan && ASAN_OPTIONS=detect_leaks=1 UBSAN_OPTIONS=print_stacktrace=1 \
  ctest --output-on-failure -j "$(nproc)" --timeout 900)

stage "ThreadSanitizer build (the tests that use threads)"
TAMAN_TARGETS=taman_thread_tests ./scripts/build.sh build-tsan -DCMAKE_BUILD_TYPE=Debug "-DCMAKE_CXX_FLAGS_DEBUG=-O1 -g1" \
  -DTAMAN_TSAN=ON -DTAMAN_BENCH=OFF -DTAMAN_SDL=OFF -DTAMAN_UNITY=ON
stage "tests under ThreadSanitizer"
(cd build-tsan && TSAN_OPTIONS=halt_on_error=1 ctest --output-on-failure -j "$(nproc)" --timeout 900)
stage "fuzzing: each target for a short bounded time (clang, libFuzzer, ASan+UBSan)"
# Two targets at a time; scripts/fuzz.sh TARGET SECONDS runs one for longer.
# The normal build's program makes the schema dictionary and the store seed.
export TAMAN_BIN="$PWD/build/taman"
./scripts/fuzz.sh build 0
printf '%s\n' scene scene_frames app playscript store_file rich_text media draw |
  TAMAN_FUZZ_BUILT=1 TAMAN_FUZZ_SEED="${TAMAN_FUZZ_SEED:-1}" xargs -P 2 -I{} ./scripts/fuzz.sh {} "${TAMAN_FUZZ_SECONDS:-10}"
stage "web player: built with emcc, driven in headless Chromium"
./scripts/build-web.sh content/demo build-web/taman-web
/usr/bin/python3 tests/web/browser_test.py build-web/taman-web build/taman build-web/test-out
stage "all tests passed"
