#!/usr/bin/env bash
# Installs the Debian packages the project needs (only those missing), then configures and
# builds everything into build/. Usage: scripts/setup.sh [extra cmake arguments]
set -euo pipefail
cd "$(dirname "$0")/.."

# Compiler and build; Qt (whose CMake package looks some of its parts up with pkg-config) with its
# SVG support for the icon; the fonts the dialogs use and the desktop tests measure with;
# ICU for the text formats; CLI11 for the command line's options; GoogleTest; the validators the
# install test runs on the desktop entry and metainfo; strace for the command line's fault sweep;
# libzip and expat for spreadsheets, zip for the tests' hand-made ones.
packages=(g++ cmake make pkg-config qt6-base-dev qt6-svg-dev fonts-dejavu-core fonts-liberation2
          libgtest-dev desktop-file-utils appstream libicu-dev libcli11-dev strace libzip-dev libexpat1-dev zip)
bash scripts/install-packages.sh "${packages[@]}"

cmake -S . -B build -DCMAKE_BUILD_TYPE=Release "$@"
cmake --build build -j2
