#!/usr/bin/env bash
# Builds the export fuzz harness with clang, libFuzzer and the address and undefined-behaviour
# sanitizers into build-fuzz/ (the engine and model libraries with the project's warnings), puts
# the seeds into build-fuzz/corpus and fuzzes for SECONDS (default 600). The seeds reach 1.7 MB, so
# inputs may grow to 2 MiB, long ones from the start (-len_control=0).
# Usage: fuzz/run.sh [SECONDS] [more libFuzzer flags]; replay a crash with
#   build-fuzz/bin/fuzz_replay build-fuzz/crash-FILE (findings are written into build-fuzz/)
set -euo pipefail
cd "$(dirname "$0")/.."
seconds=${1:-600}
shift || true
out=build-fuzz

packages=(clang libclang-rt-dev cmake make)
bash scripts/install-packages.sh "${packages[@]}"

cmake -S . -B "$out" -DCMAKE_CXX_COMPILER=clang++ -DCMAKE_BUILD_TYPE=RelWithDebInfo \
    -DQF_FUZZ=ON -DQF_DESKTOP=OFF -DQF_TESTS=OFF
cmake --build "$out" -j2 --target convert_fuzz fuzz_replay
mkdir -p "$out/corpus"
"$out/bin/fuzz_replay" --write "$out/corpus"
"$out/bin/convert_fuzz" -max_total_time="$seconds" -max_len=2097152 -len_control=0 \
    -timeout=60 -rss_limit_mb=4096 -artifact_prefix="$out/" "$@" "$out/corpus"
