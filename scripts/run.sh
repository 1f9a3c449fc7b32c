#!/usr/bin/env bash
# Installs what is needed, builds, starts the local demo service on 127.0.0.1 and the
# program against it. Log in with the demo account: id "demo", password "demo1234".
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
"$root/scripts/install-deps.sh"
# Only what running needs: the program, the XLSX reader it loads, the edition resource
# libraries and the demo service; the test programs are left for scripts/test.sh.
TARGETS="quillon tabulon quillon_edition_resources quillon-devservice" "$root/scripts/build.sh"
build=${BUILD_DIR:-$root/build}
demo="$build/demo"
mkdir -p "$demo"
[ -f "$demo/certs/ca.pem" ] || "$build/bin/quillon-devservice" --make-cert "$demo/certs" >/dev/null
https_port=${DEMO_HTTPS_PORT:-18443}
http_port=${DEMO_HTTP_PORT:-18080}
# What the service hands out: the edition resource libraries and, for the update, a demo
# installer per edition ("/filedown.php?f=N"), which only says that it ran.
mkdir -p "$demo/files"
cp "$build"/bin/*Res.dll "$demo/files/"
for n in 1 2 3 4; do
  cat >"$demo/files/setup-$n.exe" <<INSTALLER
#!/bin/sh
echo "Demo installer setup-$n started with: \$*  (nothing to install in the demo)" | tee -a "$demo/installer.log" >&2
INSTALLER
done
# DEMO_VERSION makes the service announce a newer version (the program asks to update);
# DEMO_MIN_VERSION one the program must update to (the update is forced).
data="$demo/demo-data.json"
edits=(-e "")
[ -z "${DEMO_VERSION:-}" ] || edits+=(-e "s/\"currentVersion\": \"[^\"]*\"/\"currentVersion\": \"$DEMO_VERSION\"/")
[ -z "${DEMO_MIN_VERSION:-}" ] || edits+=(-e "s/\"minVersion\": \"[^\"]*\"/\"minVersion\": \"$DEMO_MIN_VERSION\"/")
sed "${edits[@]}" "$root/devservice/demo-data.json" >"$data"
"$build/bin/quillon-devservice" --data "$data" \
  --cert "$demo/certs/server.pem" --key "$demo/certs/server.key" \
  --port "$https_port" --plain-port "$http_port" --files "$demo/files" >"$demo/devservice.log" 2>&1 &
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
[map]
tile_url=http://127.0.0.1:$http_port/tile/{z}/{x}/{y}.png
geocoder_url=https://127.0.0.1:$https_port/geocoder/search
CONF
sleep 1
echo "Demo service on https://127.0.0.1:$https_port (log: $demo/devservice.log)"
echo "Log in with id \"demo\" and password \"demo1234\"."
# The web pages' renderer refuses to run as root inside its sandbox; the demo, when started
# as root on a fresh machine, runs it without.
[ "$(id -u)" -ne 0 ] || export QTWEBENGINE_DISABLE_SANDBOX=1
QUILLON_CONFIG="$demo/quillon.conf" "$build/bin/quillon"
