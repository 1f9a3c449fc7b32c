#!/usr/bin/env bash
# Installs what is needed, builds, and starts the program against the local demo service.
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
"$root/scripts/install-deps.sh"
"$root/scripts/build.sh"
build=${BUILD_DIR:-$root/build}
exec "$build/bin/quillon"
