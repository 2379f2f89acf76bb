#!/usr/bin/env bash
# Makes each system call that qfconvert-cli makes on its files fail in turn (strace's fault
# injection), then a document write and its removal together, then runs it under growing memory
# limits, and checks every run: either it fails (status 1, one line on standard error after the
# clean run's notes that names the file and the error, no document left under the output name)
# or it completes with exactly the clean run's output. A hang, a signal or any other outcome is
# a fault.
# Usage: fault_sweep.sh QFCONVERT_CLI [--desktop DESKTOP_CONVERT] [--quick] [--case NAME] [--keep]
#   --desktop  also the desktop's Convert on the engine (bench/desktop_convert): its result and
#              message are checked alike
#   --quick    one error per call and at most QUICK_N calls of each (for the test suite)
#   --case     only the case NAME (repeatable); --keep leaves the scratch folder for a look
# Exit status: 0 no fault, 1 faults (listed), 77 strace is missing or cannot trace here.
set -u
cli=${1:?usage: fault_sweep.sh QFCONVERT_CLI [--desktop DESKTOP_CONVERT] [--quick] [--case NAME] [--keep]}
shift
quick=0 keep=0 only=() desktop=""
while (($#)); do
    case $1 in
    --quick) quick=1 ;;
    --keep) keep=1 ;;
    --case) only+=("$2"); shift ;;
    --desktop) desktop=$(realpath "$2"); shift ;;
    *) echo "unknown argument '$1'" >&2; exit 2 ;;
    esac
    shift
done
cli=$(realpath "$cli")
QUICK_N=${QUICK_N:-4}   # calls of each kind a quick sweep fails, spread over the run
FULL_N=${FULL_N:-40}    # and a full one
LIMIT=${LIMIT:-20}      # seconds before a run counts as hung
MEMORY_TOP=${MEMORY_TOP:-64}  # MiB of address space under which every run completes

if ! command -v strace >/dev/null; then
    echo "SKIPPED: strace is not installed (scripts/test.sh installs it)"
    exit 77
fi
if ! strace -qq -o /dev/null true 2>/dev/null; then
    echo "SKIPPED: strace cannot trace here (ptrace is not permitted)"
    exit 77
fi

scratch=$(mktemp -d "${TMPDIR:-/tmp}/qf-faults.XXXXXX")
((keep)) || trap 'rm -rf "$scratch"' EXIT
mkdir "$scratch/data"
data=$scratch/data

# ---- the import files ----
printf 'Ann,Lee,"12 High St"\r\nBob,Ray,"3 Low, Rd"\r\nCy,Oz,5\r\n' >"$data/comma.csv"
# field delimiter ,"  (a quote in the field delimiter takes the general export)
printf 'Ann,"Lee,"12 High\r\nBob,"Ray,"3 Low\r\nCy,"Oz,"5\r\n' >"$data/pair.txt"
printf 'Name,Town,Zip\nAnn,Leeds,LS1\nBob,York,YO1\n' >"$data/header.csv"
printf 'J\xc3\xb6rgen,M\xc3\xbcnchen\nZo\xc3\xab,K\xc3\xb8ge\nAl,Rome\n' >"$data/letters.csv"
# longer than the export's 1 MiB read, its document longer than the 1 MiB the writer gathers
awk 'BEGIN { for (i = 0; i < 40000; i++) printf "name%05d,street %d,\"town, %d\"\n", i, i, i }' >"$data/long.csv"

# ---- the cases: NAME|COMMAND|INPUT|OUTPUT|ARGS ----
# INPUT: a file under data/ given by name, or <FILE piped through standard input.
# OUTPUT: a file name (--output), "-" (standard output), "derived" (no --output) or "none" (preview);
# "old:NAME" is a file that exists before the run, "link:NAME" a link to one (keep.qf). A failed
# run must leave that file's bytes as they were, the link a link, and no new file beside it.
# COMMAND desktop: the desktop's Convert (comma fields, CR LF records), ARGS its N=NAME mappings.
cases=(
    "crlf|convert|comma.csv|out.qf|--map 1=To:Name --map 3=To:AddressLn1"
    "derived|convert|comma.csv|derived|--map 1=To:Name --map 2=To:Company"
    "general|convert|pair.txt|out.qf|--field-other ',\"' --record-delim crlf --map 1=To:Name --map 3=To:City"
    "header|convert|header.csv|out.qf|--header --map Name=To:Name --map Zip=To:ZIP"
    "letters|convert|letters.csv|out.qf|--format utf-8 --map 1=To:Name --map 2=To:City"
    "stdin|convert|<comma.csv|out.qf|--map 1=To:Name --map 3=To:AddressLn1"
    "stdout|convert|comma.csv|-|--map 1=To:Name --map 3=To:AddressLn1"
    "long|convert|long.csv|out.qf|--map 1=To:Name --map 3=To:City"
    "replace|convert|comma.csv|old:out.qf|--map 1=To:Name --map 3=To:AddressLn1"
    "replace-link|convert|long.csv|link:out.qf|--map 1=To:Name --map 3=To:City"
    "preview|preview|comma.csv|none|--record 2"
    "preview-json|preview|pair.txt|none|--field-other ',\"' --record-delim crlf --json"
)
[[ -n $desktop ]] && cases+=(
    "desktop|desktop|comma.csv|out.qf|1=To:Name 3=To:AddressLn1"
    "desktop-derived|desktop|long.csv|derived|1=To:Name 3=To:City"
    "desktop-replace|desktop|comma.csv|link:out.qf|1=To:Name 3=To:AddressLn1"
)
# The system calls on files, each with the errors it is failed with (the first in a quick sweep).
calls=(
    "read|EIO EINTR ENOMEM"
    "write|ENOSPC EIO EDQUOT EINTR EAGAIN"
    "openat|EIO EACCES EMFILE ENOMEM"
    "lseek|EIO EINVAL"
    "newfstatat|EIO ENOMEM"
    "fstat|EIO"
    "statx|EIO"
    "close|EIO EINTR"
    "ftruncate|EIO EPERM"
    "flock|ENOLCK EINTR"
    "fcntl|EBADF EINVAL"
    "unlink|EIO EACCES"
    "unlinkat|EIO"
    "rename|EIO"
    "fchmod|EIO"
    "fchown|EIO"
    "readlink|EIO"
    "mmap|ENOMEM"
    "pread64|EIO"
)
declare -A reason=(
    [EIO]="Input/output error" [EINTR]="Interrupted system call" [ENOMEM]="Cannot allocate memory"
    [ENOSPC]="No space left on device" [EDQUOT]="Disk quota exceeded"
    [EAGAIN]="Resource temporarily unavailable" [EACCES]="Permission denied"
    [EMFILE]="Too many open files" [EINVAL]="Invalid argument" [ENOLCK]="No locks available"
    [EBADF]="Bad file descriptor" [EPERM]="Operation not permitted"
)
OLD_BYTES=$'an older document\n'  # what an existing output holds before each run
trace_set=$(IFS=,; for c in "${calls[@]}"; do printf '%s,' "${c%%|*}"; done)
trace_set=${trace_set%,}

faults=0 runs=0
fault() {
    ((faults++))
    echo "FAULT [$1] $2"
}

# Runs one case in folder $1, under the command in the arguments after ARGS (strace) if any.
# Leaves status, out (standard output) and err (standard error) in the folder.
run_case() {
    local dir=$1 command=$2 input=$3 output=$4 args=$5
    shift 5
    prepare_output "$dir" "$output"
    local -a argv
    eval "argv=($args)"
    local -a cmd=("$cli" "$command")
    if [[ $input == \<* ]]; then cmd+=(-); else cmd+=("$input"); fi
    case $output in
    none | derived) ;;
    *) cmd+=(--output "${output#*:}") ;;
    esac
    cmd+=("${argv[@]}")
    if [[ $command == desktop ]]; then
        local name=${output#*:}
        cmd=("$desktop" desktop "$input" "${name/derived/}" "${argv[@]}")
    fi
    (
        cd "$dir" || exit 99
        if [[ $input == \<* ]]; then
            cat "$data/${input#<}" | limited "$@" "${cmd[@]}" >out 2>err
        else
            limited "$@" "${cmd[@]}" >out 2>err </dev/null
        fi
        echo $? >status
    )
}

# An output that exists before the run: its old bytes, and for "link:" the link to it.
prepare_output() {
    local dir=$1 output=$2
    rm -f "$dir"/*.qf* "$dir"/.*.qf.*
    case $output in
    old:*) printf '%s' "$OLD_BYTES" >"$dir/${output#old:}" ;;
    link:*) printf '%s' "$OLD_BYTES" >"$dir/keep.qf"; ln -s keep.qf "$dir/${output#link:}" ;;
    esac
}

# Runs a command within LIMIT seconds and, when $memory is set, that many KiB of address space.
limited() {
    [[ -n ${memory:-} ]] && ulimit -v "$memory"
    timeout --foreground -k 2 "$LIMIT" "$@"
}

# The document a run left: its path under the folder, or "" for none.
document_of() {
    local dir=$1 output=$2
    case $output in
    none) echo "$dir/out" ;;
    -) echo "$dir/out" ;;
    derived) compgen -G "$dir/*.qf*" | head -1 ;;
    *) [[ -e $dir/${output#*:} ]] && echo "$dir/${output#*:}" ;;
    esac
}

# The call numbers of one kind that the program makes itself (after the loader), from a trace.
# The program's own calls start at its first look at the standard streams (the desktop driver's
# at its first open of the import file).
program_calls() {
    local trace=$1 name=$2
    awk -v name="$name" -v marker="$marker" '
        /resumed>/ { next }
        { sub(/^[0-9]+ +/, "") }
        !started && index($0, marker) > 0 { started = 1 }
        # Standard error is where a failure is told: a failing write there has no one to tell.
        index($0, name "(") == 1 { n++; if (started && index($0, "write(2, ") != 1) print n }
    ' "$trace"
}

# Every k-th of the numbers on standard input so that at most $1 remain, the last one included.
spread() {
    local most=$1
    mapfile -t all
    local count=${#all[@]}
    ((count == 0)) && return
    if ((count <= most)); then printf '%s\n' "${all[@]}"; return; fi
    local i
    for ((i = 0; i < most; i++)); do echo "${all[$((i * (count - 1) / (most - 1)))]}"; done | uniq
}

check_run() {  # check_run LABEL DIR CLEAN_DIR OUTPUT INPUT ERRNO
    local label=$1 dir=$2 clean=$3 output=$4 input=$5 err=$6
    local status
    status=$(<"$dir/status")
    local doc
    doc=$(document_of "$dir" "$output")
    if ((status == 124 || status == 137)); then
        fault "$label" "hung (no end within ${LIMIT}s)"
        return
    fi
    if ((status > 128)); then
        fault "$label" "ended by signal $((status - 128)): $(head -c 300 "$dir/err")"
        return
    fi
    if [[ $output == old:* || $output == link:* ]] && ! kept_old "$label" "$dir" "$output" "$status" "$clean"; then
        return
    fi
    if ((status == 0)); then
        local cleandoc
        cleandoc=$(document_of "$clean" "$output")
        if [[ -z $doc ]] || ! cmp -s "$doc" "$cleandoc"; then
            fault "$label" "status 0 but the document differs from the clean run's"
        elif [[ $prefix != desktop_* ]] && ! cmp -s "$dir/out" "$clean/out"; then  # it prints its time
            fault "$label" "status 0 but standard output differs from the clean run's"
        elif ! cmp -s "$dir/err" "$clean/err"; then
            fault "$label" "status 0 but standard error differs: $(head -c 300 "$dir/err")"
        fi
        return
    fi
    # The notes of the clean run may come first; the error is the one line after them.
    local message notes
    message=$(tail -n 1 "$dir/err")
    notes=$(head -n -1 "$dir/err")
    if ((status != 1)); then
        fault "$label" "status $status: $message"
    elif [[ $message != "$prefix"* || -n $notes && $(<"$clean/err") != "$notes"* ]]; then
        fault "$label" "status 1 with more than an error on standard error: $(head -c 300 "$dir/err" | tr '\n' '|')"
    elif ! named_file "$message" "$input" "$output"; then
        fault "$label" "the message names no file: $message"
    elif ! says_reason "$message" "$err"; then
        fault "$label" "the message does not give the injected error (${reason[$err]}): $message"
    elif [[ $output != - && $output != none && $output != old:* && $output != link:* && -n $doc ]]; then
        # Only a whole document stays when nothing but the printing of its name failed.
        # A document that cannot be removed is said to be left.
        if [[ $message == *"; cannot remove '$(basename "$doc")': "* ]]; then
            :
        elif [[ $message != *"cannot write to standard output"* ]] || ! cmp -s "$doc" "$(document_of "$clean" "$output")"; then
            fault "$label" "failed but left the document $(basename "$doc"): $message"
        fi
    fi
}

# An existing output after a run: a link still a link, no new file left beside the file (unless
# the message says it cannot be removed) and, after a failure, the old bytes as they were (or the
# whole document, when only the printing of its name failed).
kept_old() {  # kept_old LABEL DIR OUTPUT STATUS CLEAN_DIR
    local label=$1 dir=$2 output=$3 status=$4 clean=$5 name=${output#*:} message
    message=$(tail -n 1 "$dir/err")
    local file=$name
    if [[ $output == link:* ]]; then
        file=keep.qf
        if [[ ! -L $dir/$name ]]; then
            fault "$label" "the link $name is no longer a link: $message"
            return 1
        fi
    fi
    if compgen -G "$dir/.$file.*" >/dev/null && [[ $message != *"; cannot remove '"* ]]; then
        fault "$label" "a new file is left beside $file: $message"
        return 1
    fi
    if [[ $message == *"cannot write to standard output"* ]] && cmp -s "$dir/$file" "$clean/$file"; then
        return 0
    fi
    if ((status != 0)) && ! cmp -s "$dir/$file" <(printf '%s' "$OLD_BYTES"); then
        fault "$label" "failed and $file no longer holds its old bytes: $message"
        return 1
    fi
    return 0
}

named_file() {  # named_file MESSAGE INPUT OUTPUT
    local message=$1 input=$2 output=${3#*:} name
    if [[ $input == \<* ]]; then name="'-'"; else name="'$input'"; fi
    [[ $message == *"$name"* || $message == *"standard output"* || $message == *"temporary file"* ]] && return 0
    [[ $message == "${prefix}out of memory" ]] && return 0  # before the command knows its file
    [[ $output != none && $output != derived && $output != - && $message == *"'$output'"* ]] && return 0
    [[ $output == derived && $message =~ \'[^\']*\.qf[0-9]*\' ]]
}

says_reason() {  # says_reason MESSAGE ERRNO: the message gives the error, or what it means here
    local message=$1 err=$2
    [[ $message == *"${reason[$err]}"* ]] && return 0
    [[ $err == ENOMEM && $message == *"out of memory"* ]] && return 0
    # The loader says only that it could not map a library ("failed to map segment from shared
    # object", "cannot map zero-fill pages") when an mmap fails.
    [[ $err == ENOMEM && $message =~ \.so\.[0-9]+:\ [a-z\ -]*map ]] && return 0
    # A lock that cannot be taken because another holds it is said so.
    [[ $err == EAGAIN && $message == *"being written by another conversion"* ]]
}

sweep_case() {
    local line=$1
    IFS='|' read -r name command input output args <<<"$line"
    if ((${#only[@]})) && [[ " ${only[*]} " != *" $name "* ]]; then
        return
    fi
    prefix="qfconvert-cli: " marker="fcntl(0, F_GETFD)"
    [[ $command == desktop ]] && prefix="desktop_convert: " marker="openat(AT_FDCWD, \"$input\""
    local clean=$scratch/$name/clean
    mkdir -p "$clean"
    [[ $input == \<* ]] || cp "$data/$input" "$clean/"
    run_case "$clean" "$command" "$input" "$output" "$args"
    if [[ $(<"$clean/status") != 0 ]]; then
        fault "$name" "the clean run fails: $(cat "$clean/err")"
        return
    fi
    local traced=$scratch/$name/traced
    mkdir -p "$traced"
    [[ $input == \<* ]] || cp "$data/$input" "$traced/"
    run_case "$traced" "$command" "$input" "$output" "$args" strace -f -qq -o "$scratch/$name/trace" -e trace="$trace_set"
    local dir=$scratch/$name/run
    mkdir -p "$dir"
    [[ $input == \<* ]] || cp "$data/$input" "$dir/"
    local entry kind errs err n most=$((quick ? QUICK_N : FULL_N))
    local tried=0
    for entry in "${calls[@]}"; do
        kind=${entry%%|*}
        errs=${entry#*|}
        ((quick)) && errs=${errs%% *}
        mapfile -t numbers < <(program_calls "$scratch/$name/trace" "$kind" | spread "$most")
        for n in "${numbers[@]}"; do
            for err in $errs; do
                rm -f "$dir"/*.qf* "$dir"/.*.qf.* "$dir/out" "$dir/err" "$dir/status"
                run_case "$dir" "$command" "$input" "$output" "$args" \
                    strace -f -qq -o /dev/null -e trace="$kind" -e inject="$kind:error=$err:when=$n"
                local before=$faults
                check_run "$name $kind=$err@$n" "$dir" "$clean" "$output" "$input" "$err"
                ((keep && faults > before)) && cp -r "$dir" "$scratch/$name/$kind-$err-$n"
                ((runs++, tried++))
            done
        done
    done
    # A write that fails, and then the removal of the document too.
    if [[ $output != none && $output != - ]]; then
        mapfile -t numbers < <(program_calls "$scratch/$name/trace" write | spread "$most")
        for n in "${numbers[@]}"; do
            rm -f "$dir"/*.qf* "$dir"/.*.qf.* "$dir/out" "$dir/err" "$dir/status"
            run_case "$dir" "$command" "$input" "$output" "$args" \
                strace -f -qq -o /dev/null -e trace=write,unlink,unlinkat \
                -e inject="write:error=ENOSPC:when=$n" -e inject=unlink,unlinkat:error=EIO
            local before=$faults
            check_run "$name write=ENOSPC@$n unlink=EIO" "$dir" "$clean" "$output" "$input" ENOSPC
            ((keep && faults > before)) && cp -r "$dir" "$scratch/$name/write-unlink-$n"
            ((runs++, tried++))
        done
    fi
    # Memory that runs out: address-space limits from where the program itself can start (its
    # libraries loaded and its options declared, as --version needs) up to where the clean run
    # completes (a sanitizer build cannot run under a limit at all). Not for the desktop driver,
    # whose own refresh before the Convert has no answer to it.
    local kib limited_runs=0
    if [[ $command == convert ]] && (memory=$((MEMORY_TOP * 1024)); run_case "$dir" "$command" "$input" "$output" "$args"; [[ $(<"$dir/status") == 0 ]]); then
        for ((kib = 2048; kib < MEMORY_TOP * 1024; kib += 256)); do
            { (ulimit -v "$kib"; "$cli" --version) >/dev/null 2>&1; } 2>/dev/null && break
        done
        # Near that edge the loader and the C++ runtime may still fail, as the layout varies.
        for ((kib += 512; kib <= MEMORY_TOP * 1024; kib += (quick ? 4096 : 1024))); do
            rm -f "$dir"/*.qf* "$dir"/.*.qf.* "$dir/out" "$dir/err" "$dir/status"
            memory=$kib run_case "$dir" "$command" "$input" "$output" "$args"
            local before=$faults
            check_run "$name memory=${kib}KiB" "$dir" "$clean" "$output" "$input" ENOMEM
            ((keep && faults > before)) && cp -r "$dir" "$scratch/$name/memory-$kib"
            ((runs++, tried++, limited_runs++))
            [[ $(<"$dir/status") == 0 ]] && break  # enough from here on
        done
    fi
    echo "$name: $tried injected runs ($limited_runs of them under memory limits)"
}

for line in "${cases[@]}"; do
    sweep_case "$line"
done
echo "$runs injected runs, $faults faults"
((faults == 0))
