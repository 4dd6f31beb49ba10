#!/usr/bin/env bash
# Runs a command on an X display of its own: a fresh Xvfb (Mesa's software renderer behind it),
# gone when the command ends. Each window test runs so, which lets them run side by side: on a
# shared display a window opening in one test takes the focus from another's, and a window that
# loses the focus lets go of its keys and pointers.
#   tests/window/own_display.sh PROGRAM [ARGS...]
set -uo pipefail

dir=$(mktemp -d "${TMPDIR:-/tmp}/ch_display.XXXXXX")
mkfifo "$dir/number"
# Xvfb picks a free display number itself and writes it once it accepts clients, so parallel
# starts never race for the same number. -noreset: a server resets when its last client leaves,
# refusing the next for a moment, and a test that asks whether there is a display closes that
# client just before it opens its own window.
Xvfb -displayfd 3 -screen 0 1280x720x24 -nolisten tcp -noreset 3>"$dir/number" 2>"$dir/xvfb.log" &
xvfb=$!
stop() {
  kill "$xvfb" 2>/dev/null
  wait "$xvfb" 2>/dev/null
  rm -rf "$dir"
}
trap 'stop; exit 143' TERM INT

number=""
read -r number <"$dir/number"
# The number comes once the server listens; its socket file is waited for all the same.
for _ in $(seq 50); do
  [ -z "$number" ] || [ -S "/tmp/.X11-unix/X$number" ] && break
  sleep 0.1
done
if [ -z "$number" ]; then
  echo "own_display: Xvfb did not start:" >&2
  cat "$dir/xvfb.log" >&2
  stop
  exit 1
fi

DISPLAY=":$number" "$@" &
child=$!
trap 'kill "$child" 2>/dev/null; wait "$child" 2>/dev/null; stop; exit 143' TERM INT
wait "$child"
rc=$?
stop
exit "$rc"
