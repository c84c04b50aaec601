#!/usr/bin/env bash
# Builds the libFuzzer targets of fuzz/ with clang in build/fuzz and runs them.
#
#   scripts/fuzz.sh [--seconds N | --runs N] [--build-only | --no-build] [target ...] [-- libFuzzer options ...]
#
#   --seconds N   run each target for N seconds (default 30; ./test.sh uses this)
#   --runs N      run each target for N executions instead (the long run: --runs 10000000)
#   --build-only  build the targets and stop; --no-build: run them, the tree being built already
#   target        a file name of fuzz/ without .cpp (console_line, calculator ...); all when none
#
# PINDLE_WERROR=ON or OFF in the environment sets whether warnings are errors (./test.sh: ON);
# PINDLE_JOBS sets the parallel build jobs (default: the processors, at most 8).
# Each target reads the checked-in seeds in fuzz/corpus/<target>/ and keeps what it learns in
# build/fuzz/corpus/<target>/ (the seeds are never written). A crash, leak, time-out or
# sanitizer report stops the script with an error; the input is saved as
# build/fuzz/artifacts/<target>/crash-... (replay: build/fuzz/bin/fuzz_<target> <file>).
# Full output of each run: build/fuzz/logs/<target>.log.
set -euo pipefail
cd "$(dirname "$0")/.."
root=$(pwd)

mode=(-max_total_time=30)
targets=()
extra=()
build=1
run=1
while [ $# -gt 0 ]; do
  case "$1" in
    --seconds) mode=(-max_total_time="$2"); shift 2 ;;
    --runs) mode=(-runs="$2"); shift 2 ;;
    --build-only) run=0; shift ;;
    --no-build) build=0; shift ;;
    --) shift; extra=("$@"); break ;;
    -*) echo "unknown option $1" >&2; exit 2 ;;
    *) targets+=("$1"); shift ;;
  esac
done
all_targets=0
if [ ${#targets[@]} -eq 0 ]; then
  all_targets=1
  for source in fuzz/*.cpp; do
    targets+=("$(basename "$source" .cpp)")
  done
fi

if [ "$build" -eq 1 ]; then
  ./scripts/deps.sh
  jobs=${PINDLE_JOBS:-}
  if [ -z "$jobs" ]; then
    jobs=$(nproc); [ "$jobs" -gt 8 ] && jobs=8
  fi
  cmake -S . -B build/fuzz -DCMAKE_C_COMPILER=clang -DCMAKE_CXX_COMPILER=clang++ \
    -DCMAKE_BUILD_TYPE=Debug -DCMAKE_C_FLAGS_DEBUG="-g1 -O1" -DCMAKE_CXX_FLAGS_DEBUG="-g1 -O1" \
    -DPINDLE_FUZZ=ON -DPINDLE_TESTS=OFF -DPINDLE_UNITY=ON ${PINDLE_WERROR:+-DPINDLE_WERROR="$PINDLE_WERROR"} >/dev/null
  # All targets are built in one go (their sources compile side by side); named ones one by one.
  build_targets=(--target fuzz_targets)
  if [ "$all_targets" -eq 0 ]; then
    build_targets=()
    for target in "${targets[@]}"; do
      [ -f "fuzz/$target.cpp" ] || { echo "no fuzz target fuzz/$target.cpp" >&2; exit 2; }
      build_targets+=(--target "fuzz_$target")
    done
  fi
  cmake --build build/fuzz -j"$jobs" "${build_targets[@]}"
fi
[ "$run" -eq 1 ] || exit 0
for target in "${targets[@]}"; do
  [ -x "build/fuzz/bin/fuzz_$target" ] || { echo "fuzz_$target is not built (scripts/fuzz.sh --build-only)" >&2; exit 2; }
done

export SDL_VIDEODRIVER=dummy SDL_AUDIODRIVER=dummy
# The allocator's quarantine of freed memory is held to 64 MB (its default, 256 MB, would
# take half of the game-file targets' memory limit below).
export ASAN_OPTIONS=detect_leaks=1:quarantine_size_mb=64 UBSAN_OPTIONS=print_stacktrace=1:halt_on_error=1
mkdir -p build/fuzz/logs

game_file_targets="level_xml level_png mouse_path input_recording options colour_scheme camera_animation background"
game_file_targets+=" level_list solution map_data web_records web_replies"
# The level and background targets paint whole levels and backgrounds onto the graphics
# device: under the sanitizers a shipped level takes up to a second, so they get 3 s. Every
# game-file target keeps the screen-sized device of the game, and the sanitizer's allocator
# holds on to freed memory of every size an input asked for: such a process settles between
# 230 and 300 MB over a long run, so the whole process may reach 512 MB; no single allocation
# may pass 256 MB in any of them. A level list at its last position (9999) holds 10,000
# entries, which the level-list target writes and reads back four times: about 2 s of work
# under the sanitizers, so it gets 3 s as well.
game_file_timeout() { case "$1" in level_xml | level_png | background | level_list) echo 3 ;; *) echo 1 ;; esac; }
game_file_rss() { echo 512; }

# Runs one target; its result line goes to standard output, a failure's log tail to stderr.
run_target() {
  local target="$1"
  local work="$root/build/fuzz/corpus/$target"
  local artifacts="$root/build/fuzz/artifacts/$target"
  local log="$root/build/fuzz/logs/$target.log"
  local run="$root/build/fuzz/run/$target"
  mkdir -p "$work" "$artifacts" "$run" "fuzz/corpus/$target"
  local options=("${mode[@]}" -print_final_stats=1 -artifact_prefix="$artifacts/")
  # The readers of files a player can be handed (levels, level PNGs, paths, recordings,
  # options, schemes, camera animations, backgrounds, level lists, solutions, map data, the
  # online services' files and replies) take inputs of up to 128 KB from the start (no slow growth of
  # the length limit), each under a second (see above for the heavier ones and the memory
  # limits); the other targets keep their wider limits.
  case " $game_file_targets " in
    *" $target "*) options+=(-timeout="$(game_file_timeout "$target")" -rss_limit_mb="$(game_file_rss "$target")"
                             -malloc_limit_mb=256 -max_len=131072 -len_control=0) ;;
    *) options+=(-timeout=10 -rss_limit_mb=2048) ;;
  esac
  [ -f "fuzz/dict/$target.dict" ] && options+=(-dict="$root/fuzz/dict/$target.dict")
  # Each target runs in a folder of its own, where the program's log file lands.
  if (cd "$run" && "$root/build/fuzz/bin/fuzz_$target" "${options[@]}" "${extra[@]}" \
        "$work" "$root/fuzz/corpus/$target") >"$log" 2>&1; then
    local runs
    runs=$(sed -n 's/^stat::number_of_executed_units: *//p' "$log" | tail -n1)
    echo "fuzz_$target: ${runs:-?} executions, clean"
  else
    { echo "fuzz_$target FAILED; last lines of $log:"; tail -n 40 "$log"; } >&2
    return 1
  fi
}

# Targets are single-threaded: run several at once, at most one per processor (up to 4).
parallel=$(nproc); [ "$parallel" -gt 4 ] && parallel=4
pids=()
failed=0
for target in "${targets[@]}"; do
  while [ "$(jobs -rp | wc -l)" -ge "$parallel" ]; do
    wait -n || failed=1
  done
  run_target "$target" &
  pids+=($!)
done
for pid in "${pids[@]}"; do
  wait "$pid" || failed=1
done
exit "$failed"
