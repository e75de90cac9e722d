# Bash completion of qvx-pack: its commands, each command's options, and the
# files each operand names (a folder for new, a manifest or folder for build, an
# installer for list and check). Needs nothing but bash itself.
_qvx_pack() {
  local cur=${COMP_WORDS[COMP_CWORD]} prev=${COMP_WORDS[COMP_CWORD - 1]}
  COMPREPLY=()
  if ((COMP_CWORD == 1)); then
    mapfile -t COMPREPLY < <(compgen -W "new build list check --help --version" -- "$cur")
    return
  fi
  local options="--help"
  case ${COMP_WORDS[1]} in
    build)
      options="-o --output -t --target --releaser --date --time -z --compress --help"
      if [[ $prev == -o || $prev == --output ]]; then
        mapfile -t COMPREPLY < <(compgen -f -- "$cur")
        return
      fi
      if [[ $prev == -t || $prev == --target ]]; then
        mapfile -t COMPREPLY < <(compgen -W "linux dos" -- "$cur")
        return
      fi
      # A release text is the user's to type.
      [[ $prev == --releaser || $prev == --date || $prev == --time ]] && return
      ;;
    new)
      options="-t --target --help"
      if [[ $prev == -t || $prev == --target ]]; then
        mapfile -t COMPREPLY < <(compgen -W "linux dos" -- "$cur")
        return
      fi
      ;;
    list | check) ;;
    *) return ;;
  esac
  if [[ $cur == -* ]]; then
    mapfile -t COMPREPLY < <(compgen -W "$options" -- "$cur")
  elif [[ ${COMP_WORDS[1]} == new ]]; then
    mapfile -t COMPREPLY < <(compgen -d -- "$cur")
  elif [[ ${COMP_WORDS[1]} == build ]]; then
    mapfile -t COMPREPLY < <(compgen -d -- "$cur"; compgen -f -X '!*.toml' -- "$cur")
  else
    mapfile -t COMPREPLY < <(compgen -f -- "$cur")
  fi
}
complete -o filenames -F _qvx_pack qvx-pack
