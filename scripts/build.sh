#!/usr/bin/env bash
# Configures and builds the project into ${BUILD_DIR:-build}; TARGETS (names separated by
# blanks) builds only those targets instead of everything.
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
build=${BUILD_DIR:-$root/build}
jobs=${JOBS:-$(nproc)}
cmake -S "$root" -B "$build" -G Ninja -DCMAKE_BUILD_TYPE=${BUILD_TYPE:-RelWithDebInfo} "$@"
# shellcheck disable=SC2086 # TARGETS is a list of names
cmake --build "$build" -j "$jobs" ${TARGETS:+--target $TARGETS}
