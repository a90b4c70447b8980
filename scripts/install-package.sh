#!/usr/bin/env bash
# Installs the package scripts/package.sh built, with apt: as root directly, as a user
# through sudo.
set -euo pipefail
cd "$(dirname "$0")/.."
BUILD=${BUILD_DIR:-build-release}
deb=$(ls "$BUILD"/housingfund_*.deb 2>/dev/null | tail -n 1 || true)
deb=${deb:+$(realpath "$deb")}
if [ -z "$deb" ]; then
  echo "no package in $BUILD: run scripts/package.sh first" >&2
  exit 1
fi
SUDO=""
if [ "$(id -u)" -ne 0 ]; then SUDO="sudo"; fi
$SUDO apt-get install -y "$deb"
