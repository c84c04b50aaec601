#!/usr/bin/env bash
# Installs what is missing, builds with AddressSanitizer and UndefinedBehaviorSanitizer
# and runs every test.
set -euo pipefail
cd "$(dirname "$0")"
./scripts/deps.sh
cmake -S . -B build/test -DCMAKE_BUILD_TYPE=Debug -DPINDLE_SANITIZE=ON -DPINDLE_TESTS=ON >/dev/null
cmake --build build/test -j"$(nproc)"
export SDL_VIDEODRIVER=dummy SDL_AUDIODRIVER=dummy
export ASAN_OPTIONS=detect_leaks=1:abort_on_error=1 UBSAN_OPTIONS=print_stacktrace=1:halt_on_error=1
ctest --test-dir build/test --output-on-failure -j"$(nproc)"

# Fuzz targets: built with clang in build/fuzz and each run for a bounded time, so that they
# keep building and keep passing. Longer runs: scripts/fuzz.sh --runs 10000000 [target ...].
./scripts/fuzz.sh --seconds "${PINDLE_FUZZ_SECONDS:-30}"
