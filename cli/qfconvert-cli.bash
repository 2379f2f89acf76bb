# bash completion for qfconvert-cli: commands, options, delimiter names, text formats, catalogue
# names, and after --header the import file's headings for --map.

# The headings of the import file (its first record, as the program splits it), one a line.
_qfconvert_cli_headings()
{
    local program=$1 import=$2
    shift 2
    local first=1 json count=0
    while ((first <= count + 1 && first <= 120)); do
        json=$("$program" preview "$import" --json -q --first "$first" "$@" 2>/dev/null) || return
        [[ $json =~ \"field_count\":([0-9]+) ]] && count=${BASH_REMATCH[1]}
        local row
        while read -r row; do
            row=${row#'"data":"'}
            row=${row%'"'}
            row=${row//'\"'/'"'}
            printf '%s\n' "${row//'\\'/'\'}"
        done < <(grep -o '"data":"\([^"\\]\|\\.\)*","data_enabled":true' <<<"$json" | sed 's/,"data_enabled":true$//')
        first=$((first + 12))
    done
}

_qfconvert_cli()
{
    COMPREPLY=()
    # bash splits words at "=" and ":", which --map values and catalogue names hold: join them.
    local -a words=()
    local token previous=""
    for token in "${COMP_WORDS[@]:0:COMP_CWORD+1}"; do
        if (( ${#words[@]} > 1 )) && [[ $token == [=:] || $previous == [=:] ]]; then
            words[-1]+=$token
        else
            words+=("$token")
        fi
        previous=$token
    done
    local word=${words[-1]} prev=${words[-2]} cur prefix=""
    cur=$word
    if [[ $word == --*=* ]]; then
        prev=${word%%=*} prefix=${word%%=*}= cur=${word#*=}
    fi

    # The command, the import file and the options that say how to read it, from the words before.
    local command="" import="" header="" after_option=""
    local -a delims=()
    for token in "${words[@]:1:${#words[@]}-2}"; do
        if [[ -z $command ]]; then
            case $token in preview|convert|catalogue|help) command=$token ;; esac
            continue
        fi
        if [[ -n $after_option ]]; then
            [[ $after_option == @(--field-delim|-d|--record-delim|--field-other|--record-other|--format|--sheet|--quotes) ]] &&
                delims+=("$after_option" "$token")
            after_option=""
            continue
        fi
        case $token in
            --header|--match-headings) header=1 ;;
            -t) delims+=(-t) ;;
            --*=*) [[ ${token%%=*} == @(--field-delim|--record-delim|--field-other|--record-other|--format|--sheet|--quotes) ]] &&
                       delims+=("$token") ;;
            --help|--version|--quiet|--json|-q|-h|-V) ;;
            -?*) after_option=$token ;;
            *) [[ -z $import ]] && import=$token ;;
        esac
    done

    local -a replies=()
    local IFS=$'\n'
    case $prev in
        --field-delim|-d|--record-delim)
            # The names the program's help gives: "--field-delim DELIM  the field delimiter: comma, ..., none, or ..."
            local names
            names=$("${COMP_WORDS[0]}" convert --help 2>/dev/null | tr -s ' \n' '  ')
            local option=$prev
            [[ $option == -d ]] && option=--field-delim
            [[ $names == *"$option DELIM "* ]] || names=""
            names=${names#*"$option DELIM "*": "}
            names=${names%%", or "*}
            replies=($(compgen -W "${names//", "/$'\n'}" -- "$cur"))
            ;;
        --field-other|--record-other|--record|--first|--skip|--sheet) return ;;
        --mapping) replies=($(compgen -f -- "$cur")) ;;
        --format) replies=($(compgen -W $'ascii\nutf-8\nwindows-1252' -- "$cur")) ;;
        --quotes) replies=($(compgen -W $'csv\ntoggle\nnone' -- "$cur")) ;;
        --output|-o) replies=($(compgen -f -- "$cur")) ;;
        --output-dir) replies=($(compgen -d -- "$cur")) ;;
        --map)
            if [[ $cur != *=* ]]; then
                # Before "=": a field's heading, when the first record holds headings.
                [[ -n $header && -n $import ]] || return
                replies=($(compgen -S = -W "$(_qfconvert_cli_headings "${COMP_WORDS[0]}" "$import" "${delims[@]}")" \
                           -- "$cur"))
                [[ ${#replies[@]} -eq 1 ]] && compopt -o nospace 2>/dev/null
            else
                replies=($(compgen -P "${cur%%=*}=" -W "$("${COMP_WORDS[0]}" catalogue 2>/dev/null | cut -f2)" \
                           -- "${cur#*=}"))
            fi
            ;;
        *)
            local options=$'--help\n--version'
            case $command in
                "") options+=$'\npreview\nconvert\ncatalogue\nhelp' ;;
                catalogue) ;;
                help) options=$'preview\nconvert\ncatalogue' ;;
                *)
                    options+=$'\n--field-delim\n--record-delim\n--field-other\n--record-other\n--map\n--header'
                    options+=$'\n--skip\n--match-headings\n--mapping'
                    options+=$'\n--format\n--quotes\n--sheet\n--quiet'
                    [[ $command == preview ]] && options+=$'\n--record\n--first\n--json'
                    [[ $command == convert ]] && options+=$'\n--output\n--output-dir'
                    # The short options when a single dash is typed.
                    [[ $cur == - ]] && options+=$'\n-d\n-t\n-q\n-h\n-V' && [[ $command == convert ]] && options+=$'\n-o'
                    [[ $cur != -* ]] && options=""
                    ;;
            esac
            replies=($(compgen -W "$options" -- "$cur"))
            [[ -n $command && $command != @(catalogue|help) && $cur != -* ]] && replies=($(compgen -f -- "$cur"))
            ;;
    esac
    # A reply replaces the text after the word's last "=" or ":", as bash split it.
    local before=${word%"${word##*[=:]}"}
    COMPREPLY=()
    for token in "${replies[@]}"; do
        token=$prefix$token
        COMPREPLY+=("$(printf '%q' "${token#"$before"}")")
    done
}
complete -F _qfconvert_cli qfconvert-cli
