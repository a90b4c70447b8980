#!/usr/bin/env bash
# Installs the Debian 12 packages the program, its tests and benchmarks need.
set -euo pipefail
SUDO=""
if [ "$(id -u)" -ne 0 ]; then SUDO="sudo"; fi
PACKAGES=(
  build-essential cmake g++ pkg-config
  qt6-base-dev libgl1-mesa-dev
  libsqlite3-dev sqlite3
  coinor-libcbc-dev liblemon-dev  # the chain planner's integer program and circulation
  libgtest-dev libgmock-dev libbenchmark-dev
  xvfb xauth fonts-liberation poppler-utils
  librsvg2-bin  # renders the 64x64 icon of the desktop entry
  qt6-l10n-tools qt6-translations-l10n  # lrelease/lupdate for the Russian texts, Qt's own Russian
  lintian  # checks the Debian package
  clang-tidy  # the static checks of the test command
  libxlsxwriter-dev libminizip-dev  # lists saved to .xlsx, clients read from .xlsx
  python3-openpyxl  # the tests read the saved spreadsheets back with another reader
  libpq-dev postgresql-15  # the data on a database server; the tests start a throwaway one
)
missing=()
for p in "${PACKAGES[@]}"; do
  dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q "install ok installed" || missing+=("$p")
done
if [ "${#missing[@]}" -gt 0 ]; then
  $SUDO apt-get update
  DEBIAN_FRONTEND=noninteractive $SUDO apt-get install -y --no-install-recommends "${missing[@]}"
fi
