#!/usr/bin/env bash
# Installs every Debian package listed in scripts/packages.txt. Quick when all is present.
set -euo pipefail
here=$(cd "$(dirname "$0")" && pwd)
mapfile -t wanted < <(grep -v -E '^\s*(#|$)' "$here/packages.txt")
missing=()
for p in "${wanted[@]}"; do
  dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q "install ok installed" || missing+=("$p")
done
if [ ${#missing[@]} -eq 0 ]; then
  echo "install-deps: all ${#wanted[@]} packages present"
  exit 0
fi
SUDO=""
[ "$(id -u)" -eq 0 ] || SUDO="sudo"
export DEBIAN_FRONTEND=noninteractive

# apt-get gives up at once (exit 100) while another program holds the package manager's locks,
# as a desktop's own updates do for minutes at a time. The install waits for them instead, up
# to half an hour, and says so.
lock_ceiling=1800
deadline=$((SECONDS + lock_ceiling))
package_locks=(/var/lib/dpkg/lock-frontend /var/lib/dpkg/lock /var/lib/apt/lists/lock /var/cache/apt/archives/lock)

# The process holding one of the package locks, as "PID (name)", or nothing. apt and dpkg
# lock with fcntl, whose holders the kernel lists in /proc/locks by device and inode.
lock_holder() {
  local lock id pid
  for lock in "${package_locks[@]}"; do
    [ -e "$lock" ] || continue
    id=$(stat -L -c '%Hd %Ld %i' "$lock" | { read -r major minor inode; printf '%02x:%02x:%s' "$major" "$minor" "$inode"; })
    pid=$(awk -v id="$id" '$2 != "->" && $6 == id { print $5; exit }' /proc/locks 2>/dev/null || true)
    if [ -n "$pid" ]; then
      echo "$pid ($(cat "/proc/$pid/comm" 2>/dev/null || echo "?"))"
      return
    fi
  done
}

wait_for_package_locks() {
  local holder since=$SECONDS said=-1
  while holder=$(lock_holder) && [ -n "$holder" ]; do
    if [ $SECONDS -ge $deadline ]; then
      echo "install-deps: the package manager is still busy (process $holder) after $((lock_ceiling / 60)) minutes; giving up" >&2
      exit 1
    fi
    if [ $said -lt 0 ]; then
      echo "install-deps: the package manager is busy: process $holder holds its lock; waiting for it (at most $((lock_ceiling / 60)) minutes)"
      said=$SECONDS
    elif [ $((SECONDS - said)) -ge 300 ]; then
      echo "install-deps: still waiting for process $holder ($(((SECONDS - since) / 60)) minutes so far)"
      said=$SECONDS
    fi
    sleep 2
  done
  [ $said -lt 0 ] || echo "install-deps: the package manager is free after $((SECONDS - since)) s; going on"
}

# Runs apt-get once the locks are free; should another program take them first, apt-get says
# so with exit 100, and the wait begins again.
apt_get() {
  local status
  while :; do
    wait_for_package_locks
    status=0
    $SUDO apt-get -o DPkg::Lock::Timeout=$((deadline > SECONDS ? deadline - SECONDS : 0)) "$@" || status=$?
    [ $status -eq 100 ] && [ -n "$(lock_holder)" ] || return $status
  done
}

apt_get update -q
apt_get install -y -q --no-install-recommends "${missing[@]}"
