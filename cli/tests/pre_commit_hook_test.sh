#!/usr/bin/env bash
# The hook in .pre-commit-hooks.yaml, tried as a user tries it: Debian's
# pre-commit (try-repo, against this checkout) runs as a new repository's
# git pre-commit hook, with the built uescape-cli first on PATH. The first
# commit of a .properties file with Chinese in it fails and leaves the file
# converted; once added, the second commit goes through. No network: the
# hook's language is "system", and HOME and pre-commit's cache are scratch.
#   pre_commit_hook_test.sh SOURCE_CHECKOUT FOLDER_OF_UESCAPE_CLI
set -euo pipefail
source_checkout=$(cd "$1" && pwd)
program_folder=$(cd "$2" && pwd)
scratch=$(mktemp -d)
trap 'rm -rf "$scratch"' EXIT
export HOME=$scratch/home PRE_COMMIT_HOME=$scratch/pre-commit-cache PATH=$program_folder:$PATH
export GIT_CONFIG_NOSYSTEM=1 GIT_AUTHOR_NAME=Tester GIT_AUTHOR_EMAIL=tester@example.com
export GIT_COMMITTER_NAME=Tester GIT_COMMITTER_EMAIL=tester@example.com
mkdir -p "$HOME"
fail() {
  echo "FAILED: $*"
  exit 1
}

cd "$scratch"
git init -q project
cd project
# git names its index to its hooks; a plain "git commit" uses the usual
# one, and without the name try-repo reads the checkout's own index, with
# its changes not yet committed.
cat >.git/hooks/pre-commit <<HOOK
#!/bin/sh
unset GIT_INDEX_FILE
exec timeout 120 pre-commit try-repo '$source_checkout' uescape-own-escapes
HOOK
chmod +x .git/hooks/pre-commit
printf 'greeting = 你好\r\nfarewell = 再见 😀\n' >messages_zh.properties
printf '你好\n' >notes.txt  # not a .properties file: left alone
git add messages_zh.properties notes.txt

echo '$ git commit -m "Chinese messages"'
if git commit -q -m 'Chinese messages'; then
  fail "the first commit went through"
fi
# Worked out by hand: each character its code point's escape, 😀 its
# surrogate pair's, the line breaks as they were.
expected=$'greeting = \\u4F60\\u597D\r\nfarewell = \\u518D\\u89C1 \\uD83D\\uDE00\n'
cmp -s messages_zh.properties <(printf '%s' "$expected") ||
  fail "messages_zh.properties holds: $(cat messages_zh.properties)"
[ "$(cat notes.txt)" = '你好' ] || fail "notes.txt was changed"
git rev-parse -q --verify HEAD >/dev/null && fail "a commit was made"

echo '$ git add messages_zh.properties && git commit -m "Chinese messages"'
git add messages_zh.properties
git commit -q -m 'Chinese messages' || fail "the second commit failed"
cmp -s <(git cat-file -p HEAD:messages_zh.properties) <(printf '%s' "$expected") ||
  fail "the commit holds other bytes"
echo "passed"
