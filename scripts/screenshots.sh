#!/usr/bin/env bash
# Renders every component, page and dialog of the interface in the three themes
# into build/screenshots/<name>-<theme>.png (on a virtual X server), for review.
set -euo pipefail
cd "$(dirname "$0")/.."
BUILD_DIR=${BUILD_DIR:-build}
bash scripts/build.sh
out="$(pwd)/$BUILD_DIR/screenshots"
rm -rf "$out"
mkdir -p "$out"
cd "$BUILD_DIR"
ZARVO_SCREENSHOT_DIR="$out" QT_QPA_PLATFORM=xcb ZARVO_BIN_DIR="$(pwd)/bin" \
  xvfb-run -a -s "-screen 0 1920x1080x24" \
  ./tests/qml_screenshots_xvfb -input ../tests/qml/screenshots/xvfb "$@"
echo "screenshots in $out"
ls "$out"
