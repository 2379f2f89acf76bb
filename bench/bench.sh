#!/usr/bin/env bash
# Benchmarks of qfconvert-cli against `wc -l` on the same file, printed as ratios.
# Usage: bench/bench.sh [SECTION...]   (sections: preview memory; default: preview)
# Environment: QF_CLI (default build/bin/qfconvert-cli), QF_RUNS (timed runs, default 7).
# Each section is a function bench_<name>; add a section by adding such a function.
set -euo pipefail
cd "$(dirname "$0")/.."

CLI=${QF_CLI:-build/bin/qfconvert-cli}
RUNS=${QF_RUNS:-7}
OUT=bench/out
CSV=$OUT/bench-100mb.csv
RECORDS=1000000

[ -x "$CLI" ] || { echo "bench: $CLI not found; build first (bash scripts/setup.sh)" >&2; exit 1; }
mkdir -p "$OUT"

# The 100 MB test file, made once.
make_csv() {
    if [ ! -s "$CSV" ]; then
        echo "generating $CSV ($RECORDS records)..."
        perl bench/gen_csv.pl "$RECORDS" > "$CSV.tmp" && mv "$CSV.tmp" "$CSV"
    fi
    cat "$CSV" > /dev/null  # into the page cache, as for every later run
}

# Median wall time in seconds of RUNS runs of a command (its output discarded).
median_time() {
    local times=() start end
    for _ in $(seq "$RUNS"); do
        start=$EPOCHREALTIME
        "$@" > /dev/null
        end=$EPOCHREALTIME
        times+=("$(awk -v a="$start" -v b="$end" 'BEGIN { printf "%.6f", b - a }')")
    done
    printf '%s\n' "${times[@]}" | sort -g | awk '{ t[NR] = $1 } END { print t[int((NR + 1) / 2)] }'
}

ratio() { awk -v a="$1" -v b="$2" 'BEGIN { printf "%.2f", a / b }'; }

# Preview of record 1 and of the last record, each against `wc -l`.
bench_preview() {
    make_csv
    local wc_t first_t last_t
    wc_t=$(median_time wc -l "$CSV")
    first_t=$(median_time "$CLI" preview "$CSV")
    last_t=$(median_time "$CLI" preview "$CSV" --record "$RECORDS")
    echo "preview, $(du -h "$CSV" | cut -f1) file, median of $RUNS runs:"
    printf '  wc -l                 %8.3f s   1.00\n' "$wc_t"
    printf '  preview record 1      %8.3f s   %s x wc -l\n' "$first_t" "$(ratio "$first_t" "$wc_t")"
    printf '  preview last record   %8.3f s   %s x wc -l\n' "$last_t" "$(ratio "$last_t" "$wc_t")"
}

# Peak resident memory of a preview of a 1 GB file (ten copies of the test file).
bench_memory() {
    make_csv
    local big=$OUT/bench-1gb.csv kb
    [ -x /usr/bin/time ] || { echo "memory: needs /usr/bin/time (Debian package time)"; return; }
    [ -s "$big" ] || for _ in $(seq 10); do cat "$CSV"; done > "$big"
    kb=$(/usr/bin/time -f %M "$CLI" preview "$big" --record $((RECORDS * 10)) 2>&1 > /dev/null | tail -1)
    echo "memory: preview of the last record of $(du -h "$big" | cut -f1): $kb KiB resident at peak"
}

sections=("$@")
[ ${#sections[@]} -gt 0 ] || sections=(preview)
for section in "${sections[@]}"; do
    "bench_$section"
done
