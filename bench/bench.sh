#!/usr/bin/env bash
# Benchmarks of qfconvert-cli against `wc -l` on the same file, printed as ratios.
# Usage: bench/bench.sh [SECTION...]
#   sections: goals preview convert desktop pairs memory headings dialects shapes formats duckdb
#   sheets batch; default: preview convert desktop pairs dialects shapes
#   `goals` prints every speed goal in one table; `duckdb` runs DuckDB side by side.
# Environment: QF_BUILD (the build directory, default build), QF_CLI (default
# QF_BUILD/bin/qfconvert-cli), QF_RUNS (timed runs, default 7), QF_BASE_CLI (an earlier build's
# qfconvert-cli, for the start-up goal; without it start-up is printed against `true`).
# Each section is a function bench_<name>; add a section by adding such a function.
set -euo pipefail
cd "$(dirname "$0")/.."

BUILD=${QF_BUILD:-build}
CLI=${QF_CLI:-$BUILD/bin/qfconvert-cli}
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

# Names of six scripts mixed in every record (Cyrillic, Greek, Han, Vietnamese, Polish, Turkish),
# about 100 MB, UTF-8: the text formats' worst case, every field a new mix.
make_mixed() {
    local file=$OUT/bench-names-mixed.csv
    [ -s "$file" ] && return
    perl -CO -e 'use utf8; srand(7);
        my @sets = ("абвгдежзийклмнопрстуфхцчшщыэюя", "αβγδεζηθικλμνξοπρστυφχψω", "王李张刘陈杨黄赵吴周徐孙马朱胡郭何高林",
                    "ăâđêôơưạảấầẩẫậắằẳẵặẹẻẽếềểễệ", "ąćęłńóśźżĄĆĘŁŃÓŚŹŻ", "çğıöşüÇĞİÖŞÜ");
        my @l = map { [split //] } @sets;
        my $word = sub { my $s = $l[$_[0]]; join "", map { $s->[int rand @$s] } 1 .. 3 + int rand 5 };
        my $size = 0;
        while ($size < 100_000_000) {
            my $line = join(",", map { $word->($_) . " " . $word->(($_ + 3) % 6) } 0 .. 5) . "\r\n";
            print $line; $size += 2 * length $line }' > "$file.tmp" && mv "$file.tmp" "$file"
}

# One record of 50,000,000 fields ("a," repeated), against wc -l on it.
make_wide() {
    local file=$OUT/bench-50m-fields.csv
    [ -s "$file" ] || { head -c 50000000 /dev/zero | tr '\0' 'a' | sed 's/a/a,/g'; printf '\r\n'; } > "$file"
}

# Every speed goal in one table: each figure a ratio of medians taken in this run.
bench_goals() {
    make_csv
    make_mixed
    make_wide
    local maps=(--map 1=Date --map 2=To:Name --map 3=To:Company --map 5=To:Name --map 13=Text)
    local doc=$OUT/goals.qf wc_t doc_t conv_t last_t
    conv_t=$(median_time "$CLI" convert "$CSV" --quiet --output "$doc" "${maps[@]}")
    doc_t=$(median_time sh -c 'cat "$0" > "$1"' "$doc" "$OUT/copy.qf")
    wc_t=$(median_time wc -l "$CSV")
    last_t=$(median_time "$CLI" preview "$CSV" --quiet --record "$RECORDS")
    local mixed=$OUT/bench-names-mixed.csv mixed_ascii mixed_utf8
    local mixmaps=(--quiet --field-delim comma --record-delim crlf --map 1=To:Name --map 2=To:City --map 6=Text --output "$doc")
    mixed_ascii=$(median_time "$CLI" convert "$mixed" --format ascii "${mixmaps[@]}")
    mixed_utf8=$(median_time "$CLI" convert "$mixed" --format utf-8 "${mixmaps[@]}")
    local wide=$OUT/bench-50m-fields.csv wide_wc wide_t
    wide_wc=$(median_time wc -l "$wide")
    wide_t=$(median_time "$CLI" convert "$wide" --quiet --field-delim comma --record-delim crlf --output "$doc" --map 1=Text --map 50000000=Date)
    local two=$OUT/two-lines.csv base=${QF_BASE_CLI:-} start_t base_t=""
    printf 'Name,City\r\nAnna,Boston\r\n' > "$two"
    start_t=$(RUNS=$((RUNS * 5)) median_time "$CLI" convert "$two" --quiet --output "$doc" --map 1=To:Name)
    [ -z "$base" ] || base_t=$(RUNS=$((RUNS * 5)) median_time "$base" convert "$two" --quiet --output "$doc" --map 1=To:Name)
    echo "speed goals, median of $RUNS runs each, ratios within this run:"
    printf '  convert (default path)   %s x cat DOC         (goal at most 1.5)\n' "$(ratio "$conv_t" "$doc_t")"
    printf '  preview of last record   %s x wc -l           (goal at most 1.0)\n' "$(ratio "$last_t" "$wc_t")"
    printf '  utf-8 on six scripts     %s x --format ascii  (goal at most 2)\n' "$(ratio "$mixed_utf8" "$mixed_ascii")"
    printf '  one record, 50M fields   %s x wc -l           (goal at most 2)\n' "$(ratio "$wide_t" "$wide_wc")"
    if [ -n "$base_t" ]; then
        printf '  start-up, two lines      %s x the earlier build (goal at most 1.1)\n' "$(ratio "$start_t" "$base_t")"
    else
        printf '  start-up, two lines      %.1f ms (QF_BASE_CLI names an earlier build to compare with)\n' \
            "$(awk -v a="$start_t" 'BEGIN { print a * 1000 }')"
    fi
    printf '  peak memory, convert     %s KiB               (goal under 16384)\n' \
        "$(peak_kib "$CLI" convert "$CSV" --quiet --output "$doc" "${maps[@]}")"
    rm -f "$doc" "$OUT/copy.qf" "$two"
}

# DuckDB (from its npm package, installed under bench/out on first use) copying the file as CSV
# with every field as text, 1 and 2 threads, against a 10-field convert; on a copy without bytes
# above 127, which DuckDB refuses unless they are UTF-8. A run that fails is said, not timed.
bench_duckdb() {
    make_csv
    local dir=$OUT/duckdb plain=$OUT/bench-100mb-ascii.csv doc=$OUT/duckdb.qf threads conv_t duck_t
    [ -s "$plain" ] || LC_ALL=C tr -d '\351' < "$CSV" > "$plain"
    if [ ! -d "$dir/node_modules/@duckdb/node-api" ]; then
        command -v npm > /dev/null || { echo "duckdb: n/a (needs node and npm)"; return; }
        mkdir -p "$dir" && (cd "$dir" && npm install --silent --no-audit --no-fund @duckdb/node-api > /dev/null 2>&1) \
            || { echo "duckdb: n/a (npm install failed)"; return; }
    fi
    cp bench/duckdb_copy.mjs "$dir/"
    local maps=() i
    for i in 1 2 3 4 5 6 7 8 9 10; do maps+=(--map "$i=Text"); done
    conv_t=$(median_time "$CLI" convert "$plain" --quiet --output "$doc" "${maps[@]}")
    echo "DuckDB CSV to CSV (every field as text) against a 10-field convert, median of $RUNS runs:"
    printf '  convert, 10 fields       %8.3f s\n' "$conv_t"
    for threads in 1 2; do
        if ! node "$dir/duckdb_copy.mjs" "$plain" "$OUT/duckdb.csv" "$threads" > /dev/null 2>&1; then
            printf '  DuckDB, %d thread(s)     FAILED (its exit status was not 0)\n' "$threads"
            continue
        fi
        duck_t=$(median_time node "$dir/duckdb_copy.mjs" "$plain" "$OUT/duckdb.csv" "$threads")
        printf '  DuckDB, %d thread(s)     %8.3f s   %s x convert (keep at least 3)\n' "$threads" "$duck_t" \
            "$(ratio "$duck_t" "$conv_t")"
    done
    rm -f "$doc" "$OUT/duckdb.csv"
}

# Median processor time (user and system) in seconds of RUNS runs of a command: on a loaded
# machine a steadier measure than the wall time. Needs /usr/bin/time.
median_cpu() {
    local times=()
    for _ in $(seq "$RUNS"); do
        times+=("$(/usr/bin/time -f '%U %S' "$@" 2>&1 > /dev/null | tail -1 | awk '{ printf "%.3f", $1 + $2 }')")
    done
    printf '%s\n' "${times[@]}" | sort -g | awk '{ t[NR] = $1 } END { print t[int((NR + 1) / 2)] }'
}

# Preview of record 1 and of the last record, each against `wc -l`.
bench_preview() {
    make_csv
    local wc_t first_t last_t
    wc_t=$(median_time wc -l "$CSV")
    first_t=$(median_time "$CLI" preview "$CSV" --quiet)
    last_t=$(median_time "$CLI" preview "$CSV" --quiet --record "$RECORDS")
    echo "preview, $(du -h "$CSV" | cut -f1) file, median of $RUNS runs:"
    printf '  wc -l                 %8.3f s   1.00\n' "$wc_t"
    printf '  preview record 1      %8.3f s   %s x wc -l\n' "$first_t" "$(ratio "$first_t" "$wc_t")"
    printf '  preview last record   %8.3f s   %s x wc -l (goal at most 1.0)\n' "$last_t" "$(ratio "$last_t" "$wc_t")"
    printf '  peak memory, last     %8s KiB (goal under 16384)\n' \
        "$(peak_kib "$CLI" preview "$CSV" --record "$RECORDS")"
}

# Peak resident memory in KiB of one run of a command, or "n/a" without /usr/bin/time.
peak_kib() {
    [ -x /usr/bin/time ] || { echo n/a; return; }
    /usr/bin/time -f %M "$@" 2>&1 > /dev/null | tail -1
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

# A sheet of 1,000,000 contact rows (.xlsx, python3-xlsxwriter) converted against the same rows
# as CSV, as a spreadsheet program exports them: time and peak memory of each, and the same
# document from both.
bench_sheets() {
    [ -x /usr/bin/time ] || { echo "sheets: needs /usr/bin/time (Debian package time)"; return; }
    # Debian's python3, which has Debian's python3-xlsxwriter.
    local python=/usr/bin/python3
    $python -c 'import xlsxwriter' 2> /dev/null || { echo "installing python3-xlsxwriter..."; $(sudo_if_needed) apt-get install -y -qq python3-xlsxwriter > /dev/null; }
    local sheet=$OUT/bench-1m.xlsx csv=$OUT/bench-1m-sheet.csv
    local maps=(--header --quiet --map Name=To:Name --map Zip=To:ZIP --map Born=Date)
    if [ ! -s "$sheet" ] || [ ! -s "$csv" ]; then
        echo "generating $sheet and $csv..."
        $python - "$sheet" "$csv" <<'PY'
import datetime, random, sys, xlsxwriter
random.seed(7)
first = "Anna Ben Carla Dieter Emma Frank Greta Hugo Ines Jonas".split()
last = "Meyer Schulz Wagner Becker Hoffmann Koch Richter Klein Wolf Neumann".split()
book = xlsxwriter.Workbook(sys.argv[1], {"constant_memory": True})
sheet = book.add_worksheet("Contacts")
date = book.add_format({"num_format": "yyyy-mm-dd"})
head = ["Id", "Name", "Zip", "Phone", "Born", "Amount"]
sheet.write_row(0, 0, head)
with open(sys.argv[2], "w", newline="") as csv:
    csv.write(",".join(head) + "\r\n")
    for n in range(1, 1000001):
        name = random.choice(first) + " " + random.choice(last)
        zip_code, phone = "%05d" % random.randrange(99999), "0%d" % random.randrange(10**9, 10**10)
        born = datetime.datetime(1950, 1, 1) + datetime.timedelta(days=random.randrange(20000))
        amount = random.randrange(100000) / 100
        sheet.write_number(n, 0, n)
        sheet.write_string(n, 1, name)
        sheet.write_string(n, 2, zip_code)
        sheet.write_string(n, 3, phone)
        sheet.write_datetime(n, 4, born, date)
        sheet.write_number(n, 5, amount)
        shown = repr(amount)[:-2] if repr(amount).endswith(".0") else repr(amount)
        csv.write("%d,%s,%s,%s,%s,%s\r\n" % (n, name, zip_code, phone, born.strftime("%Y-%m-%d"), shown))
book.close()
PY
    fi
    local line input
    for input in "$csv" "$sheet"; do
        line=$(/usr/bin/time -f '%e s, %U s user, %M KiB peak' "$CLI" convert "$input" --output "$OUT/$(basename "$input").qf" \
               "${maps[@]}" 2>&1 >/dev/null | tail -1)
        echo "sheets: $(basename "$input") (1,000,000 rows): $line"
    done
    cmp -s "$OUT/$(basename "$csv").qf" "$OUT/$(basename "$sheet").qf" && echo "sheets: the same document from both" ||
        echo "sheets: the documents differ"
}

# The convert command writing a real file, against wc -l, cat, Miller and Python's csv module;
# its growth from 10 MB to 100 MB, its peak memory, and the literal step-by-step export.
bench_convert() {
    make_csv
    command -v mlr > /dev/null || { echo "installing miller..."; $(sudo_if_needed) apt-get install -y -qq miller > /dev/null; }
    local maps=(--map 1=Date --map 2=To:Name --map 3=To:Company --map 5=To:Name --map 13=Text)
    local doc=$OUT/convert.qf small=$OUT/bench-10mb.csv tiny=$OUT/bench-10k.csv
    [ -s "$small" ] || head -n $((RECORDS / 10)) "$CSV" > "$small"
    [ -s "$tiny" ] || head -n 10000 "$CSV" > "$tiny"
    local wc_t cat_t conv_t small_t mlr_t py_t doc_t
    wc_t=$(median_time wc -l "$CSV")
    cat_t=$(median_time sh -c 'cat "$0" > "$1"' "$CSV" "$OUT/copy.csv")
    conv_t=$(median_time "$CLI" convert "$CSV" --quiet --output "$doc" "${maps[@]}")
    # The text formats on the file without its bytes above 127: pure ASCII.
    local plain=$OUT/bench-100mb-ascii.csv plain_t plain_u8_t
    [ -s "$plain" ] || LC_ALL=C tr -d '\351' < "$CSV" > "$plain"
    plain_t=$(median_time "$CLI" convert "$plain" --quiet --format ascii --output "$doc" "${maps[@]}")
    plain_u8_t=$(median_time "$CLI" convert "$plain" --quiet --format utf-8 --output "$doc" "${maps[@]}")
    doc_t=$(median_time sh -c 'cat "$0" > "$1"' "$doc" "$OUT/copy.qf")
    # cat copies inside the kernel where it can; dd reads and writes the bytes through a buffer of
    # its own, as a converter must. The convert to /dev/null is the work without the writing.
    local dd_t null_t
    dd_t=$(median_time dd if="$doc" of="$OUT/copy.qf" bs=1M status=none)
    null_t=$(median_time "$CLI" convert "$CSV" --quiet --output /dev/null "${maps[@]}")
    local doc_size
    doc_size=$(du -h "$doc" | cut -f1)
    small_t=$(median_time "$CLI" convert "$small" --quiet --output "$doc" "${maps[@]}")
    mlr_t=$(RUNS=1 median_time sh -c 'mlr --icsv --ocsv --implicit-csv-header --allow-ragged-csv-input \
        --headerless-csv-output cat "$0" > "$1"' "$CSV" "$OUT/mlr.csv")
    py_t=$(RUNS=1 median_time python3 -c 'import csv, sys
w = csv.writer(open(sys.argv[2], "w", newline="", encoding="latin-1"))
for row in csv.reader(open(sys.argv[1], newline="", encoding="latin-1")):
    w.writerow(row)' "$CSV" "$OUT/py.csv")
    echo "convert, $(du -h "$CSV" | cut -f1) file of $RECORDS records, five mappings, median of $RUNS runs:"
    printf '  wc -l                 %8.3f s\n' "$wc_t"
    printf '  cat FILE > copy       %8.3f s   %s x wc -l\n' "$cat_t" "$(ratio "$cat_t" "$wc_t")"
    printf '  cat DOC > copy        %8.3f s   %s x wc -l (the %s document: the floor)\n' "$doc_t" \
        "$(ratio "$doc_t" "$wc_t")" "$doc_size"
    printf '  dd DOC > copy         %8.3f s   %s x cat DOC\n' "$dd_t" "$(ratio "$dd_t" "$doc_t")"
    printf '  convert               %8.3f s   %s x wc -l, %s x cat DOC (goal at most 1.5)\n' "$conv_t" \
        "$(ratio "$conv_t" "$wc_t")" "$(ratio "$conv_t" "$doc_t")"
    printf '  convert > /dev/null   %8.3f s   %s x cat DOC\n' "$null_t" "$(ratio "$null_t" "$doc_t")"
    printf '  ASCII file, ascii     %8.3f s\n' "$plain_t"
    printf '  ASCII file, utf-8     %8.3f s   %s x --format ascii (goal at most 1.10)\n' \
        "$plain_u8_t" "$(ratio "$plain_u8_t" "$plain_t")"
    printf '  mlr cat (1 run)       %8.3f s   convert is %s x faster (goal at least 25)\n' "$mlr_t" "$(ratio "$mlr_t" "$conv_t")"
    printf '  python csv (1 run)    %8.3f s   convert is %s x faster (goal at least 25)\n' "$py_t" "$(ratio "$py_t" "$conv_t")"
    printf '  convert, 10 MB        %8.3f s   100 MB takes %s x as long (goal at most 11)\n' "$small_t" "$(ratio "$conv_t" "$small_t")"
    if [ -x /usr/bin/time ]; then
        local kb kb_big big=$OUT/bench-1gb.csv field=$OUT/bench-field-100mb.csv
        kb=$(/usr/bin/time -f %M "$CLI" convert "$CSV" --quiet --output "$doc" "${maps[@]}" 2>&1 > /dev/null | tail -1)
        printf '  peak memory, 100 MB   %8s KiB (goal under 16384)\n' "$kb"
        # One field of 100 MB, through the one-pass export and through the general one.
        [ -s "$field" ] || { printf 'a,"'; head -c 100000000 /dev/zero | tr '\0' 'x'; printf '",b\r\nc,d\r\n'; } > "$field"
        printf '  peak memory, 100 MB field, comma     %8s KiB\n' \
            "$(peak_kib "$CLI" convert "$field" --quiet --output "$doc" --map 2=Text --map 3=Date)"
        printf '  peak memory, 100 MB field, ",\"" %8s KiB\n' \
            "$(peak_kib "$CLI" convert "$field" --quiet --output "$doc" --field-delim Other --field-other ',"' --map 2=Text --map 3=Date)"
        printf '  peak memory, 100 MB field in the heading record, --header %8s KiB\n' \
            "$(peak_kib "$CLI" convert "$field" --quiet --header --output "$doc" --map 2=Text --map 3=Date)"
        # One field of 50,000,000 letters above 127 (100 MB of "\303\251") kept in plain letters,
        # through both exports. The letters reuse the plain form of a piece that repeats,
        # so this takes seconds; letters that vary take about a microsecond each.
        local letters=$OUT/bench-letters-100mb.csv
        [ -s "$letters" ] || { printf 'a,"'; head -c 50000000 /dev/zero | tr '\0' 'x' | LC_ALL=C sed 's/x/\xc3\xa9/g'
                               printf '",b\r\nc,d\r\n'; } > "$letters"
        if "$CLI" preview "$tiny" --format utf-8 > /dev/null 2>&1; then
            printf '  peak memory, 100 MB field of letters, utf-8, comma %8s KiB (goal under 16384)\n' \
                "$(peak_kib "$CLI" convert "$letters" --quiet --format utf-8 --output "$doc" --map 2=Text --map 3=Date)"
            printf '  peak memory, 100 MB field of letters, utf-8, ",\"" %8s KiB (goal under 16384)\n' \
                "$(peak_kib "$CLI" convert "$letters" --quiet --format utf-8 --output "$doc" --field-delim Other \
                    --field-other ',"' --map 2=Text --map 3=Date)"
        else
            echo "  peak memory, letters field: n/a (built without ICU)"
        fi
        if [ -s "$big" ]; then
            kb_big=$(/usr/bin/time -f %M "$CLI" convert "$big" --quiet --output "$doc" "${maps[@]}" 2>&1 > /dev/null | tail -1)
            printf '  peak memory, 1 GB     %8s KiB\n' "$kb_big"
        fi
    fi
    local literal=$BUILD/bin/literal_export literal_t tiny_t
    cmake --build "$BUILD" --target literal_export > /dev/null
    literal_t=$(RUNS=1 median_time "$literal" "$tiny" "$OUT/literal.qf" 1=Date 2=To:Name 3=To:Company 5=To:Name 13=Text)
    # The literal loop drops bytes above 127, as --format ascii does.
    tiny_t=$(median_time "$CLI" convert "$tiny" --quiet --format ascii --output "$doc" "${maps[@]}")
    cmp -s "$doc" "$OUT/literal.qf" && same="same document" || same="DOCUMENTS DIFFER"
    printf '  literal loop, 10,000 records (1 run) %8.3f s; convert %.4f s: %s x faster, %s\n' \
        "$literal_t" "$tiny_t" "$(ratio "$literal_t" "$tiny_t")" "$same"
    rm -f "$OUT/copy.csv" "$OUT/copy.qf" "$OUT/mlr.csv" "$OUT/py.csv"
}

# The desktop Convert (its refresh, the export reporting every record, the refresh after it)
# against the command line's export alone, both timed inside one engine-only process.
bench_desktop() {
    make_csv
    local tool=$BUILD/bin/desktop_convert
    cmake --build "$BUILD" --target desktop_convert > /dev/null
    local maps=(1=Date 2=To:Name 3=To:Company 5=To:Name 13=Text) desk=() cli=()
    for _ in $(seq "$RUNS"); do
        desk+=("$("$tool" desktop "$CSV" "$OUT/desktop.qf" "${maps[@]}")")
        cli+=("$("$tool" cli "$CSV" "$OUT/desktop.qf" "${maps[@]}")")
    done
    local desk_t cli_t
    desk_t=$(printf '%s\n' "${desk[@]}" | sort -g | awk '{ t[NR] = $1 } END { print t[int((NR + 1) / 2)] }')
    cli_t=$(printf '%s\n' "${cli[@]}" | sort -g | awk '{ t[NR] = $1 } END { print t[int((NR + 1) / 2)] }')
    echo "desktop Convert against the command line, same file and mappings, median of $RUNS runs:"
    printf '  command line export   %8.3f s\n' "$cli_t"
    printf '  desktop Convert       %8.3f s   %s x the command line (goal at most 1.2)\n' "$desk_t" "$(ratio "$desk_t" "$cli_t")"
    rm -f "$OUT/desktop.qf"
}

# Field delimiter CR/LF with record delimiter LF on files of LF lines with CR LF inside them,
# at 1, 10 and 100 MB, against the one-pass convert of a comma file of the same size.
bench_pairs() {
    make_csv
    local maps=(--map 1=Date --map 2=To:Name --map 3=To:Company --map 5=To:Name --map 13=Text)
    local doc=$OUT/pairs.qf mb lf comma pair_t comma_t
    echo "CR/LF fields in LF records against a comma file of the same size, median of $RUNS runs:"
    for mb in 1 10 100; do
        lf=$OUT/bench-crlf-in-lf-${mb}mb.txt comma=$OUT/bench-comma-${mb}mb.csv
        # The bench file with LF line ends and its first comma made a CR LF.
        [ -s "$lf" ] || { perl -pe 's/\r\n$/\n/; s/,/\r\n/' "$CSV" 2> /dev/null || true; } | head -c $((mb * 1000000)) > "$lf"
        [ -s "$comma" ] || head -c $((mb * 1000000)) "$CSV" > "$comma"
        pair_t=$(median_time "$CLI" convert "$lf" --quiet --output "$doc" --field-delim CR/LF --record-delim LF "${maps[@]}")
        comma_t=$(median_time "$CLI" convert "$comma" --quiet --output "$doc.comma" "${maps[@]}")
        printf '  %3d MB: CR/LF in LF %8.3f s, comma %8.3f s: %s x (goal at most 3); documents %s and %s\n' \
            "$mb" "$pair_t" "$comma_t" "$(ratio "$pair_t" "$comma_t")" "$(du -h "$doc" | cut -f1)" \
            "$(du -h "$doc.comma" | cut -f1)"
    done
    printf '  peak memory, 100 MB CR/LF in LF %8s KiB\n' \
        "$(peak_kib "$CLI" convert "$lf" --quiet --output "$doc" --field-delim CR/LF --record-delim LF "${maps[@]}")"
    rm -f "$doc" "$doc.comma"
}

# --map by heading on a wide heading record, against the same convert mapping by number.
bench_headings() {
    local n file by_name by_number
    echo "convert --header mapping the last of N headings, against --map N=, median of $RUNS runs:"
    for n in 30000 300000; do
        file=$OUT/bench-headings-$n.csv
        [ -s "$file" ] || perl -e 'my $n = shift; print join(",", map { "h$_" } 1 .. $n), "\n",
            join(",", map { "v$_" } 1 .. $n), "\n"' "$n" > "$file"
        by_name=$(median_time "$CLI" convert "$file" --quiet --header --record-delim lf --output /dev/null --map "h$n=Date")
        by_number=$(median_time "$CLI" convert "$file" --quiet --header --record-delim lf --output /dev/null --map "$n=Date")
        printf '  %6d headings: by heading %8.3f s, by number %8.3f s: %s x\n' "$n" "$by_name" "$by_number" \
            "$(ratio "$by_name" "$by_number")"
    done
}

# The delimiters the detection line names (found or assumed), as "--field-delim F --record-delim R".
detected_delims() {
    local line field record
    line=$("$CLI" preview "$1" --record 1 2>&1 > /dev/null | grep -E '^qfconvert-cli: (delimiters from the file|no (delimiter|line end) found)' | head -1)
    field=$(printf '%s' "$line" | sed -nE "s/.*(--field-delim|no delimiter found:) ('[^']*'|[^ ;]+).*/\2/p")
    record=$(printf '%s' "$line" | sed -nE "s/.*(--record-delim|no line end found:) ('[^']*'|[^ ;]+).*/\2/p")
    echo "--field-delim $field --record-delim $record"
}

# The share of a corpus's files whose delimiters are guessed right: DIR/expected.tsv names each
# file with its field and record delimiter; prints the count right, the total and the misses.
score_corpus() {
    local dir=$1 label=$2 name field record note want right=0 total=0 start end
    declare -A misses=() right_in=() total_in=()
    start=$EPOCHREALTIME
    while IFS=$'\t' read -r name field record; do
        note=$(detected_delims "$dir/$name")
        want="--field-delim $field --record-delim $record"
        total=$((total + 1))
        total_in[${name:0:1}]=$((${total_in[${name:0:1}]:-0} + 1))
        if [ "$note" = "$want" ]; then
            right=$((right + 1))
            right_in[${name:0:1}]=$((${right_in[${name:0:1}]:-0} + 1))
        else
            misses["$field $record"]+=" $name"
        fi
    done < "$dir/expected.tsv"
    end=$EPOCHREALTIME
    echo "delimiters from the file, $total $label:"
    printf '  right                 %8d of %d: %s %% (goal at least 97)\n' "$right" "$total" \
        "$(awk -v a="$right" -v b="$total" 'BEGIN { printf "%.1f", 100 * a / b }')"
    if [ "$label" = "generated files of every dialect" ]; then
        printf '    clean files         %8d of %d\n' "${right_in[d]:-0}" "${total_in[d]:-0}"
        printf '    files with a fault  %8d of %d\n' "${right_in[p]:-0}" "${total_in[p]:-0}"
    fi
    printf '  time                  %8.3f s for all the previews\n' "$(awk -v a="$start" -v b="$end" 'BEGIN { print b - a }')"
    local key
    for key in "${!misses[@]}"; do
        printf '  wrong, holding %-16s%s\n' "$key:" "$(echo "${misses[$key]}" | cut -d' ' -f1-6)"
    done
}

# The delimiters guessed from the file, against what each file of a generated corpus holds
# (bench/gen_dialects.py): the share guessed right, the wrong ones by what they hold.
bench_dialects() {
    local dir=$OUT/dialects
    [ -s "$dir/expected.tsv" ] || python3 bench/gen_dialects.py "$dir" 1000 7
    score_corpus "$dir" "generated files of every dialect"
}

# The same on bench/shapes: files written as people's files look (comments, titles, "Key: value"
# lines, notes, blank lines, empty rows below the table, ragged rows, "sep=" lines, exports of
# office programs and banks, quoted fields holding delimiters).
bench_shapes() {
    score_corpus bench/shapes "files of real-world shapes"
}

# The text formats that keep letters against --format ascii on the same file: one field of
# 500,000,000 accented letters (1 GB), and 100 MB of random Cyrillic, Greek, Han and (in
# Windows-1252) Latin names, so that few names repeat.
bench_formats() {
    local e=$OUT/bench-letter-1gb.csv doc=$OUT/formats.qf
    printf 'a\n' > "$doc"
    if ! "$CLI" preview "$doc" --format utf-8 --quiet > /dev/null 2>&1; then
        echo "formats: n/a (built without ICU)"; return
    fi
    [ -s "$e" ] || { printf 'a,'; head -c 500000000 /dev/zero | tr '\0' 'x' | LC_ALL=C sed 's/x/\xc3\xa9/g'; printf '\r\n'; } > "$e"
    local script kind file
    for kind in cyrillic greek han latin; do
        file=$OUT/bench-names-$kind.csv
        [ -s "$file" ] && continue
        # Each name from letters of the script picked at random; the Latin file in Windows-1252.
        perl -CO -e 'use utf8; my ($kind) = @ARGV; srand(1);
            my %letters = (cyrillic => "абвгдежзийклмнопрстуфхцчшщыэюяАБВГДЕЖЗИКЛМНОПРСТУФХЦЧШЭЮЯ",
                greek => "αβγδεζηθικλμνξοπρστυφχψωάέήίόύώΑΒΓΔΕΖΘΙΚΛΜΝΞΟΠΡΣΤΥΦΧΨΩ",
                han => "王李张刘陈杨黄赵吴周徐孙马朱胡郭何高林罗郑梁谢宋唐许韩冯邓曹彭曾肖田董袁潘于蒋蔡余杜叶程苏魏吕丁任沈姚卢姜崔钟谭陆汪范金石廖贾夏韦付方白邹孟熊秦邱江尹薛",
                latin => "àáâãäåæçèéêëìíîïñòóôõöøùúûüýÿÀÁÂÃÄÅÆÇÈÉÊËÌÍÎÏÑÒÓÔÕÖØÙÚÛÜÝßŒœŠšŽž");
            my @l = split //, $letters{$kind}; my ($lo, $hi) = $kind eq "han" ? (2, 4) : (4, 9);
            if ($kind eq "latin") { binmode STDOUT, ":encoding(cp1252)" }
            my $word = sub { join "", map { $l[int rand @l] } 1 .. $lo + int rand($hi - $lo + 1) };
            my $size = 0;
            while ($size < 100_000_000) { my $line = $word->() . " " . $word->() . "," . $word->() . "\r\n";
                print $line; $size += length($line) * ($kind eq "latin" ? 1 : ($kind eq "han" ? 3 : 2)) }' "$kind" > "$file"
    done
    local maps=(--quiet --field-delim comma --record-delim crlf --map 1=To:Name --map 2=To:City --output "$doc")
    echo "text formats against --format ascii on the same file, median of $RUNS runs:"
    local ascii_t kept_t format
    for file in "$e" "$OUT"/bench-names-{cyrillic,greek,han,latin}.csv; do
        format=utf-8
        [[ $file == *latin* ]] && format=windows-1252
        ascii_t=$(median_time "$CLI" convert "$file" --format ascii "${maps[@]}")
        kept_t=$(median_time "$CLI" convert "$file" --format "$format" "${maps[@]}")
        printf '  %-28s ascii %8.3f s, %-12s %8.3f s: %s x (goal at most 2)\n' "$(basename "$file")" "$ascii_t" \
            "$format" "$kept_t" "$(ratio "$kept_t" "$ascii_t")"
    done
    rm -f "$doc"
}

# 200 small files converted in one run with --output-dir, against one Miller process writing each
# file's records to a file of its own (tee), and against one convert process a file.
bench_batch() {
    local dir=$OUT/batch files=() i mlr_t batch_t loop_t
    local maps=(--map 1=Date --map 2=To:Name --map 3=To:Company --map 5=To:Name --map 9=Text)
    if [ ! -s "$dir/in/f200.csv" ]; then
        mkdir -p "$dir/in"
        for i in $(seq 200); do perl bench/gen_csv.pl 20 "$i" > "$dir/in/f$i.csv"; done
    fi
    for i in $(seq 200); do files+=("$dir/in/f$i.csv"); done
    rm -rf "$dir/qf" "$dir/mlr" "$dir/loop" && mkdir -p "$dir/mlr" "$dir/loop"
    batch_t=$(median_time "$CLI" convert "${files[@]}" --quiet --output-dir "$dir/qf" "${maps[@]}")
    [ "$(ls "$dir/qf" | wc -l)" -eq 200 ] || { echo "batch: not 200 documents in $dir/qf" >&2; exit 1; }
    loop_t=$(RUNS=1 median_time sh -c 'out=$1; shift 1; for f in "$@"; do
        "$0" convert "$f" --quiet --output "$out/${f##*/}.qf" --map 1=Date --map 2=To:Name --map 3=To:Company \
            --map 5=To:Name --map 9=Text || exit; done' "$CLI" "$dir/loop" "${files[@]}")
    echo "batch, 200 files of 20 records, median of $RUNS runs:"
    printf '  convert --output-dir  %8.3f s
' "$batch_t"
    printf '  a process a file      %8.3f s   %s x convert --output-dir (1 run)\n' "$loop_t" "$(ratio "$loop_t" "$batch_t")"
    if command -v mlr > /dev/null; then
        mlr_t=$(median_time mlr --icsv --ocsv --implicit-csv-header --allow-ragged-csv-input --headerless-csv-output \
            put -q 'tee > "'"$dir/mlr/"'" . sub(FILENAME, ".*/", ""), $*' "${files[@]}")
        [ "$(ls "$dir/mlr" | wc -l)" -eq 200 ] || { echo "batch: Miller wrote not 200 files" >&2; exit 1; }
        printf '  mlr tee, one process  %8.3f s   convert --output-dir takes %s x its time (goal at most 1.0)\n' \
            "$mlr_t" "$(ratio "$batch_t" "$mlr_t")"
        if [ -x /usr/bin/time ]; then
            local batch_cpu mlr_cpu
            batch_cpu=$(median_cpu "$CLI" convert "${files[@]}" --quiet --output-dir "$dir/qf" "${maps[@]}")
            mlr_cpu=$(median_cpu mlr --icsv --ocsv --implicit-csv-header --allow-ragged-csv-input \
                --headerless-csv-output put -q 'tee > "'"$dir/mlr/"'" . sub(FILENAME, ".*/", ""), $*' "${files[@]}")
            printf '  processor time        %8.3f s convert --output-dir, %.3f s mlr: %s x\n' "$batch_cpu" "$mlr_cpu" \
                "$(ratio "$batch_cpu" "$mlr_cpu")"
        fi
    else
        echo "  mlr: not installed (apt-get install miller); no comparison"
    fi
}

sudo_if_needed() { [ "$(id -u)" -eq 0 ] || echo sudo; }

sections=("$@")
[ ${#sections[@]} -gt 0 ] || sections=(preview convert desktop pairs dialects shapes)
# The machine's state, for reading the ratios: a load near the core count or above means a
# loaded machine, where the second thread of a run finds no free core.
load() { echo "load average $(cut -d' ' -f1-3 /proc/loadavg) on $(nproc) cores"; }
load
for section in "${sections[@]}"; do
    "bench_$section"
done
load
