#!/usr/bin/env bash
# Builds the export fuzz harness with clang, libFuzzer and the address and undefined-behaviour
# sanitizers into build-fuzz/convert_fuzz. Usage: fuzz/build.sh; then run, for example,
#   build-fuzz/convert_fuzz -jobs=1 -max_total_time=600 -max_len=4096 build-fuzz/corpus
set -euo pipefail
cd "$(dirname "$0")/.."
out=build-fuzz
mkdir -p "$out/corpus"
clang++ -std=c++20 -O1 -g -fsanitize=fuzzer,address,undefined -fno-sanitize-recover=undefined \
    -Iengine -Itests -o "$out/convert_fuzz" fuzz/convert_fuzz.cpp engine/*.cpp \
    tests/model/ReferenceScan.cpp tests/model/ReferenceExport.cpp
echo "built $out/convert_fuzz"
