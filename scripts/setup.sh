#!/usr/bin/env bash
# Installs the Debian packages the project builds and runs with, when any is missing:
#
#   scripts/setup.sh [PACKAGE...]      (more packages to install with them, e.g. the web build's)
#
# As root it installs them; as another user it prints the one command to run.
set -euo pipefail

PACKAGES=(
  build-essential cmake pkg-config git ca-certificates
  libgtest-dev libgmock-dev libbenchmark-dev
  libsdl2-dev libstb-dev libopenal-dev nlohmann-json3-dev libsqlite3-dev
  librsvg2-dev libcairo2-dev libxml2-dev fonts-dejavu-core libboost-dev libsigc++-3.0-dev
  clang libclang-rt-14-dev clang-format
  "$@"
)

missing=()
for p in "${PACKAGES[@]}"; do
  if ! dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q "install ok installed"; then
    missing+=("$p")
  fi
done

if [ ${#missing[@]} -eq 0 ]; then
  exit 0
fi

if [ "$(id -u)" -ne 0 ]; then
  echo "Missing packages. Install them with:"
  echo "  sudo apt-get update && sudo apt-get install -y ${missing[*]}"
  exit 1
fi

echo "Installing: ${missing[*]}"
# apt's downloader drops to an unprivileged user, which must be able to write its temporary files: give it a
# folder of its own rather than trusting TMPDIR (or /tmp) to be writable by it.
apt_tmp=$(mktemp -d)
trap 'rm -rf "$apt_tmp"' EXIT
chmod 1777 "$apt_tmp"
TMPDIR="$apt_tmp" apt-get update
TMPDIR="$apt_tmp" DEBIAN_FRONTEND=noninteractive apt-get install -y --no-install-recommends "${missing[@]}"
