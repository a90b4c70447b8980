#!/usr/bin/env bash
# Installs what is needed, builds with AddressSanitizer and UndefinedBehaviorSanitizer,
# warnings as errors, runs the whole test suite (on the SQLite files, and the tests labelled
# "server" once more on a throwaway PostgreSQL cluster started for the run), then the static
# checks of .clang-tidy. JOBS sets how many compilers, tests and checks run at once (default:
# every processor).
set -euo pipefail
cd "$(dirname "$0")/.."
scripts/install-deps.sh
BUILD=${BUILD_DIR:-build-test}
export JOBS=${JOBS:-$(nproc)}
cmake -S . -B "$BUILD" -DCMAKE_BUILD_TYPE=Debug -DFUND_SANITIZE=ON -DFUND_WERROR=ON
cmake --build "$BUILD" -j"$JOBS"
export QT_QPA_PLATFORM=offscreen
scripts/with-test-server.sh ctest --test-dir "$BUILD" --output-on-failure -j"$JOBS" --timeout 600
cmake --build "$BUILD" --target tidy
