# bash completion for Quillon's programs: quillon, quillon-render,
# quillon-grid and quillon-path. Installed once under each program's name, where
# bash-completion loads it on the first Tab after that name.

_quillon_render() {
    local cur prev words cword
    _init_completion || return
    case $prev in
        --grid)
            # A grid file, or a map image made into one in memory.
            _filedir '@(dat|png|jpg|jpeg|bmp|tif|tiff|webp)'
            return ;;
        --map)
            COMPREPLY=($(compgen -W 'relief satellite city-lights' -- "$cur"))
            return ;;
        -o)
            _filedir '@(bmp|png|jpg|jpeg|webp|tif|tiff|pdf|svg)'
            return ;;
        --paper)
            COMPREPLY=($(compgen -W 'A4 A3 A2 A1 A0 A5 Letter Legal Tabloid' -- "$cur"))
            return ;;
        --style)
            COMPREPLY=($(compgen -W 'screen print' -- "$cur"))
            return ;;
        --table)
            COMPREPLY=($(compgen -W 'prefixes countries capitals' -- "$cur"))
            return ;;
        --sort)
            COMPREPLY=($(compgen -W 'bearing distance name' -- "$cur"))
            return ;;
        --margin | --dpi | --title)
            return ;;
        --lat | --lon | --heading | --quality)
            return ;;
        --at | --target)
            return ;;
        --size)
            COMPREPLY=($(compgen -W '1000x500 1600x800 4000x2000' -- "$cur"))
            return ;;
        --shape)
            COMPREPLY=($(compgen -W 'rect round' -- "$cur"))
            return ;;
        --overlay)
            # A comma-separated list: complete the name after the last comma.
            local done=""
            [[ $cur == *,* ]] && done=${cur%,*},
            COMPREPLY=($(compgen -P "$done" \
                -W 'all rings bearings graticule coast borders terminator names cities prefixes grid' \
                -- "${cur##*,}"))
            return ;;
        --units)
            COMPREPLY=($(compgen -W 'km mi nmi' -- "$cur"))
            return ;;
        --atlas)
            _filedir dat
            return ;;
        --cty)
            _filedir
            return ;;
        --labels)
            _filedir json
            return ;;
        --ring-step | --describe)
            return ;;
    esac
    COMPREPLY=($(compgen -W '--grid --map --lat --lon --heading --size --thumbnail -o
        --overlay --units --ring-step --atlas --describe --json
        --at --target --cty --shape --night --georef --quality --labels
        --paper --landscape --margin --dpi --title --style --table --sort
        --help --version' -- "$cur"))
}

_quillon_grid() {
    local cur prev words cword
    _init_completion || return
    local command="" i
    for ((i = 1; i < cword; i++)); do
        case ${words[i]} in
            import | export | info | list)
                command=${words[i]}
                break ;;
        esac
    done
    if [[ -z $command ]]; then
        COMPREPLY=($(compgen -W 'import export info list --help --version' -- "$cur"))
        return
    fi
    case $command:$prev in
        import:-o)
            _filedir dat
            return ;;
        import:--size)
            COMPREPLY=($(compgen -W '2160x1080 2700x1350' -- "$cur"))
            return ;;
        export:-o)
            _filedir '@(png|bmp|jpg|jpeg|tif|tiff|webp)'
            return ;;
    esac
    if [[ $cur == -* ]]; then
        case $command in
            import) COMPREPLY=($(compgen -W '-o --size --help' -- "$cur")) ;;
            export) COMPREPLY=($(compgen -W '-o --help' -- "$cur")) ;;
            info | list) COMPREPLY=($(compgen -W '--help' -- "$cur")) ;;
        esac
        return
    fi
    # list takes no file.
    [[ $command == list ]] && return
    # The input file: an image to import, a grid file otherwise.
    if [[ $command == import ]]; then
        _filedir
    else
        _filedir dat
    fi
}

_quillon() {
    local cur prev words cword
    _init_completion || return
    COMPREPLY=($(compgen -W '--help --version' -- "$cur"))
}

complete -F _quillon_render quillon-render
complete -F _quillon_grid quillon-grid
complete -F _quillon quillon

# quillon-path FROM TO: the places are typed, only the options complete.
_quillon_path() {
    local cur prev words cword
    _init_completion || return
    case $prev in
        --units)
            COMPREPLY=($(compgen -W 'km mi nmi' -- "$cur"))
            return ;;
        --table)
            COMPREPLY=($(compgen -W 'countries prefixes capitals cities' -- "$cur"))
            return ;;
        --sort)
            COMPREPLY=($(compgen -W 'bearing distance name' -- "$cur"))
            return ;;
        --cty)
            _filedir
            return ;;
        --labels)
            _filedir json
            return ;;
        --min-population|--at)
            return ;;
    esac
    if [[ $cur == -* ]]; then
        COMPREPLY=($(compgen -W '--at --units --json --csv --table --min-population --sort --cty
            --help --version' -- "$cur"))
    fi
}
complete -F _quillon_path quillon-path
