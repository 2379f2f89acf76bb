#!/usr/bin/env bash
# The engine's layers include one way, session -> export -> bytes: fails, naming each include,
# when a file under engine/bytes includes a header of engine/export or engine/session, or a file
# under engine/export includes one of engine/session.
# Usage: tests/layers_test.sh [ENGINE_DIR] (default: the engine beside this script)
set -euo pipefail
engine=${1:-$(dirname "$0")/../engine}
status=0

# The headers a layer's folder holds, one name a line.
headers() { find "$engine/$1" -name '*.h' -printf '%f\n' | sort -u; }

# Fails for every include in the files under folder $1 of a header that folder $2 holds.
check() {
    local below=$1 above=$2 names file line
    names=$(headers "$above")
    while IFS= read -r file; do
        while IFS= read -r line; do
            local name=${line#*\"}
            name=${name%%\"*}
            if grep -qxF "$name" <<< "$names"; then
                echo "layers: ${file#"$engine"/} includes $name of engine/$above"
                status=1
            fi
        done < <(grep -E '^[[:space:]]*#[[:space:]]*include[[:space:]]*"' "$file" || true)
    done < <(find "$engine/$below" -name '*.h' -o -name '*.cpp' | sort)
}

check bytes export
check bytes session
check export session
exit "$status"
