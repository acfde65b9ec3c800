#!/usr/bin/env bash
# Installs what is needed, builds, and runs every test under a virtual X server.
#
#   bash scripts/test.sh [ctest arguments]
#   bash scripts/test.sh --sanitize [ctest arguments]
#
# --sanitize builds into a folder of its own (build-sanitize, or
# $SANITIZE_BUILD_DIR) under AddressSanitizer and UndefinedBehaviorSanitizer
# and runs the same suite, the road test included; it fails when any process
# of ours (a test, zarvo, browser, the services) reports. JOBS=N sets the
# build and test jobs (default: every core).
set -euo pipefail
cd "$(dirname "$0")/.."
JOBS=${JOBS:-$(nproc)}
sanitize=0
if [ "${1:-}" = "--sanitize" ]; then
  sanitize=1
  shift
fi
bash scripts/deps.sh

if [ "$sanitize" -eq 0 ]; then
  bash scripts/check-format.sh
  bash scripts/check-qml.sh
  bash scripts/check-layers.sh
  bash scripts/build.sh
  BUILD_DIR=${BUILD_DIR:-build}
  cd "$BUILD_DIR"
  xvfb-run -a -s "-screen 0 1920x1080x24" \
    ctest --output-on-failure --timeout 600 --parallel "$JOBS" "$@"
  exit 0
fi

BUILD_DIR=${SANITIZE_BUILD_DIR:-build-sanitize}
cmake -S . -B "$BUILD_DIR" -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo -DZARVO_SANITIZE=ON
cmake --build "$BUILD_DIR" --parallel "$JOBS"
BUILD_DIR=$(cd "$BUILD_DIR" && pwd)

# Every instrumented process writes its report to <logs>/<kind>.<pid>, so a
# report of a child whose standard error no test shows is still seen.
logs="$BUILD_DIR/sanitizer-logs"
rm -rf "$logs"
mkdir -p "$logs"
# Open to all, as /tmp is: cases that run again as the user nobody report too.
chmod 1777 "$logs"
# new_delete_type_mismatch=0: the web engine (QtWebEngineCore, not built here)
# frees some of its own objects through a base class of another size when a
# web view is destroyed; that report is not about our code, and this is the
# only AddressSanitizer check switched off.
export ASAN_OPTIONS="log_path='$logs/asan':new_delete_type_mismatch=0"
# LeakSanitizer runs on the library tests only (the build sets it for them):
# the GUI programs end with memory still held by Qt, the web engine,
# fontconfig and Mesa, and with objects whose deferred deletion never ran,
# and it reports all of that at exit.
export LSAN_OPTIONS="detect_leaks=0"
export UBSAN_OPTIONS="log_path='$logs/ubsan':print_stacktrace=1"
# Without a session bus libdbus forks a launcher child, which deadlocks in a
# sanitized process: give it an address where no bus answers.
export DBUS_SESSION_BUS_ADDRESS="unix:path=/nonexistent/zarvo-no-session-bus"
# Qt Test's own limit of one test function, stretched as CTest's limits are.
export QTEST_FUNCTION_TIMEOUT=900000

cd "$BUILD_DIR"
status=0
xvfb-run -a -s "-screen 0 1920x1080x24" \
  ctest --output-on-failure --timeout 1800 --parallel "$JOBS" "$@" || status=$?

mapfile -t reports < <(find "$logs" -type f | sort)
if [ "${#reports[@]}" -gt 0 ]; then
  echo "sanitizer reports from processes of ours:"
  for f in "${reports[@]}"; do
    echo "==== $f"
    cat "$f"
  done
  status=1
fi
exit "$status"
