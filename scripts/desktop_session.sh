# Sourced by scripts/run, scripts/screenshot and scripts/measure_startup: an X display (its
# own Xvfb when none is set) and, when it is built and the port is free, the sample site, all
# stopped on exit.

session_pids=()
stop_session() {
  # Newest first: the program before the site, the display last.
  local i
  for ((i = ${#session_pids[@]} - 1; i >= 0; i--)); do
    kill "${session_pids[i]}" 2>/dev/null || true
    wait "${session_pids[i]}" 2>/dev/null || true
  done
}
trap stop_session EXIT

start_display() {
  [[ -n "${DISPLAY:-}" ]] && return
  local display=:$((90 + RANDOM % 100))
  Xvfb "$display" -screen 0 1024x600x24 -nolisten tcp -noreset >/dev/null 2>&1 &
  session_pids+=($!)
  export DISPLAY=$display
  for _ in $(seq 50); do xdpyinfo >/dev/null 2>&1 && return; sleep 0.1; done
}

# The port the program is built for; a test sets its own before sourcing this.
site_port=${site_port:-47443}
site_answers() { (exec 3<>"/dev/tcp/127.0.0.1/$site_port") 2>/dev/null; }

# Who listens on the site's port, as ss tells it: "name (pid N)"; empty when unknown.
port_holder() {
  command -v ss >/dev/null || return 0
  ss -Hltnp "sport = :$site_port" 2>/dev/null |
    sed -n 's/.*users:(("\([^"]*\)",pid=\([0-9]*\).*/\1 (pid \2)/p' | head -n 1
}

# $1: the build's bin directory. Starts the sample site unless the port already serves a
# catalogue; stops (status 1) when something else holds the port, since the program
# would otherwise show empty lists without saying why.
start_site() {
  local site="$1/zendra-site" program="$1/zendra"
  if site_answers; then
    [[ -x "$program" ]] || return 0
    # A holder that accepts and then says nothing would hold this for the program's
    # request time-outs.
    timeout 10 "$program" categories --base-url "https://127.0.0.1:$site_port/" >/dev/null 2>&1 &&
      return 0
    local holder
    holder=$(port_holder)
    echo "scripts/${0##*/}: port $site_port is held by ${holder:-another program}, which is not the" \
      "sample site (it answers no catalogue); stop it and try again" >&2
    return 1
  fi
  [[ -x "$site" ]] || return 0
  "$site" --port "$site_port" >/dev/null 2>&1 &
  session_pids+=($!)
  for _ in $(seq 50); do site_answers && return; sleep 0.1; done
}
