#!/usr/bin/env bash
# Installs what is missing, builds the release configuration and starts the game in game/.
set -euo pipefail
cd "$(dirname "$0")"
./scripts/deps.sh
cmake -S . -B build/release -DCMAKE_BUILD_TYPE=Release -DPINDLE_TESTS=OFF >/dev/null
cmake --build build/release -j"$(nproc)"
cd game
exec ../build/release/bin/pindle "$@"
