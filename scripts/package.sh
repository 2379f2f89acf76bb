#!/usr/bin/env bash
# Builds the Debian package of both programs from a clean build in build-package/, with the
# distribution's compiler flags, and prints the package's path as its last line.
# Usage: scripts/package.sh   (then: apt install ./build-package/qfconvert_*.deb)
set -euo pipefail
cd "$(dirname "$0")/.."

# The build's own packages (as scripts/setup.sh names them, without the test frameworks), and
# dpkg-dev for the library dependencies and the compiler flags.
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
cmake -S . -B build-package -DCMAKE_BUILD_TYPE=Release -DQF_TESTS=OFF -DQF_PACKAGE=ON \
      -DCMAKE_INSTALL_PREFIX=/usr "${launcher[@]}" \
      "-DCMAKE_CXX_FLAGS=$cppflags $cxxflags" "-DCMAKE_EXE_LINKER_FLAGS=$ldflags" \
      "-DCMAKE_MODULE_LINKER_FLAGS=$ldflags" "-DCMAKE_SHARED_LINKER_FLAGS=$ldflags" >/dev/null
cmake --build build-package -j2 >/dev/null
(cd build-package && cpack -G DEB >/dev/null)

deb=$(ls "$PWD"/build-package/qfconvert_*.deb)
version=$(dpkg-deb --field "$deb" Version)
# A pre-release sorts before its release.
if [[ $version == *~* ]] && ! dpkg --compare-versions "$version" lt "${version%%~*}"; then
  echo "package.sh: version $version does not sort before ${version%%~*}" >&2
  exit 1
fi
echo "$deb"
