#!/usr/bin/env bash
# Builds the release configuration in build/release: the game that ./run.sh starts and that
# ./test.sh checks.
set -euo pipefail
cd "$(dirname "$0")/.."
cmake -S . -B build/release -DCMAKE_BUILD_TYPE=Release -DPINDLE_TESTS=OFF >/dev/null
cmake --build build/release -j"$(nproc)"
