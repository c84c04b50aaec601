#!/usr/bin/env bash
# Installs what is missing, builds with AddressSanitizer and UndefinedBehaviorSanitizer and
# runs every test; builds the release configuration (build/release: what ./run.sh starts,
# with the benchmarks in the same tree) and runs the release program checks under ctest,
# side by side (among them the idle check: the graphics demo, the tutorial, the editor and the map
# left alone under Xvfb);
# runs each benchmark once; builds the fuzz targets and runs each for a bounded time.
# The release and fuzz builds run beside the sanitizer tests, at a lower priority: the program
# checks under Xvfb leave processors idle while they wait on the game (on two processors they
# run one at a time), and the builds take that time; the phases after the tests wait for them.
# Compiler warnings are errors here. The time of each phase is printed at the end, also
# when a phase fails.
#
# A new phase: one `phase <name> <command...>` line; the phases run in the order written.
set -euo pipefail
cd "$(dirname "$0")"
export PINDLE_WERROR=ON
jobs="$(nproc)"

phase_names=()
phase_seconds=()
started=$SECONDS
report() {
  local status=$?
  # A phase that failed is shown with the time it ran.
  [ "$status" -eq 0 ] || [ ${#phase_seconds[@]} -eq 0 ] || phase_seconds[${#phase_seconds[@]} - 1]=$((SECONDS - phase_start))
  echo
  echo "Phase times:"
  local i
  for i in "${!phase_names[@]}"; do
    printf '  %-28s %4d min %02d s\n' "${phase_names[$i]}" $((phase_seconds[i] / 60)) $((phase_seconds[i] % 60))
  done
  printf '  %-28s %4d min %02d s%s\n' "total" $(((SECONDS - started) / 60)) $(((SECONDS - started) % 60)) \
    "$([ "$status" -eq 0 ] || echo "  (FAILED in ${current_phase:-set-up})")"
}
trap 'report; [ -z "${side_pid:-}" ] || stop_tree "$side_pid"' EXIT
# phase <name> <command...>: runs the command and notes how long it took.
current_phase=""
phase_start=$SECONDS
phase() {
  current_phase="$1"
  shift
  phase_start=$SECONDS
  local start=$SECONDS
  echo "=== $current_phase"
  phase_names+=("$current_phase")
  phase_seconds+=(0)
  "$@"
  phase_seconds[${#phase_seconds[@]} - 1]=$((SECONDS - start))
}

sanitizer_build() {
  cmake -S . -B build/test -DCMAKE_BUILD_TYPE=Debug -DPINDLE_SANITIZE=ON -DPINDLE_TESTS=ON -DPINDLE_WERROR=ON -DPINDLE_UNITY=ON >/dev/null
  cmake --build build/test -j"$jobs"
}
sanitizer_tests() {
  SDL_VIDEODRIVER=dummy SDL_AUDIODRIVER=dummy \
  ASAN_OPTIONS=detect_leaks=1:abort_on_error=1 UBSAN_OPTIONS=print_stacktrace=1:halt_on_error=1 \
    ctest --test-dir build/test --output-on-failure --no-tests=error -j"$jobs"
}
# What players run, the benchmarks and the release program checks: one release tree; and the
# fuzz targets in a tree of their own. Built beside the sanitizer tests (their output in
# build/side_builds.log, shown when they fail); a failed phase ends them.
side_log=build/side_builds.log
side_pid=""
start_side_builds() {
  mkdir -p build
  echo "=== release and fuzz builds started beside the tests (output: $side_log)"
  ( nice -n 10 env PINDLE_RELEASE_EXTRA=ON ./scripts/build_release.sh &&
      nice -n 10 ./scripts/fuzz.sh --build-only ) >"$side_log" 2>&1 &
  side_pid=$!
}
wait_side_builds() {
  local pid="$side_pid"
  side_pid=""
  wait "$pid" && return 0
  tail -n 60 "$side_log"
  echo "The release or fuzz build failed (whole output: $side_log)"
  return 1
}
# stop_tree <pid>: ends a process and everything it started.
stop_tree() {
  local child
  for child in $(pgrep -P "$1"); do stop_tree "$child"; done
  kill "$1" 2>/dev/null || true
}
release_checks() {
  SDL_VIDEODRIVER=dummy SDL_AUDIODRIVER=dummy \
    ctest --test-dir build/release --output-on-failure --no-tests=error -j"$jobs"
}
# Benchmarks: each run once for the shortest time, so that they keep building, running and
# passing their own checks.
benchmarks() {
  ./scripts/bench_smoke.sh --no-build
}
# Fuzz targets (built beside the sanitizer tests, with clang in build/fuzz): each run for a
# bounded time (5 s, enough to replay the seeds and mutate a little), so that they keep
# building and keep passing within the CI's time. Longer runs: scripts/fuzz.sh --runs 10000000 [target ...].
fuzz() {
  ./scripts/fuzz.sh --no-build --seconds "${PINDLE_FUZZ_SECONDS:-5}"
}

phase "dependencies" ./scripts/deps.sh
phase "sanitizer build" sanitizer_build
start_side_builds
phase "sanitizer tests" sanitizer_tests
phase "release and fuzz builds" wait_side_builds
phase "release program checks" release_checks
phase "benchmarks" benchmarks
phase "fuzz targets" fuzz
