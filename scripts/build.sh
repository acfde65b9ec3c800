#!/usr/bin/env bash
# Configures and builds into ./build (or $BUILD_DIR) with $JOBS jobs (default:
# every core); the runnable folder is build/bin.
set -euo pipefail
cd "$(dirname "$0")/.."
BUILD_DIR=${BUILD_DIR:-build}
cmake -S . -B "$BUILD_DIR" -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo
cmake --build "$BUILD_DIR" --parallel "${JOBS:-$(nproc)}"
