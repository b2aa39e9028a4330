#!/usr/bin/env bash
# scripts/desktop_session.sh's start_site on ports of the test's own: it uses a sample site
# that already runs, starts one on a free port, and refuses a port that another program
# holds, naming it. Skips (77) without python3, which plays the other program.
set -uo pipefail
bin_dir=$1
source_dir=$(cd "$(dirname "$0")/../.." && pwd)
command -v python3 >/dev/null || { echo "no python3"; exit 77; }
failures=0
fail() { echo "FAIL: $*"; failures=$((failures + 1)); }

scratch=$(mktemp -d)
helpers=()
cleanup() {
  for pid in "${helpers[@]}"; do kill "$pid" 2>/dev/null; wait "$pid" 2>/dev/null; done
  rm -rf "$scratch"
}

# Starts a listener in the background; its first output line is read into $line.
listen() {
  mkfifo "$scratch/out"
  "$@" >"$scratch/out" &
  helpers+=($!)
  read -r line <"$scratch/out"
  rm "$scratch/out"
}

site_port=0
source "$source_dir/scripts/desktop_session.sh"
trap 'stop_session; cleanup' EXIT

# Another program: a listener that speaks plain HTTP, once per connection.
listen python3 -c 'import socket
s = socket.socket(); s.bind(("127.0.0.1", 0)); s.listen()
print(s.getsockname()[1], flush=True)
while True:
    c, _ = s.accept(); c.sendall(b"HTTP/1.0 200 OK\r\n\r\nhello\n"); c.close()'
site_port=$line
message=$(start_site "$bin_dir" 2>&1) && fail "a foreign port holder was accepted"
[[ $message == *"port $site_port is held by"*"not the sample site"* ]] || fail "message: $message"
if command -v ss >/dev/null; then
  [[ $message == *"python3 (pid "* ]] || fail "the holder is not named: $message"
fi

# A sample site that already runs is used, and no second one is started.
listen "$bin_dir/zendra-site" --port 0
site_port=${line##*:}
site_port=${site_port%/}
start_site "$bin_dir" || fail "a running sample site was refused"
[[ ${#session_pids[@]} -eq 0 ]] || fail "a second site was started"

# A free port: the site is started there.
site_port=$(python3 -c 'import socket; s = socket.socket(); s.bind(("127.0.0.1", 0)); print(s.getsockname()[1])')
start_site "$bin_dir" || fail "no site was started on a free port"
[[ ${#session_pids[@]} -eq 1 ]] || fail "no site process was started"
until site_answers; do
  kill -0 "${session_pids[0]}" 2>/dev/null || { fail "the started site exited"; break; }
  sleep 0.1
done
"$bin_dir/zendra" categories --base-url "https://127.0.0.1:$site_port/" >/dev/null ||
  fail "the started site answers no catalogue"

exit $((failures > 0))
