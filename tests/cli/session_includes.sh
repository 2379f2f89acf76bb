#!/usr/bin/env bash
# Fails when a file under cli/ includes a header of the engine's session or export layer: the
# command line reaches the engine through the library's public header only (and the byte rules).
# Usage: session_includes.sh SOURCE_DIR
set -u
src=${1:?usage: session_includes.sh SOURCE_DIR}
status=0
shopt -s nullglob
sessionHeaders=()
for header in "$src"/engine/session/*.h "$src"/engine/export/*.h; do
    sessionHeaders+=("$(basename "$header")")
done
if ((${#sessionHeaders[@]} == 0)); then
    echo "no session or export headers under $src/engine" >&2
    exit 1
fi
for file in "$src"/cli/*.cpp "$src"/cli/*.h; do
    while IFS= read -r line; do
        included=$(sed -E 's/^[[:space:]]*#[[:space:]]*include[[:space:]]*["<]([^">]+)[">].*/\1/' <<<"${line#*:}")
        for header in "${sessionHeaders[@]}"; do
            if [[ $(basename "$included") == "$header" ]]; then
                echo "${file#"$src"/}:$line: includes the engine header $header" >&2
                status=1
            fi
        done
    done < <(grep -nE '^[[:space:]]*#[[:space:]]*include' "$file")
done
exit $status
