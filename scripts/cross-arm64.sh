#!/usr/bin/env bash
# Cross-builds the engine, qfconvert-cli and the engine tests for arm64 into build-arm64/ (Debian's
# g++-aarch64-linux-gnu; GoogleTest built from Debian's googletest sources; no Qt), runs the engine
# tests under qemu-user, and checks that the arm64 qfconvert-cli prints and writes what the host's
# does. Installs what is missing first. Not part of CI: it takes several minutes on two cores.
# Usage: scripts/cross-arm64.sh [HOST_CLI]   (HOST_CLI default build/bin/qfconvert-cli)
set -euo pipefail
cd "$(dirname "$0")/.."
host_cli=${1:-build/bin/qfconvert-cli}
out=build-arm64
sysroot=/usr/aarch64-linux-gnu

packages=(g++-aarch64-linux-gnu qemu-user googletest cmake make perl)
bash scripts/install-packages.sh "${packages[@]}"

# CLI11 is headers only, the same on every architecture: the host's are given alone, so that no
# other host header comes before the target's.
mkdir -p "$out/cli11"
ln -sfn /usr/include/CLI "$out/cli11/CLI"

launcher=()
command -v ccache > /dev/null && launcher=(-DCMAKE_CXX_COMPILER_LAUNCHER=ccache -DCMAKE_C_COMPILER_LAUNCHER=ccache)
cmake -S . -B "$out" -DCMAKE_TOOLCHAIN_FILE=cmake/aarch64-linux-gnu.cmake -DCMAKE_BUILD_TYPE=Release \
    -DQF_DESKTOP=OFF -DQF_GTEST_SOURCE_DIR=/usr/src/googletest -DCLI11_INCLUDE_DIR="$PWD/$out/cli11" "${launcher[@]}"
cmake --build "$out" -j2 --target engine_tests qfconvert-cli

run() { qemu-aarch64 -L "$sysroot" "$@"; }
file "$out/bin/qfconvert-cli" | grep -q 'ARM aarch64' || { echo "cross-arm64: not an arm64 binary" >&2; exit 1; }
run "$out/bin/engine_tests"

# The arm64 program against the host's on a generated file that crosses many 64-byte blocks, read
# as ASCII: the cross build finds no ICU for arm64, so it keeps no letters and guesses no format.
if [ -x "$host_cli" ]; then
  tmp=$(mktemp -d)
  trap 'rm -rf "$tmp"' EXIT
  perl bench/gen_csv.pl 20000 7 > "$tmp/in.csv"
  maps=(--format ascii --map 1=Date --map 2=To:Name --map 3=To:Company --map 5=To:Name --map 9=Text)
  for args in "--record 1" "--record 777 --first 3" "--record 20000" "--record 20000 --json"; do
    # shellcheck disable=SC2086
    cmp <(run "$out/bin/qfconvert-cli" preview "$tmp/in.csv" --format ascii $args) <("$host_cli" preview "$tmp/in.csv" --format ascii $args)
  done
  run "$out/bin/qfconvert-cli" convert "$tmp/in.csv" --quiet --output "$tmp/arm64.qf" "${maps[@]}"
  "$host_cli" convert "$tmp/in.csv" --quiet --output "$tmp/host.qf" "${maps[@]}"
  cmp "$tmp/arm64.qf" "$tmp/host.qf"
  echo "cross-arm64: the arm64 qfconvert-cli prints and writes what $host_cli does"
else
  echo "cross-arm64: $host_cli not built; skipped the comparison with the host program"
fi
