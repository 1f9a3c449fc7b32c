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
# DEMO_VERSION makes the service announce a newer version (the program asks to update);
# DEMO_MIN_VERSION one the program must update to (the update is forced).
data="$demo/demo-data.json"
edits=(-e "")
[ -z "${DEMO_VERSION:-}" ] || edits+=(-e "s/\"currentVersion\": \"[^\"]*\"/\"currentVersion\": \"$DEMO_VERSION\"/")
[ -z "${DEMO_MIN_VERSION:-}" ] || edits+=(-e "s/\"minVersion\": \"[^\"]*\"/\"minVersion\": \"$DEMO_MIN_VERSION\"/")
sed "${edits[@]}" "$root/devservice/demo-data.json" >"$data.new"

# One demo service per build folder. A second run while one runs uses that one, as it is (its
# data, its log), and leaves it running; the lock keeps two runs started together from both
# starting one. The service and the program are started without the lock's descriptor.
log="$demo/devservice.log"
pidfile="$demo/devservice.pid"
exec 9>"$demo/run.lock"
flock 9
service=""
running=""
if [ -f "$pidfile" ]; then
  read -r pid ports <"$pidfile" || true
  if [ -n "${pid:-}" ] && [ "$(tr '\0' '\n' <"/proc/$pid/cmdline" 2>/dev/null | head -n 1)" = "$build/bin/quillon-devservice" ]; then
    running=$pid
  fi
fi
listening() { (: <>"/dev/tcp/127.0.0.1/$1") 2>/dev/null; }
if [ -n "$running" ]; then
  if [ "$ports" != "$https_port $http_port" ]; then
    echo "A demo service of this build already runs on other ports (process $running, https and http ports $ports);" >&2
    echo "close the run that started it, or start this one with DEMO_HTTPS_PORT and DEMO_HTTP_PORT set to those ports." >&2
    rm -f "$data.new"
    exit 1
  fi
  if ! cmp -s "$data.new" "$data"; then
    echo "The demo service already running (process $running) serves other data than this run asks for" >&2
    echo "(DEMO_VERSION, DEMO_MIN_VERSION or devservice/demo-data.json changed); close the run that started it first." >&2
    rm -f "$data.new"
    exit 1
  fi
  rm -f "$data.new"
  echo "Demo service already running on https://127.0.0.1:$https_port (process $running, log: $log); this run uses it and leaves it running."
else
  for port in "$https_port" "$http_port"; do
    if listening "$port"; then
      echo "Port $port on 127.0.0.1 is already in use, so the demo service cannot start;" >&2
      echo "close what uses it, or set DEMO_HTTPS_PORT and DEMO_HTTP_PORT to free ports." >&2
      rm -f "$data.new"
      exit 1
    fi
  done
  mv "$data.new" "$data"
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
  "$build/bin/quillon-devservice" --data "$data" \
    --cert "$demo/certs/server.pem" --key "$demo/certs/server.key" \
    --port "$https_port" --plain-port "$http_port" --files "$demo/files" >"$log" 2>&1 9>&- &
  service=$!
  # The note goes with the service, unless a later run's service has taken its place.
  trap 'kill $service 2>/dev/null || true; [ "$(cut -d" " -f1 "$pidfile" 2>/dev/null)" != "$service" ] || rm -f "$pidfile"' EXIT
  # Ready once it has printed its plain-http address, the last thing it does after it listens
  # on both ports; a service that has died by then says why in its log.
  for _ in $(seq 600); do
    grep -q '^http://' "$log" 2>/dev/null && break
    kill -0 "$service" 2>/dev/null || break
    sleep 0.1
  done
  if ! kill -0 "$service" 2>/dev/null; then
    echo "The demo service did not start (log: $log):" >&2
    sed 's/^/  /' "$log" >&2
    exit 1
  fi
  grep -q '^http://' "$log" || echo "The demo service has not said that it listens after a minute; going on (log: $log)." >&2
  echo "$service $https_port $http_port" >"$pidfile"
  echo "Demo service on https://127.0.0.1:$https_port (log: $log)"
fi
exec 9>&-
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
echo "Log in with id \"demo\" and password \"demo1234\"."
# The web pages' renderer refuses to run as root inside its sandbox; the demo, when started
# as root on a fresh machine, runs it without.
[ "$(id -u)" -ne 0 ] || export QTWEBENGINE_DISABLE_SANDBOX=1
QUILLON_CONFIG="$demo/quillon.conf" "$build/bin/quillon"
