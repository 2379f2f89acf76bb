# bash completion for qfconvert-cli: commands, options, delimiter names and catalogue names.

_qfconvert_cli()
{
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

    local command=""
    for token in "${words[@]:1:${#words[@]}-2}"; do
        case $token in preview|convert|catalogue) command=$token; break ;; esac
    done

    local -a replies=()
    local IFS=$'\n'
    case $prev in
        --field-delim|--record-delim)
            # The names the program's help gives: "--field-delim DELIM  the field delimiter: comma, ..., none, or ..."
            local names
            names=$("${COMP_WORDS[0]}" convert --help 2>/dev/null | tr -s ' \n' '  ')
            [[ $names == *" $prev DELIM "* ]] || names=""
            names=${names#*" $prev DELIM "*": "}
            names=${names%%", or "*}
            replies=($(compgen -W "${names//", "/$'\n'}" -- "$cur"))
            ;;
        --field-other|--record-other|--record|--first) return ;;
        --output) replies=($(compgen -f -- "$cur")) ;;
        --map)
            [[ $cur == *=* ]] || return
            replies=($(compgen -P "${cur%%=*}=" -W "$("${COMP_WORDS[0]}" catalogue 2>/dev/null | cut -f2)" \
                       -- "${cur#*=}"))
            ;;
        *)
            local options=$'--help\n--version'
            case $command in
                "") options+=$'\npreview\nconvert\ncatalogue' ;;
                catalogue) ;;
                *)
                    options+=$'\n--field-delim\n--record-delim\n--field-other\n--record-other\n--map\n--header\n--quiet'
                    [[ $command == preview ]] && options+=$'\n--record\n--first\n--json'
                    [[ $command == convert ]] && options+=$'\n--output'
                    [[ $cur != -* ]] && options=""
                    ;;
            esac
            replies=($(compgen -W "$options" -- "$cur"))
            [[ -n $command && $command != catalogue && $cur != -* ]] && replies=($(compgen -f -- "$cur"))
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
