#!/usr/bin/env bash
# Installs what is missing, builds with AddressSanitizer and UndefinedBehaviorSanitizer and
# runs every test; builds the release configuration that ./run.sh starts and runs it on its
# start-up script and on the built-in self-tests; builds the benchmarks and runs each once;
# builds the fuzz targets and runs each for a bounded time. Compiler warnings are errors here.
set -euo pipefail
cd "$(dirname "$0")"
export PINDLE_WERROR=ON
./scripts/deps.sh
cmake -S . -B build/test -DCMAKE_BUILD_TYPE=Debug -DPINDLE_SANITIZE=ON -DPINDLE_TESTS=ON -DPINDLE_WERROR=ON >/dev/null
cmake --build build/test -j"$(nproc)"
export SDL_VIDEODRIVER=dummy SDL_AUDIODRIVER=dummy
export ASAN_OPTIONS=detect_leaks=1:abort_on_error=1 UBSAN_OPTIONS=print_stacktrace=1:halt_on_error=1
ctest --test-dir build/test --output-on-failure --no-tests=error -j"$(nproc)"

# What players run: the release build, started in game/ as ./run.sh starts it.
./scripts/build_release.sh
./scripts/check_program.sh build/release/bin/pindle --wait 3 --expect "GfxShutDown complete" \
  --expect-error "CPixelScreenD3D::PutPixel() : not implemented!"
./scripts/check_program.sh build/release/bin/pindle --expect "All tests OK" -- "starttask(unittest)" "quit"

# Benchmarks: built with the release flags and each run once for the shortest time, so that
# they keep building, running and passing their own checks.
./scripts/bench_smoke.sh

# Fuzz targets: built with clang in build/fuzz and each run for a bounded time, so that they
# keep building and keep passing. Longer runs: scripts/fuzz.sh --runs 10000000 [target ...].
./scripts/fuzz.sh --seconds "${PINDLE_FUZZ_SECONDS:-30}"
