#!/usr/bin/env bash
# Runs a check in a real X window: starts a private Xvfb (1280 x 1024, 24 bits, or the
# screen XVFB_SCREEN names, such as 1024x768x24) on a free display, runs the check there with
# a scratch folder as its first argument, followed by the arguments given after the check's
# path, and stops the server again.
#   [XVFB_SCREEN=WxHxD] scripts/xvfb_check.sh <check> [arguments...]
set -euo pipefail
check="$1"
shift
for tool in Xvfb xwd xwininfo xdotool; do
  command -v "$tool" >/dev/null || { echo "missing $tool (see scripts/deps.sh)" >&2; exit 1; }
done

work="$(mktemp -d)"
xvfb_pid=""
cleanup() {
  if [ -n "$xvfb_pid" ]; then
    kill "$xvfb_pid" 2>/dev/null || true
    wait "$xvfb_pid" 2>/dev/null || true
  fi
  rm -rf "$work"
}
trap cleanup EXIT

# Xvfb picks a free display number itself and writes it to the given descriptor when ready.
# Without -noreset the server resets whenever its last client leaves, and a program that
# connects meanwhile finds no display.
# No server key repeat: on a busy machine the time between a simulated press and its release
# can pass the repeat delay, and a second press would arrive.
Xvfb -displayfd 3 -screen 0 "${XVFB_SCREEN:-1280x1024x24}" -nolisten tcp -noreset -ardelay 60000 -arinterval 60000 \
  3>"$work/display" 2>"$work/xvfb.log" &
xvfb_pid=$!
# A minute for the server to come up: on a machine loaded several times over its start alone
# has taken more than ten seconds.
deadline=$((SECONDS + 60))
until [ -s "$work/display" ]; do
  kill -0 "$xvfb_pid" 2>/dev/null || { echo "Xvfb ended before writing its display number" >&2; cat "$work/xvfb.log" >&2; exit 1; }
  [ "$SECONDS" -lt "$deadline" ] || { echo "Xvfb did not write its display number within 60 s" >&2; cat "$work/xvfb.log" >&2; exit 1; }
  sleep 0.1
done
display="$(head -n1 "$work/display")"
deadline=$((SECONDS + 30))
until [ -S "/tmp/.X11-unix/X$display" ]; do
  [ "$SECONDS" -lt "$deadline" ] || { echo "Xvfb did not make its socket /tmp/.X11-unix/X$display within 30 s" >&2; exit 1; }
  sleep 0.1
done

# Under LeakSanitizer: the X and SDL system libraries keep a few allocations of their own.
printf 'leak:libX11.so\nleak:libSDL-1.2.so\nleak:libxcb.so\n' >"$work/lsan.supp"
export LSAN_OPTIONS="${LSAN_OPTIONS:+$LSAN_OPTIONS:}suppressions=$work/lsan.supp"

DISPLAY=":$display" SDL_VIDEODRIVER=x11 "$check" "$work" "$@"
