# Completion of uescape-cli's command line for bash: its options, the
# encodings after -f and -t, the kinds after --escapes, file names elsewhere.
# An encoding's first letters bring every name the filter takes for it;
# before them, only the three it is known by.
_uescape_cli() {
  local cur=${COMP_WORDS[COMP_CWORD]} prev=${COMP_WORDS[COMP_CWORD - 1]}
  local encodings='UTF-8 GBK CP936'
  local other_encodings='utf8 unicode-1-1-utf-8 unicode11utf8 unicode20utf8 x-unicode20utf8
                         windows-936 ms936 gb2312 chinese csgb2312 csiso58gb231280 gb_2312 gb_2312-80 iso-ir-58 x-gbk'
  # bash splits --from-code=GBK at the "=" into three words.
  if [[ $prev == = && COMP_CWORD -ge 2 ]]; then
    prev=${COMP_WORDS[COMP_CWORD - 2]}
    [[ $prev == --output ]] && prev=-o
  elif [[ $cur == = ]]; then
    prev=${COMP_WORDS[COMP_CWORD - 1]}
    cur=
  fi
  case $prev in
    -f | --from-code | -t | --to-code)
      [[ -n $cur ]] && encodings+=" $other_encodings"
      mapfile -t COMPREPLY < <(compgen -W "$encodings" -- "$cur")
      return
      ;;
    --escapes)
      mapfile -t COMPREPLY < <(compgen -W 'window own' -- "$cur")
      return
      ;;
    --threads)
      mapfile -t COMPREPLY < <(compgen -W '0 1 2 4 8 16' -- "$cur")
      return
      ;;
    -o | --output)
      compopt -o filenames 2>/dev/null
      mapfile -t COMPREPLY < <(compgen -f -- "$cur")
      return
      ;;
  esac
  if [[ $cur == -* ]]; then
    mapfile -t COMPREPLY < <(compgen -W '-f --from-code= -t --to-code= -d --decode --escapes= --lines -o --output=
                                        -i --in-place --check --threads= -h --help --version' -- "$cur")
    [[ ${COMPREPLY[0]} == *= ]] && compopt -o nospace 2>/dev/null
    return
  fi
  compopt -o filenames 2>/dev/null
  mapfile -t COMPREPLY < <(compgen -f -- "$cur")
}
complete -F _uescape_cli uescape-cli
