#!/usr/bin/env bash
# Installs what is needed, builds, starts the local demo service on 127.0.0.1 and the
# program against it. Log in with the demo account: id "demo", password "demo1234".
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
"$root/scripts/install-deps.sh"
"$root/scripts/build.sh"
build=${BUILD_DIR:-$root/build}
demo="$build/demo"
mkdir -p "$demo"
[ -f "$demo/certs/ca.pem" ] || "$build/bin/quillon-devservice" --make-cert "$demo/certs" >/dev/null
https_port=${DEMO_HTTPS_PORT:-18443}
http_port=${DEMO_HTTP_PORT:-18080}
"$build/bin/quillon-devservice" --data "$root/devservice/demo-data.json" \
  --cert "$demo/certs/server.pem" --key "$demo/certs/server.key" \
  --port "$https_port" --plain-port "$http_port" --files "$build/bin" >"$demo/devservice.log" 2>&1 &
service=$!
trap 'kill $service 2>/dev/null || true' EXIT
cat >"$demo/quillon.conf" <<CONF
[hosts]
main=127.0.0.1:$https_port
main_http=127.0.0.1:$http_port
tovik=127.0.0.1:$http_port
zepra=127.0.0.1:$https_port
merlo=127.0.0.1:$https_port
[manager]
url=https://127.0.0.1:$https_port
[tls]
ca_file=$demo/certs/ca.pem
CONF
sleep 1
echo "Demo service on https://127.0.0.1:$https_port (log: $demo/devservice.log)"
echo "Log in with id \"demo\" and password \"demo1234\"."
# The web pages' renderer refuses to run as root inside its sandbox; the demo, when started
# as root on a fresh machine, runs it without.
[ "$(id -u)" -ne 0 ] || export QTWEBENGINE_DISABLE_SANDBOX=1
QUILLON_CONFIG="$demo/quillon.conf" "$build/bin/quillon"
