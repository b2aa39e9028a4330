#!/usr/bin/env bash
# Started where no display can be reached, the program says so in one line and ends with
# status 1 rather than the toolkit's abort: no X display, an X display that is gone, and a
# Wayland desktop whose compositor and X server are both gone (the program tries X first,
# then Wayland).
# Usage: no_display.sh path/to/zendra
set -uo pipefail
program=$1
failed=0
runtime=$(mktemp -d)
trap 'rm -rf "$runtime"' EXIT
cases=(
  "-u WAYLAND_DISPLAY DISPLAY= QT_QPA_PLATFORM=xcb"
  "-u WAYLAND_DISPLAY DISPLAY=:1999 QT_QPA_PLATFORM=xcb"
  "-u QT_QPA_PLATFORM DISPLAY=:1999 WAYLAND_DISPLAY=zendra-no-compositor XDG_SESSION_TYPE=wayland XDG_RUNTIME_DIR=$runtime"
)
for settings in "${cases[@]}"; do
  # shellcheck disable=SC2086  # the settings are words for env
  stderr=$(env $settings "$program" 2>&1 >/dev/null)
  status=$?
  lines=$(printf '%s\n' "$stderr" | wc -l)
  if [[ $status -ne 1 || $lines -ne 1 || "$stderr" != "zendra: cannot open a window: "* ]]; then
    echo "$settings: status $status, $lines line(s) on stderr:" >&2
    printf '%s\n' "$stderr" >&2
    failed=1
  fi
done
exit $failed
