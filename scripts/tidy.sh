#!/usr/bin/env bash
# Runs the checks of .clang-tidy over the program's sources (src/), every finding an error.
# Reads the compile commands of a build directory that has been built (generated sources
# included): scripts/tidy.sh [build-dir], default build-test. JOBS sets the parallel runs.
set -euo pipefail
cd "$(dirname "$0")/.."
BUILD=${1:-build-test}
SRC="$(pwd)/src"
log=$(mktemp)
trap 'rm -f "$log"' EXIT
start=$SECONDS
status=0
run-clang-tidy -quiet -p "$BUILD" -j "${JOBS:-$(nproc)}" -header-filter="^$SRC/" "^$SRC/.*\.cpp$" \
  >"$log" 2>&1 || status=$?
# the findings only: not the command of every file nor its count of suppressed warnings
sed 's/\x1b\[[0-9;]*m//g' "$log" | grep -v -e '^clang-tidy' -e 'warnings\? generated\.$' -e '^Suppressed [0-9]* warnings' \
  -e '^Use -header-filter=' -e 'treated as errors\.$' || true
files=$(grep -c '^clang-tidy' "$log" || true)
echo "clang-tidy: $files files in $((SECONDS - start)) s"
if [ "$status" -ne 0 ]; then
  echo "clang-tidy found the above (see .clang-tidy)" >&2
fi
exit "$status"
