#!/usr/bin/env bash
# Installs what is needed, builds the demo tool and fills a new working directory with a
# sample of the fund's data (default ~/housing-fund-demo, or the directory given; a number
# after it sets how many clients). A directory that already holds data files is left alone.
# Then start the program there: scripts/run.sh DIR.
set -euo pipefail
WORKDIR="$(realpath -m "${1:-$HOME/housing-fund-demo}")"
shift || true
ROOT="$(cd "$(dirname "$0")/.." && pwd)"
cd "$ROOT"
scripts/install-deps.sh
BUILD="$(realpath -m "${BUILD_DIR:-build}")"
cmake -S . -B "$BUILD" -DCMAKE_BUILD_TYPE=Release -DFUND_BUILD_TESTS=OFF -DFUND_BUILD_BENCH=OFF
cmake --build "$BUILD" -j"$(nproc)" --target housingfund-demo
exec "$BUILD/tools/demo/housingfund-demo" "$WORKDIR" "$@"
