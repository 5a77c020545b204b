#!/usr/bin/env bash
# The long soak: an hour of play (216,000 frames at 60 per second) of seeded
# random taps, drags, typing and back keys over every demo scene, headless,
# for each seed given (default 1 2 3). Prints the figures of each run; exits 1
# on a failed load or resident memory drifting more than 2 MB after the first
# minute. scripts/soak.sh [FRAMES [SEED...]]
set -euo pipefail
cd "$(dirname "$0")/.."
frames="${1:-216000}"
shift || true
seeds=("$@")
[ ${#seeds[@]} -gt 0 ] || seeds=(1 2 3)
./scripts/build.sh build -DCMAKE_BUILD_TYPE=RelWithDebInfo "-DCMAKE_CXX_FLAGS_RELWITHDEBINFO=-O1 -g1" >/dev/null
status=0
for seed in "${seeds[@]}"; do
  echo "== seed $seed"
  /usr/bin/time -f "%e s, peak resident %M kB" ./build/taman_soak content/demo "$frames" "$seed" || status=1
done
exit $status
