# Sourced by the benchmark scripts that need a desktop (scripts/bench_user_wait,
# scripts/bench_window_responsiveness): their own Xvfb with a window manager (openbox), so
# that windows are framed and placed as on a desktop, both stopped on exit. The display is
# :$ZENDRA_BENCH_DISPLAY when set, else a free-looking one.

bench_display_pids=()
stop_bench_display() {
  local i
  for ((i = ${#bench_display_pids[@]} - 1; i >= 0; i--)); do
    kill "${bench_display_pids[i]}" 2>/dev/null || true
    wait "${bench_display_pids[i]}" 2>/dev/null || true
  done
}
trap stop_bench_display EXIT

start_bench_display() {
  command -v openbox >/dev/null || { echo "openbox is not installed (scripts/setup)" >&2; exit 1; }
  export DISPLAY=:${ZENDRA_BENCH_DISPLAY:-$((200 + RANDOM % 100))}
  Xvfb "$DISPLAY" -screen 0 1280x800x24 -nolisten tcp -noreset >/dev/null 2>&1 &
  bench_display_pids+=($!)
  for _ in $(seq 50); do xdpyinfo >/dev/null 2>&1 && break; sleep 0.1; done
  openbox >/dev/null 2>&1 &
  bench_display_pids+=($!)
  # The window manager is ready once it has announced itself on the root window.
  for _ in $(seq 50); do
    xprop -root _NET_SUPPORTING_WM_CHECK 2>/dev/null | grep -q 'window id' && break
    sleep 0.1
  done
}
