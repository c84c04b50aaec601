#!/usr/bin/env bash
# Builds the release configuration in build/release: the game that ./run.sh starts. The
# same tree holds the benchmarks and the release program checks (configured in with
# -DPINDLE_BENCH=ON -DPINDLE_PROGRAM_CHECKS=ON); with PINDLE_RELEASE_EXTRA=ON in the
# environment (./test.sh) they are configured and built too, otherwise only the game and
# the files it needs (the fonts and the level thumbnails). PINDLE_WERROR=ON or OFF in the environment sets whether warnings are
# errors (./test.sh: ON). PINDLE_JOBS sets the parallel jobs (default: the processors).
# Targets named as arguments are built alone (./test.sh: the release checks' programs first).
# The areas are compiled as unity builds (batches of sources): a clean build takes far less
# processor time.
set -euo pipefail
cd "$(dirname "$0")/.."
extra=()
if [ "${PINDLE_RELEASE_EXTRA:-OFF}" = ON ]; then
  extra=(-DPINDLE_BENCH=ON -DPINDLE_PROGRAM_CHECKS=ON)
fi
cmake -S . -B build/release -DCMAKE_BUILD_TYPE=Release -DPINDLE_TESTS=OFF -DPINDLE_UNITY=ON "${extra[@]}" \
  ${PINDLE_WERROR:+-DPINDLE_WERROR="$PINDLE_WERROR"} >/dev/null
if [ $# -gt 0 ]; then
  targets=()
  for target in "$@"; do targets+=(--target "$target"); done
  cmake --build build/release -j"${PINDLE_JOBS:-$(nproc)}" "${targets[@]}"
elif [ "${PINDLE_RELEASE_EXTRA:-OFF}" = ON ]; then
  cmake --build build/release -j"${PINDLE_JOBS:-$(nproc)}"
else
  cmake --build build/release -j"${PINDLE_JOBS:-$(nproc)}" --target pindle pindle_fonts pindle_thumbnails
fi
