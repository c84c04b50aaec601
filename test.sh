#!/usr/bin/env bash
# Installs what is missing, builds with AddressSanitizer and UndefinedBehaviorSanitizer and
# runs every test; builds the release configuration (build/release: what ./run.sh starts,
# with the benchmarks in the same tree) and runs the release program checks under ctest
# (among them the idle check: the graphics demo, the tutorial, the editor and the map left
# alone under Xvfb); runs each benchmark once; builds the fuzz targets and runs each for a
# bounded time.
# The program checks under Xvfb leave processors idle while they wait on the game, so work
# runs side by side: the release checks run beside the sanitizer tests (which run at a lower
# priority: the release checks measure frame times), and the benchmarks and fuzz targets are
# built beside both, at the lowest priority; the phases after the tests wait for them.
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
trap 'report; stop_background' EXIT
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
    nice -n 5 ctest --test-dir build/test --output-on-failure --no-tests=error -j"$jobs"
}
# The release tree: first what its program checks run, so that they can start.
release_build() {
  PINDLE_RELEASE_EXTRA=ON ./scripts/build_release.sh pindle_check_programs
}
# Work started in the background: its output goes to a log of its own, shown when it fails
# (the release checks' log is shown whole); a failed phase ends it all.
background_pids=()
# start_beside <log> <command...>: starts the command in the background.
start_beside() {
  local log="$1"
  shift
  echo "=== started beside: $* (output: $log)"
  "$@" >"$log" 2>&1 &
  background_pids+=($!)
}
# wait_beside <log> <what>: waits for the oldest work started beside.
wait_beside() {
  local pid="${background_pids[0]}" status=0
  background_pids=("${background_pids[@]:1}")
  wait "$pid" || status=$?
  if [ "$2" = "release program checks" ]; then
    cat "$1"
  elif [ "$status" -ne 0 ]; then
    tail -n 60 "$1"
  fi
  [ "$status" -eq 0 ] || echo "The $2 failed (whole output: $1)"
  return "$status"
}
# stop_tree <pid>: ends a process and everything it started.
stop_tree() {
  local child
  for child in $(pgrep -P "$1"); do stop_tree "$child"; done
  kill "$1" 2>/dev/null || true
}
stop_background() {
  local pid
  for pid in "${background_pids[@]}"; do stop_tree "$pid"; done
}
release_checks() {
  SDL_VIDEODRIVER=dummy SDL_AUDIODRIVER=dummy \
    ctest --test-dir build/release --output-on-failure --no-tests=error -j"$jobs"
}
# The rest of the release tree (the benchmarks), then the fuzz targets with clang in a tree of
# their own.
other_builds() {
  nice -n 10 env PINDLE_RELEASE_EXTRA=ON ./scripts/build_release.sh &&
    nice -n 10 ./scripts/fuzz.sh --build-only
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
phase "release build for the checks" release_build
mkdir -p build
start_beside build/release_checks.log release_checks
start_beside build/other_builds.log other_builds
phase "sanitizer tests" sanitizer_tests
phase "release program checks" wait_beside build/release_checks.log "release program checks"
phase "benchmark and fuzz builds" wait_beside build/other_builds.log "benchmark and fuzz builds"
phase "benchmarks" benchmarks
phase "fuzz targets" fuzz
