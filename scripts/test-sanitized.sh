#!/usr/bin/env bash
# Builds what the sanitized pass needs in a debug build under AddressSanitizer and
# UndefinedBehaviorSanitizer (Qt's own assertions are on in a debug build) and runs it: the
# test programs without windows and the few window programs listed in tests/CMakeLists.txt,
# each program as one test of ctest.
# Built with clang, the sanitizers' own compiler, which builds it in about half the time gcc
# takes. The build goes to ${SANITIZED_BUILD_DIR:-build-asan}.
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
build=${SANITIZED_BUILD_DIR:-$root/build-asan}
BUILD_DIR="$build" BUILD_TYPE=Debug "$root/scripts/build.sh" -DQUILLON_ASAN=ON -DQUILLON_BUILD_BENCH=OFF \
  -DCMAKE_C_COMPILER=clang -DCMAKE_CXX_COMPILER=clang++ -DQUILLON_TESTS_BY_PROGRAM=ON
export QT_QPA_PLATFORM=offscreen
export QTWEBENGINE_DISABLE_SANDBOX=1
# Qt and the web engine keep their singletons to the end of the process: leaks are not looked for.
export ASAN_OPTIONS=detect_leaks=0:abort_on_error=1:strict_string_checks=1
export UBSAN_OPTIONS=print_stacktrace=1:halt_on_error=1
cd "$build"
ctest --output-on-failure -j "${JOBS:-$(nproc)}" --timeout 900
