#!/usr/bin/env bash
# Runs each shell's completion of uescape-cli on partial command lines, in
# a folder that holds poem.txt and notes.txt, and checks what it offers:
# options, the encodings after -f and -t, file names elsewhere.
#   completion_test.sh COMPLETIONS_FOLDER
set -uo pipefail
completions=$(cd "$1" && pwd)
here=$(cd "$(dirname "$0")" && pwd)
folder=$(mktemp -d)
trap 'rm -rf "$folder"' EXIT
touch "$folder/poem.txt" "$folder/notes.txt"
cd "$folder"

# What each shell offers for a line, one candidate a line, sorted.
offered_by_bash() {
  timeout 60 bash --norc --noprofile -c '
    source "$1"
    # As bash splits a line into words: at blanks, and around an "=".
    read -ra COMP_WORDS <<<"${2//=/ = }"
    [[ $2 == *" " ]] && COMP_WORDS+=("")
    COMP_CWORD=$((${#COMP_WORDS[@]} - 1))
    COMP_LINE=$2
    _uescape_cli
    printf "%s\n" "${COMPREPLY[@]}"' _ "$completions/uescape-cli.bash" "$1" | sed '/^$/d' | sort -u
}
offered_by_fish() {
  timeout 60 fish --no-config -c 'source $argv[1]; complete -C $argv[2]' "$completions/uescape-cli.fish" "$1" |
    cut -f1 | sort -u
}
offered_by_zsh() {
  timeout 60 zsh -f "$here/zsh_complete.zsh" "$completions" "$1" | sed '/^$/d' | sort -u
}

passed=0 failed=0
check() {
  local shell=$1 line=$2 expected
  expected=$(printf '%s\n' "${@:3}" | sort -u)
  local got
  got=$("offered_by_$shell" "$line")
  if [ "$got" = "$expected" ]; then
    passed=$((passed + 1))
  else
    failed=$((failed + 1))
    echo "FAILED: $shell offers for '$line':"
    echo "$got" | sed 's/^/    /'
    echo "  expected:"
    echo "$expected" | sed 's/^/    /'
  fi
}

for shell in bash fish zsh; do
  # bash's words split at "=": --from-code=G is three of them.
  check "$shell" 'uescape-cli --de' --decode
  check "$shell" 'uescape-cli -f ' CP936 GBK UTF-8
  check "$shell" 'uescape-cli --decode -t G' GBK
  check "$shell" 'uescape-cli po' poem.txt
  check "$shell" 'uescape-cli -o no' notes.txt
  check "$shell" 'uescape-cli -d poem.txt n' notes.txt
  # -i and --check, and an encoding's other names once a letter is typed.
  check "$shell" 'uescape-cli --in' --in-place
  check "$shell" 'uescape-cli --ch' --check
  check "$shell" 'uescape-cli --escapes=own -i po' poem.txt
  check "$shell" 'uescape-cli -f gb_' gb_2312 gb_2312-80
  check "$shell" 'uescape-cli -d -t x' x-gbk x-unicode20utf8
  check "$shell" 'uescape-cli -f unicode' unicode-1-1-utf-8 unicode11utf8 unicode20utf8
done
# Options as each shell lists them: bash with the "=" of those that take a
# value, fish and zsh as their names; a value after "=".
check bash 'uescape-cli --t' --threads= --to-code=
check fish 'uescape-cli --t' --threads --to-code
check zsh 'uescape-cli --t' --threads --to-code
check bash 'uescape-cli --from-code=U' UTF-8
check fish 'uescape-cli --from-code=U' --from-code=UTF-8
check zsh 'uescape-cli --from-code=U' UTF-8
check bash 'uescape-cli --from-code=cs' csgb2312 csiso58gb231280
check fish 'uescape-cli --from-code=cs' --from-code=csgb2312 --from-code=csiso58gb231280
check zsh 'uescape-cli --from-code=cs' csgb2312 csiso58gb231280
check bash 'uescape-cli -d --to-code=' CP936 GBK UTF-8
check fish 'uescape-cli -d --to-code=' --to-code=CP936 --to-code=GBK --to-code=UTF-8
check zsh 'uescape-cli -d --to-code=' CP936 GBK UTF-8
check bash 'uescape-cli --es' --escapes=
check fish 'uescape-cli --es' --escapes
check zsh 'uescape-cli --es' --escapes
check bash 'uescape-cli --escapes=' own window
check fish 'uescape-cli --escapes=' --escapes=own --escapes=window
check zsh 'uescape-cli --escapes=' own window

echo "$passed passed, $failed failed"
[ "$failed" -eq 0 ]
