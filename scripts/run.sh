#!/usr/bin/env bash
# Installs what is needed, builds the program and starts it in a working directory
# (the data files live there; default ~/housing-fund, or the directory given).
set -euo pipefail
ROOT="$(cd "$(dirname "$0")/.." && pwd)"
cd "$ROOT"
scripts/install-deps.sh
BUILD=${BUILD_DIR:-build}
cmake -S . -B "$BUILD" -DCMAKE_BUILD_TYPE=Release -DFUND_BUILD_TESTS=OFF -DFUND_BUILD_BENCH=OFF
cmake --build "$BUILD" -j"$(nproc)" --target housingfund
WORKDIR="${1:-$HOME/housing-fund}"
mkdir -p "$WORKDIR"
cd "$WORKDIR"
case "$BUILD" in
  /*) BIN="$BUILD" ;;
  *) BIN="$ROOT/$BUILD" ;;
esac
exec "$BIN/src/shell/housingfund"
