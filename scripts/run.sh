#!/usr/bin/env bash
# Installs what is needed, builds, starts the stand-in web services on a free
# loopback port and starts the program through the launcher on your display.
# The arguments go to the launcher: "gadrell" starts that variant.
# The services' addresses go into the build's own copy of jsons/config.json
# (a build output, rewritten by every build); nothing installed is touched.
set -euo pipefail
cd "$(dirname "$0")/.."
bash scripts/deps.sh
bash scripts/build.sh
BUILD_DIR=${BUILD_DIR:-build}
BIN="$(cd "$BUILD_DIR/bin" && pwd)"
DATA="$(cd "$BUILD_DIR" && pwd)/services-data"
mkdir -p "$DATA"

if [ -z "${DISPLAY:-}" ] && [ -z "${WAYLAND_DISPLAY:-}" ]; then
  echo "run.sh: no display (DISPLAY is not set)" >&2
  exit 1
fi
# The web engine refuses to run as root with its sandbox on.
if [ "$(id -u)" -eq 0 ]; then export QTWEBENGINE_DISABLE_SANDBOX=1; fi

"$BIN/zarvo-services" --port 0 --data-dir "$DATA" --write-config "$BIN/jsons/config.json" \
  > "$DATA/services.out" 2> "$DATA/services.err" &
SERVICES=$!
trap 'kill "$SERVICES" 2>/dev/null || true' EXIT
for _ in $(seq 1 100); do
  grep -q '^PORT ' "$DATA/services.out" 2>/dev/null && break
  if ! kill -0 "$SERVICES" 2>/dev/null; then cat "$DATA/services.err" >&2; exit 1; fi
  sleep 0.1
done
PORT=$(sed -n 's/^PORT //p' "$DATA/services.out")
[ -n "$PORT" ] || { echo "run.sh: the stand-in services did not start" >&2; exit 1; }
echo "Stand-in services on http://127.0.0.1:$PORT (logs in $DATA)"

"$BIN/launcher" "$@"

# The launcher starts the program detached: keep the services up while it runs.
running() {
  local p exe
  for p in /proc/[0-9]*; do
    exe="$(readlink "$p/exe" 2>/dev/null)" || continue
    [ "$exe" = "$BIN/zarvo" ] || [ "$exe" = "$BIN/gadrell" ] && return 0
  done
  return 1
}
for _ in $(seq 1 50); do running && break; sleep 0.2; done
while running; do sleep 1; done
echo "The program has ended."
