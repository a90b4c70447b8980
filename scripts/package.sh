#!/usr/bin/env bash
# Builds the Debian package in a Release build directory and checks it with lintian,
# failing on any error lintian finds: build-release/housingfund_<version>_<arch>.deb.
set -euo pipefail
cd "$(dirname "$0")/.."
scripts/install-deps.sh
BUILD=${BUILD_DIR:-build-release}
# Debian's hardening flags (fortified functions, stack protector, read-only relocations)
export DEB_BUILD_MAINT_OPTIONS=hardening=+all
cmake -S . -B "$BUILD" -DCMAKE_BUILD_TYPE=Release -DFUND_BUILD_TESTS=OFF -DFUND_BUILD_BENCH=OFF \
  -DCMAKE_CXX_FLAGS="$(dpkg-buildflags --get CPPFLAGS) $(dpkg-buildflags --get CXXFLAGS)" \
  -DCMAKE_EXE_LINKER_FLAGS="$(dpkg-buildflags --get LDFLAGS)"
cmake --build "$BUILD" -j"${JOBS:-$(nproc)}"
(cd "$BUILD" && rm -f housingfund_*.deb && cpack -G DEB)
deb=$(ls "$BUILD"/housingfund_*.deb)
lintian --fail-on error --info "$deb"
echo "package: $deb"
