#!/usr/bin/env bash
# Runs the game's executable the way ./run.sh starts it: in its working folder game/ (a fresh
# copy, so the checkout stays as it is), on the start-up script "autoexec.txt", on another
# script of game/ named with --script, or, when script lines are given, on a script made of
# them. Passes when the program ends with exit status 0
# and its "log.txt" holds no error line ("<!>") but those given with --expect-error, and every
# text given with --expect.
# A program still running after the wait (from its first log line, or from the line given
# with --ready) is asked to quit with SIGTERM (as closing its window would) and must then end
# the same way.
#
#   scripts/check_program.sh <executable> [--expect TEXT]... [--wait SECONDS] [--script NAME]
#                            [-- script line ...]
#
#   --expect TEXT        a text log.txt must hold (repeatable)
#   --expect-error TEXT  an error line "<!> TEXT" (or the line TEXT holding "[ERROR]") log.txt
#                        must hold exactly once (repeatable)
#   --absent TEXT        a text log.txt must not hold (repeatable)
#   --wait N             seconds before SIGTERM (default 30)
#   --ready TEXT         the wait starts once log.txt holds TEXT (waited for up to PINDLE_WAIT
#                        seconds, as long as a loaded machine takes to get there)
#   --script NAME        the start-up script NAME of game/ ("gfxtest.txt") in place of
#                        "autoexec.txt"
#   --no-warnings        log.txt must hold no warning line ("(!)") either
set -euo pipefail
root="$(cd "$(dirname "$0")/.." && pwd)"
source "$root/tests/xvfb/check_core.sh"

[ $# -ge 1 ] || { echo "usage: $0 <executable> [--expect TEXT]... [--wait SECONDS] [-- line ...]" >&2; exit 2; }
check_arguments PINDLE -- "$1"
shift
expected=()
expected_errors=()
absent=()
lines=()
wait_seconds=30
ready=""
script=""
no_warnings=0
while [ $# -gt 0 ]; do
  case "$1" in
    --expect) expected+=("$2"); shift 2 ;;
    --expect-error) expected_errors+=("$2"); shift 2 ;;
    --absent) absent+=("$2"); shift 2 ;;
    --wait) wait_seconds="$2"; shift 2 ;;
    --ready) ready="$2"; shift 2 ;;
    --script) script="$2"; shift 2 ;;
    --no-warnings) no_warnings=1; shift ;;
    --) shift; lines=("$@"); break ;;
    *) echo "unknown option $1" >&2; exit 2 ;;
  esac
done

temp="$(mktemp -d)"
trap 'rm -rf "$temp"' EXIT
work="$temp/game"
cp -R "$root/game" "$work"
# The player's folders are private to the run, so the checkout's user keeps their own files.
mkdir -p "$temp/home" "$temp/data" "$temp/docs"
export HOME="$temp/home" XDG_DATA_HOME="$temp/data" XDG_DOCUMENTS_DIR="$temp/docs"
arguments=()
what="its start-up script"
if [ -n "$script" ]; then
  [ -f "$work/$script" ] || { echo "no start-up script $script in game/" >&2; exit 2; }
  arguments=("$script")
  what="$script"
fi
if [ ${#lines[@]} -gt 0 ]; then
  printf '%s\n' "${lines[@]}" >"$work/check_script.txt"
  arguments=(check_script.txt)
  what="\"${lines[*]}\""
fi
CHECK_NAME="$(basename "$PINDLE") on $what"

start_run "$work" "${arguments[@]}"
# The wait counts from the program's first log line: on a loaded machine its start alone can
# take seconds, and SIGTERM before it has set up would end it as a crash.
within "$PINDLE_WAIT" eval '[ -s "$work/log.txt" ] || ! running' || true
if [ -n "$ready" ]; then
  within "$PINDLE_WAIT" eval 'grep -qF -- "$ready" "$work/log.txt" 2>/dev/null || ! running' || true
fi
ended_by="itself"
if ! within "$wait_seconds" eval '! running'; then
  ended_by="SIGTERM after $wait_seconds s"
  kill -TERM "$PINDLE_PID" 2>/dev/null || true
fi
wait_for_end "$work" "$ended_by"

[ -f "$work/log.txt" ] || fail "no log.txt"
errors="$(error_lines_but "$work")"
for text in "${expected_errors[@]}"; do
  count="$(grep -cxF -e "<!> $text" -e "$text" <<<"$errors" || true)"
  [ "$count" -eq 1 ] || fail "log.txt holds the error line \"$text\" $count times, not once"
done
errors="$(error_lines_but "$work" "${expected_errors[@]}")"
if [ -n "$errors" ]; then
  fail "error lines in log.txt: $(head -n 3 <<<"$errors" | tr '\n' ' ')"
fi
if [ "$no_warnings" -eq 1 ] && grep -q '^(!)' "$work/log.txt"; then
  fail "warning lines in log.txt: $(grep '^(!)' "$work/log.txt" | head -n 3 | tr '\n' ' ')"
fi
for text in "${expected[@]}"; do
  grep -qF -- "$text" "$work/log.txt" || fail "log.txt lacks \"$text\""
done
for text in "${absent[@]}"; do
  if grep -qF -- "$text" "$work/log.txt"; then
    fail "log.txt holds \"$text\""
  fi
done
echo "$CHECK_NAME: exit status 0 (ended by $ended_by), log.txt without unexpected errors"
