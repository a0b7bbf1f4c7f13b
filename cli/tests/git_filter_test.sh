#!/usr/bin/env bash
# The git filter of README.md, in a scratch repository, byte for byte: the
# repository stores own escapes (clean), the working tree holds the
# Chinese (smudge), git diff and git log -p show the Chinese (textconv),
# a fresh clone with the filter checks out the Chinese, and git status
# stays clean after a checkout. Then the one text that does not come back
# as it went in: a \uXXXX typed into the file.
#   git_filter_test.sh FOLDER_OF_UESCAPE_CLI
set -euo pipefail
program_folder=$(cd "$1" && pwd)
scratch=$(mktemp -d)
trap 'rm -rf "$scratch"' EXIT
export HOME=$scratch/home PATH=$program_folder:$PATH GIT_CONFIG_NOSYSTEM=1
mkdir -p "$HOME"
git config --global user.name Tester
git config --global user.email tester@example.com
git config --global init.defaultBranch main
fail() {
  echo "FAILED: $*"
  exit 1
}
# Exactly these bytes (printf's format: \\u is a backslash and a u).
holds() {
  cmp -s "$1" <(printf -- "$2") || fail "$1 holds $(od -c "$1" | head -5), not what was expected"
}
# The filter, as README.md gives it.
use_filter() {
  git config filter.uescape.clean 'uescape-cli --escapes=own'
  git config filter.uescape.smudge 'uescape-cli -d'
  git config filter.uescape.required true
  git config diff.uescape.textconv 'uescape-cli -d'
}
clean_status() {
  [ -z "$(git status --porcelain)" ] || fail "git status in $PWD: $(git status --porcelain)"
}

cd "$scratch"
git init -q first
cd first
use_filter
echo '*.properties filter=uescape diff=uescape' >.gitattributes
printf 'greeting = 你好\r\nemoji = 😀\n' >messages_zh.properties
git add .gitattributes messages_zh.properties
git commit -q -m 'Chinese messages'
# The commit stores escapes; the working tree keeps the Chinese.
holds <(git cat-file -p HEAD:messages_zh.properties) 'greeting = \\u4F60\\u597D\r\nemoji = \\uD83D\\uDE00\n'
holds messages_zh.properties 'greeting = 你好\r\nemoji = 😀\n'
clean_status

# An edit: git diff, then git log -p, show Chinese on both sides.
printf 'greeting = 您好\r\nemoji = 😀\n' >messages_zh.properties
holds <(git diff | grep '^[-+][^-+]') '-greeting = 你好\r\n+greeting = 您好\r\n'
git commit -q -a -m 'A politer greeting'
holds <(git log -p -1 | grep '^[-+][^-+]') '-greeting = 你好\r\n+greeting = 您好\r\n'
holds <(git cat-file -p HEAD:messages_zh.properties) 'greeting = \\u60A8\\u597D\r\nemoji = \\uD83D\\uDE00\n'
clean_status

# A fresh clone with the filter checks out the Chinese, and stays clean.
cd "$scratch"
git clone -q -c filter.uescape.smudge='uescape-cli -d' -c filter.uescape.clean='uescape-cli --escapes=own' \
  -c filter.uescape.required=true -c diff.uescape.textconv='uescape-cli -d' first second
cd second
holds messages_zh.properties 'greeting = 您好\r\nemoji = 😀\n'
clean_status
git checkout -q HEAD~1
holds messages_zh.properties 'greeting = 你好\r\nemoji = 😀\n'
clean_status
git checkout -q main

# Not exact: an escape typed into the file is stored as it is, and comes
# back from the repository as its character.
printf 'typed = \\u4E2D\n' >typed.properties
git add typed.properties
git commit -q -m 'A typed escape'
holds <(git cat-file -p HEAD:typed.properties) 'typed = \\u4E2D\n'
rm typed.properties
git checkout -q typed.properties
holds typed.properties 'typed = 中\n'
clean_status
echo "passed"
