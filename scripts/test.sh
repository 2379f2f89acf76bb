#!/usr/bin/env bash
# Sets everything up, builds with warnings as errors, and runs every test through ctest (the
# desktop tests offscreen).
set -euo pipefail
cd "$(dirname "$0")/.."
bash scripts/setup.sh -DQF_WERROR=ON
export QT_QPA_PLATFORM=offscreen
ctest --test-dir build --output-on-failure -j2
