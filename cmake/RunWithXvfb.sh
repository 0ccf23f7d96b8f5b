#!/bin/sh
# Runs a test program with an X display for SDL and Mesa.
# ZEPLOR_TEST_DISPLAY names a server to share (for example one started by
# xvfb-run around the whole test run); otherwise the program gets a private
# Xvfb.  Xvfb picks a free display number itself (-displayfd), which stays
# safe when many tests start at once.  -noreset: the server would otherwise
# reset whenever its last client leaves, under a test that reconnects.
set -eu

SDL_AUDIODRIVER=dummy
SDL_VIDEODRIVER=x11
LIBGL_ALWAYS_SOFTWARE=1
# Mesa and D-Bus leak at exit, and Mesa's driver is unloaded before the
# leak check, so no suppression can name them; the last option wins
ASAN_OPTIONS="${ASAN_OPTIONS:+$ASAN_OPTIONS:}detect_leaks=0"
# No session bus: without one, SDL's video start autolaunches a bus
# through the X server, which can block for good when many tests (and the
# programs they start) do it at once on the shared server.
DBUS_SESSION_BUS_ADDRESS="unix:path=/nonexistent/zeplor-test-bus"
export SDL_AUDIODRIVER SDL_VIDEODRIVER LIBGL_ALWAYS_SOFTWARE ASAN_OPTIONS
export DBUS_SESSION_BUS_ADDRESS

case "${2:-}" in
  --gtest_list_tests) exec "$@" ;;  # listing the tests needs no display
esac

if [ -n "${ZEPLOR_TEST_DISPLAY:-}" ]; then
  DISPLAY="$ZEPLOR_TEST_DISPLAY"
  export DISPLAY
  exec "$@"
fi

dir=$(mktemp -d "${TMPDIR:-/tmp}/zeplor-xvfb.XXXXXX")
Xvfb -displayfd 3 -screen 0 1280x800x24 -nolisten tcp -noreset 3>"$dir/display" \
  >"$dir/log" 2>&1 &
server=$!
cleanup() {
  kill "$server" 2>/dev/null || true
  wait "$server" 2>/dev/null || true
  rm -rf "$dir"
}
trap cleanup EXIT
trap 'exit 130' INT TERM

tries=0
while ! grep -q '^[0-9]' "$dir/display" 2>/dev/null; do
  if ! kill -0 "$server" 2>/dev/null || [ "$tries" -ge 1000 ]; then
    echo "RunWithXvfb: Xvfb did not start" >&2
    cat "$dir/log" >&2
    exit 1
  fi
  tries=$((tries + 1))
  sleep 0.01
done
DISPLAY=":$(head -n 1 "$dir/display")"
export DISPLAY

status=0
"$@" || status=$?
exit "$status"
