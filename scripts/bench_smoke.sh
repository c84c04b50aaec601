#!/usr/bin/env bash
# Builds the benchmarks as they are measured (release flags) in the release tree
# build/release, beside the game, and runs each once, every case for the shortest time: a
# smoke run that fails when a benchmark does not build, crashes, or fails its own checks
# (exit status). Measuring runs: see README.md. Full output of each run:
# build/release/bench/logs/<benchmark>.log. PINDLE_WERROR=ON or OFF in the environment sets
# whether warnings are errors (./test.sh: ON).
#   scripts/bench_smoke.sh [--no-build]   (--no-build: the tree is built already)
set -euo pipefail
cd "$(dirname "$0")/.."
if [ "${1:-}" != "--no-build" ]; then
  PINDLE_RELEASE_EXTRA=ON ./scripts/build_release.sh
fi

export SDL_VIDEODRIVER="${SDL_VIDEODRIVER:-dummy}" SDL_AUDIODRIVER="${SDL_AUDIODRIVER:-dummy}"
mkdir -p build/release/bench/logs
benchmarks=$(find build/release/bench -maxdepth 1 -type f -perm -u+x | sort)
[ -n "$benchmarks" ] || { echo "no benchmarks in build/release/bench" >&2; exit 1; }
for benchmark in $benchmarks; do
  name=$(basename "$benchmark")
  log="build/release/bench/logs/$name.log"
  start=$SECONDS
  # Google Benchmark's shortest run; the physics benchmark has its own repetition count.
  case "$name" in
    bench_physics) arguments=(--repetitions 1) ;;
    *) arguments=(--benchmark_min_time=0) ;;
  esac
  if "$benchmark" "${arguments[@]}" >"$log" 2>&1; then
    echo "$name: ran once in $((SECONDS - start)) s, its checks pass"
  else
    echo "$name FAILED (exit status $?); last lines of $log:" >&2
    tail -n 30 "$log" >&2
    exit 1
  fi
done
