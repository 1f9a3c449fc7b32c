#!/usr/bin/env bash
# Installs what is needed, builds, and runs every test: first the normal build, then the same
# suite in a debug build under AddressSanitizer and UndefinedBehaviorSanitizer (with Qt's own
# assertions on). SANITIZED=0 skips the second pass.
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
"$root/scripts/install-deps.sh"
"$root/scripts/build.sh"
build=${BUILD_DIR:-$root/build}
export QT_QPA_PLATFORM=offscreen
export QTWEBENGINE_DISABLE_SANDBOX=1
(cd "$build" && ctest --output-on-failure -j "${JOBS:-$(nproc)}" --timeout 600)
if [ "${SANITIZED:-1}" != "0" ]; then
  "$root/scripts/test-sanitized.sh"
fi
