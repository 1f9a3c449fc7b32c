#!/usr/bin/env bash
# Installs what is needed, builds, and runs every test in two passes: the normal build (in
# ${TEST_BUILD_DIR:-build-test}), then the same code in a debug build under AddressSanitizer and
# UndefinedBehaviorSanitizer (scripts/test-sanitized.sh, in build-asan); SANITIZED=0 skips the
# second pass. Each test program runs as one test of ctest, all its tests in one process (its
# output names the failed ones); the sanitized pass runs the parsers' tests, so the normal
# build leaves out their sanitized twins unless that pass is skipped. The build directory of
# scripts/run.sh (build/) keeps one ctest test per test.
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
"$root/scripts/install-deps.sh"
build=${TEST_BUILD_DIR:-$root/build-test}
twins=OFF
[ "${SANITIZED:-1}" != "0" ] || twins=ON
# The program optimised as it ships, without debug information: writing it is about a third of
# the compile time, and a failure here names its test and line through GoogleTest anyway (the
# sanitized pass keeps line tables for its reports).
BUILD_DIR="$build" BUILD_TYPE=Release "$root/scripts/build.sh" -DQUILLON_TESTS_BY_PROGRAM=ON \
  -DQUILLON_ASAN_TWINS=$twins "-DCMAKE_CXX_FLAGS_RELEASE=-O2 -DNDEBUG" "-DCMAKE_C_FLAGS_RELEASE=-O2 -DNDEBUG"
export QT_QPA_PLATFORM=offscreen
export QTWEBENGINE_DISABLE_SANDBOX=1
(cd "$build" && ctest --output-on-failure -j "${JOBS:-$(nproc)}" --timeout 600)
if [ "${SANITIZED:-1}" != "0" ]; then
  "$root/scripts/test-sanitized.sh"
fi
