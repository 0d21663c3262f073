#!/usr/bin/env bash
# Checks that both README commands work on a fresh machine: makes a bare Debian 12 root (debootstrap's minbase
# with git and ca-certificates), clones this repository's current commit into it and runs, as root in a chroot,
#
#   ./scripts/play.sh --headless --frames 60
#   ./scripts/test.sh
#
# printing each command's time and exit status. Run it as root on a Debian machine; it takes long (everything
# installs and builds from nothing) and needs about 12 GB free where the root goes.
#
#   scripts/fresh_root.sh [--keep]        (--keep leaves the root in place for a look afterwards)
#   scripts/fresh_root.sh --prepare       (only makes the cached bare root)
#
# The bare root is made once and cached as a tarball in PEEKABOO_FRESH_CACHE (default
# /var/cache/peekaboo-fresh-root), outside any clone; every run unpacks a new copy there and removes it at the
# end. Logs go to RUN_DIR/play.log and RUN_DIR/test.log, and stay after the root is removed.
set -euo pipefail
REPO=$(cd "$(dirname "$0")/.." && pwd)
CACHE=${PEEKABOO_FRESH_CACHE:-/var/cache/peekaboo-fresh-root}
KEEP=0 PREPARE=0
[ "${1:-}" = --keep ] && KEEP=1
[ "${1:-}" = --prepare ] && PREPARE=1

if [ "$(id -u)" -ne 0 ]; then
  echo "fresh_root.sh: needs root (debootstrap, chroot and mounts)" >&2
  exit 1
fi
case "$(realpath -m "$CACHE")/" in
  "$REPO"/*)
    echo "fresh_root.sh: the cache must be outside the clone ($REPO)" >&2
    exit 1
    ;;
esac
if ! command -v debootstrap >/dev/null; then
  apt-get update
  DEBIAN_FRONTEND=noninteractive apt-get install -y --no-install-recommends debootstrap
fi
mkdir -p "$CACHE"

BASE="$CACHE/bookworm-minbase.tar.gz"
if [ ! -f "$BASE" ]; then
  echo "== making the bare root (cached in $BASE)"
  tmp=$(mktemp -d "$CACHE/base.XXXXXX")
  debootstrap --variant=minbase --include=git,ca-certificates bookworm "$tmp/root" http://deb.debian.org/debian
  # Only the packages' lists are dropped; a run fetches them anew, as a new machine would.
  rm -rf "$tmp"/root/var/cache/apt/archives/*.deb "$tmp"/root/var/lib/apt/lists/*
  tar -C "$tmp/root" -czf "$BASE.tmp" .
  mv "$BASE.tmp" "$BASE"
  rm -rf "$tmp"
fi
if [ "$PREPARE" -eq 1 ]; then
  echo "bare root ready: $BASE ($(du -h "$BASE" | cut -f1))"
  exit 0
fi

RUN_DIR=$(mktemp -d "$CACHE/run.XXXXXX")
ROOT="$RUN_DIR/root"
mounted=()
cleanup() {
  local i
  for ((i = ${#mounted[@]} - 1; i >= 0; i--)); do
    umount "${mounted[$i]}" 2>/dev/null || umount -l "${mounted[$i]}" || true
  done
  # Never remove a root with anything still mounted in it (a bound /dev would go with it).
  if [ "$KEEP" -eq 0 ] && ! grep -q " $ROOT[/ ]" /proc/mounts; then
    rm -rf "$ROOT"
  fi
}
trap cleanup EXIT
mount_in() { # type-or-bind, source, target under the root, mount options
  mkdir -p "$ROOT$3"
  if [ "$1" = bind ]; then
    mount --bind "$2" "$ROOT$3"
    # What is mounted below it (the root's own /dev/pts and /dev/shm) must not show on the host.
    mount --make-private "$ROOT$3"
  else
    mount -t "$1" "$2" "$ROOT$3" "${@:4}"
  fi
  mounted+=("$ROOT$3")
}

echo "== new root in $ROOT"
mkdir -p "$ROOT"
tar -C "$ROOT" -xzf "$BASE"
# The network as the host has it: name servers, any proxy set for apt, and the certificate authorities the
# host added to its trust store (a network that inspects HTTPS, which npm's downloads go through).
cp -L /etc/resolv.conf "$ROOT/etc/resolv.conf"
for f in /etc/apt/apt.conf.d/*proxy*; do
  [ -f "$f" ] && cp "$f" "$ROOT/etc/apt/apt.conf.d/"
done
if compgen -G "/usr/local/share/ca-certificates/*.crt" >/dev/null; then
  mkdir -p "$ROOT/usr/local/share/ca-certificates"
  cp /usr/local/share/ca-certificates/*.crt "$ROOT/usr/local/share/ca-certificates/"
  chroot "$ROOT" update-ca-certificates >/dev/null
fi
mount_in proc proc /proc
mount_in sysfs sysfs /sys
mount_in bind /dev /dev
mount_in devpts devpts /dev/pts -o newinstance,ptmxmode=0666
mount_in tmpfs tmpfs /dev/shm

# The committed state of the current branch, as a user's clone would be.
git clone -q --no-local "$REPO" "$ROOT/root/peekaboo"
echo "== cloned $(git -C "$ROOT/root/peekaboo" log -1 --format='%h %s' | cut -c1-100)"

# A clean environment, as a new machine's root shell has; Node.js is pointed at the system's certificates
# where the host points it there.
env_in_root=(HOME=/root TERM="${TERM:-dumb}" LANG=C.UTF-8
  PATH=/usr/local/sbin:/usr/local/bin:/usr/sbin:/usr/bin:/sbin:/bin)
if [ -n "${NODE_EXTRA_CA_CERTS:-}" ] && [ -f "$ROOT$NODE_EXTRA_CA_CERTS" ]; then
  env_in_root+=(NODE_EXTRA_CA_CERTS="$NODE_EXTRA_CA_CERTS")
fi
in_root() {
  chroot "$ROOT" /usr/bin/env -i "${env_in_root[@]}" /bin/bash -c "cd /root/peekaboo && $1"
}
results=()
run() { # name, command
  local name=$1 cmd=$2 start status
  echo "== $cmd (log: $RUN_DIR/$name.log)"
  start=$(date +%s)
  set +e
  in_root "$cmd" >"$RUN_DIR/$name.log" 2>&1
  status=$?
  set -e
  local took=$(($(date +%s) - start))
  tail -n 15 "$RUN_DIR/$name.log"
  results+=("$(printf '%-42s exit %d  %dm%02ds' "$cmd" "$status" $((took / 60)) $((took % 60)))")
  echo "== $cmd: exit $status after ${took}s"
  return 0
}
run play "./scripts/play.sh --headless --frames 60"
run test "./scripts/test.sh"

echo "== results (fresh Debian 12 root)"
printf '%s\n' "${results[@]}"
for r in "${results[@]}"; do
  case "$r" in *" exit 0 "*) ;; *) exit 1 ;; esac
done
