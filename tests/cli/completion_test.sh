#!/usr/bin/env bash
# The bash completion of qfconvert-cli, given words as bash splits them, offers what it should.
# Usage: completion_test.sh COMPLETION_SCRIPT QFCONVERT_CLI
set -u
source "$1"
cli=$2
failed=0
expect() {  # expected replies joined by "|", then the words, the last one being completed
    local want=$1
    shift
    COMP_WORDS=("$cli" "$@")
    COMP_CWORD=$#
    _qfconvert_cli
    local got
    got=$(IFS='|'; echo "${COMPREPLY[*]}")
    if [[ $got != "$want" ]]; then
        echo "FAIL: $* -> '$got', want '$want'"
        failed=1
    fi
}
expect "--help|--version|preview|convert|catalogue|help" ""
expect "convert|catalogue" c
expect "--field-delim|--field-other|--first" preview x.csv --fi
expect "--output|--output-dir" convert x.csv --ou
expect "--help|--version" catalogue --
expect "semicolon" convert x.csv --field-delim se
expect "tab" convert x.csv --record-delim = t
expect "comma|semicolon|crlf|tab|lf|cr|pagebreak|pipe|space|colon|hash|caret|none" preview x.csv --field-delim ""
expect "crlf|lf|cr|pagebreak|semicolon|tab|any|comma|pipe|space|colon|hash|caret|none" convert x.csv --record-delim ""
expect "pagebreak|pipe" convert x.csv --field-delim p
expect "" convert x.csv --field-delim or
expect "Name" convert x.csv --map 3 = To : Na
expect "Kid1Name|Kid10Name|Kid11Name|Kid12Name|Kid1BDay|Kid10BDay|Kid11BDay|Kid12BDay" convert x.csv --map 12 = Kid1
expect 'Cell\ Phone' convert x.csv --map 3 = Ce
expect "Assitant" convert x.csv --map 3 = Assit
expect "ascii|utf-8|windows-1252" convert x.csv --format ""
expect "utf-8" convert x.csv --format = u
expect "--help|--version|--field-delim|--record-delim|--field-other|--record-other|--map|--header|--skip|--match-headings|--mapping|--format|--quotes|--sheet|--quiet|--output|--output-dir|-d|-t|-q|-h|-V|-o" convert x.csv -
expect "preview|convert|catalogue" help ""
expect "tab" convert x.csv -d t

# After --header, --map offers the import file's headings (split as the program splits them).
dir=$(mktemp -d)
trap 'rm -rf "$dir"' EXIT
printf 'Name;"Post Code";Town\r\nAda;N1;London\r\n' > "$dir/in.csv"
expect "Name=|Post\\ Code=|Town=" convert "$dir/in.csv" --header --map ""
expect "Town=" convert "$dir/in.csv" -d semicolon --header --quiet --map T
expect "" convert "$dir/in.csv" --map ""
expect "City" convert "$dir/in.csv" --header --map Town = To : Ci
expect "Name=|Post\\ Code=|Town=" convert "$dir/in.csv" --match-headings --map ""
expect "csv|toggle|none" convert x.csv --quotes ""
exit $failed
