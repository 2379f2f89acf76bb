#!/usr/bin/env bash
# Builds the three Debian packages (qfconvert-cli, qfconvert, libqfconvert-dev) from one clean
# build in build-package/, with the distribution's compiler flags, and prints each package's
# path on a line of its own, last.
# Usage: scripts/package.sh   (then: apt install ./build-package/qfconvert-cli_*.deb, ...)
set -euo pipefail
cd "$(dirname "$0")/.."

# The build's own packages (as scripts/setup.sh names them), and dpkg-dev for the library
# dependencies, the compiler flags and the changelog's date.
packages=(g++ cmake make pkg-config qt6-base-dev qt6-svg-dev libicu-dev libcli11-dev libzip-dev libexpat1-dev dpkg-dev file)
bash scripts/install-packages.sh "${packages[@]}"

launcher=()
if command -v ccache >/dev/null; then
  launcher=(-DCMAKE_CXX_COMPILER_LAUNCHER=ccache)
fi
export DEB_BUILD_MAINT_OPTIONS=hardening=+all
cppflags=$(dpkg-buildflags --get CPPFLAGS)
cxxflags=$(dpkg-buildflags --get CXXFLAGS)
ldflags=$(dpkg-buildflags --get LDFLAGS)

rm -rf build-package
# The release build's own -O3 would come after the distribution's -O2: it keeps only NDEBUG.
cmake -S . -B build-package -DCMAKE_BUILD_TYPE=Release -DCMAKE_CXX_FLAGS_RELEASE=-DNDEBUG -DQF_TESTS=OFF \
      -DQF_PACKAGE=ON -DCMAKE_INSTALL_PREFIX=/usr "${launcher[@]}" \
      "-DCMAKE_CXX_FLAGS=$cppflags $cxxflags" "-DCMAKE_EXE_LINKER_FLAGS=$ldflags" \
      "-DCMAKE_MODULE_LINKER_FLAGS=$ldflags" "-DCMAKE_SHARED_LINKER_FLAGS=$ldflags" >/dev/null
# Dates in the packages (the man pages', the files') are the release's, from its changelog, so
# that two builds of one commit give the same packages.
SOURCE_DATE_EPOCH=$(dpkg-parsechangelog -l build-package/package-doc/changelog -S Timestamp)
export SOURCE_DATE_EPOCH
cmake --build build-package -j2 >/dev/null
(cd build-package && cpack -G DEB >/dev/null)

debs=()
for name in qfconvert-cli qfconvert libqfconvert-dev; do
  debs+=("$(ls "$PWD"/build-package/"${name}"_*.deb)")
done
version=$(dpkg-deb --field "${debs[0]}" Version)
# A pre-release sorts before its release.
if [[ $version == *~* ]] && ! dpkg --compare-versions "$version" lt "${version%%~*}"; then
  echo "package.sh: version $version does not sort before ${version%%~*}" >&2
  exit 1
fi
printf '%s\n' "${debs[@]}"
