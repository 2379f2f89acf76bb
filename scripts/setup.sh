#!/usr/bin/env bash
# Installs the Debian packages that building and running the programs need (only those missing),
# then configures and builds them into build/, without the tests (scripts/test.sh adds those).
# Usage: scripts/setup.sh [extra cmake arguments]   (later arguments win: -DQF_TESTS=ON)
set -euo pipefail
cd "$(dirname "$0")/.."

# Compiler and build; Qt (whose CMake package looks some of its parts up with pkg-config) with its
# SVG support for the icon; the font the dialogs are laid out in; ICU for the text formats;
# CLI11 for the command line's options; libzip and expat for spreadsheets.
packages=(g++ cmake make pkg-config qt6-base-dev qt6-svg-dev fonts-liberation2 libicu-dev libcli11-dev libzip-dev libexpat1-dev)
bash scripts/install-packages.sh "${packages[@]}"

launcher=()
command -v ccache > /dev/null && launcher=(-DCMAKE_CXX_COMPILER_LAUNCHER=ccache)
cmake -S . -B build -DCMAKE_BUILD_TYPE=Release -DQF_TESTS=OFF "${launcher[@]}" "$@"
cmake --build build -j2
