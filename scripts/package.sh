#!/usr/bin/env bash
# Builds the Debian package jorvane_<version>_<arch>.deb into the repository's folder:
# the programs built with Debian's hardening flags in build-deb/, installed under /usr,
# with dependencies worked out from the libraries they link. Install it with
#   sudo apt-get install ./jorvane_*.deb
set -euo pipefail
cd "$(dirname "$0")/.."

./scripts/install-deps.sh

dir=build-deb
if [ ! -f "$dir/CMakeCache.txt" ]; then
    # CMake takes no CPPFLAGS: the preprocessor's hardening goes in with the compiler's.
    export DEB_BUILD_MAINT_OPTIONS=hardening=+all
    eval "$(dpkg-buildflags --export=sh)"
    export CFLAGS="$CFLAGS $CPPFLAGS" CXXFLAGS="$CXXFLAGS $CPPFLAGS"
    cmake -S . -B "$dir" -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo -DCMAKE_INSTALL_PREFIX=/usr \
        >/dev/null
fi
cmake --build "$dir" --target jorvane jorvane-convert jorvane_data
rm -f "$dir"/jorvane_*.deb
(cd "$dir" && cpack -G DEB)
cp "$dir"/jorvane_*.deb .
ls -1 jorvane_*.deb
