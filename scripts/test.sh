#!/usr/bin/env bash
# Installs what the tests need on top of scripts/setup.sh's packages, builds everything with the
# tests and warnings as errors into build/, and runs every test through ctest (the desktop tests
# offscreen).
set -euo pipefail
cd "$(dirname "$0")/.."

# GoogleTest; the fallback font the offscreen desktop tests measure with; the validators the
# install test runs on the desktop entry and metainfo; strace for the command line's fault sweep;
# perl for the generated test files; zip for the tests' hand-made spreadsheets.
packages=(libgtest-dev fonts-dejavu-core desktop-file-utils appstream strace perl zip)
bash scripts/install-packages.sh "${packages[@]}"
bash scripts/setup.sh -DQF_TESTS=ON -DQF_WERROR=ON "$@"
export QT_QPA_PLATFORM=offscreen
ctest --test-dir build --output-on-failure -j2
